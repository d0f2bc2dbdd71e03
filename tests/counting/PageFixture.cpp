#include "PageFixture.h"

#include "support/TestDb.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drive C for the whole run: the credentials of the test server, no alarm file.
void prepareDriveC() {
    static QTemporaryDir drive;
    qputenv("TRAVUNO_DRIVE_C", drive.path().toLocal8Bit());
    QDir().mkpath(drive.path() + QStringLiteral("/Travuno"));
    QFile conf(drive.path() + QStringLiteral("/Travuno/Conf.ini"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    const fb::ConnectParams c = testdb::credentials();
    conf.write(QStringLiteral("[DADOS]\r\nUsuario_Banco=%1\r\nSenha_Banco=%2\r\n")
                   .arg(c.user, c.password)
                   .toUtf8());
}

} // namespace

const BackOffices& backOffices() {
    static const BackOffices b = [] {
        prepareDriveC();
        BackOffices o;
        o.drav = testdb::create(data::DatabaseKind::Drav, true, QStringLiteral("DRAV"));
        testdb::exec(o.drav, {QStringLiteral("insert into BARRA (CODBARRA, CODPRO) values "
                                             "('7891000100107', 1001)"),
                              QStringLiteral("insert into BARRA (CODBARRA, CODPRO) values "
                                             "('0000000000456', 1002)")});
        o.zq = testdb::create(data::DatabaseKind::Zq, true, QStringLiteral("ZQ"));
        return o;
    }();
    return b;
}

PageTest::PageTest()
    : ctx{db,
          state,
          boxes,
          alarm,
          [this] { ConectarDRAV(); },
          [] { QCoreApplication::processEvents(); }} {}

void PageTest::SetUp() {
    useBackOffice(backOffices().drav);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    countDb = testdb::create(data::DatabaseKind::Count);
    db.DBTRAVUNO.setDatabaseName(countDb);
    db.DBTRAVUNO.connect();
    db.Transaction.start();
    db.TQPesq.open();

    page = std::make_unique<CountingPage>(ctx);
    page->Label61->clear();
    page->resize(1256, 640);
    page->show();
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    enterZq_ = std::make_unique<TEnterZq>();
    page->EDCodigoBarra->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), page->EDCodigoBarra);
}

void PageTest::TearDown() {
    enterZq_.reset();
    page.reset();
    QLocale::setDefault(QLocale::system());
}

void PageTest::ConectarDRAV() {
    db.DB_DAT.disconnect();
    db.Transaction.deactivate();
    db.DB_DAT.setDatabaseName(backOffice);
    state.vCaminhoDados = backOffice;
    db.DB_DAT.connect();
    db.IBTransaction1.start();
}

void PageTest::ready() {
    if (page->Panel1->isVisible())
        QTest::mouseClick(page->Button2, Qt::LeftButton);
    page->EDCodigoBarra->setFocus();
    page->EDCodigoBarra->clear();
    ASSERT_EQ(QApplication::focusWidget(), page->EDCodigoBarra);
}

QStringList PageTest::counted() const {
    return testdb::rows(countDb,
                        QStringLiteral("select codigobarra, op, cast(qtde as varchar(20)), "
                                       "coalesce(descricao, '') from CONTAGEM order by "
                                       "nreg"));
}
