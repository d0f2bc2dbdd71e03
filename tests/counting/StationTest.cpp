// The counting page over several entries: a scanner's fast stream, recording failures, the
// locales of quantities, the search of counted codes and the search by name.
#include "PageFixture.h"

#include "counting/FluxoEntrada.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QTest>

namespace {

QStringList listedCodes(data::DataSet& ds) {
    QStringList out;
    ds.fetchAll();
    const int col = ds.fieldIndex(QStringLiteral("CODIGOBARRA"));
    for (int r = 0; r < ds.fetchedCount(); ++r)
        out << ds.cell(r, col).text;
    return out;
}

void expectReady(const QWidget& page) {
    QLineEdit* codigo = control<QLineEdit>(page, "EDCodigoBarra");
    EXPECT_EQ(QApplication::focusWidget(), codigo);
    EXPECT_TRUE(codigo->isEnabled());
    for (const QString& t :
         {codigo->text(), control<QLineEdit>(page, "EDOp")->text(),
          control<QLineEdit>(page, "EDQtde")->text(), control<QLabel>(page, "Label61")->text()})
        EXPECT_EQ(t, QString());
}

class StationTest : public PageTest {
protected:
    // Scans `refused`, whose row the count database refuses: the operator is told and the page
    // is ready; then `next`, which is recorded without a word.
    void expectRefusedThenRecorded(const QString& refused, const QString& next) {
        scan(refused);
        EXPECT_EQ(boxes.shown,
                  QStringList{QStringLiteral("error: Erro ao lançar produto, VERIFIQUE!")});
        expectReady(*page);
        boxes.shown.clear();
        scan(next);
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(QLatin1Char('\n')).toStdString();
    }
};

// A scanner types each code and Enter with no pause: every scan must land in the count
// database, in order, without a single key going to another control.
TEST_F(StationTest, FastScansAreAllRecorded) {
    const QStringList codes = {QStringLiteral("7891000100103"), QStringLiteral("7890123456784"),
                               QStringLiteral("7896025117105"), QStringLiteral("78912342"),
                               QStringLiteral("-2*7894336021012")};
    QStringList expected;
    for (int i = 0; i < 40; ++i) {
        const QString code = codes[i % codes.size()];
        scan(code);
        expected << code;
    }
    QStringList stored;
    for (const QString& row : counted())
        stored << row.section(QLatin1Char('|'), 0, 1);
    QStringList wanted;
    for (const QString& code : expected) {
        const bool minus = code.startsWith(QLatin1Char('-'));
        const QString c = minus ? code.section(QLatin1Char('*'), 1) : code;
        wanted << (c.size() <= 8 ? QStringLiteral("0000078912342") : c) +
                      (minus ? QStringLiteral("|-") : QStringLiteral("|+"));
    }
    EXPECT_EQ(stored, wanted);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(QLatin1Char('\n')).toStdString();
    expectReady(*page);
    EXPECT_EQ(grid("DBGrid1")->model()->index(0, 0).data().toString(),
              QStringLiteral("7894336021012"));
}

// The insert fails: the operator is told, the entry is dropped, every row stored before stays,
// and the next entry is recorded as usual.
TEST_F(StationTest, RecordingFailureKeepsWhatWasCounted) {
    scan(QStringLiteral("7891000100103"));
    ASSERT_EQ(counted().size(), 1);

    // The count database cannot be reached.
    db.DBTRAVUNO.disconnect();
    db.DBTRAVUNO.setDatabaseName(testdb::missing());
    scan(QStringLiteral("7896025117105"));
    ASSERT_EQ(boxes.shown.size(), 2) << boxes.shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(boxes.shown[0], QStringLiteral("error: Erro ao lançar produto, VERIFIQUE!"));
    EXPECT_TRUE(boxes.shown[1].startsWith(QLatin1String("general: "))); // the list cannot be read
    expectReady(*page);

    // A quantity the database cannot take.
    testdb::exec(countDb, {QStringLiteral("alter table CONTAGEM add constraint RECUSA_QTDE check "
                                          "(QTDE <> 7)")});
    db.DBTRAVUNO.setDatabaseName(countDb);
    boxes.shown.clear();
    expectRefusedThenRecorded(QStringLiteral("7*7891000100103"), QStringLiteral("7891543012031"));
    EXPECT_EQ(counted(),
              (QStringList{QStringLiteral("7891000100103|+|1.0000|AÇÚCAR CRISTAL 1KG"),
                           QStringLiteral("7891543012031|+|1.0000|ARROZ AGULHINHA TIPO 1 5KG")}));
}

// A commit the count database refuses (a rule of its own): what the entry inserted is undone,
// so that the next entry's commit does not store it after all.
TEST_F(StationTest, RefusedCommitLeavesNothingForTheNextEntry) {
    testdb::exec(countDb,
                 {QStringLiteral("create exception RECUSADA 'recusada'"),
                  QStringLiteral("create trigger RECUSA on transaction commit as begin if (exists "
                                 "(select 1 from CONTAGEM where CODIGOBARRA = '7896025117105')) "
                                 "then exception RECUSADA; end")});
    // Attached again, so that the station runs the new rule.
    db.DBTRAVUNO.disconnect();
    db.DBTRAVUNO.connect();
    db.Transaction.start();
    db.TQPesq.open();

    expectRefusedThenRecorded(QStringLiteral("7896025117105"), QStringLiteral("7891543012031"));
    EXPECT_EQ(counted(),
              QStringList{QStringLiteral("7891543012031|+|1.0000|ARROZ AGULHINHA TIPO 1 5KG")});
}

// Each entry is read from its own text alone: run one after the other without the page (no
// focus between them), a plain code after a minus entry is a "+" entry of that code.
TEST_F(StationTest, EntriesRunWithoutThePageStandAlone) {
    struct Pair {
        const char* first;
        const char* second;
        const char* ops;  // the sign of each
        const char* rows; // what the two store, "code|op" each, ";" between them
    };
    const Pair pairs[] = {
        {"-1*7891000100103", "7891000100103", "-+", "7891000100103|-;7891000100103|+"},
        {"-7891000100103", "7891000100103", "-+", "7891000100103|-;7891000100103|+"},
        {"789-123", "456", "++", "0000000000123|+;0000000000456|+"},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.first);
        testdb::exec(countDb, {QStringLiteral("delete from CONTAGEM")});
        QString ops;
        for (const char* text : {p.first, p.second}) {
            const ResultadoEntrada r = ProcessarEntrada(ctx, QLatin1String(text));
            EXPECT_EQ(r.tipo, ResultadoEntrada::Tipo::Registrada) << r.mensagem.toStdString();
            ops += r.op.value_or(QString());
        }
        QStringList rows;
        for (const QString& row : counted())
            rows << row.section(QLatin1Char('|'), 0, 1);
        EXPECT_EQ(rows.join(QLatin1Char(';')), QString::fromLatin1(p.rows));
        EXPECT_EQ(ops, QString::fromLatin1(p.ops));
    }
}

