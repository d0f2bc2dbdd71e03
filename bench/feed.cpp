// The stock feed on a real server: 10 terminals of 5,000 count rows (about 2,000 distinct
// barcodes each, a few unregistered, some "-" rows) into back offices of 50,000 products, for
// both kinds. Each feed is set against its floor, the same lookups, updates and file lines sent
// straight through the Firebird wrapper with statements prepared once and one transaction per
// terminal. Also: the DRAV feed over terminals of half the rows (time should halve), and one
// barcode searched across the 10 terminals.
// Needs TRAVUNO_TEST_SERVER ("127.0.0.1/PORT") and TRAVUNO_TEST_DIR (a folder the server writes).
#include "FeedData.h"

#include "consolidation/BarcodeSearch.h"
#include "data/DatabaseCreator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bench::drop;
using namespace feeddata;

double feed(const QString& bo, const std::vector<QString>& terminais, bool drav) {
    FeedStation s(bo, terminais, drav);
    const double elapsed = feeddata::timedFeed(s);
    if (s.boxes.last != QLatin1String("Concluido"))
        std::fprintf(stderr, "feed did not conclude\n");
    return elapsed;
}

double search(const QString& bo, const std::vector<QString>& terminais) {
    FeedStation s(bo, terminais, true);
    feeddata::CountingOutput out;
    QElapsedTimer t;
    t.start();
    BuscarCodigo(s.ctx, out, BackOffice::Drav(), QStringLiteral("7890000004002"));
    double elapsed = bench::elapsedMs(t);
    std::printf("  search: %d line(s) listed\n", out.linhas);
    return elapsed;
}

double best(int runs, const std::function<double()>& f) {
    double b = 1e300;
    for (int i = 0; i < runs; ++i)
        b = std::min(b, f());
    return b;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::TempDrive drive;

    std::printf("back offices of %d products, %d + %d terminals\n", kProdutos, kTerminais,
                kTerminais);
    std::fflush(stdout);
    std::vector<QString> full, half;
    for (int t = 0; t < kTerminais; ++t) {
        full.push_back(feeddata::terminal(t, kLinhas, kDistintos, kProdutos));
        half.push_back(feeddata::terminal(t, kLinhas / 2, kDistintos / 2, kProdutos));
    }

    // Every measured run gets a fresh back office: each run leaves a back version of every
    // product it updates, and later runs on the same file pay for them.
    const int runs = 5;
    auto fresh = [](bool drav, auto&& measure) {
        const QString bo = feeddata::backOffice(
            drav ? data::DatabaseKind::Drav : data::DatabaseKind::Zq, kProdutos);
        double t = measure(bo);
        drop(bo);
        return t;
    };
    for (bool drav : {true, false}) {
        double f = 1e300, d = 1e300, h = 1e300;
        for (int r = 0; r < runs; ++r) {
            f = std::min(f, fresh(drav, [&](const QString& bo) {
                             return feeddata::floorFeed(bo, full, drav);
                         }));
            d = std::min(d, fresh(drav, [&](const QString& bo) { return feed(bo, full, drav); }));
            if (drav)
                h = std::min(h,
                             fresh(drav, [&](const QString& bo) { return feed(bo, half, drav); }));
        }
        std::printf("%s feed, %d x %d rows: %.0f ms; floor %.0f ms; ratio %.2f\n",
                    drav ? "DRAV" : "ZQ", kTerminais, kLinhas, d, f, d / f);
        if (drav)
            std::printf("DRAV feed, %d x %d rows: %.0f ms; full / half %.2f\n", kTerminais,
                        kLinhas / 2, h, d / h);
        std::fflush(stdout);
    }
    const QString dravBo = feeddata::backOffice(data::DatabaseKind::Drav, kProdutos);
    double s = best(runs, [&] { return search(dravBo, full); });
    drop(dravBo);
    for (const auto* list : {&full, &half})
        for (const QString& t : *list)
            drop(t);
    std::printf("search of one barcode across %d terminals: %.0f ms\n", kTerminais, s);
    return 0;
}
