// Round trips the station waits for on a slow network, counted at a relay between the station and
// the server. A count does not depend on the machine's speed, so the budgets hold on any machine;
// on a shop's Wi-Fi each round trip costs 2-30 ms.
#include "TcpProxy.h"

#include "support/Controls.h"
#include "support/Keyboard.h"
#include "support/StationFixture.h"
#include "support/TestDb.h"

#include "data/TravunoData.h"
#include "ui/counting/CountingPage.h"
#include "ui/processing/ProcessingPage.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <future>
#include <memory>

namespace {

// The budgets: what the station takes now, per back-office kind, so that a change that adds a
// round trip is seen. A scan may take one more when the list's rows arrive in two answers.
struct Budget {
    std::uint64_t startUp;
    std::uint64_t scan;
};
Budget budget(data::DatabaseKind kind) {
    return kind == data::DatabaseKind::Drav ? Budget{30, 14} : Budget{23, 14};
}

const QString kCode = QStringLiteral("7891000100103");

class RoundTrips : public StationFixture, public testing::WithParamInterface<data::DatabaseKind> {
protected:
    void SetUp() override {
        StationFixture::SetUp();
        createDatabases(GetParam());
        const QString server = testdb::server();
        const int slash = server.indexOf(QLatin1Char('/'));
        proxy = std::make_unique<netproxy::TcpProxy>(server.left(slash).toStdString(),
                                                     server.mid(slash + 1).toUShort());
        const QString relayed = QStringLiteral("127.0.0.1/%1").arg(proxy->port());
        directCountDb = countDb;
        backOffice.replace(server, relayed);
        countDb.replace(server, relayed);
        writeConfig({{QStringLiteral("Caminho_Dados"), backOffice},
                     {QStringLiteral("Caminho_Travuno"), countDb}});
    }
    void TearDown() override {
        window.reset();
        proxy.reset();
        StationFixture::TearDown();
    }

    // The round trips `work` waits for. What the station leaves to its back-office lane (ending
    // the old attachment, holding the back office open) waits until the count is taken, and is
    // reported on its own.
    template <typename F> std::uint64_t count(const char* what, F&& work) {
        data::DetachLane& lane = window->data().backOfficeLane;
        std::promise<void> gate;
        lane.post([held = gate.get_future().share()] { held.wait(); });
        proxy->resetRoundTrips();
        work();
        const std::uint64_t n = proxy->roundTrips();
        gate.set_value();
        lane.waitIdle();
        const char* kind = GetParam() == data::DatabaseKind::Drav ? "DRAV" : "ZQ";
        std::printf("round trips, %s, %s: %llu (and %llu off the operator's path)\n", kind, what,
                    static_cast<unsigned long long>(n),
                    static_cast<unsigned long long>(proxy->roundTrips() - n));
        return n;
    }

    void scan(const QString& text) {
        control<QLineEdit>(*window, "EDCodigoBarra")->setFocus();
        keyboard::type(text);
        keyboard::press(Qt::Key_Return);
    }

    std::unique_ptr<netproxy::TcpProxy> proxy;
    QString directCountDb;
};

TEST_P(RoundTrips, StartUpAndEachScanStayWithinTheirBudgets) {
    openStation(false);
    EXPECT_LE(count("start-up", [&] { window->FormShow(); }), budget(GetParam()).startUp);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    scan(kCode); // the first scan of a run may set up what later ones reuse
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(count("scan", [&] { scan(kCode); }), budget(GetParam()).scan);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(testdb::scalar(directCountDb, QStringLiteral("select count(*) from CONTAGEM")),
              QStringLiteral("4"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, RoundTrips,
                         testing::Values(data::DatabaseKind::Drav, data::DatabaseKind::Zq),
                         [](const auto& info) {
                             return info.param == data::DatabaseKind::Drav ? "Drav" : "Zq";
                         });

} // namespace
