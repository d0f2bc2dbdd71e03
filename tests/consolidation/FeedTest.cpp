// Stock feed of both back-office kinds, through the processing page's "Alimentar Estoque".
#include "ConsolidationFixture.h"

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/Controls.h"
#include "ui/processing/ProcessingPage.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>

namespace {

const QString kPerguntaEstoque =
    QStringLiteral("question: Qual Estoque será alimentado?\rSIM para - Estoque Médio\rNão para - "
                   "Estoque (Fiscal)");
const QString kConfirmaZq = QStringLiteral("question: Confirma atualização do travuno ?");

class Feed : public Station {
protected:
    // The page as the window shows it for the back office's kind, fed once.
    void feed(ProcessingPage& page) {
        page.TabSheet2Show();
        boxes.shown.clear();
        control<QPushButton>(page, "Button4")->click();
    }
    QStringList memo(ProcessingPage& page) {
        return control<QPlainTextEdit>(page, "Memo2")
            ->toPlainText()
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void writeOldFile() {
        QFile f(unregisteredFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0000000000000  +  9\r\n");
    }
    // A barcode whose product code names no product: on DRAV a CODPRO without PRODUTO, on ZQ a
    // COD_PROD that differs from the product's only in zero padding.
    void orphanBarcode(const QString& barcode) {
        if (drav_) {
            testdb::exec(bo, QStringLiteral("insert into BARRA (CODBARRA, CODPRO) values ('%1', "
                                            "99)")
                                 .arg(barcode));
        } else {
            product(42, QStringLiteral("7890000000420"));
            testdb::exec(bo, QStringLiteral("insert into COD_BARRA (COD_BARRA, COD_PROD) values "
                                            "('%1', '0042')")
                                 .arg(barcode));
        }
    }
    QString orphanProduct() const { return drav_ ? QStringLiteral("99") : QStringLiteral("0042"); }
};

// Rows whose update changes no stock are failed rows (listed with the reason, counted, no box of
// their own); a row whose code the back office holds twice moves both and is counted.
struct NoStockCase {
    const char* name;
    data::DatabaseKind kind;
    QStringList backOffice; // statements filling the back office
    QStringList memo;
    QString last; // the box that ends the run
    QStringList stock;
};

class NoStock : public Feed, public testing::WithParamInterface<NoStockCase> {};

TEST_P(NoStock, RowsThatChangeNoStockAreFailedRows) {
    const NoStockCase& c = GetParam();
    backOffice(c.kind);
    testdb::exec(bo, c.backOffice);
    registerTerminal(QStringLiteral("T1"), countDb({"7890000000017|+|2", "7890000000024|+|3"}));

    ProcessingPage page(ctx);
    feed(page);

    EXPECT_EQ(boxes.shown, QStringList({drav_ ? kPerguntaEstoque : kConfirmaZq, c.last}));
    EXPECT_EQ(memo(page), c.memo);
    EXPECT_EQ(testdb::rows(bo, drav_ ? QStringLiteral("select CODIGO, EST1 from PRODUTO order by "
                                                      "CODIGO")
                                     : QStringLiteral("select COD_PROD, EST_F from PRODUTOS order "
                                                      "by COD_PROD, GRUPO_PROD")),
              c.stock);
    EXPECT_TRUE(unregisteredFile().isEmpty());
}

const QString kComErros =
    QStringLiteral("error: Concluido com erros: 1 linha(s) não foram processadas. Veja a lista.");

INSTANTIATE_TEST_SUITE_P(
    Cases, NoStock,
    testing::Values(
        NoStockCase{"DravCodproWithoutProduct",
                    data::DatabaseKind::Drav,
                    {"insert into PRODUTO (CODIGO, DESCRICAO, EST1) values (1, 'P1', 100)",
                     "insert into BARRA (CODBARRA, CODPRO) values ('7890000000017', 1)",
                     "insert into BARRA (CODBARRA, CODPRO) values ('7890000000024', 99)"},
                    {"ERRO 7890000000024  +  3: produto não encontrado: 99"},
                    kComErros,
                    {"1|102"}},
        NoStockCase{"ZqCodeDifferingInZeroPadding",
                    data::DatabaseKind::Zq,
                    {"insert into PRODUTOS (GRUPO_PROD, COD_PROD, COD_EMPRESA, EST_F) values (1, "
                     "'1', 1, 100)",
                     "insert into PRODUTOS (GRUPO_PROD, COD_PROD, COD_EMPRESA, EST_F) values (1, "
                     "'42', 1, 100)",
                     "insert into COD_BARRA (COD_BARRA, COD_PROD) values ('7890000000017', '1')",
                     "insert into COD_BARRA (COD_BARRA, COD_PROD) values ('7890000000024', "
                     "'0042')"},
                    {"ERRO 7890000000024  +  3: produto não encontrado: 0042"},
                    kComErros,
                    {"1|102", "42|100"}},
        NoStockCase{"ZqCodeHeldByTwoGroups",
                    data::DatabaseKind::Zq,
                    {"insert into PRODUTOS (GRUPO_PROD, COD_PROD, COD_EMPRESA, EST_F) values (1, "
                     "'1', 1, 100)",
                     "insert into PRODUTOS (GRUPO_PROD, COD_PROD, COD_EMPRESA, EST_F) values (1, "
                     "'7', 1, 100)",
                     "insert into PRODUTOS (GRUPO_PROD, COD_PROD, COD_EMPRESA, EST_F) values (2, "
                     "'7', 1, 100)",
                     "insert into COD_BARRA (COD_BARRA, COD_PROD) values ('7890000000017', '1')",
                     "insert into COD_BARRA (COD_BARRA, COD_PROD) values ('7890000000024', '7')"},
                    {},
                    "message: Concluido\r1 linha(s) alteraram mais de um produto (código repetido "
                    "na retaguarda).",
                    {"1|102", "7|103", "7|103"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct DravCase {
    bool answer;
    const char* fed;
    const char* kept;
};

class DravFeed : public Feed, public testing::WithParamInterface<DravCase> {};

// Grouping, normalisation, the chosen column, NULL stock, unregistered barcodes in the list and in
// a file that starts afresh.
TEST_P(DravFeed, FeedsTheChosenColumnPerBarcodeAndOperation) {
    backOffice(data::DatabaseKind::Drav);
    product(1, QStringLiteral("7890000000017"));
    product(2, QStringLiteral("0000078912345"));
    product(3, QStringLiteral("7890000000024"));
    product(4, QStringLiteral("7890000000031"), QStringLiteral("NULL"), QStringLiteral("NULL"));
    const QString t1 = countDb({"7890000000017|+|2", "7890000000017|+|3", "7890000000017|-|1",
                                "78912345|+|1", "17890000000024|+|4", "9999999999994|+|1.5",
                                "9999999999994|+|1", "|+|7", "7890000000031|+|2.5"});
    const QString t2 = countDb({"7890000000017|+|10", "1234567890128|-|2"});
    registerTerminal(QStringLiteral("T1"), t1);
    registerTerminal(QStringLiteral("T2"), t2);
    writeOldFile();
    boxes.answers = {GetParam().answer};

    ProcessingPage page(ctx);
    feed(page);

    EXPECT_EQ(boxes.shown, QStringList({kPerguntaEstoque, QStringLiteral("message: Concluido")}));
    const char* col = GetParam().fed;
    const bool est1 = QLatin1String(col) == QLatin1String("EST1");
    EXPECT_EQ(stock(1, col), est1 ? "114" : "64");
    EXPECT_EQ(stock(2, col), est1 ? "101" : "51");
    EXPECT_EQ(stock(3, col), est1 ? "104" : "54");
    EXPECT_EQ(stock(4, col), "2,5");
    EXPECT_EQ(stock(1, GetParam().kept), est1 ? "50" : "100");
    EXPECT_EQ(stock(4, GetParam().kept), "");
    EXPECT_EQ(memo(page), QStringList({"9999999999994", "1234567890128"}));
    EXPECT_EQ(unregisteredFile(), QByteArray("9999999999994  +  2,5\r\n1234567890128  -  2\r\n"));
    // The count connection stays on the last terminal, its rows in the grid.
    EXPECT_EQ(db.DBTRAVUNO.databaseName(), t2);
    EXPECT_TRUE(db.TQProcessar.active());
    EXPECT_FALSE(page.busy());
}

INSTANTIATE_TEST_SUITE_P(Answers, DravFeed,
                         testing::Values(DravCase{true, "EST1", "ESTMEDIO"},
                                         DravCase{false, "ESTMEDIO", "EST1"}));

// One update per row, 13-character codes taken as stored, EST_F, the file appended to.
TEST_F(Feed, ZqFeedsEveryRowAndAppendsToTheFile) {
    backOffice(data::DatabaseKind::Zq);
    product(1, QStringLiteral("7890000000017"));
    product(2, QStringLiteral("0000078912345"));
    product(3, QStringLiteral("17890000000024"));
    product(4, QStringLiteral("7890000000031"), QStringLiteral("NULL"));
    registerTerminal(QStringLiteral("T1"),
                     countDb({"7890000000017|+|2", "7890000000017|+|3", "7890000000017|-|1",
                              "78912345|+|1", "17890000000024|+|4", "9999999999994|+|1.5",
                              "9999999999994|+|1", "17890000000031|+|1", "7890000000031|+|2.5"}));
    writeOldFile();

    ProcessingPage page(ctx);
    feed(page);

    EXPECT_EQ(boxes.shown, QStringList({kConfirmaZq, QStringLiteral("message: Concluido")}));
    EXPECT_EQ(stock(1), "104");
    EXPECT_EQ(stock(2), "101");
    EXPECT_EQ(stock(3), "104");
    EXPECT_EQ(stock(4), "2,5");
    EXPECT_EQ(memo(page), QStringList({"9999999999994", "9999999999994", "17890000000031"}));
    EXPECT_EQ(unregisteredFile(), QByteArray("0000000000000  +  9\r\n9999999999994  +  1,5\r\n"
                                             "9999999999994  +  1\r\n17890000000031  +  1\r\n"));
}

TEST_F(Feed, ZqNoFeedsNothing) {
    backOffice(data::DatabaseKind::Zq);
    product(1, QStringLiteral("7890000000017"));
    registerTerminal(QStringLiteral("T1"), countDb({"7890000000017|+|2"}));
    boxes.answers = {false};
    ProcessingPage page(ctx);
    feed(page);
    EXPECT_EQ(boxes.shown, QStringList({kConfirmaZq}));
    EXPECT_EQ(stock(1), "100");
}

class BothKinds : public Feed, public testing::WithParamInterface<data::DatabaseKind> {};

// The run stops at the terminal it cannot attach, in one box that names the terminal fed and
// committed before it and counts its failed row; that terminal stays fed.
TEST_P(BothKinds, UnattachableTerminalStopsTheRun) {
    backOffice(GetParam());
    product(1, QStringLiteral("7890000000017"));
    orphanBarcode(QStringLiteral("7890000000024"));
    const QString missing = testdb::missing();
    const QString t1 = countDb({"7890000000017|+|5", "7890000000024|+|3"});
    registerTerminal(QStringLiteral("T1"), t1);
    registerTerminal(QStringLiteral("T2"), missing);
    registerTerminal(QStringLiteral("T3"), countDb({"7890000000017|+|7"}));

    ProcessingPage page(ctx);
    feed(page);

    EXPECT_EQ(boxes.shown.mid(1),
              QStringList({"error: Não foi possível localizar ao banco!\r" + missing +
                           "\r\rAlimentação interrompida.\r\rTerminais já alimentados e gravados "
                           "(alimentar de novo somaria estes outra vez):\rT1 (" +
                           t1 + ")\rLinhas não processadas: 1. Veja a lista."}));
    EXPECT_EQ(memo(page), QStringList({"ERRO 7890000000024  +  3: produto não encontrado: " +
                                       orphanProduct()}));
    EXPECT_EQ(stock(1), "105");
    EXPECT_EQ(db.DBTRAVUNO.databaseName(), missing);
    EXPECT_FALSE(db.DBTRAVUNO.connected());
}

// The back office is lost in the middle of a terminal (its attachment killed from another
// connection): the run stops at once with one box naming the terminal committed before; the
// current terminal's first update is rolled back; no box per row, no "Concluido".
TEST_P(BothKinds, LostBackOfficeStopsTheRunAtOnce) {
    backOffice(GetParam());
    product(1, QStringLiteral("7890000000017"));
    product(2, QStringLiteral("7890000000024"));
    const QString t1 = countDb({"7890000000017|+|5"});
    const QString t2 = countDb({"7890000000024|+|1", "7890000000024|+|2", "7890000000017|+|3",
                                "7890000000024|-|4", "7890000000017|+|6"});
    registerTerminal(QStringLiteral("T1"), t1);
    registerTerminal(QStringLiteral("T2"), t2);
    registerTerminal(QStringLiteral("T3"), countDb({"7890000000017|+|7"}));
    ProcessingPage page(ctx);
    page.TabSheet2Show();
    int rowsOfT2 = 0;
    onEvents = [&] {
        // the second row of T2 finds the back office gone
        if (db.DBTRAVUNO.databaseName() == t2 && ++rowsOfT2 == 2)
            loseBackOffice();
    };
    boxes.shown.clear();
    control<QPushButton>(page, "Button4")->click();
    onEvents = nullptr;

    EXPECT_EQ(stock(1), "105");
    EXPECT_EQ(stock(2), "100");
    ASSERT_EQ(boxes.shown.size(), 2) << boxes.shown.join("\n").toStdString();
    EXPECT_TRUE(boxes.shown[1].startsWith(
        "error: Não foi possível acessar o banco da retaguarda!\r" + bo +
        "\rAlimentação interrompida no terminal T2 (" + t2 +
        "); as atualizações deste terminal foram desfeitas.\r\rTerminais já alimentados e "
        "gravados (alimentar de novo somaria estes outra vez):\rT1 (" +
        t1 + ")\rLinhas não processadas: 0.\r\r"))
        << boxes.shown[1].toStdString();
    EXPECT_TRUE(memo(page).isEmpty());
    EXPECT_EQ(db.DBTRAVUNO.databaseName(), t2);
    EXPECT_FALSE(page.busy());
}

// A row whose update fails (a lock held by another station) is listed with the reason, the other
// rows are fed, and the run ends with an error box instead of "Concluido".
TEST_P(BothKinds, FailedRowIsListedAndCounted) {
    backOffice(GetParam());
    product(1, QStringLiteral("7890000000017"));
    product(2, QStringLiteral("7890000000024"));
    registerTerminal(QStringLiteral("T1"), countDb({"7890000000017|+|5", "7890000000024|+|3"}));

    fb::Attachment other = fb::Attachment::attach(bo, testdb::credentials());
    fb::Transaction lock = fb::Transaction::start(other);
    fb::Statement::prepare(other, lock,
                           drav_ ? QStringLiteral("update PRODUTO set EST1 = 1 where CODIGO = 2")
                                 : QStringLiteral("update PRODUTOS set EST_F = 1 where COD_PROD = "
                                                  "'2'"))
        .execute(lock);

    ProcessingPage page(ctx);
    feed(page);
    lock.rollback();
    other.detach();

    EXPECT_EQ(stock(1), "105");
    EXPECT_EQ(stock(2), "100");
    const QStringList lines = memo(page);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("ERRO 7890000000024  +  3: ")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("update conflicts"))) << lines[0].toStdString();
    QStringList tail{QStringLiteral(
        "error: Concluido com erros: 1 linha(s) não foram processadas. Veja a lista.")};
    if (!drav_)
        tail.prepend(QStringLiteral("message: oPS"));
    EXPECT_EQ(boxes.shown.mid(1), tail);
}

// A failure outside the per-row unit ends the run: the terminal's updates are rolled back (and
// stay so when the connection later commits), earlier terminals stay fed, the error names it.
TEST_P(BothKinds, FailureEndingTheRunRollsBackItsTerminal) {
    backOffice(GetParam());
    product(1, QStringLiteral("7890000000017"));
    const QString t1 = countDb({"7890000000017|+|5"});
    registerTerminal(QStringLiteral("T1"), t1);
    const QString t2 = countDb({"7890000000017|+|10", "ABC|+|1"});
    registerTerminal(QStringLiteral("T2"), t2);
    registerTerminal(QStringLiteral("T3"), countDb({"7890000000017|+|20"}));

    ProcessingPage page(ctx);
    feed(page);
    db.DB_DAT.disconnect(); // commits whatever is still active

    EXPECT_EQ(stock(1), "105");
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_TRUE(boxes.shown[1].startsWith(QStringLiteral("general: Alimentação interrompida no "
                                                         "terminal T2 (") +
                                          t2 + ")"))
        << boxes.shown[1].toStdString();
    EXPECT_TRUE(boxes.shown[1].contains(QStringLiteral("ABC")));
    EXPECT_TRUE(boxes.shown[1].contains("T1 (" + t1 + ")\rLinhas não processadas: 0."));
    EXPECT_FALSE(page.busy());
}

// Events processed during a run cannot start a second one: the commands are disabled and the
// handlers refuse while busy, so every quantity is fed once.
TEST_P(BothKinds, NoSecondRunWhileOneIsRunning) {
    backOffice(GetParam());
    product(1, QStringLiteral("7890000000017"));
    registerTerminal(QStringLiteral("T1"), countDb({"7890000000017|+|5"}));
    ProcessingPage page(ctx);
    page.TabSheet2Show();
    QSignalSpy busy(&page, &ProcessingPage::busyChanged);
    QList<bool> enabledDuringRun;
    onEvents = [&] {
        for (QPushButton* b :
             {control<QPushButton>(page, "Button4"), control<QPushButton>(page, "Button10"),
              control<QPushButton>(page, "BTVisalizar"), control<QPushButton>(page, "BTAdicionar"),
              control<QPushButton>(page, "Button3"), control<QPushButton>(page, "Button5"),
              control<QPushButton>(page, "Button7"), control<QPushButton>(page, "BTFazerBackup"),
              control<QPushButton>(page, "BTConferirEstoque"),
              control<QPushButton>(page, "BTExportar")})
            enabledDuringRun << b->isEnabled();
        control<QPushButton>(page, "Button4")->click();
        page.Button4Click();
        page.Button10Click();
        page.TabSheet2Show();
    };
    const int reconnectsBefore = reconnects;
    control<QPushButton>(page, "Button4")->click();
    onEvents = nullptr;

    EXPECT_EQ(stock(1), "105");
    EXPECT_FALSE(enabledDuringRun.isEmpty());
    EXPECT_FALSE(enabledDuringRun.contains(true));
    EXPECT_EQ(reconnects, reconnectsBefore);
    ASSERT_EQ(busy.size(), 2);
    EXPECT_TRUE(busy[0][0].toBool());
    EXPECT_FALSE(busy[1][0].toBool());
    EXPECT_TRUE(control<QPushButton>(page, "Button4")->isEnabled());
}

// A second run (after the back office was reconnected in between) asks first; "Alimentar tudo
// de novo" adds the count again; a DRAV run starts the file afresh, a ZQ run appends to it.
TEST_P(BothKinds, SecondRunFeedsAgainWhenChosen) {
    backOffice(GetParam());
    product(1, QStringLiteral("7890000000017"));
    registerTerminal(QStringLiteral("T1"), countDb({"7890000000017|+|5", "9999999999994|-|1"}));
    ProcessingPage page(ctx);
    feed(page);
    ConectarDRAV();
    boxes.choices = {1};
    feed(page);
    ASSERT_EQ(boxes.shown.size(), 3);
    EXPECT_TRUE(boxes.shown[1].startsWith(QStringLiteral("choose: Alguns terminais já foram "
                                                         "alimentados")));
    EXPECT_TRUE(
        boxes.shown.last().startsWith(QStringLiteral("message: Concluido\rT1: alimentado de novo")))
        << boxes.shown.last().toStdString();
    EXPECT_EQ(stock(1), "110");
    const QByteArray line("9999999999994  -  1\r\n");
    EXPECT_EQ(unregisteredFile(), drav_ ? line : line + line);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BothKinds,
                         testing::Values(data::DatabaseKind::Drav, data::DatabaseKind::Zq),
                         [](const auto& info) {
                             return info.param == data::DatabaseKind::Drav ? "Drav" : "Zq";
                         });

TEST_F(Feed, NoTerminalDeletesTheFileAndConcludes) {
    backOffice(data::DatabaseKind::Drav);
    testdb::exec(bo, QStringLiteral("delete from TEMP"));
    AbrirRegistroDrav(db);
    writeOldFile();
    boxes.answers = {true};
    ProcessingPage page(ctx);
    control<QPushButton>(page, "Button4")->click();
    EXPECT_EQ(boxes.shown.last(), QStringLiteral("message: Concluido"));
    EXPECT_FALSE(QFile::exists(unregisteredFilePath()));
}

} // namespace
