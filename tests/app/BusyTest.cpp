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
    w.EditSenhaEntrada->setText(QStringLiteral("korb6214"));
    w.Button14Click();
    emit w.TabSheet2->busyChanged(true);
    EXPECT_FALSE(w.TabSheet1->isEnabled());
    EXPECT_FALSE(w.PageControl1->tabBar()->isEnabled());
    EXPECT_FALSE(w.L1->isEnabled());
    EXPECT_FALSE(w.Utilitrio1->menuAction()->isEnabled());
    emit w.TabSheet2->busyChanged(false);
    EXPECT_TRUE(w.TabSheet1->isEnabled());
    EXPECT_TRUE(w.L1->isEnabled());
    EXPECT_TRUE(w.Utilitrio1->menuAction()->isEnabled()); // access was open before
}
