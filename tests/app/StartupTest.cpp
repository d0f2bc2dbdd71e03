/*
 * Tests of station start-up, driven through StationFixture. Each test builds the test databases,
 * opens the window with openStation(), and then checks four things: the caption, the controls'
 * state, the message boxes that boxes.shown records as "kind: text", and the rows start-up writes
 * to the back office's TEMP table. The tests cover several start-up paths: a reachable back
 * office, an unreachable back office or count database, where the count database's name comes from
 * in Conf.ini, how the terminal's TEMP key and generator are chosen, and the keys that open the
 * search box.
 */
#include "support/Controls.h"
#include "support/Keyboard.h"
#include "support/StationFixture.h"
#include "support/TestDb.h"

#include "ui/counting/CountingPage.h"
#include "ui/processing/ProcessingPage.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

// "DRAV Travuno  v" and the dotted version, then what `rest` matches.
bool captionIs(const QString& caption, const QString& rest) {
    static const QString version = QStringLiteral(R"(^DRAV Travuno  v\d\.\d\.\d\.\d+)");
    return QRegularExpression(version + rest + QLatin1Char('$')).match(caption).hasMatch();
}

// The terminal's own rows in TEMP, each with its two fields joined by '|'. The tests compare this
// with "TERMINAL|" followed by the count database's name.
QStringList registry(const QString& backOffice) {
    return testdb::rows(backOffice,
                        QStringLiteral("select CAMPO2, CAMPO7 from TEMP where ORIGEM = 'travuno'"));
}

} // namespace

class Startup : public StationFixture {};

// A reachable back office gives a window with no boxes and the company in its caption. Access
// stays locked, the utilities menu is disabled, and the first tab is shown. Exactly one TEMP row
// names this terminal's count database.
TEST_F(Startup, DravBackOfficeOpensTheStationAndRegistersItOnce) {
    createDatabases();
    TFrTravuno& w = openStation();

    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(captionIs(w.windowTitle(), QStringLiteral(" - LOJA DEMONSTRAÇÃO")))
        << w.windowTitle().toStdString();
    EXPECT_FALSE(w.terminated());
    EXPECT_FALSE(w.acessoLiberado());
    EXPECT_FALSE(control<QMenu>(w, "Utilitrio1")->menuAction()->isEnabled());
    EXPECT_EQ(control<QTabWidget>(w, "PageControl1")->currentWidget(),
              control<QWidget>(w, "TabSheet1"));
    EXPECT_TRUE(w.data().TQPesq.active());
    EXPECT_EQ(w.data().DBTRAVUNO.databaseName(), countDb);
    EXPECT_EQ(control<QLabel>(w, "Label12")->text(), backOffice);
    EXPECT_EQ(control<QLabel>(w, "Label61")->text(), QString());
    EXPECT_FALSE(control<QTabWidget>(w, "PageControl2")->isTabVisible(1));
    EXPECT_FALSE(control<QWidget>(w, "TabSheet4")->isEnabled());
    const QStringList terminal{QStringLiteral("TERMINAL|") + countDb};
    EXPECT_EQ(registry(backOffice), terminal);

    // Opening a second time against the same back office must find the existing row, so the
    // registry still holds that single row afterwards.
    openStation(); // the next start finds the row
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(registry(backOffice), terminal);
}

