// Counting end to end in the station's window on the demo back office: its start-up, its
// back-office reconnection on every lookup, its Enter key and its F5.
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
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

class WindowTest : public StationFixture {
protected:
    static void scan(const QString& text) { keyboard::scan(text); }
};

// Opened as the program opens it (start-up runs once the window is shown), the station takes a
// scan at once: the focus waits in the barcode field, and again whenever the counting page
// comes back to the front.
TEST_F(WindowTest, ReadyForTheScannerAsSoonAsItOpens) {
    createDatabases();
    TFrTravuno& w = openStation(false);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTRY_VERIFY(w.data().TQPesq.active()); // start-up has run
    QLineEdit* codigo = control<QLineEdit>(w, "EDCodigoBarra");
    EXPECT_EQ(QApplication::focusWidget(), codigo);
    // The page control was entered.
    EXPECT_FALSE(control<QTabWidget>(w, "PageControl2")->isTabVisible(1));

    scan(QStringLiteral("7891000100103"));
    EXPECT_EQ(testdb::scalar(countDb, QStringLiteral("select count(*) from CONTAGEM")), "1");
    EXPECT_EQ(QApplication::focusWidget(), codigo);

    control<QLineEdit>(w, "EditSenhaEntrada")->setText(QStringLiteral("korb6214"));
    w.Button14Click();
    QTabWidget* pages = control<QTabWidget>(w, "PageControl1");
    pages->setCurrentWidget(control<QWidget>(w, "TabSheet2"));
    control<QLineEdit>(w, "Edit1")->setFocus();
    pages->setCurrentWidget(control<QWidget>(w, "TabSheet1"));
    EXPECT_EQ(QApplication::focusWidget(), codigo);
    scan(QStringLiteral("7896025117105"));
    EXPECT_EQ(testdb::scalar(countDb, QStringLiteral("select count(*) from CONTAGEM")), "2");
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(QLatin1Char('\n')).toStdString();
}

TEST_F(WindowTest, CountingOnTheDemo) {
    createDatabases();
    TFrTravuno& w = openStation();
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(QLatin1Char('\n')).toStdString();
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QLineEdit* codigo = control<QLineEdit>(w, "EDCodigoBarra");
    codigo->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), codigo);

    const QStringList entries = {QStringLiteral("7891000100103"), QStringLiteral("3*7896025117105"),
                                 QStringLiteral("7891900008721"), QStringLiteral("-78912342")};
    for (int round = 0; round < 5; ++round)
        for (const QString& e : entries)
            scan(e);
    // A wrong check digit stops the stream until "Ok".
    scan(QStringLiteral("7891900008722"));
    EXPECT_TRUE(control<QWidget>(w, "Panel1")->isVisible());
    QTest::mouseClick(control<QPushButton>(w, "Button2"), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), codigo);

    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(QLatin1Char('\n')).toStdString();
    QStringList expected;
    for (int round = 0; round < 5; ++round)
        expected << QStringLiteral("7891000100103|+|1.0000|AÇÚCAR CRISTAL 1KG")
                 << QStringLiteral("7896025117105|+|3.0000|FEIJÃO CARIOCA 1KG")
                 << QStringLiteral("7891900008721|+|1.0000|")
                 << QStringLiteral("0000078912342|-|1.0000|CHOCOLATE AO LEITE 90G");
    EXPECT_EQ(testdb::rows(countDb, QStringLiteral("select codigobarra||'|'||op||'|'||cast(qtde as "
                                                   "varchar(20))||'|'||coalesce(descricao, '') "
                                                   "from CONTAGEM order by nreg")),
              expected);
    EXPECT_EQ(w.alarm().playCount(), 5 + 1); // the water is not in BARRA; the wrong digit

    // F5 from the barcode field opens the search of counted codes; a code typed there first is
    // recorded on the way out. ("Ok" gave the field back with the rejected text in it.)
    codigo->clear();
    keyboard::type(QStringLiteral("7891000100103"));
    keyboard::press(Qt::Key_F5);
    EXPECT_TRUE(control<QWidget>(w, "GroupBox5")->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>(w, "EdPesqBarra"));
    EXPECT_EQ(testdb::scalar(countDb, QStringLiteral("select count(*) from CONTAGEM")), "21");
    EXPECT_TRUE(codigo->text().isEmpty()) << codigo->text().toStdString();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(QLatin1Char('\n')).toStdString();
}

} // namespace
