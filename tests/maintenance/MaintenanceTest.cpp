// The "Utilitário" commands on a real back office and count database.
#include "consolidation/ConsolidationFixture.h"

#include "maintenance/MaintenanceCommands.h"

namespace {

class Maintenance : public Station {
protected:
    QStringList status;
    MaintenanceCommands commands{ctx, [this](const QString& s) { status << s; }};
};

struct ZeroCase {
    void (MaintenanceCommands::*command)();
    const char* question;
    const char* zeroed;
    const char* kept;
};

class Zeroing : public Maintenance, public testing::WithParamInterface<ZeroCase> {};

// Each command zeroes its own column of every product and only that one; No changes nothing.
TEST_P(Zeroing, ZeroesItsColumnOnYes) {
    const ZeroCase& c = GetParam();
    backOffice(data::DatabaseKind::Drav);
    product(1, QStringLiteral("7890000000017"), QStringLiteral("10"), QStringLiteral("20"));
    product(2, QStringLiteral("7890000000024"), QStringLiteral("NULL"), QStringLiteral("30"));
    const QStringList before = testdb::rows(bo, "select EST1, ESTMEDIO from PRODUTO order by 1");

    boxes.answers = {false, true};
    (commands.*c.command)();
    EXPECT_EQ(testdb::rows(bo, "select EST1, ESTMEDIO from PRODUTO order by 1"), before);
    (commands.*c.command)();

    const QString question = QStringLiteral("question: ") + QLatin1String(c.question);
    EXPECT_EQ(boxes.shown,
              QStringList({question, "message: Concluido!", question, "message: Concluido!"}));
    EXPECT_EQ(status, QStringList({"", "Aguarde processando ...", ""}));
    const QString sql = QStringLiteral("select %1 from PRODUTO order by CODIGO");
    EXPECT_EQ(testdb::rows(bo, sql.arg(QLatin1String(c.zeroed))), QStringList({"0", "0"}));
    EXPECT_NE(testdb::rows(bo, sql.arg(QLatin1String(c.kept))), QStringList({"0", "0"}));
}

INSTANTIATE_TEST_SUITE_P(
    Columns, Zeroing,
    testing::Values(ZeroCase{&MaintenanceCommands::Zerarestoquemdio1Click,
                             "Confirma zerar o campo Est. Medio?", "EST1", "ESTMEDIO"},
                    ZeroCase{&MaintenanceCommands::Zerarestoque1Click,
                             "Confirma zerar o campo Estoque (Fiscal)?", "ESTMEDIO", "EST1"}));

// Zeroing a back office without PRODUTO (a ZQ one) shows the database's error, not "Concluido!".
TEST_F(Maintenance, FailedZeroingIsReported) {
    backOffice(data::DatabaseKind::Zq);
    for (auto command :
         {&MaintenanceCommands::Zerarestoquemdio1Click, &MaintenanceCommands::Zerarestoque1Click}) {
        boxes.shown.clear();
        (commands.*command)();
        ASSERT_EQ(boxes.shown.size(), 2);
        EXPECT_TRUE(boxes.shown[1].startsWith("error: ") && boxes.shown[1].contains("PRODUTO"))
            << boxes.shown[1].toStdString();
        EXPECT_FALSE(db.TransProduto.active());
        EXPECT_EQ(status.last(), "");
    }
}

// "Zerar Travuno" empties the count the station is attached to, and the list opens again.
TEST_F(Maintenance, ZerarTravunoEmptiesTheAttachedCount) {
    const QString count = countDb({"7890000000017|+|2", "7890000000024|-|1"});
    db.DBTRAVUNO.setDatabaseName(count);
    db.TQPesq.open();
    commands.DRAVZerarestoque1Click();
    EXPECT_EQ(boxes.shown,
              QStringList({"question: Confirma zerar Travuno?", "message: Concluido!"}));
    EXPECT_EQ(testdb::scalar(count, "select count(*) from CONTAGEM"), "0");
    EXPECT_FALSE(db.TQPesq.active());
    db.TQPesq.open();
    EXPECT_TRUE(db.TQPesq.isEmpty());
}

// "Restrutura" creates the table and the generator, says nothing, and a second run fails
// silently without leaving the back office in trouble.
TEST_F(Maintenance, RestruturaIsSilent) {
    backOffice(data::DatabaseKind::Drav);
    commands.Restrutura1Click();
    commands.Restrutura1Click();
    EXPECT_NO_THROW(db.DB_DAT.disconnect());
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(testdb::scalar(bo, "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = "
                                 "'PROD_CONTADO'"),
              "1");
    EXPECT_EQ(testdb::scalar(bo, "select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = "
                                 "'GRUPO_TABELA_NREG_GEN'"),
              "1");
}

} // namespace
