/*
 * Sets up the counting-page tests: a temporary drive C prepared once per run, two demo back
 * offices created once and shared, and for each test a fresh count database with the page shown
 * and focused. The first call to backOffices() prepares drive C before creating either back
 * office, so Conf.ini and TRAVUNO_DRIVE_C exist before any connection is made. useBackOffice
 * rewrites Conf.ini to name a back office and then has the station reconnect. SetUp connects the
 * count database and opens TQPesq before building the page; TearDown removes the Enter helper
 * before the page and then restores the locale.
 */
#include "PageFixture.h"

#include "support/TestDb.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The static keeps one temporary directory for the whole run, so every writeConfig call writes to
// the same path that TRAVUNO_DRIVE_C points at.
QTemporaryDir& driveC() {
    static QTemporaryDir drive;
    return drive;
}

// C:\Travuno\Conf.ini naming the back office, with the credentials of the test server.
void writeConfig(const QString& backOffice) {
    QFile conf(driveC().path() + QStringLiteral("/Travuno/Conf.ini"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const fb::ConnectParams c = testdb::credentials();
    QString text =
        QStringLiteral("[DADOS]\r\nUsuario_Banco=%1\r\nSenha_Banco=%2\r\n").arg(c.user, c.password);
    // An empty name leaves out Caminho_Dados, which is how the start-of-run config is written.
    if (!backOffice.isEmpty())
        text += QStringLiteral("Caminho_Dados=%1\r\n").arg(backOffice);
    conf.write(text.toUtf8());
}

// Drive C for the whole run: the credentials of the test server, no alarm file.
void prepareDriveC() {
    qputenv("TRAVUNO_DRIVE_C", driveC().path().toLocal8Bit());
    QDir().mkpath(driveC().path() + QStringLiteral("/Travuno"));
    writeConfig(QString());
}

} // namespace

const BackOffices& backOffices() {
    // The lambda runs once, on the first call, so every test shares the same two back-office
    // databases.
    static const BackOffices b = [] {
        prepareDriveC();
        BackOffices o;
        o.drav = testdb::create(data::DatabaseKind::Drav, true, QStringLiteral("DRAV"));
        testdb::exec(o.drav, {QStringLiteral("insert into BARRA (CODBARRA, CODPRO) values "
                                             "('7891000100107', 1001)"),
                              QStringLiteral("insert into BARRA (CODBARRA, CODPRO) values "
                                             "('0000000000456', 1002)"),
                              // a description as long as the back office takes
                              QStringLiteral("insert into PRODUTO (CODIGO, DESCRICAO) values "
                                             "(1099, '%1')")
                                  .arg(QLatin1String(kDescricaoLonga)),
                              QStringLiteral("insert into BARRA (CODBARRA, CODPRO) values "
                                             "('7890000000017', 1099)")});
        o.zq = testdb::create(data::DatabaseKind::Zq, true, QStringLiteral("ZQ"));
        return o;
    }();
    return b;
}

// ctx holds db, state, boxes, alarm and station, which are declared before it and so are built
// first. The last argument lets the page pump pending events through processEvents.
PageTest::PageTest()
    : station(db, state, boxes), ctx{db,    state,   boxes,
                                     alarm, station, [] { QCoreApplication::processEvents(); }} {}

void PageTest::SetUp() {
    // Each test starts on the DRAV back office; a test that needs ZQ calls useBackOffice again.
    useBackOffice(backOffices().drav);
    const QLocale virgula(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(virgula); // the widgets'
    db.setLocale(virgula);        // the rows' and the entries'
    countDb = testdb::create(data::DatabaseKind::Count);
    // The steps run in order: name the database, connect, start the transaction, then open TQPesq,
    // since the query needs the open connection.
    db.DBTRAVUNO.setDatabaseName(countDb);
    db.DBTRAVUNO.connect();
    db.Transaction.start();
    db.TQPesq.open();

    page = std::make_unique<CountingPage>(ctx);
    label("Label61")->clear();
    page->resize(1256, 640);
    page->show();
    QApplication::setActiveWindow(page.get());
    // Focus requests only take effect on an active window, so this wait comes before the barcode
    // field is given focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    enterZq_ = std::make_unique<TEnterZq>();
    field("EDCodigoBarra")->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field("EDCodigoBarra"));
}

void PageTest::TearDown() {
    // Objects are released in the reverse order of creation, so the Enter helper goes before the
    // page.
    enterZq_.reset();
    page.reset();
    // Restoring the system locale keeps the comma locale from leaking into later tests.
    QLocale::setDefault(QLocale::system());
}

void PageTest::useBackOffice(const QString& fbName) {
    backOffice = fbName;
    writeConfig(fbName);
    station.ConectarDRAV();
}

void PageTest::ready() {
    // A rejected entry leaves the panel open and the field disabled, so Ok is clicked first to
    // give the field back.
    if (widget("Panel1")->isVisible())
        QTest::mouseClick(button("Button2"), Qt::LeftButton);
    field("EDCodigoBarra")->setFocus();
    field("EDCodigoBarra")->clear();
    ASSERT_EQ(QApplication::focusWidget(), field("EDCodigoBarra"));
}

QStringList PageTest::counted() const {
    // coalesce turns a missing description into an empty last section, as in
    // "7890123456784|+|1.0000|". The cast shows the quantity with four decimals.
    return testdb::rows(countDb,
                        QStringLiteral("select codigobarra, op, cast(qtde as varchar(20)), "
                                       "coalesce(descricao, '') from CONTAGEM order by "
                                       "nreg"));
}
