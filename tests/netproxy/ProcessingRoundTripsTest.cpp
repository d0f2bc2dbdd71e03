// Round trips of the processing page's commands on a slow network, counted at a relay between the
// station and every database (the back office and each terminal's count). A count does not depend
// on the machine's speed, so the budgets hold on any machine; on a shop's Wi-Fi each round trip
// costs 2-30 ms, and a feed of thousands of rows pays its per-row figure thousands of times.
#include "TcpProxy.h"

#include "consolidation/ConsolidationFixture.h"
#include "ui/processing/ProcessingPage.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <memory>

namespace {

// What the commands take now, per back-office kind, so that a change that adds a round trip is
// seen. A list read whole may take one more fetch when its rows arrive in two answers.
struct Budget {
    double view;        // "Visualizar" on a registered terminal
    double feedPerRow;  // each fed row of the stock feed
    double feedFixed;   // a feed of two terminals, its rows aside
    double perTerminal; // each terminal the search visits
};
Budget budget(data::DatabaseKind kind) {
    return kind == data::DatabaseKind::Drav ? Budget{12, 1.1, 77, 11} : Budget{12, 1.1, 76, 11};
}

constexpr int kRows = 10; // rows per terminal of the smaller feed; the larger has twice as many

class ProcessingRoundTrips : public Station,
                             public testing::WithParamInterface<data::DatabaseKind> {
protected:
    void SetUp() override {
        Station::SetUp();
        const QString server = testdb::server();
        const int slash = server.indexOf(QLatin1Char('/'));
        proxy = std::make_unique<netproxy::TcpProxy>(server.left(slash).toStdString(),
                                                     server.mid(slash + 1).toUShort());
        backOffice(GetParam());
        for (int p = 1; p <= 2 * kRows; ++p)
            product(p, code(p));
        state.vCaminhoDados = relayed(bo);
        ConectarDRAV();
        page = std::make_unique<ProcessingPage>(ctx);
        page->resize(1256, 687);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        page->TabSheet2Show();
    }
    void TearDown() override {
        page.reset();
        Station::TearDown();
        proxy.reset();
    }

    QString relayed(const QString& fbName) const {
        return QStringLiteral("127.0.0.1/%1:%2")
            .arg(proxy->port())
            .arg(fbName.mid(fbName.indexOf(QLatin1Char(':')) + 1));
    }

    // The barcode of product p: 789000000PPP and its EAN-13 check digit.
    static QString code(int p) {
        const QString body = QStringLiteral("789000000%1").arg(p, 3, 10, QLatin1Char('0'));
        int sum = 0;
        for (int i = 0; i < body.size(); ++i)
            sum += body.at(i).digitValue() * (i % 2 ? 3 : 1);
        return body + QString::number((10 - sum % 10) % 10);
    }

    // A terminal counting products 1 to `rows` once each, reached through the relay.
    QString terminal(int rows) {
        QStringList r;
        for (int p = 1; p <= rows; ++p)
            r << code(p) + QStringLiteral("|+|1");
        return relayed(countDb(r));
    }

    // The registry holds these terminals only; the page shows it afresh.
    void registerOnly(const QStringList& paths) {
        testdb::exec(bo, drav_ ? QStringLiteral("delete from TEMP where ORIGEM = 'travuno'")
                               : QStringLiteral("delete from TRAVUNO_TERMINAL"));
        page->TabSheet2Show();
        for (int i = 0; i < paths.size(); ++i)
            registerTerminal(QStringLiteral("T%1").arg(i + 1), paths[i]);
    }

    void click(const char* button) {
        QPushButton* b = page->findChild<QPushButton*>(QLatin1String(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }

    // The round trips of `work` until the page has painted what it brought, the back-office
    // lane's included.
    template <typename F> double count(F&& work) {
        db.backOfficeLane.waitIdle();
        proxy->resetRoundTrips();
        work();
        QCoreApplication::processEvents();
        db.backOfficeLane.waitIdle();
        return double(proxy->roundTrips());
    }

    double feed(int rowsPerTerminal) {
        registerOnly({terminal(rowsPerTerminal), terminal(rowsPerTerminal)});
        click("BTVisalizar"); // each run starts with a terminal attached, as after a view
        boxes.shown.clear();
        const double n = count([&] { click("Button4"); });
        EXPECT_EQ(boxes.shown.size(), 2) << boxes.shown.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(boxes.shown.last().startsWith(QStringLiteral("message: Concluido")))
            << boxes.shown.join(QLatin1Char('\n')).toStdString();
        return n;
    }

    double search(int terminals) {
        QStringList paths;
        for (int i = 0; i < terminals; ++i)
            paths << terminal(kRows);
        registerOnly(paths);
        click("BTVisalizar");
        page->findChild<QLineEdit*>(QStringLiteral("Edit9"))->setText(QStringLiteral("123"));
        boxes.shown.clear();
        const double n = count([&] { click("Button10"); });
        EXPECT_EQ(boxes.shown, QStringList{QStringLiteral("message: Concluido")});
        return n;
    }

    void report(const char* what, double n) {
        std::printf("round trips, %s, %s: %.2f\n",
                    GetParam() == data::DatabaseKind::Drav ? "DRAV" : "ZQ", what, n);
    }

    std::unique_ptr<netproxy::TcpProxy> proxy;
    std::unique_ptr<ProcessingPage> page;
};

TEST_P(ProcessingRoundTrips, ViewingATerminal) {
    registerOnly({terminal(kRows)});
    click("BTVisalizar"); // the first view attaches a terminal; the next lets one go first
    const double n = count([&] { click("BTVisalizar"); });
    report("viewing a terminal", n);
    EXPECT_LE(n, budget(GetParam()).view);
    EXPECT_EQ(db.TQProcessar.fetchedCount(), kRows);
}

TEST_P(ProcessingRoundTrips, StockFeedPerRowAndFixed) {
    registerOnly({});
    click("Button4"); // the first feed of a back office makes the feed's record
    const double small = feed(kRows);
    const double large = feed(2 * kRows);
    const double perRow = (large - small) / (2 * kRows);
    const double fixed = small - perRow * 2 * kRows;
    report("stock feed, per row", perRow);
    report("stock feed of two terminals, fixed part", fixed);
    EXPECT_LE(perRow, budget(GetParam()).feedPerRow);
    EXPECT_LE(fixed, budget(GetParam()).feedFixed);
    EXPECT_EQ(stock(1, "EST1"), QStringLiteral("104"));
}

TEST_P(ProcessingRoundTrips, SearchPerTerminal) {
    const double one = search(1);
    const double three = search(3);
    const double perTerminal = (three - one) / 2;
    report("search, per terminal", perTerminal);
    report("search, fixed part", one - perTerminal);
    EXPECT_LE(perTerminal, budget(GetParam()).perTerminal);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProcessingRoundTrips,
                         testing::Values(data::DatabaseKind::Drav, data::DatabaseKind::Zq),
                         [](const auto& info) {
                             return info.param == data::DatabaseKind::Drav ? "Drav" : "Zq";
                         });

} // namespace