struct LocaleCase {
    QLocale::Language language;
    QLocale::Territory territory;
    const char* text;
    const char* stored; // quantity stored; nullptr: the entry is refused
    const char* shown;  // quantity on view after a rejection of the same entry
};

TEST_F(StationTest, QuantitiesFollowTheLocale) {
    const LocaleCase cases[] = {
        {QLocale::Portuguese, QLocale::Brazil, "2,5", "2.5000", "2,5"},
        {QLocale::Portuguese, QLocale::Brazil, "2.5", nullptr, nullptr},
        {QLocale::English, QLocale::UnitedStates, "2.5", "2.5000", "2.5"},
        {QLocale::English, QLocale::UnitedStates, "2,5", nullptr, nullptr},
        {QLocale::English, QLocale::UnitedStates, "0.00004", "1.0000", "1"},
        {QLocale::English, QLocale::UnitedStates, "1.23456", "1.2346", "1.2346"},
    };
    int rows = 0;
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.text);
        QLocale::setDefault(QLocale(c.language, c.territory));
        db.setLocale(QLocale(c.language, c.territory));
        boxes.shown.clear();
        scan(QLatin1String(c.text) + QStringLiteral("*7891000100103"));
        const QStringList all = counted();
        if (c.stored) {
            ASSERT_EQ(all.size(), ++rows);
            EXPECT_EQ(all.last().section(QLatin1Char('|'), 2, 2), QLatin1String(c.stored));
            // The same quantity on a wrong code stays on view.
            scan(QLatin1String(c.text) + QStringLiteral("*7890123456785"));
            EXPECT_EQ(field("EDQtde")->text(), QLatin1String(c.shown));
        } else {
            EXPECT_EQ(all.size(), rows);
            ASSERT_EQ(boxes.shown.size(), 1);
            EXPECT_TRUE(boxes.shown[0].startsWith(QLatin1String("general: ")));
        }
        ready();
    }
}

