// Terminal registry of both kinds, the terminal view and the page shown for each kind.
#include "ConsolidationFixture.h"

#include "consolidation/VisualizacaoTerminal.h"
#include "ui/DataSetModel.h"
#include "ui/processing/ProcessingPage.h"

#include "support/Controls.h"
#include "support/Keyboard.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// Picks a row of the DRAV terminal list, as a click on it does.
void selectTerminal(const QWidget& page, int row) {
    // Only the grid's current index moves, with no mouse event, so the page must follow the
    // current row for a later view or removal to reach this terminal.
    QTableView* list = control<QTableView>(page, "DBGrid2");
    list->setCurrentIndex(list->model()->index(row, 0));
}

// Adds two readers of the registry tables, one per kind, that return each row as its columns
// joined by "|", with empty text where a column is null (see "7|X|||outro|||"), ordered by key.
class Registry : public Station {
protected:
    // As the expected rows show, CAMPO2 holds the name, CAMPO7 the path, CAMPO10 the reference
    // from Edit12 and ORIGEM the origin; CAMPO1, CODIGO and DATA stay null for entries added by
    // the page.
    QStringList dravEntries() {
        return testdb::rows(bo, QStringLiteral("select NREG, CAMPO2, CAMPO7, CAMPO10, ORIGEM, "
                                               "CAMPO1, CODIGO, DATA from TEMP order by NREG"));
    }
    // For the ZQ kind: key, name, path and OPRADOR of each terminal.
    QStringList zqEntries() {
        return testdb::rows(bo, QStringLiteral("select ID, NOME_TERMINAL, CAMINHO, OPRADOR from "
                                               "TRAVUNO_TERMINAL order by ID"));
    }
};

// Names and references go in upper case, paths as typed; everything is stored trimmed with its
// key from the generator; the list keeps the order of addition; the fields are emptied for the
// next entry.
TEST_F(Registry, DravAddStoresTrimmedEntriesWithNamesInUpperCase) {
    // The DRAV kind keeps its terminal list in TEMP; the rows are read back through dravEntries,
    // so each test compares the stored columns exactly.
    backOffice(data::DatabaseKind::Drav);
    // With the generator at 40, the two additions must get keys 41 and 42, while the existing row
    // with key 7 and another ORIGEM must stay first and untouched.
    testdb::exec(bo, {QStringLiteral("set generator TEMP_NREG_GEN to 40"),
                      QStringLiteral("insert into TEMP (NREG, CAMPO2, ORIGEM) values (7, 'X', "
                                     "'outro')")});
    // The page is shown and made active because keyboard::type sends its keys to the focused
    // widget, and focus only lands in an active window.
    ProcessingPage page(ctx);
    page.show();
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    page.TabSheet2Show();

    // Typed where the operator clicked.
    auto typeInto = [](QLineEdit* field, const QString& text) {
        // An ASSERT inside a lambda only leaves the lambda, so a failed focus check still lets the
        // test go on to its expectations.
        field->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), field);
        keyboard::type(text);
    };
    // " caixa 1 " must be stored trimmed and in upper case, as "CAIXA 1".
    typeInto(control<QLineEdit>(page, "Edit1"), QStringLiteral(" caixa 1 "));
    // The path keeps its lower case, so only names and references are upper-cased.
    typeInto(control<QLineEdit>(page, "Edit2"),
             QStringLiteral("127.0.0.1:c:\\travuno\\dados\\t1.fdb"));
    // The reference "note" must come back as "NOTE" in CAMPO10.
    typeInto(control<QLineEdit>(page, "Edit12"), QStringLiteral("note"));
    control<QPushButton>(page, "BTAdicionar")->click();
    // The second entry has no reference, so its CAMPO10 stays null.
    typeInto(control<QLineEdit>(page, "Edit1"), QStringLiteral("b"));
    typeInto(control<QLineEdit>(page, "Edit2"), QStringLiteral("p"));
    control<QPushButton>(page, "BTAdicionar")->click();

    // Row 7 first, then 41 and 42 in the order they were added, each with ORIGEM "travuno".
    EXPECT_EQ(dravEntries(),
              QStringList({"7|X|||outro|||",
                           "41|CAIXA 1|127.0.0.1:c:\\travuno\\dados\\t1.fdb|NOTE|travuno|||",
                           "42|B|p||travuno|||"}));
    for (QLineEdit* e : {control<QLineEdit>(page, "Edit1"), control<QLineEdit>(page, "Edit2"),
                         control<QLineEdit>(page, "Edit12")})
        EXPECT_TRUE(e->text().isEmpty());
    // The grid has 2 rows while TEMP has 3, so the list leaves out the row whose ORIGEM is
    // "outro"; row 1, column 0 being "B" shows that the name is the first column.
    EXPECT_EQ(control<QTableView>(page, "DBGrid2")->model()->rowCount(), 2);
    EXPECT_EQ(control<QTableView>(page, "DBGrid2")->model()->index(1, 0).data().toString(), "B");
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// An entry needs both a name and a path, and a name of spaces only counts as missing once it is
// trimmed.
TEST_F(Registry, DravAddNeedsNameAndPath) {
    backOffice(data::DatabaseKind::Drav);
    ProcessingPage page(ctx);
    page.TabSheet2Show();
    for (auto [name, path] : {std::pair{"T", ""}, std::pair{"", "P"}, std::pair{"  ", "P"}}) {
        control<QLineEdit>(page, "Edit1")->setText(QLatin1String(name));
        control<QLineEdit>(page, "Edit2")->setText(QLatin1String(path));
        control<QPushButton>(page, "BTAdicionar")->click();
        // The path field keeps its text, so a refused entry does not empty the fields the way a
        // stored one does.
        EXPECT_EQ(control<QLineEdit>(page, "Edit2")->text(), QLatin1String(path)); // left as typed
    }
    EXPECT_TRUE(dravEntries().isEmpty());
}

