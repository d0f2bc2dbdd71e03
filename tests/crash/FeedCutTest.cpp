// The stock feed cut off at every round trip it makes (the registry, each terminal, each row's
// lookup and update, each commit), before the request and after the answer: each terminal is fed
// whole or not at all, the box of the cut run names every terminal it committed, and the feed run
// again with the station's default choice leaves the stock and the feed records as one clean feed
// does. (Each point starts from the stock and the feed record as they were before any feed, so
// every cut run is a first feed.)
#include "CrashSupport.h"
#include "consolidation/ConsolidationFixture.h"
#include "support/Controls.h"
#include "ui/processing/ProcessingPage.h"

#include <QElapsedTimer>
#include <QPushButton>

#include <cstdio>

namespace {

struct Terminal {
    QString name;
    QString fbName; // as registered: through the proxy
    QList<int> products;
};

class FeedCut : public Station, public testing::WithParamInterface<data::DatabaseKind> {
protected:
    // Two terminals of three rows on products of their own, and one barcode nobody registered;
    // everything reached through the proxy.
    void prepare() {
        proxy = crash::proxyToTestServer();
        backOffice(GetParam());
        for (int p = 1; p <= 6; ++p)
            product(p, code(p));
        state.vCaminhoDados = crash::throughProxy(bo, *proxy);
        ConectarDRAV();
        terminals = {
            {QStringLiteral("T1"),
             crash::throughProxy(countDb({code(1) + "|+|5", code(2) + "|+|2.5", code(3) + "|-|1"}),
                                 *proxy),
             {1, 2, 3}},
            {QStringLiteral("T2"),
             crash::throughProxy(countDb({code(4) + "|+|7", code(5) + "|-|3", code(6) + "|+|1",
                                          "9999999999994|+|4"}),
                                 *proxy),
             {4, 5, 6}}};
        for (const Terminal& t : terminals)
            registerTerminal(t.name, t.fbName);
        initial = stocks();
    }

    // The barcode of product p: 789000000PP0 and its EAN-13 check digit.
    static QString code(int p) {
        const QString body = QStringLiteral("789000000%1").arg(p * 10, 3, 10, QLatin1Char('0'));
        int sum = 0;
        for (int i = 0; i < body.size(); ++i)
            sum += body.at(i).digitValue() * (i % 2 ? 3 : 1);
        return body + QString::number((10 - sum % 10) % 10);
    }

    // Every stock column the feed may write, per product.
    QMap<int, QString> stocks() {
        QMap<int, QString> out;
        for (int p = 1; p <= 6; ++p)
            out[p] = drav_ ? stock(p, "EST1") + QLatin1Char('/') + stock(p, "ESTMEDIO") : stock(p);
        return out;
    }
    QString differences(const QMap<int, QString>& found) const {
        QStringList differ;
        for (int p = 1; p <= 6; ++p)
            if (found[p] != clean[p])
                differ << QStringLiteral("product %1: %2 instead of %3")
                              .arg(p)
                              .arg(found[p], clean[p]);
        return differ.join(QStringLiteral(", "));
    }
    void restore() {
        testdb::exec(bo, {drav_ ? QStringLiteral("update PRODUTO set EST1 = 100, ESTMEDIO = 50")
                                : QStringLiteral("update PRODUTOS set EST_F = 100"),
                          QStringLiteral("delete from TRAVUNO_ALIMENTACAO")});
    }
    // What the feed records say was fed, per terminal and column; the time and the station aside.
    QStringList feedRecords() {
        return testdb::rows(bo,
                            QStringLiteral("select TERMINAL_NOME, COLUNA, NREG_MAXIMO, LINHAS, "
                                           "SOMA_MAIS, SOMA_MENOS, RESUMO from "
                                           "TRAVUNO_ALIMENTACAO order by TERMINAL_NOME, COLUNA"));
    }
    // "Alimentar Estoque" clicked; the tab was shown once, as the operator does.
    void feed(ProcessingPage& page) { control<QPushButton>(page, "Button4")->click(); }

