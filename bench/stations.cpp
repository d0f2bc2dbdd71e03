// Many stations scanning against one back office on one server. Each station is a process of its
// own with its own count database and configuration; each scan of a code BARRA holds is the
// counting page's own entry flow without the window (ProcessarEntrada): the BARRA test on the
// open back-office connection, the station's ConectarDRAV (configuration read afresh, back office
// reconnected, company name, DRAV set-up), the lookup, the insert and its commit, and the list
// read afresh (a screenful fetched, as the grid does). Each
// station scans 3 times a second on average, as a person does: from a phase of its own, each
// pause a third of a second give or take a quarter, so that stations meet now and then. The
// worst case follows apart: every station scanning at the same instants (lockstep), which is
// what makes a reconnection find the back office being closed.
//
// Per number of stations: median, p99 and longest scan, scans over 300 ms, failed scans, scans
// served per second, and the CPU the server and the stations spent per scan. Every case runs
// twice: with the back office otherwise idle, and with one other attachment holding it open (as
// the store's back-office program does); and each of those with the station's idle attachment
// that keeps the back office open (KeepOpen) and without it. Last, what one idle attachment
// costs the server.
//
// Settings: STATIONS_N (default "1,5,10,20"), STATIONS_LOCKSTEP_N (default "5,20"; the lockstep
// cases run on the idle back office), STATIONS_SECONDS of scanning per case (default 20).
// Needs TRAVUNO_TEST_SERVER ("127.0.0.1/PORT"), TRAVUNO_TEST_DIR (a folder the server writes)
// and the server's pid in TRAVUNO_SERVER_PID (scripts/bench.sh exports them).
#include "BenchCommon.h"

#include "app/UTRAVUNO.h"
#include "counting/FluxoEntrada.h"
#include "data/DatabaseCreator.h"
#include "data/TravunoData.h"
#include "data/fb/Attachment.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "station/MessageBoxes.h"
#include "station/StationContext.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double kIntervalMs = 1000.0 / 3; // 3 scans a second
constexpr int kListRows = 30;              // what the counted-rows grid shows

// Codes BARRA holds in the demo back office.
const char* const kCodes[] = {"7891000100103", "7896025117105", "7891543012031", "7894336021012",
                              "7898701234564", "7893000012349", "7896412003301", "7895097001558"};

using bench::credentials;

