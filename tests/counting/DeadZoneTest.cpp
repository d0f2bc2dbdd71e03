// Counting where the back office cannot be reached: the station's link to it goes silent (a dead
// spot of the shop's Wi-Fi) or is refused, and comes back. The back office sits behind a relay
// of the tests' own; the count database is reached directly.
#include "TcpProxy.h"
#include "support/Controls.h"
#include "support/Keyboard.h"
#include "support/StationFixture.h"
#include "support/TestDb.h"
#include "ui/counting/CountingPage.h"
#include "ui/processing/ProcessingPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

constexpr int kLimitMs = 1000; // Tempo_Limite_Retaguarda of these tests
// What a scan may take beyond the limit: the station's own work on a loaded test machine.
constexpr int kMarginMs = 2500;

const QString kRows = QStringLiteral(
    "select codigobarra || '|' || coalesce(descricao, '') from CONTAGEM order by nreg");

class DeadZone : public StationFixture {
protected:
    // The databases, and the back office named through the relay (the count database too, when
    // `countLink` is given).
    void configure(const QString& offline = QStringLiteral("1"),
                   std::unique_ptr<netproxy::TcpProxy>* countLink = nullptr) {
        createDatabases();
        proxy = relay();
        QString count = countDb;
        if (countLink) {
            *countLink = relay();
            count.replace(testdb::server(),
                          QStringLiteral("127.0.0.1/%1").arg((*countLink)->port()));
        }
        const QString path = backOffice.mid(backOffice.indexOf(QLatin1Char(':')) + 1);
        writeConfig({{QStringLiteral("Caminho_Dados"),
                      QStringLiteral("127.0.0.1/%1:%2").arg(proxy->port()).arg(path)},
                     {QStringLiteral("Caminho_Travuno"), count},
                     {QStringLiteral("Tempo_Limite_Retaguarda"), QStringLiteral("1")},
                     {QStringLiteral("Contagem_Offline"), offline}});
    }
    static std::unique_ptr<netproxy::TcpProxy> relay() {
        const QString server = testdb::server();
        const int slash = server.indexOf(QLatin1Char('/'));
        return std::make_unique<netproxy::TcpProxy>(server.left(slash).toStdString(),
                                                    server.mid(slash + 1).toUShort());
    }
    // The window as the program opens it.
    void start() {
        TFrTravuno& w = openStation(false);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.data().TQPesq.active(); }));
    }
    // Controls of the counting page, found by their object names.
    QLineEdit* codigo() const { return control<QLineEdit>(*window, "EDCodigoBarra"); }
    QLabel* label(const char* name) const { return control<QLabel>(*window, name); }
    // Scans `code` and returns how long the window was held.
    qint64 timedScan(const QString& code) {
        QElapsedTimer t;
        t.start();
        keyboard::scan(code);
        return t.elapsed();
    }
    QStringList rows() const { return testdb::rows(countDb, kRows); }
    QString marks() const {
        return testdb::scalar(countDb, QStringLiteral("select count(*) from CONTAGEM_PENDENTE"));
    }
    QString shown() const { return boxes.shown.join(QLatin1Char('\n')); }
    void expectReady() const {
        EXPECT_EQ(QApplication::focusWidget(), codigo());
        EXPECT_TRUE(codigo()->isEnabled());
        EXPECT_EQ(codigo()->text(), QString());
    }
    // Waits for the background try to find the back office and complete the rows.
    bool comesBack() const {
        return QTest::qWaitFor([this] { return label("LabelRetaguarda")->isHidden(); }, 20000);
    }

    std::unique_ptr<netproxy::TcpProxy> proxy;
};