    // One point: "" when every promise held, else what was found.
    QString runPoint(ProcessingPage& page, const crash::CutKind& kind, std::uint64_t n) {
        restore();
        boxes.shown.clear();
        const std::uint64_t cutsBefore = proxy->cutsMade();
        kind.arm(*proxy, n);
        feed(page);
        proxy->clearCut();
        if (proxy->cutsMade() == cutsBefore)
            ++uncut;

        QStringList problems;
        const QMap<int, QString> afterCut = stocks();
        const QString told = boxes.shown.join(QLatin1Char(' '));
        const bool completed = boxes.shown == cleanBoxes;
        if (completed && afterCut != clean)
            problems << QStringLiteral("ended as a clean feed, %1").arg(differences(afterCut));
        for (const Terminal& t : terminals) {
            int fed = 0;
            for (int p : t.products)
                fed += afterCut[p] == clean[p] ? 1 : afterCut[p] == initial[p] ? 0 : -100;
            if (fed != 0 && fed != int(t.products.size()))
                problems << QStringLiteral("%1 fed in part").arg(t.name);
            if (fed != 0 && !completed && !told.contains(t.name + QStringLiteral(" (")))
                problems << QStringLiteral("%1 committed but not named").arg(t.name);
        }

        // Run again as the supervisor would after any interrupted feed, taking the default
        // choice of the box: whatever the cut run committed is not fed a second time.
        boxes.shown.clear();
        feed(page);
        const QMap<int, QString> afterRetry = stocks();
        if (afterRetry != clean)
            problems << QStringLiteral("run again, %1").arg(differences(afterRetry));
        const QStringList records = feedRecords();
        if (records != cleanRecords)
            problems << QStringLiteral("run again, feed records %1 instead of %2")
                            .arg(records.join(QLatin1Char(',')),
                                 cleanRecords.join(QLatin1Char(',')));
        if (problems.isEmpty())
            return {};
        problems << QStringLiteral("told: %1").arg(told.simplified().left(300));
        return problems.join(QStringLiteral("; "));
    }

    std::unique_ptr<netproxy::TcpProxy> proxy;
    QList<Terminal> terminals;
    QMap<int, QString> initial;
    QMap<int, QString> clean; // after one clean feed
    QStringList cleanBoxes;
    QStringList cleanRecords;
    int uncut = 0; // points whose cut never came to pass (see the printed line)
};

TEST_P(FeedCut, EveryRoundTripOfAFeedCutBeforeTheRequestAndAfterTheAnswer) {
    QElapsedTimer timer;
    timer.start();
    prepare();
    ProcessingPage page(ctx);
    page.TabSheet2Show();

    // A clean feed gives the stock to expect and its boxes; the one after it (as every point's
    // feed comes after another) the round trips to cut at.
    boxes.shown.clear();
    feed(page);
    clean = stocks();
    cleanBoxes = boxes.shown;
    cleanRecords = feedRecords();
    ASSERT_NE(clean, initial);
    ASSERT_EQ(cleanRecords.size(), terminals.size());
    restore();
    boxes.shown.clear();
    proxy->resetRoundTrips();
    feed(page);
    const std::uint64_t trips = proxy->roundTrips();
    ASSERT_EQ(stocks(), clean);
    ASSERT_EQ(boxes.shown, cleanBoxes);
    ASSERT_GT(trips, 0u);

    QStringList failures;
    int points = 0;
    for (const crash::CutKind& kind : crash::cutKinds())
        for (std::uint64_t n = 1; n <= trips; ++n) {
            ++points;
            const QString found = runPoint(page, kind, n);
            if (!found.isEmpty())
                failures << QStringLiteral("%1, N=%2: %3")
                                .arg(QLatin1String(kind.name))
                                .arg(n)
                                .arg(found);
        }
    std::printf("feed cut matrix (%s): %d points (round trips of one feed: %llu; both kinds of "
                "cut; %d points whose cut never came: a request sent without awaiting its answer, "
                "or a round trip this run did not make), %d failed, %.1f s\n",
                drav_ ? "DRAV" : "ZQ", points, static_cast<unsigned long long>(trips), uncut,
                int(failures.size()), double(timer.elapsed()) / 1000);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, FeedCut,
                         testing::Values(data::DatabaseKind::Drav, data::DatabaseKind::Zq),
                         [](const auto& info) {
                             return info.param == data::DatabaseKind::Drav ? "Drav" : "Zq";
                         });

} // namespace