// Removal asks first; only Yes removes the selected entry.
TEST_F(Registry, RemoveAsksAndDeletesTheSelectedEntry) {
    // The question differs between the two kinds only by the space before "?".
    struct Case {
        data::DatabaseKind kind;
        const char* question;
    };
    for (const Case& c :
         {Case{data::DatabaseKind::Drav, "question: Confirma a exclusão do caminho do travuno ?"},
          Case{data::DatabaseKind::Zq, "question: Confirma a exclusão do caminho do travuno?"}}) {
        backOffice(c.kind);
        registerTerminal(QStringLiteral("A"), QStringLiteral("PA"));
        registerTerminal(QStringLiteral("B"), QStringLiteral("PB"));
        registerTerminal(QStringLiteral("C"), QStringLiteral("PC"));
        ProcessingPage page(ctx);
        page.TabSheet2Show();
        // drav_ picks the controls of the kind just set up: DBGrid2 and Button3 for DRAV, DBGrid5
        // and Button7 for ZQ.
        QTableView* grid =
            drav_ ? control<QTableView>(page, "DBGrid2") : control<QTableView>(page, "DBGrid5");
        QPushButton* remove =
            drav_ ? control<QPushButton>(page, "Button3") : control<QPushButton>(page, "Button7");
        // Row 1 is terminal B, the middle of three, so the test can tell which entry went.
        grid->setCurrentIndex(grid->model()->index(1, 0));
        boxes.shown.clear();
        // The answers are used in order: the first click gets No and must change nothing, the
        // second gets Yes.
        boxes.answers = {false, true};
        remove->click();
        remove->click();
        // Both clicks asked the question, including the one that was declined.
        EXPECT_EQ(boxes.shown, QStringList({c.question, c.question}));
        const QStringList left = drav_ ? dravEntries() : zqEntries();
        ASSERT_EQ(left.size(), 2);
        // "|A|" matches the name column that follows the key, so A and C are left in that order.
        EXPECT_TRUE(left[0].contains("|A|"));
        EXPECT_TRUE(left[1].contains("|C|"));
        EXPECT_EQ(grid->model()->rowCount(), 2);
        // Both connections are closed before the next kind's back office is set up in the same
        // test.
        db.DBTRAVUNO.disconnect();
        db.DB_DAT.disconnect();
    }
}