TEST_F(DeadZone, SilentLinkMidCountThenBack) {
    configure();
    start();
    keyboard::scan(QStringLiteral("7891000100103"));
    ASSERT_TRUE(boxes.shown.isEmpty()) << shown().toStdString();
    EXPECT_TRUE(label("LabelRetaguarda")->isHidden());

    proxy->setBlackhole(true);
    // The first scan waits for the limit, the next ones do not wait at all.
    EXPECT_LT(timedScan(QStringLiteral("7896025117105")), kLimitMs + kMarginMs);
    EXPECT_LT(timedScan(QStringLiteral("2*7891543012031")), kMarginMs);
    EXPECT_LT(timedScan(QStringLiteral("123")), kMarginMs); // needs no check digit
    EXPECT_TRUE(boxes.shown.isEmpty()) << shown().toStdString();
    expectReady();
    EXPECT_EQ(rows(), QStringList({"7891000100103|AÇÚCAR CRISTAL 1KG", "7896025117105|",
                                   "7891543012031|", "0000000000123|"}));
    EXPECT_EQ(marks(), "3");
    EXPECT_EQ(label("LabelRetaguarda")->text(),
              QStringLiteral("Retaguarda: sem conexão — 3 leituras sem descrição"));
    EXPECT_FALSE(label("LabelRetaguarda")->isHidden());

    // Only the barcode table could accept a wrong check digit: refused, and said why.
    keyboard::scan(QStringLiteral("7896025117106"));
    EXPECT_TRUE(control<QWidget>(*window, "Panel1")->isVisible());
    EXPECT_TRUE(label("Label5")->text().contains(QStringLiteral("retaguarda")))
        << label("Label5")->text().toStdString();
    QTest::mouseClick(control<QPushButton>(*window, "Button2"), Qt::LeftButton);
    // A name search needs the back office.
    codigo()->clear();
    keyboard::scan(QStringLiteral("FEIJ"));
    EXPECT_TRUE(control<QTableView>(*window, "DBGrid6")->isHidden());
    EXPECT_TRUE(label("Label11")->text().startsWith(QStringLiteral("A pesquisa por nome")))
        << label("Label11")->text().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), codigo());
    EXPECT_EQ(rows().size(), 4);
    EXPECT_TRUE(boxes.shown.isEmpty()) << shown().toStdString();

    proxy->setBlackhole(false);
    ASSERT_TRUE(comesBack()) << label("LabelRetaguarda")->text().toStdString();
    EXPECT_EQ(rows(),
              QStringList({"7891000100103|AÇÚCAR CRISTAL 1KG", "7896025117105|FEIJÃO CARIOCA 1KG",
                           "7891543012031|ARROZ AGULHINHA TIPO 1 5KG", "0000000000123|"}));
    EXPECT_EQ(marks(), "0");

    codigo()->clear();
    keyboard::scan(QStringLiteral("7894336021012"));
    EXPECT_EQ(label("Label11")->text(), QStringLiteral("1004 - CAFÉ TORRADO E MOÍDO 500G"));
    EXPECT_EQ(rows().size(), 5);
    EXPECT_EQ(rows().last(), QStringLiteral("7894336021012|CAFÉ TORRADO E MOÍDO 500G"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << shown().toStdString();
}

// Refused from the start: the station opens and counts; the rows are completed once the back
// office takes connections again.
TEST_F(DeadZone, RefusedBackOfficeFromStartUp) {
    configure();
    // A count database made before the mark table.
    testdb::exec(countDb, QStringLiteral("drop table CONTAGEM_PENDENTE"));
    proxy->setRefuse(true);
    start();
    EXPECT_TRUE(boxes.shown.isEmpty()) << shown().toStdString();
    EXPECT_EQ(label("LabelRetaguarda")->text(), QStringLiteral("Retaguarda: sem conexão"));
    keyboard::scan(QStringLiteral("7896025117105"));
    keyboard::scan(QStringLiteral("-7891000100103"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << shown().toStdString();
    expectReady();
    EXPECT_EQ(rows(), QStringList({"7896025117105|", "7891000100103|"}));
    EXPECT_EQ(marks(), "2");

    proxy->setRefuse(false);
    ASSERT_TRUE(comesBack()) << label("LabelRetaguarda")->text().toStdString();
    EXPECT_EQ(rows(), QStringList({"7896025117105|FEIJÃO CARIOCA 1KG",
                                   "7891000100103|AÇÚCAR CRISTAL 1KG"}));
    EXPECT_EQ(marks(), "0");
}

// The back office moves while the station counts without it: the background try reads the
// configuration afresh and finds it at its new address.
TEST_F(DeadZone, BackOfficeFoundAtItsNewAddress) {
    configure();
    start();
    proxy->setBlackhole(true);
    keyboard::scan(QStringLiteral("7896025117105"));
    ASSERT_EQ(rows(), QStringList({"7896025117105|"})) << shown().toStdString();

    const std::unique_ptr<netproxy::TcpProxy> moved = relay();
    const QString path = backOffice.mid(backOffice.indexOf(QLatin1Char(':')) + 1);
    writeConfig({{QStringLiteral("Caminho_Dados"),
                  QStringLiteral("127.0.0.1/%1:%2").arg(moved->port()).arg(path)},
                 {QStringLiteral("Caminho_Travuno"), countDb},
                 {QStringLiteral("Tempo_Limite_Retaguarda"), QStringLiteral("1")}});
    ASSERT_TRUE(comesBack()) << label("LabelRetaguarda")->text().toStdString();
    EXPECT_EQ(rows(), QStringList({"7896025117105|FEIJÃO CARIOCA 1KG"}));
    EXPECT_TRUE(boxes.shown.isEmpty()) << shown().toStdString();
}

// The count database goes too while counting without the back office: the scan is not stored,
// the box says so, the field keeps the code, and no row is counted as waiting for its
// description. Enter stores it once the database is back.
TEST_F(DeadZone, CountDatabaseLostWhileOfflineCountsNothing) {
    std::unique_ptr<netproxy::TcpProxy> countLink;
    configure(QStringLiteral("1"), &countLink);
    proxy->setRefuse(true);
    start();
    ASSERT_EQ(label("LabelRetaguarda")->text(), QStringLiteral("Retaguarda: sem conexão"));

    countLink->setRefuse(true);
    keyboard::scan(QStringLiteral("7896025117105"));
    ASSERT_EQ(boxes.shown.size(), 1) << shown().toStdString();
    EXPECT_EQ(codigo()->text(), QStringLiteral("7896025117105"));
    EXPECT_EQ(label("LabelRetaguarda")->text(), QStringLiteral("Retaguarda: sem conexão"));
    EXPECT_TRUE(rows().isEmpty());

    countLink->setRefuse(false);
    boxes.shown.clear();
    keyboard::press(Qt::Key_Return);
    EXPECT_TRUE(boxes.shown.isEmpty()) << shown().toStdString();
    EXPECT_EQ(rows(), QStringList({"7896025117105|"}));
    EXPECT_EQ(label("LabelRetaguarda")->text(),
              QStringLiteral("Retaguarda: sem conexão — 1 leitura sem descrição"));
}

// With counting without the back office turned off, each scan gets its box, no later than the
// limit, and nothing is stored; the field keeps the code for Enter to try again.
TEST_F(DeadZone, OfflineCountingOffKeepsTheBoxPerScan) {
    configure(QStringLiteral("0"));
    start();
    proxy->setBlackhole(true);
    for (int scan = 0; scan < 2; ++scan) {
        SCOPED_TRACE(scan);
        EXPECT_LT(timedScan(QStringLiteral("7896025117105")), kLimitMs + kMarginMs);
        ASSERT_EQ(boxes.shown.size(), 1) << shown().toStdString();
        EXPECT_TRUE(boxes.shown[0].contains(QStringLiteral("retaguarda"))) << shown().toStdString();
        EXPECT_EQ(codigo()->text(), QStringLiteral("7896025117105"));
        boxes.shown.clear();
        codigo()->clear();
    }
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(label("LabelRetaguarda")->isHidden());
}

// A command of the processing page says which database did not answer, and in how long.
TEST_F(DeadZone, ProcessingCommandHasItsLimit) {
    configure();
    start();
    control<QLineEdit>(*window, "EditSenhaEntrada")->setText(QStringLiteral("korb6214"));
    window->Button14Click();
    control<QTabWidget>(*window, "PageControl1")
        ->setCurrentWidget(control<QWidget>(*window, "TabSheet2"));
    ASSERT_TRUE(boxes.shown.isEmpty()) << shown().toStdString();
    proxy->setBlackhole(true);
    QElapsedTimer t;
    t.start();
    QTest::mouseClick(control<QPushButton>(*window, "BTVisalizar"), Qt::LeftButton);
    EXPECT_LT(t.elapsed(), 15000 + kMarginMs);
    ASSERT_EQ(boxes.shown.size(), 1) << shown().toStdString();
    EXPECT_TRUE(boxes.shown[0].contains(QStringLiteral("banco da retaguarda")));
    EXPECT_TRUE(boxes.shown[0].contains(QStringLiteral("Sem resposta em 15 s")))
        << shown().toStdString();
}

} // namespace
