// The stock feed at the scale of a whole store: 100 terminals of 10,000 count rows into back
// offices of 500,000 products, both kinds, against 10 terminals of 5,000 rows into 50,000
// products. The cost per counted row should not grow with the product table or with the number
// of terminals. Each feed runs in a process of its own, so that its peak resident size is its
// own: the feed reads one terminal's rows at a time, and its memory should follow the rows of one
// terminal, not of all of them. The floors (the same work straight through the wrapper, feed.cpp)
// and the pages the back office's server read and wrote per thousand rows tell what the server's
// own work does with the size.
//
// Long (tens of minutes at full size): scripts/bench.sh runs it only when named. Sizes:
// FEED_TERMINALS (100), FEED_ROWS (10000 per terminal), FEED_PRODUCTS (500000); the small case
// is always 10 x 5,000 into 50,000. Each terminal counts 40% distinct barcodes, as in `feed`.
// Needs TRAVUNO_TEST_SERVER ("127.0.0.1/PORT") and TRAVUNO_TEST_DIR (a folder the server writes).
#include "FeedData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kSmallRuns = 5;

struct Size {
    int terminals;
    int rows;
    int products;
};

long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Pages the back office's server read and wrote while the feed ran: an attachment of its own,
// made before the feed, keeps the database open (so its counters run on) until it is read.
class PageIo {
public:
    explicit PageIo(const QString& bo) : att_(fb::Attachment::attach(bo, bench::credentials())) {}
    QString read() {
        fb::Transaction tr = fb::Transaction::start(att_);
        fb::Statement s = fb::Statement::prepare(
            att_, tr,
            QStringLiteral("select mon$page_reads, mon$page_writes from mon$io_stats where "
                           "mon$stat_group = 0"));
        fb::ResultSet rs = s.openCursor(tr);
        QString io = rs.fetchNext() ? rs.row()[0].text + QLatin1Char(' ') + rs.row()[1].text
                                    : QStringLiteral("0 0");
        rs.close();
        tr.commit();
        return io;
    }

private:
    fb::Attachment att_;
};

// Child: registers the terminals listed in `list` (one name a line) in back office `bo` and
// feeds them; or, as "floor", does the feed's work straight through the wrapper. Prints
// "fed MS PEAK_BEFORE_KB PEAK_KB PAGE_READS PAGE_WRITES CLOSING".
int feedChild(const QString& kind, const QString& bo, const QString& list) {
    const bool drav = kind.startsWith(QLatin1String("drav"));
    QFile f(list);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    const QStringList terminais =
        QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    PageIo io(bo);
    if (kind.endsWith(QLatin1String("floor"))) {
        const long before = peakKb();
        const double ms = feeddata::floorFeed(bo, {terminais.begin(), terminais.end()}, drav);
        std::printf("fed %.0f %ld %ld %s floor\n", ms, before, peakKb(), qPrintable(io.read()));
        return 0;
    }
    // Errors belong in the closing column, not on stderr.
    feeddata::FeedStation s(bo, {terminais.begin(), terminais.end()}, drav, /*quietBoxes=*/true);
    const long before = peakKb();
    const double ms = feeddata::timedFeed(s);
    std::printf("fed %.0f %ld %ld %s %s\n", ms, before, peakKb(), qPrintable(io.read()),
                qPrintable(s.boxes.last.simplified().left(60)));
    return 0;
}

struct Fed {
    double ms = 0;
    long peakBeforeKb = 0;
    long peakKb = 0;
    double pageReads = 0;
    double pageWrites = 0;
    QString closing;
};

class Store {
public:
    explicit Store(const Size& s) : size_(s) {
        QDir().mkpath(dir_.filePath(QStringLiteral("Travuno"))); // the unregistered-barcode file
        for (int t = 0; t < s.terminals; ++t)
            terminals_.push_back(feeddata::terminal(t, s.rows, s.rows * 2 / 5, s.products));
        QFile f(dir_.filePath(QStringLiteral("terminals")));
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the terminal list");
        f.write(terminals_.join(QLatin1Char('\n')).toUtf8());
    }
    ~Store() {
        for (const QString& t : terminals_)
            bench::drop(t);
    }