// CPU time of a process in ms (user + system), from /proc.
double cpuMs(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray s = f.readAll();
    // Fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// CPU time the whole machine spent busy so far, in ms summed over its cores.
double machineBusyMs() {
    QFile f(QStringLiteral("/proc/stat"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // cpu user nice system idle iowait irq softirq steal ...
    const QList<QByteArray> v = f.readLine().simplified().split(' ');
    double busy = 0;
    for (int i : {1, 2, 3, 6, 7, 8})
        busy += v.value(i).toDouble();
    return busy * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

qint64 rssKb(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// ---- one station (a child process) ----

class RecordedBoxes : public MessageBoxes {
public:
    void error(const QString& t) override { shown = t; }
    bool question(const QString& t) override {
        shown = t;
        return false;
    }
    int choose(const QString& t, const QStringList& c) override {
        shown = t;
        return int(c.size()) - 1;
    }
    void message(const QString& t) override { shown = t; }
    void generalError(const QString& t) override { shown = t; }
    QString shown;
};

// The counting page's work for one scanned code that BARRA holds.
void scan(StationContext& ctx, const QString& code) {
    const ResultadoEntrada r = ProcessarEntrada(ctx, code);
    if (r.tipo != ResultadoEntrada::Tipo::Registrada || !r.gravada || r.produto.isEmpty())
        throw std::runtime_error("not recorded: " + r.mensagem.toStdString());
    ctx.db.TQPesq.fetchMore(kListRows);
}

// Protocol on stdin/stdout: "ready" once started; then "go T0 SECONDS SEED" (T0 in ms since the
// epoch; SEED 0 for lockstep: no phase, no jitter); answers "result FAILS CPU_MS MS..." and
// leaves at "quit".
int runStation(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool keepOpen = argc > 2 && std::string(argv[2]) == "1";
    RecordedBoxes boxes;
    TFrTravuno window(&boxes);
    // The hold belongs to the back-office lane, which may already be using it.
    window.data().backOfficeLane.post(
        [&keep = window.data().keepBackOfficeOpen, keepOpen] { keep.setEnabled(keepOpen); });
    window.FormShow();
    if (!boxes.shown.isEmpty() || window.terminated()) {
        std::printf("failed %s\n", qPrintable(boxes.shown.simplified()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    std::string word;
    qint64 t0 = 0;
    double seconds = 0;
    unsigned seed = 0;
    std::cin >> word >> t0 >> seconds >> seed;
    if (word != "go")
        return 1;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(0.75, 1.25);
    std::vector<double> times;
    int fails = 0;
    const double cpu0 = cpuMs(QCoreApplication::applicationPid());
    double at = seed ? kIntervalMs * std::uniform_real_distribution<double>(0, 1)(random) : 0;
    for (int k = 0;; ++k, at += kIntervalMs * (seed ? jitter(random) : 1)) {
        if (at >= seconds * 1000)
            break;
        const qint64 wait = t0 + qint64(at) - QDateTime::currentMSecsSinceEpoch();
        if (wait > 0)
            QThread::msleep(ulong(wait));
        QElapsedTimer t;
        t.start();
        try {
            boxes.shown.clear();
            scan(window.context(), QLatin1String(kCodes[size_t(k) % std::size(kCodes)]));
            if (!boxes.shown.isEmpty())
                throw std::runtime_error(boxes.shown.toStdString());
        } catch (const std::exception& e) {
            ++fails;
            std::fprintf(stderr, "scan failed: %s\n", e.what());
        }
        times.push_back(bench::elapsedMs(t));
    }
    std::printf("result %d %.1f", fails, cpuMs(QCoreApplication::applicationPid()) - cpu0);
    for (double ms : times)
        std::printf(" %.2f", ms);
    std::printf("\n");
    std::fflush(stdout);
    std::cin >> word; // "quit"
    return 0;
}

// ---- the store (the parent process) ----

qint64 serverPid() {
    bool ok = false;
    const qint64 pid = qEnvironmentVariable("TRAVUNO_SERVER_PID").toLongLong(&ok);
    if (!ok || !QFile::exists(QStringLiteral("/proc/%1/stat").arg(pid)))
        throw std::runtime_error("TRAVUNO_SERVER_PID does not name the running server");
    return pid;
}

struct Case {
    bool held;     // another attachment holds the back office open
    bool keepOpen; // the stations keep it open themselves
    int n;
    bool lockstep = false;
};

struct Outcome {
    std::vector<double> ms;
    int fails = 0;
    double seconds = 0;
    double serverCpu = 0;
    double stationsCpu = 0;
    double machineBusy = 0; // every process of the machine, these included
};

class Store {
public:
    Store() : stamp_(QDateTime::currentMSecsSinceEpoch()) {
        runtime_ = dir_.filePath(QStringLiteral("runtime"));
        bench::makeRuntimeFolder(runtime_);
        backOffice_ = bench::newDatabase(QStringLiteral("store_%1_DRAV.fdb").arg(stamp_),
                                         data::DatabaseKind::Drav, true);
    }
    ~Store() {
        for (const QString& db : counts_) {
            try {
                bench::drop(db);
            } catch (...) {
            }
        }
        try {
            bench::drop(backOffice_);
        } catch (...) {
        }
    }
    const QString& backOffice() const { return backOffice_; }

    Outcome run(const Case& c, double seconds) {
        while (int(counts_.size()) < c.n)
            addStation();
        fb::Attachment holder;
        if (c.held)
            holder = fb::Attachment::attach(backOffice_, credentials());

        std::vector<std::unique_ptr<QProcess>> procs;
        for (int i = 0; i < c.n; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(bench::windowEnvironment(drives_[size_t(i)], runtime_));
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--station"),
                      c.keepOpen ? QStringLiteral("1") : QStringLiteral("0")});
            // One at a time: the first start-up registers the terminal in an empty registry.
            if (readLine(*p) != QLatin1String("ready"))
                throw std::runtime_error("a station did not start");
            procs.push_back(std::move(p));
        }

        const qint64 server = serverPid();
        const double cpu0 = cpuMs(server);
        const double busy0 = machineBusyMs();
        const qint64 t0 = QDateTime::currentMSecsSinceEpoch() + 300;
        for (int i = 0; i < c.n; ++i)
            procs[size_t(i)]->write(QStringLiteral("go %1 %2 %3\n")
                                        .arg(t0)
                                        .arg(seconds)
                                        .arg(c.lockstep ? 0 : 1000 * c.n + i + 1)
                                        .toLatin1());
        for (auto& p : procs)
            p->waitForBytesWritten(5000);
        Outcome o;
        for (auto& p : procs) {
            const QStringList r = readLine(*p, int(seconds * 1000) + 60000).split(' ');
            if (r.value(0) != QLatin1String("result"))
                throw std::runtime_error("a station gave no result");
            o.fails += r.value(1).toInt();
            o.stationsCpu += r.value(2).toDouble();
            for (int k = 3; k < r.size(); ++k)
                o.ms.push_back(r[k].toDouble());
        }
        o.seconds = double(QDateTime::currentMSecsSinceEpoch() - t0) / 1000;
        o.serverCpu = cpuMs(server) - cpu0;
        o.machineBusy = machineBusyMs() - busy0;
        for (auto& p : procs) {
            p->write("quit\n");
            p->closeWriteChannel();
            p->waitForBytesWritten(5000);
        }
        for (auto& p : procs)
            if (!p->waitForFinished(30000))
                p->kill();
        return o;
    }

    // Server memory of `k` idle attachments: mon$memory_used of each, and the server's resident
    // size before and after.
    void idleAttachmentCost(int k) {
        const qint64 server = serverPid();
        fb::Attachment probe = fb::Attachment::attach(backOffice_, credentials());
        const qint64 rss0 = rssKb(server);
        std::vector<fb::Attachment> idle;
        for (int i = 0; i < k; ++i)
            idle.push_back(fb::Attachment::attach(backOffice_, credentials()));
        QThread::msleep(200);
        const qint64 rss1 = rssKb(server);
        fb::Transaction tr = fb::Transaction::start(probe);
        fb::Statement s = fb::Statement::prepare(
            probe, tr,
            QStringLiteral("select avg(m.mon$memory_used), avg(m.mon$memory_allocated), count(*) "
                           "from mon$attachments a join mon$memory_usage m on m.mon$stat_id = "
                           "a.mon$stat_id where a.mon$attachment_id <> current_connection and "
                           "a.mon$system_flag = 0"));
        fb::ResultSet rs = s.openCursor(tr);
        rs.fetchNext();
        std::printf("one idle attachment (the station's hold): mon$memory_used %.0f KiB, "
                    "allocated %.0f KiB (average of %s); server resident size +%.0f KiB each "
                    "(%d attached)\n",
                    rs.row()[0].text.toDouble() / 1024, rs.row()[1].text.toDouble() / 1024,
                    qPrintable(rs.row()[2].text), double(rss1 - rss0) / k, k);
        rs.close();
        tr.commit();
    }

private:
    void addStation() {
        const int i = int(counts_.size());
        const QString count = bench::newDatabase(
            QStringLiteral("store_%1_count%2.fdb").arg(stamp_).arg(i), data::DatabaseKind::Count);
        counts_.push_back(count);
        const QString drive = dir_.path() + QStringLiteral("/station%1").arg(i);
        bench::writeConf(drive, backOffice_, count);
        drives_.push_back(drive);
    }

    static QString readLine(QProcess& p, int timeoutMs = 60000) {
        QElapsedTimer t;
        t.start();
        while (!p.canReadLine()) {
            if (p.state() == QProcess::NotRunning || t.elapsed() > timeoutMs)
                return {};
            p.waitForReadyRead(100);
        }
        return QString::fromLatin1(p.readLine()).trimmed();
    }

    qint64 stamp_;
    QTemporaryDir dir_;
    QString runtime_; // the stations' XDG_RUNTIME_DIR
    QString backOffice_;
    std::vector<QString> counts_;
    std::vector<QString> drives_;
};

void print(const Case& c, Outcome o) {
    std::sort(o.ms.begin(), o.ms.end());
    const size_t n = o.ms.size();
    const auto at = [&](double q) { return o.ms[std::min(n - 1, size_t(double(n) * q))]; };
    const long over = std::count_if(o.ms.begin(), o.ms.end(), [](double v) { return v > 300; });
    const double wallMs = o.seconds * 1000;
    const double others = std::max(0.0, o.machineBusy - o.serverCpu - o.stationsCpu);
    std::printf("%-6s %-9s %-8s %3d %6zu %5d %7.1f %7.1f %7.1f %5ld %7.1f %8.1f %6.1f%% %8.1f "
                "%6.1f%%\n",
                c.held ? "held" : "idle", c.keepOpen ? "KeepOpen" : "none",
                c.lockstep ? "lockstep" : "random", c.n, n, o.fails, at(0.5), at(0.99), o.ms.back(),
                over, double(n) / o.seconds, o.serverCpu / double(n), 100 * o.serverCpu / wallMs,
                o.stationsCpu / double(n),
                100 * others / (wallMs * double(QThread::idealThreadCount())));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--station")
        return runStation(argc, argv);

    QCoreApplication app(argc, argv);
    std::vector<int> ns;
    for (const QString& v :
         qEnvironmentVariable("STATIONS_N", QStringLiteral("1,5,10,20")).split(QLatin1Char(',')))
        ns.push_back(v.toInt());
    std::vector<int> lockstep;
    for (const QString& v : qEnvironmentVariable("STATIONS_LOCKSTEP_N", QStringLiteral("5,20"))
                                .split(QLatin1Char(','), Qt::SkipEmptyParts))
        lockstep.push_back(v.toInt());
    const double seconds =
        qEnvironmentVariable("STATIONS_SECONDS", QStringLiteral("20")).toDouble();
    try {
        Store store;
        std::printf("stations scanning 3 codes/s each for %.0f s against one DRAV back office\n",
                    seconds);
        std::printf("times in ms; srv cpu: the server's CPU in %% of one core; others: what the "
                    "rest of the machine used, in %% of all its cores\n");
        std::printf("%-6s %-9s %-8s %3s %6s %5s %7s %7s %7s %5s %7s %8s %7s %8s %7s\n", "office",
                    "remedy", "pace", "N", "scans", "fails", "median", "p99", "max", ">300",
                    "scans/s", "srv ms/sc", "srv cpu", "stn ms/sc", "others");
        for (bool held : {false, true})
            for (bool keepOpen : {false, true})
                for (int n : ns) {
                    const Case c{held, keepOpen, n};
                    print(c, store.run(c, seconds));
                }
        for (int n : lockstep)
            for (bool keepOpen : {false, true}) {
                const Case c{false, keepOpen, n, true};
                print(c, store.run(c, seconds));
            }
        store.idleAttachmentCost(20);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