// F5: the rows of one code show behind the "Ok" message, then the full list returns.
TEST_F(StationTest, SearchOfCountedCode) {
    for (const char* code : {"7891000100103", "123", "7891000100103"})
        scan(QLatin1String(code));
    const QStringList all = {QStringLiteral("7891000100103"), QStringLiteral("0000000000123"),
                             QStringLiteral("7891000100103")};

    struct Search {
        const char* typed;
        const char* key;
        int found;
    };
    for (const Search& s : {Search{"7891000100103", "7891000100103", 2},
                            Search{"123", "0000000000123", 1}, Search{"999", "0000000000999", 0}}) {
        SCOPED_TRACE(s.typed);
        boxes.shown.clear();
        QString keyShown;
        QStringList rowsShown;
        boxes.onMessage = [&] {
            keyShown = field("EdPesqBarra")->text();
            rowsShown = listedCodes(db.TQPesq);
        };
        page->MostrarPesquisa();
        ASSERT_EQ(QApplication::focusWidget(), field("EdPesqBarra"));
        type(QLatin1String(s.typed));
        press(Qt::Key_Return);

        EXPECT_EQ(boxes.shown, QStringList{QStringLiteral("message: Ok")});
        EXPECT_EQ(keyShown, QLatin1String(s.key));
        EXPECT_EQ(rowsShown, QStringList(s.found, QLatin1String(s.key)));
        EXPECT_FALSE(widget("GroupBox5")->isVisible());
        EXPECT_EQ(field("EdPesqBarra")->text(), QString());
        EXPECT_EQ(listedCodes(db.TQPesq), QStringList(all.rbegin(), all.rend()));
        expectReady(*page);
    }

    // Leaving the field empty keeps the box open; a text that is no number is reported.
    boxes.onMessage = nullptr;
    boxes.shown.clear();
    page->MostrarPesquisa();
    press(Qt::Key_Return);
    EXPECT_TRUE(widget("GroupBox5")->isVisible());
    EXPECT_TRUE(boxes.shown.isEmpty());
    field("EdPesqBarra")->setFocus();
    type(QStringLiteral("ABC"));
    press(Qt::Key_Return);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].startsWith(QLatin1String("general: ")));
    EXPECT_TRUE(widget("GroupBox5")->isVisible());
    EXPECT_EQ(field("EdPesqBarra")->text(), QStringLiteral("ABC"));
    EXPECT_EQ(listedCodes(db.TQPesq), QStringList(all.rbegin(), all.rend()));
}

struct NameCase {
    const char* typed;
    QStringList listed;
    int down;            // rows moved down before the pick
    Qt::Key pick;        // pressed on the grid: Enter or Tab picks, Escape leaves
    const char* barcode; // picked (the typed word stays when nothing is)
};

// Word and Enter list the products and leave the choice to the operator: the release of that
// Enter reaches the grid, which never saw its press, and picks nothing.
TEST_F(StationTest, SearchByNameAndPick) {
    const NameCase cases[] = {
        {"arroz",
         {QStringLiteral("ARROZ AGULHINHA TIPO 1 5KG")},
         0,
         Qt::Key_Return,
         "7891543012031"},
        {"%LEITE",
         {QStringLiteral("CHOCOLATE AO LEITE 90G"), QStringLiteral("LEITE UHT INTEGRAL 1L")},
         1,
         Qt::Key_Return,
         "7898701234564"},
        {"%500G",
         {QStringLiteral("CAFÉ TORRADO E MOÍDO 500G"), QStringLiteral("MACARRÃO ESPAGUETE 500G"),
          QStringLiteral("PÃO DE FORMA TRADICIONAL 500G")},
         2,
         Qt::Key_Tab,
         "7898123450078"},
        {"FEIJ", {QStringLiteral("FEIJÃO CARIOCA 1KG")}, 0, Qt::Key_Escape, "FEIJ"},
        {"D'AGUA", {}, 0, Qt::Key_Return, ""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.typed);
        ready();
        boxes.shown.clear();
        const int before = counted().size();
        scan(QLatin1String(c.typed));
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(grid("DBGrid6")->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), grid("DBGrid6"));
        EXPECT_EQ(field("EDCodigoBarra")->text(), QString::fromLatin1(c.typed).toUpper());
        EXPECT_EQ(label("Label11")->text(), QString());
        QStringList listed;
        for (int r = 0; r < grid("DBGrid6")->model()->rowCount(); ++r)
            listed << grid("DBGrid6")->model()->index(r, 0).data().toString();
        EXPECT_EQ(listed, c.listed);

        for (int i = 0; i < c.down; ++i)
            press(Qt::Key_Down);
        ASSERT_TRUE(grid("DBGrid6")->isVisible()); // moving is no pick
        press(c.pick);
        EXPECT_FALSE(grid("DBGrid6")->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), field("EDCodigoBarra"));
        EXPECT_EQ(field("EDCodigoBarra")->text(), QLatin1String(c.barcode));
        EXPECT_EQ(counted().size(), before);
        if (c.pick == Qt::Key_Escape) {
            EXPECT_EQ(label("Label11")->text(), QString());
            continue;
        }
        EXPECT_EQ(label("Label11")->text(), c.listed.value(c.down));

        // Leaving the field goes on with the picked code as a fresh entry.
        press(Qt::Key_Return);
        const QStringList after = counted();
        ASSERT_EQ(after.size(), before + (*c.barcode ? 1 : 0));
        if (*c.barcode) {
            EXPECT_EQ(after.last(), QStringLiteral("%1|+|1.0000|%2")
                                        .arg(QLatin1String(c.barcode), c.listed.value(c.down)));
        }
    }
}

} // namespace