    // One feed (or its floor) on a fresh back office (a feed leaves a back version of every
    // product it updates).
    Fed feed(bool drav, bool floor = false) {
        const QString bo = feeddata::backOffice(
            drav ? data::DatabaseKind::Drav : data::DatabaseKind::Zq, size_.products);
        QProcess p;
        p.setProcessEnvironment(bench::childEnvironment(dir_.path()));
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--feed"),
             QLatin1String(drav ? "drav" : "zq") + (floor ? QStringLiteral("floor") : QString()),
             bo, dir_.filePath(QStringLiteral("terminals"))});
        p.waitForFinished(-1);
        const QStringList r = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(' ');
        bench::drop(bo);
        if (r.value(0) != QLatin1String("fed"))
            throw std::runtime_error("the feed process gave no result");
        return {r.value(1).toDouble(), r.value(2).toLong(),
                r.value(3).toLong(),   r.value(4).toDouble(),
                r.value(5).toDouble(), QStringList(r.mid(6)).join(QLatin1Char(' '))};
    }

    const Size& size() const { return size_; }

private:
    Size size_;
    QTemporaryDir dir_;
    QStringList terminals_;
};

int setting(const char* name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

// One line: time, cost per counted row and its ratio to the reference, pages the back office
// wrote per thousand rows, peak resident size of the feeding process and its growth during the
// feed.
void print(const char* what, const Size& s, const Fed& f, double referenceUsPerRow) {
    const double rows = double(s.terminals) * s.rows;
    const double perRow = f.ms * 1000 / rows;
    std::printf("%-10s %4d x %-6d %7d %9.0f %7.1f %6.2f %8.0f %8.0f %8ld %8ld  %s\n", what,
                s.terminals, s.rows, s.products, f.ms, perRow,
                referenceUsPerRow > 0 ? perRow / referenceUsPerRow : 1.0, f.pageReads * 1000 / rows,
                f.pageWrites * 1000 / rows, f.peakKb / 1024, (f.peakKb - f.peakBeforeKb) / 1024,
                qPrintable(f.closing));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::string(argv[1]) == "--feed")
        return feedChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                         QString::fromLocal8Bit(argv[4]));
    const Size large{setting("FEED_TERMINALS", 100), setting("FEED_ROWS", 10000),
                     setting("FEED_PRODUCTS", 500000)};
    const Size small{feeddata::kTerminais, feeddata::kLinhas, feeddata::kProdutos};
    try {
        std::printf("stock feed of a small and a large store; the small one is fed %d times around "
                    "the large one and its median is the reference\n",
                    kSmallRuns);
        std::printf("%-10s %13s %7s %9s %7s %6s %8s %8s %8s %8s  %s\n", "", "terminals x rows",
                    "products", "ms", "us/row", "ratio", "rd/krow", "wr/krow", "peak MiB",
                    "feed MiB", "closing");
        std::fflush(stdout);
        Store smallStore(small);
        Store largeStore(large);
        for (bool drav : {true, false}) {
            const char* kind = drav ? "DRAV" : "ZQ";
            const std::string floorName = std::string(kind) + " floor";
            // The large feed and both floors in the middle of the small feeds, so that the
            // reference sees the machine as it was around the large one.
            std::vector<Fed> smalls;
            Fed big, bigFloor, smallFloor;
            for (int r = 0; r < kSmallRuns; ++r) {
                if (r == kSmallRuns / 2) {
                    big = largeStore.feed(drav);
                    bigFloor = largeStore.feed(drav, true);
                    smallFloor = smallStore.feed(drav, true);
                }
                smalls.push_back(smallStore.feed(drav));
            }
            std::vector<double> times;
            for (const Fed& f : smalls)
                times.push_back(f.ms);
            const double rows = double(small.terminals) * small.rows;
            const double refRow = bench::median(times) * 1000 / rows;
            for (const Fed& f : smalls)
                print(kind, small, f, refRow);
            print(kind, large, big, refRow);
            print(floorName.c_str(), small, smallFloor, 0);
            print(floorName.c_str(), large, bigFloor, smallFloor.ms * 1000 / rows);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