// With nothing to remove, the second of the two boxes must be the "general:" report from the empty
// list.
TEST_F(Registry, RemoveOnAnEmptyListIsReported) {
    backOffice(data::DatabaseKind::Drav);
    ProcessingPage page(ctx);
    page.TabSheet2Show();
    control<QPushButton>(page, "Button3")->click();
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_TRUE(boxes.shown[1].startsWith("general: ") && boxes.shown[1].contains("empty dataset"));
}

// The ZQ page: shown without the DRAV tab, its list read by key, the first terminal's rows in
// the grid; an entry without texts can be stored.
TEST_F(Registry, ZqPageShowsItsRegistryAndFirstTerminal) {
    backOffice(data::DatabaseKind::Zq);
    // Terminal A has two counted rows and B has none; A is the first entry, so its rows fill
    // DBGrid3.
    registerTerminal(QStringLiteral("A"), countDb({"7890000000017|+|2", "123|-|1"}));
    registerTerminal(QStringLiteral("B"), countDb({}));
    // TQPesq is opened with the count list beforehand so the test can see that showing the tab
    // closes it.
    db.TQPesq.setSql(data::TravunoData::kCountListSql);
    ProcessingPage page(ctx);
    page.show();
    // The counter is read after the page is built, so only the reconnect caused by showing the tab
    // is counted.
    const int before = reconnects;

    page.TabSheet2Show();

    QTabWidget* kinds = control<QTabWidget>(page, "PageControl2");
    // On ZQ the DRAV tab TabSheet3 is hidden and TabSheet4 is the current one.
    EXPECT_FALSE(kinds->isTabVisible(kinds->indexOf(control<QWidget>(page, "TabSheet3"))));
    EXPECT_EQ(kinds->currentWidget(), control<QWidget>(page, "TabSheet4"));
    EXPECT_EQ(reconnects, before + 1);
    EXPECT_TRUE(db.TQTerminal.active());
    // All rows are fetched first, so the grid's row count reflects the whole result.
    db.TQProcessar.fetchAll();
    EXPECT_EQ(control<QTableView>(page, "DBGrid3")->model()->rowCount(), 2);
    EXPECT_EQ(db.TQProcessar.fieldNames(),
              QStringList({"CODIGOBARRA", "OP", "VQTDE", "DESCRICAO"}));
    EXPECT_FALSE(db.TQPesq.active());

    // Button5 with every field empty still adds an entry, e.g. "3|||" whose section from field 1
    // on is "||", and the ZQ grid grows to 3 rows.
    control<QPushButton>(page, "Button5")->click();
    EXPECT_EQ(zqEntries().last().section('|', 1), "||");
    EXPECT_EQ(control<QTableView>(page, "DBGrid5")->model()->rowCount(), 3);
}

// The view shows the selected terminal's rows and leaves the count connection on it.
TEST_F(Registry, ViewShowsTheSelectedTerminal) {
    backOffice(data::DatabaseKind::Drav);
    registerTerminal(QStringLiteral("A"), countDb({"1|+|1"}));
    const QString b = countDb({"2|+|1", "3|+|1", "4|-|1"});
    registerTerminal(QStringLiteral("B"), b);
    ProcessingPage page(ctx);
    page.TabSheet2Show();
    // Row 1 is terminal B, whose three rows must replace A's.
    selectTerminal(page, 1);
    control<QPushButton>(page, "BTVisalizar")->click();
    EXPECT_TRUE(boxes.shown.isEmpty());
    // The count connection now points at B's database and stays there after the view.
    EXPECT_EQ(db.DBTRAVUNO.databaseName(), b);
    db.TQProcessar.fetchAll();
    EXPECT_EQ(control<QTableView>(page, "DBGrid3")->model()->rowCount(), 3);
    EXPECT_EQ(control<QTableView>(page, "DBGrid3")->model()->columnCount(), 4);
}

