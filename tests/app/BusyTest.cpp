#include "support/Controls.h"
#include "support/StationFixture.h"
#include "ui/counting/CountingPage.h"
#include "ui/processing/ProcessingPage.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>

// While a feed or search runs, nothing else may reconnect the back office or start a run, and
// a close waits for the end (see closeEvent).
class BusyStation : public StationFixture {};

TEST_F(BusyStation, RunningFeedLocksTheRestOfTheWindow) {
    createDatabases();
    TFrTravuno& w = openStation();
    control<QLineEdit>(w, "EditSenhaEntrada")->setText(QStringLiteral("korb6214"));
    w.Button14Click();
    emit control<ProcessingPage>(w, "TabSheet2")->busyChanged(true);
    EXPECT_FALSE(control<QWidget>(w, "TabSheet1")->isEnabled());
    EXPECT_FALSE(control<QTabWidget>(w, "PageControl1")->tabBar()->isEnabled());
    EXPECT_FALSE(control<QAction>(w, "L1")->isEnabled());
    EXPECT_FALSE(control<QMenu>(w, "Utilitrio1")->menuAction()->isEnabled());
    emit control<ProcessingPage>(w, "TabSheet2")->busyChanged(false);
    EXPECT_TRUE(control<QWidget>(w, "TabSheet1")->isEnabled());
    EXPECT_TRUE(control<QAction>(w, "L1")->isEnabled());
    EXPECT_TRUE(
        control<QMenu>(w, "Utilitrio1")->menuAction()->isEnabled()); // access was open before
}
