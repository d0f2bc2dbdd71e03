// Cross-terminal barcode search and the normalisation of its field.
#include "ConsolidationFixture.h"

#include "support/Controls.h"
#include "ui/processing/ProcessingPage.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The same searches run for both kinds of back office.
class Search : public Station, public testing::WithParamInterface<data::DatabaseKind> {
protected:
    // Shows the tab again, clears the boxes, runs a search for key and returns the lines of Memo2
    // with empty ones left out.
    QStringList search(ProcessingPage& page, const QString& key) {
        page.TabSheet2Show();
        boxes.shown.clear();
        control<QLineEdit>(page, "Edit9")->setText(key);
        control<QPushButton>(page, "Button10")->click();
        return control<QPlainTextEdit>(page, "Memo2")
            ->toPlainText()
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

// One block and one "Achei!" per matching row, in every terminal; works on both kinds.
TEST_P(Search, ListsEveryMatchingRowOfEveryTerminal) {
    backOffice(GetParam());
    registerTerminal(QStringLiteral("T1"),
                     countDb({"7890000000017|+|2", "123|+|1", "7890000000017|-|1.5"}));
    registerTerminal(QStringLiteral("T2"), countDb({}));
    registerTerminal(QStringLiteral("T3"), countDb({"7890000000017|+|4"}));
    ProcessingPage page(ctx);

    // The key is typed with spaces around it and still matches.
    const QStringList lines = search(page, QStringLiteral(" 7890000000017 "));

    const QString d = QStringLiteral("PRODUTO 7890000000017");
    const QString sep = QStringLiteral("___________________");
    // Each match gives four lines: description, terminal, the row with its quantity written with a
    // decimal comma (1.5 as "1,5"), and a separator.
    EXPECT_EQ(lines, QStringList({d, "T1", "7890000000017  +  2 - " + d, sep,   //
                                  d, "T1", "7890000000017  -  1,5 - " + d, sep, //
                                  d, "T3", "7890000000017  +  4 - " + d, sep}));
    // One "Achei!" for each of the three matches, then one "Concluido".
    EXPECT_EQ(boxes.shown, QStringList({"message: Achei!", "message: Achei!", "message: Achei!",
                                        "message: Concluido"}));
    EXPECT_TRUE(control<QPushButton>(page, "Button10")->isEnabled());
}

TEST_P(Search, NothingFoundOnlyConcludes) {
    backOffice(GetParam());
    registerTerminal(QStringLiteral("T1"), countDb({"7890000000017|+|2"}));
    ProcessingPage page(ctx);
    // Memo2 starts with text, so the empty result shows that the search clears it.
    control<QPlainTextEdit>(page, "Memo2")->setPlainText(QStringLiteral("old"));
    EXPECT_TRUE(search(page, QStringLiteral("0000000000123")).isEmpty());
    EXPECT_EQ(boxes.shown, QStringList({"message: Concluido"}));
}

// The first terminal cannot be attached, so the search stops with its error box and never reaches
// T2's match.
TEST_P(Search, UnattachableTerminalEndsTheSearch) {
    backOffice(GetParam());
    const QString missing = testdb::missing();
    registerTerminal(QStringLiteral("T1"), missing);
    registerTerminal(QStringLiteral("T2"), countDb({"7890000000017|+|2"}));
    ProcessingPage page(ctx);
    EXPECT_TRUE(search(page, QStringLiteral("7890000000017")).isEmpty());
    EXPECT_EQ(
        boxes.shown,
        QStringList({QStringLiteral("error: Não foi possível localizar ao banco!\r") + missing}));
}

// A later terminal out of reach ends the search with its one box; the rows found before stay.
TEST_P(Search, RowsFoundBeforeAnUnreachableTerminalStayListed) {
    backOffice(GetParam());
    const QString missing = testdb::missing();
    registerTerminal(QStringLiteral("T1"), countDb({"7890000000017|+|2"}));
    registerTerminal(QStringLiteral("T2"), missing);
    registerTerminal(QStringLiteral("T3"), countDb({"7890000000017|+|4"}));
    ProcessingPage page(ctx);
    // Four lines are T1's one block; T3's match is never reached.
    EXPECT_EQ(search(page, QStringLiteral("7890000000017")).size(), 4);
    EXPECT_EQ(
        boxes.shown,
        QStringList({"message: Achei!",
                     QStringLiteral("error: Não foi possível localizar ao banco!\r") + missing}));
}

// The back office out of reach when the registry must be read again (its server down): one
// clear box instead of the server's error report.
TEST_P(Search, LostBackOfficeEndsTheSearchWithOneBox) {
    backOffice(GetParam());
    registerTerminal(QStringLiteral("T1"), countDb({"7890000000017|+|2"}));
    ProcessingPage page(ctx);
    page.TabSheet2Show();
    // A port 1 on the local host takes the place of the server, keeping the path after the first
    // ':' of bo.
    const QString unreachable = QStringLiteral("127.0.0.1/1:") + bo.section(QLatin1Char(':'), 1);
    // The connection is closed so that the search has to attach again under the unreachable name.
    db.DB_DAT.disconnect();
    db.DB_DAT.setDatabaseName(unreachable);
    boxes.shown.clear();
    control<QLineEdit>(page, "Edit9")->setText(QStringLiteral("7890000000017"));
    control<QPushButton>(page, "Button10")->click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(
        boxes.shown[0].startsWith("error: Não foi possível acessar o banco da retaguarda!\r" +
                                  unreachable + "\rBusca interrompida.\r\r"))
        << boxes.shown[0].toStdString();
    // Even after this failure the search button is enabled again.
    EXPECT_TRUE(control<QPushButton>(page, "Button10")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Kinds, Search,
                         testing::Values(data::DatabaseKind::Drav, data::DatabaseKind::Zq),
                         [](const auto& info) {
                             return info.param == data::DatabaseKind::Drav ? "Drav" : "Zq";
                         });

// Each case builds its own station objects, so no back office is needed.
TEST(SearchField, LeavingItWritesThirteenDigits) {
    struct Case {
        const char* typed;
        const char* after;
        bool error;
    };
    for (const Case& c :
         {Case{"78912345", "0000078912345", false}, Case{"17890000000024", "7890000000024", false},
          Case{"abc", "abc", true}, Case{"", "", true}}) {
        data::TravunoData db;
        ModuleState state;
        ScriptedMessageBoxes boxes;
        Alarm alarm;
        station::Station station(db, state, boxes);
        StationContext ctx{db, state, boxes, alarm, station, [] {}};
        ProcessingPage page(ctx);
        page.show();
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        control<QLineEdit>(page, "Edit9")->setFocus();
        control<QLineEdit>(page, "Edit9")->setText(QLatin1String(c.typed));
        // Moving the focus away is what makes the field normalise its text.
        control<QPushButton>(page, "Button10")->setFocus(); // the focus leaves the field
        EXPECT_EQ(control<QLineEdit>(page, "Edit9")->text(), QLatin1String(c.after)) << c.typed;
        EXPECT_EQ(boxes.shown.size(), c.error ? 1 : 0) << c.typed;
    }
}

} // namespace
