// The stock feed at the scale of a whole store: 100 terminals of 10,000 count rows into back
// offices of 500,000 products, both kinds, against 10 terminals of 5,000 rows into 50,000
// products. The cost per counted row should not grow with the product table or with the number
// of terminals. Each feed runs in a process of its own, so that its peak resident size is its
// own: the feed reads one terminal's rows at a time, and its memory should follow the rows of one
// terminal, not of all of them.
//
// Long (tens of minutes at full size): scripts/bench.sh runs it only when named. Sizes:
// FEED_TERMINALS (100), FEED_ROWS (10000 per terminal), FEED_PRODUCTS (500000); the small case
// is always 10 x 5,000 into 50,000. Each terminal counts 40% distinct barcodes, as in `feed`.
// Needs TRAVUNO_TEST_SERVER ("127.0.0.1/PORT") and TRAVUNO_TEST_DIR (a folder the server writes).
#include "FeedData.h"

#include "consolidation/ConsolidationOutput.h"
#include "consolidation/StockFeed.h"
#include "consolidation/TerminalRegistry.h"
#include "data/TravunoData.h"
#include "platform/Alarm.h"
#include "station/MessageBoxes.h"
#include "station/Station.h"
#include "station/StationContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Size {
    int terminals;
    int rows;
    int products;
};

class Boxes : public MessageBoxes {
public:
    void error(const QString& t) override { last = t; }
    bool question(const QString&) override { return true; }
    void message(const QString& t) override { last = t; }
    void generalError(const QString& t) override { last = t; }
    QString last;
};

class Output : public ConsolidationOutput {
public:
    void limparLista() override {}
    void adicionarLinha(const QString&) override { ++linhas; }
    void progresso(int, int, int, int) override {}
    int linhas = 0;
};

long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Child: registers the terminals listed in `list` (one name a line) in back office `bo` and
// feeds them. Prints "fed MS PEAK_BEFORE_KB PEAK_KB LISTED CLOSING".
int feedChild(const QString& kind, const QString& bo, const QString& list) {
    const bool drav = kind == QLatin1String("drav");
    QFile f(list);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    const QStringList terminais =
        QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    data::TravunoData db;
    ModuleState state;
    Boxes boxes;
    Alarm alarm;
    station::Station station{db, state, boxes};
    StationContext ctx{db, state, boxes, alarm, station, [] { QCoreApplication::processEvents(); }};
    db.DB_DAT.setDatabaseName(bo);
    state.vCaminhoDados = bo;
    state.vTipoEstoque = ModuleState::TipoEstoque::EST1;
    for (const QString& t : terminais) {
        if (drav)
            AdicionarTerminalDrav(db, QStringLiteral("T"), t, QString());
        else
            AdicionarTerminalZq(db, QStringLiteral("T"), t, QString());
    }
    const long before = peakKb();
    Output out;
    QElapsedTimer t;
    t.start();
    if (drav)
        CanectarTerminal_DRAV(ctx, out);
    else
        CanectarTerminal_ZQ(ctx, out);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    std::printf("fed %.0f %ld %ld %d %s\n", ms, before, peakKb(), out.linhas,
                qPrintable(boxes.last.simplified().left(60)));
    return 0;
}

struct Fed {
    double ms = 0;
    long peakBeforeKb = 0;
    long peakKb = 0;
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
            feeddata::drop(t);
    }

    // One feed on a fresh back office (a feed leaves a back version of every product updated).
    Fed feed(bool drav) {
        const QString bo = feeddata::backOffice(
            drav ? data::DatabaseKind::Drav : data::DatabaseKind::Zq, size_.products);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TRAVUNO_DRIVE_C"), dir_.path());
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--feed"), drav ? QStringLiteral("drav") : QStringLiteral("zq"), bo,
                 dir_.filePath(QStringLiteral("terminals"))});
        p.waitForFinished(-1);
        const QStringList r = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(' ');
        feeddata::drop(bo);
        if (r.value(0) != QLatin1String("fed"))
            throw std::runtime_error("the feed process gave no result");
        return {r.value(1).toDouble(), r.value(2).toLong(), r.value(3).toLong(),
                QStringList(r.mid(5)).join(QLatin1Char(' '))};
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

void print(const char* kind, const Size& s, const Fed& f, double perRowSmall) {
    const double perRow = f.ms * 1000 / (double(s.terminals) * s.rows);
    std::printf("%-4s %4d x %-6d %7d %10.0f %8.1f %6.2f %9ld %9ld  %s\n", kind, s.terminals, s.rows,
                s.products, f.ms, perRow, perRowSmall > 0 ? perRow / perRowSmall : 1.0,
                f.peakKb / 1024, (f.peakKb - f.peakBeforeKb) / 1024, qPrintable(f.closing));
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
    const Size small{10, 5000, 50000};
    try {
        std::printf("stock feed, small and large store (the small one fed before and after the "
                    "large; its best time is the reference)\n");
        std::printf("%-4s %13s %7s %10s %8s %6s %9s %9s  %s\n", "kind", "terminals x rows",
                    "products", "ms", "us/row", "ratio", "peak MiB", "feed MiB", "closing");
        std::fflush(stdout);
        Store smallStore(small);
        Store largeStore(large);
        for (bool drav : {true, false}) {
            const char* kind = drav ? "DRAV" : "ZQ";
            const Fed a = smallStore.feed(drav);
            print(kind, small, a, 0);
            const Fed big = largeStore.feed(drav);
            const Fed b = smallStore.feed(drav);
            print(kind, small, b, 0);
            const double best =
                std::min(a.ms, b.ms) * 1000 / (double(small.terminals) * small.rows);
            print(kind, large, big, best);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