// A terminal that cannot be attached: an error box on the DRAV page, nothing on the ZQ page;
// the rows of the terminal viewed before are gone from the grid either way.
TEST_F(Registry, ViewOfAnUnreachableTerminal) {
    // Both kinds run in one test; VisualizarTerminal is called directly with the kind's descriptor
    // and list dataset, with no page involved.
    for (auto kind : {data::DatabaseKind::Drav, data::DatabaseKind::Zq}) {
        backOffice(kind);
        const BackOffice& tipo = drav_ ? BackOffice::Drav() : BackOffice::Zq();
        data::DataSet& lista = drav_ ? db.TBTer_Travuno : db.TQTerminal;
        const QString missing = testdb::missing();
        registerTerminal(QStringLiteral("A"), countDb({"1|+|1"}));
        registerTerminal(QStringLiteral("B"), missing);
        // Viewing A first opens TQProcessar, so the test can see that a failed view closes it
        // again.
        lista.setCurrentRow(0);
        ASSERT_TRUE(VisualizarTerminal(ctx, tipo));
        EXPECT_TRUE(db.TQProcessar.active());
        lista.setCurrentRow(1);
        boxes.shown.clear();
        // B's database does not exist, so the view must return false; only the DRAV kind reports
        // it, with the path after "\r".
        EXPECT_FALSE(VisualizarTerminal(ctx, tipo));
        EXPECT_EQ(boxes.shown,
                  drav_ ? QStringList({"error: Não foi possível localizar ao banco!\r" + missing})
                        : QStringList());
        EXPECT_FALSE(db.TQProcessar.active());
        // The back-office connection is closed before the next kind is set up.
        db.DB_DAT.disconnect();
    }
}

// A notebook leaves the network after its count was viewed: the next command (viewing another
// terminal) does not stop at the connection still pointing at it.
TEST_F(Registry, TerminalViewedLastGoneDoesNotStopTheNextCommand) {
    backOffice(data::DatabaseKind::Drav);
    const QString a = countDb({"1|+|1"});
    const QString b = countDb({"2|+|1", "3|+|1"});
    registerTerminal(QStringLiteral("A"), a);
    registerTerminal(QStringLiteral("B"), b);
    ProcessingPage page(ctx);
    page.TabSheet2Show();
    selectTerminal(page, 0);
    control<QPushButton>(page, "BTVisalizar")->click();
    ASSERT_EQ(db.DBTRAVUNO.databaseName(), a);

    // Ending every other attachment to A's database cuts the station's connection to it as well,
    // which frees the file for the rename below.
    testdb::exec(a, QStringLiteral("delete from mon$attachments where mon$attachment_id <> "
                                   "current_connection"));
    const QString arquivo = a.mid(a.indexOf(QLatin1Char(':')) + 1);
    ASSERT_TRUE(QFile::rename(arquivo, arquivo + QStringLiteral(".fora")));

    boxes.shown.clear();
    selectTerminal(page, 1);
    control<QPushButton>(page, "BTVisalizar")->click();
    // On failure the message prints every box that was shown.
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(db.DBTRAVUNO.databaseName(), b);
    db.TQProcessar.fetchAll();
    EXPECT_EQ(control<QTableView>(page, "DBGrid3")->model()->rowCount(), 2);
    // A's file is given back its name.
    QFile::rename(arquivo + QStringLiteral(".fora"), arquivo);
}

// The same test runs once for each kind, named by the generator below.
class LinuxPaths : public Registry, public testing::WithParamInterface<data::DatabaseKind> {};