// The back office failing to connect is not fatal. The window stays open and unterminated, with an
// error box followed by a "general:" box. The count database keeps its default name and is never
// connected.
TEST_F(Startup, UnreachableBackOfficeLeavesTheWindowOpen) {
    const QString missing = testdb::missing();
    struct {
        const char* name;
        bool withConfig;
        QString dados;     // vCaminhoDados and the end of the box text
        QString connected; // DB_DAT's name, shown in Label12
    } cases[] = {
        {"no profile file", false, QString(), data::TravunoData::kDefaultBackOffice},
        {"back office missing", true, missing, missing},
    };
    // Only the station without a profile file says which file it looked for.
    const QString notice = QStringLiteral("\r\rArquivo de configuração não encontrado: "
                                          "C:\\Travuno\\Conf.ini\r(neste computador: ") +
                           driveC() +
                           QStringLiteral("/Travuno/Conf.ini)\rCrie-o com a seção [DADOS]");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        removeConfig();
        if (c.withConfig)
            writeConfig({{QStringLiteral("Caminho_Dados"), missing}});
        TFrTravuno& w = openStation();

        ASSERT_EQ(boxes.shown.size(), 2) << boxes.shown.join(QLatin1Char('\n')).toStdString();
        // Without a profile, vCaminhoDados is empty, so the error text ends at kServerNotFound.
        // The notice that follows it names both the Windows path and the local path under the
        // test's drive C.
        const QString box = QStringLiteral("error: ") + station::Station::kServerNotFound + c.dados;
        if (c.withConfig)
            EXPECT_EQ(boxes.shown[0], box);
        else
            EXPECT_TRUE(boxes.shown[0].startsWith(box + notice)) << boxes.shown[0].toStdString();
        // The travuno-mkdb hint is given only when no profile file exists.
        EXPECT_EQ(boxes.shown[0].contains(QStringLiteral("travuno-mkdb demo")), !c.withConfig);
        EXPECT_TRUE(boxes.shown[1].startsWith(QStringLiteral("general: ")));
        EXPECT_EQ(w.state().vCaminhoDados, c.dados);
        EXPECT_EQ(w.state().vCaminhoContagem, station::Station::kDefaultCountDatabase);
        EXPECT_EQ(control<QLabel>(w, "Label12")->text(), c.connected);
        EXPECT_TRUE(captionIs(w.windowTitle(), QString())) << w.windowTitle().toStdString();
        EXPECT_FALSE(w.acessoLiberado());
        EXPECT_FALSE(w.data().DBTRAVUNO.connected());
        EXPECT_FALSE(w.terminated());
    }
}

// The spy is connected before FormShow is called by hand, so the terminateRequested emitted during
// start-up is counted. Unlike a failed back office, a failed count database ends the program with
// a single error box.
TEST_F(Startup, UnreachableCountDatabaseEndsTheProgram) {
    createDatabases();
    const QString missing = testdb::missing();
    writeConfig({{QStringLiteral("Caminho_Dados"), backOffice},
                 {QStringLiteral("Caminho_Travuno"), missing}});
    TFrTravuno& w = openStation(false);
    QSignalSpy ended(&w, &TFrTravuno::terminateRequested);
    w.FormShow();

    EXPECT_EQ(boxes.shown,
              QStringList{QStringLiteral("error: ") + station::Station::kCountNotFound + missing});
    EXPECT_TRUE(w.terminated());
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(captionIs(w.windowTitle(), QString())) << w.windowTitle().toStdString();
}

// Each case rewrites Conf.ini and runs ConectarDRAV on a fresh window. Only a non-blank
// Caminho_Travuno next to a Caminho_Dados replaces the default count database. A quoted blank
// counts as absent.
TEST_F(Startup, CountDatabaseNameFromTheProfile) {
    createDatabases();
    const QString other = QStringLiteral("127.0.0.1:C:\\Outro\\CONTA.FDB");
    const QString dados = QStringLiteral("Caminho_Dados");
    const QString travuno = QStringLiteral("Caminho_Travuno");
    struct {
        const char* name;
        StationFixture::Keys keys;
        QString expected;
    } cases[] = {
        {"both keys", {{dados, backOffice}, {travuno, other}}, other},
        {"no Caminho_Travuno", {{dados, backOffice}}, station::Station::kDefaultCountDatabase},
        {"blank Caminho_Travuno",
         {{dados, backOffice}, {travuno, QStringLiteral("\" \"")}},
         station::Station::kDefaultCountDatabase},
        {"no Caminho_Dados", {{travuno, other}}, station::Station::kDefaultCountDatabase},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeConfig(c.keys);
        TFrTravuno& w = openStation(false);
        // In the "no Caminho_Dados" case, ConectarDRAV throws, yet vCaminhoContagem has already
        // been set to the default, which is what the check below reads.
        try {
            w.station().ConectarDRAV();
        } catch (const std::exception&) {
            // without Caminho_Dados the default back office is not there
        }
        EXPECT_EQ(w.state().vCaminhoContagem, c.expected);
    }

    // The profile is read again on every call.
    TFrTravuno& w = openStation(false);
    writeConfig({{dados, backOffice}});
    w.station().ConectarDRAV();
    writeConfig({{dados, backOffice}, {travuno, other}});
    w.station().ConectarDRAV();
    EXPECT_EQ(w.state().vCaminhoContagem, other);
}