// A terminal registered through the page by its Linux path (lower case) is stored as typed, and
// viewed and fed by it; an entry an older version stored in upper case still attaches, its names
// matched against the file system ignoring case.
TEST_P(LinuxPaths, TerminalsAreReachedByTheirLinuxPaths) {
    backOffice(GetParam());
    product(1, QStringLiteral("7890000000017"));
    const QString typed = countDb({"7890000000017|+|2"});
    const QString old = countDb({"7890000000017|+|3"});
    // The path must contain lower case, or the upper-cased old entry would be identical and prove
    // nothing.
    ASSERT_NE(typed.toUpper(), typed);
    // The registry is emptied so that only the two entries of this test exist.
    testdb::exec(bo, drav_ ? QStringLiteral("delete from TEMP")
                           : QStringLiteral("delete from "
                                            "TRAVUNO_TERMINAL"));
    ProcessingPage page(ctx);
    page.show();
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    page.TabSheet2Show();

    QLineEdit* name =
        drav_ ? control<QLineEdit>(page, "Edit1") : control<QLineEdit>(page, "EDNomeTerminal");
    QLineEdit* path =
        drav_ ? control<QLineEdit>(page, "Edit2") : control<QLineEdit>(page, "EDCaminho");
    name->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), name);
    keyboard::type(QStringLiteral("caixa"));
    path->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), path);
    // The path is typed with spaces around it and must be stored trimmed but with its case as
    // typed.
    keyboard::type(QLatin1Char(' ') + typed + QLatin1Char(' '));
    (drav_ ? control<QPushButton>(page, "BTAdicionar") : control<QPushButton>(page, "Button5"))
        ->click();
    // The old entry goes straight into the table with its path in upper case, keyed from the
    // kind's generator.
    testdb::exec(bo, drav_ ? QStringLiteral("insert into TEMP (NREG, CAMPO2, CAMPO7, ORIGEM) "
                                            "values (gen_id(TEMP_NREG_GEN, 1), 'VELHO', '%1', "
                                            "'travuno')")
                                 .arg(old.toUpper())
                           : QStringLiteral("insert into TRAVUNO_TERMINAL (ID, NOME_TERMINAL, "
                                            "CAMINHO) values (gen_id(GEN_TRAVUNO_TERMINAL_ID, 1), "
                                            "'VELHO', '%1')")
                                 .arg(old.toUpper()));
    const QString entries =
        drav_ ? QStringLiteral("select CAMPO2, CAMPO7 from TEMP order by NREG")
              : QStringLiteral("select NOME_TERMINAL, CAMINHO from TRAVUNO_TERMINAL order by ID");
    // The typed entry keeps its lower-case path and the old one keeps its upper case; only the
    // name "caixa" is upper-cased.
    EXPECT_EQ(testdb::rows(bo, entries), QStringList({"CAIXA|" + typed, "VELHO|" + old.toUpper()}));

    // each entry viewed in turn, the list read afresh
    page.TabSheet2Show();
    QTableView* list =
        drav_ ? control<QTableView>(page, "DBGrid2") : control<QTableView>(page, "DBGrid5");
    // Showing the tab again reads the list afresh, so it now holds both entries.
    ASSERT_EQ(list->model()->rowCount(), 2);
    for (int row : {0, 1}) {
        list->setCurrentIndex(list->model()->index(row, 0));
        control<QPushButton>(page, "BTVisalizar")->click();
        // Each path, lower case and upper case alike, must attach and show its one row.
        EXPECT_TRUE(db.DBTRAVUNO.connected()) << row;
        db.TQProcessar.fetchAll();
        EXPECT_EQ(control<QTableView>(page, "DBGrid3")->model()->rowCount(), 1) << row;
    }
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join("\n").toStdString();

    boxes.answers = {true};
    // Button4 is answered Yes and must end with "Concluido"; the expected stock of product 1
    // depends on the rows of both terminals.
    control<QPushButton>(page, "Button4")->click();
    EXPECT_EQ(boxes.shown.last(), QStringLiteral("message: Concluido"));
    EXPECT_EQ(stock(1), "105");
}

// The name generator makes the instances end in "Drav" and "Zq".
INSTANTIATE_TEST_SUITE_P(Kinds, LinuxPaths,
                         testing::Values(data::DatabaseKind::Drav, data::DatabaseKind::Zq),
                         [](const auto& info) {
                             return info.param == data::DatabaseKind::Drav ? "Drav" : "Zq";
                         });

} // namespace