// The back office has an empty company and a lower-case file name. The caption keeps its " - "
// separator with nothing after it, and no terminal row is written.
TEST_F(Startup, EmptyCompanyAndLowerCaseDravFile) {
    createDatabases(data::DatabaseKind::Drav, false, QStringLiteral("drav"));
    TFrTravuno& w = openStation();

    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(captionIs(w.windowTitle(), QStringLiteral(" - "))) << w.windowTitle().toStdString();
    EXPECT_TRUE(registry(backOffice).isEmpty()); // "drav." is not "DRAV."
}

// The terminal's key is the highest existing NREG plus one, and the generator is then set to that
// key, even when it was further ahead. For example, with generator 900 and key 5, both end at 6.
// On an empty table the key is the generator plus one: 20 gives 21.
TEST_F(Startup, TempGeneratorFollowsTheHighestKey) {
    createDatabases();
    struct {
        const char* name;
        QStringList keys; // NREG of rows of another origin
        int generator;
        QString terminalKey;
    } cases[] = {
        {"generator behind", {QStringLiteral("500")}, 20, QStringLiteral("501")},
        {"generator ahead", {QStringLiteral("5")}, 900, QStringLiteral("6")},
        {"empty table", {}, 20, QStringLiteral("21")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing TEMP also removes the previous case's terminal row, so each open registers the
        // terminal afresh.
        QStringList setUp{QStringLiteral("delete from TEMP"),
                          QStringLiteral("set generator TEMP_NREG_GEN to %1").arg(c.generator)};
        for (const QString& k : c.keys)
            setUp << QStringLiteral("insert into TEMP (NREG, ORIGEM) values (%1, 'outro')").arg(k);
        testdb::exec(backOffice, setUp);

        openStation();
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(testdb::scalar(backOffice,
                                 QStringLiteral("select NREG from TEMP where ORIGEM = 'travuno'")),
                  c.terminalKey);
        EXPECT_EQ(testdb::scalar(backOffice, QStringLiteral("select gen_id(TEMP_NREG_GEN, 0) "
                                                            "from RDB$DATABASE")),
                  c.terminalKey);
    }
}

// F5, Shift+F3 and Ctrl+F5 open the search box and move the focus into EdPesqBarra. F4 does
// neither.
TEST_F(Startup, F5AndF3OpenTheSearchBox) {
    createDatabases();
    TFrTravuno& w = openStation();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    struct {
        Qt::Key key;
        Qt::KeyboardModifiers shift;
        bool opens;
    } cases[] = {
        {Qt::Key_F4, Qt::NoModifier, false},
        {Qt::Key_F5, Qt::NoModifier, true},
        {Qt::Key_F3, Qt::ShiftModifier, true},
        {Qt::Key_F5, Qt::ControlModifier, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.shift).toString().toStdString());
        // The box is hidden and the focus is put back into EditSenhaEntrada before each key.
        // Without this, a box opened by an earlier case would make a later case pass on its own.
        control<QWidget>(w, "GroupBox5")->hide();
        w.L1Click(); // the focus in a control of the window itself
        ASSERT_EQ(QApplication::focusWidget(), control<QLineEdit>(w, "EditSenhaEntrada"));
        keyboard::press(c.key, c.shift);
        EXPECT_EQ(control<QWidget>(w, "GroupBox5")->isVisible(), c.opens);
        EXPECT_EQ(QApplication::focusWidget() == control<QLineEdit>(w, "EdPesqBarra"), c.opens);
    }
}
