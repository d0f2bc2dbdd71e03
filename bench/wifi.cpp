// The station on a shop's Wi-Fi: the real window with both databases reached through a relay that
// delays each direction by half the round-trip time (RTT), at 0, 2, 10 and 30 ms, on both kinds
// of back office. Per RTT and kind: the round trips the operator waits for in a scan and in the
// start-up, the median and p99 scan-to-ready (Enter until the barcode field is empty and focused
// again with the new row on top of the list) and the start-up time (the window built and started
// until the field is ready). Printed against the targets: a scan within 14 round trips and a
// start-up within 30, and at 10 ms a median scan-to-ready within 200 ms; nothing is asserted.
//
// Needs TRAVUNO_TEST_SERVER ("127.0.0.1/PORT") and TRAVUNO_TEST_DIR (a folder the server writes).
#include "BenchCommon.h"
#include "BenchWindow.h"
#include "TcpProxy.h"

#include "app/UTRAVUNO.h"
#include "data/DatabaseCreator.h"
#include "data/TravunoData.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kRtts[] = {0, 2, 10, 30};
constexpr int kStartUps = 3;
constexpr int kProbeScans = 3; // scans whose round trips are counted, apart from the timed ones

int timedScans(int rtt) {
    return rtt >= 30 ? 20 : 50;
}

// Codes both demo back offices hold: the main road of a count.
const char* const kCodes[] = {"7891000100103", "7896025117105", "7891543012031", "7894336021012"};

using bench::NoBoxes;
using bench::sendKey;

double percentile(std::vector<double> v, int p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, v.size() * size_t(p) / 100)];
}

// Round trips on the operator's path: what the window leaves to its back-office lane (ending the
// old attachment, holding the back office open) is held until the count is taken.
class Counter {
public:
    Counter(netproxy::TcpProxy& proxy, data::DetachLane& lane) : proxy_(proxy), lane_(lane) {
        lane_.waitIdle();
        lane_.post([held = gate_.get_future().share()] { held.wait(); });
        proxy_.resetRoundTrips();
    }
    ~Counter() { release(); }
    std::uint64_t release() {
        if (!released_) {
            trips_ = proxy_.roundTrips();
            gate_.set_value();
            lane_.waitIdle();
            released_ = true;
        }
        return trips_;
    }

private:
    netproxy::TcpProxy& proxy_;
    data::DetachLane& lane_;
    std::promise<void> gate_;
    bool released_ = false;
    std::uint64_t trips_ = 0;
};

// The window on the configured databases, started up; the barcode field has the focus.
class WindowStation {
public:
    // Builds and starts the window; `startedMs` gets the time until the field is ready and
    // `trips` the round trips the start-up waited for.
    WindowStation(netproxy::TcpProxy& proxy, double& startedMs, std::uint64_t& trips) {
        QElapsedTimer t;
        t.start();
        window_ = std::make_unique<TFrTravuno>(&boxes_);
        {
            Counter c(proxy, window_->data().backOfficeLane);
            window_->FormShow();
            window_->show();
            QApplication::setActiveWindow(window_.get());
            field_ = window_->findChild<QLineEdit*>(QStringLiteral("EDCodigoBarra"));
            grid_ = window_->findChild<QTableView*>(QStringLiteral("DBGrid1"));
            if (!field_ || !grid_)
                throw std::runtime_error("the counting page has no barcode field or list");
            field_->setFocus();
            QCoreApplication::processEvents();
            startedMs = bench::elapsedMs(t);
            trips = c.release();
        }
        if (QApplication::focusWidget() != field_)
            throw std::runtime_error("the barcode field has no focus");
    }
    ~WindowStation() {
        window_->close();
        window_.reset();
    }

    // Types the code and Enter; returns the time from Enter until the field is ready again.
    double scan(const QString& code) {
        for (QChar ch : code)
            sendKey(Qt::Key_0 + ch.digitValue(), ch);
        QElapsedTimer t;
        t.start();
        sendKey(Qt::Key_Return, QStringLiteral("\r"));
        QCoreApplication::processEvents();
        const double ms = bench::elapsedMs(t);
        if (QApplication::focusWidget() != field_ || !field_->text().isEmpty() ||
            grid_->model()->index(0, 0).data().toString() != code)
            throw std::runtime_error("scan not recorded: " + code.toStdString());
        return ms;
    }

    data::DetachLane& lane() { return window_->data().backOfficeLane; }

private:
    NoBoxes boxes_;
    std::unique_ptr<TFrTravuno> window_;
    QLineEdit* field_ = nullptr;
    QTableView* grid_ = nullptr;
};

struct Row {
    const char* kind;
    int rtt;
    std::uint64_t scanTrips; // the most any probe scan took
    std::uint64_t startTrips;
    double median = 0;
    double p99 = 0;
    int scans = 0;
    double startMs = 0;
};

QString relayed(const QString& fbName, const netproxy::TcpProxy& proxy) {
    return QStringLiteral("127.0.0.1/%1:%2")
        .arg(proxy.port())
        .arg(fbName.mid(fbName.indexOf(QLatin1Char(':')) + 1));
}

void runKind(data::DatabaseKind kind, const QString& drive, std::vector<Row>& out) {
    const bool drav = kind == data::DatabaseKind::Drav;
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    // The file name tells the kind, as a station's configuration does.
    const QString backOffice = bench::newDatabase(
        QStringLiteral("wifi_%1_%2")
            .arg(stamp, drav ? QStringLiteral("DRAV.fdb") : QStringLiteral("ZQ.fdb")),
        kind, true);
    const QString count = bench::newDatabase(QStringLiteral("wifi_%1_count.fdb").arg(stamp),
                                             data::DatabaseKind::Count);
    const QString server = qEnvironmentVariable("TRAVUNO_TEST_SERVER");
    const int slash = server.indexOf(QLatin1Char('/'));
    netproxy::TcpProxy proxy(server.left(slash).toStdString(), server.mid(slash + 1).toUShort());
    bench::writeConf(drive, relayed(backOffice, proxy), relayed(count, proxy));

    for (int rtt : kRtts) {
        Row row{drav ? "DRAV" : "ZQ", rtt, 0, 0};
        std::vector<double> startMs;
        proxy.setDelay(std::chrono::milliseconds(rtt / 2)); // the delay is one way
        for (int i = 0; i < kStartUps; ++i) {
            double ms = 0;
            std::uint64_t trips = 0;
            WindowStation w(proxy, ms, trips);
            startMs.push_back(ms);
            row.startTrips = std::max(row.startTrips, trips);
        }
        row.startMs = bench::median(startMs);

        double ignored = 0;
        std::uint64_t ignoredTrips = 0;
        WindowStation w(proxy, ignored, ignoredTrips);
        w.scan(QLatin1String(kCodes[0])); // the first scan of a run may set up what later reuse
        for (int i = 0; i < kProbeScans; ++i) {
            Counter c(proxy, w.lane());
            w.scan(QLatin1String(kCodes[size_t(i + 1) % std::size(kCodes)]));
            row.scanTrips = std::max(row.scanTrips, c.release());
        }
        // Back to back, as a scanner sends them: the lane works alongside.
        std::vector<double> ready;
        for (int i = 0; i < timedScans(rtt); ++i)
            ready.push_back(w.scan(QLatin1String(kCodes[size_t(i) % std::size(kCodes)])));
        row.median = percentile(ready, 50);
        row.p99 = percentile(ready, 99);
        row.scans = int(ready.size());
        out.push_back(row);
        std::fprintf(stderr, "%s, RTT %d ms: done\n", row.kind, rtt);
    }
}

void printTable(const std::vector<Row>& rows) {
    std::printf("the station through a relay at each round-trip time (RTT); targets: a scan within "
                "14 round trips, a start-up within 30, at 10 ms a median scan within 200 ms\n");
    std::printf("%-5s %7s %10s %11s %10s %9s %7s %11s %10s %10s\n", "kind", "RTT ms", "trips/scan",
                "trips/start", "median ms", "p99 ms", "scans", "start-up ms", "scan/14",
                "start/30");
    for (const Row& r : rows) {
        std::printf("%-5s %7d %10llu %11llu %10.1f %9.1f %7d %11.1f %10.2f %10.2f", r.kind, r.rtt,
                    static_cast<unsigned long long>(r.scanTrips),
                    static_cast<unsigned long long>(r.startTrips), r.median, r.p99, r.scans,
                    r.startMs, double(r.scanTrips) / 14, double(r.startTrips) / 30);
        if (r.rtt == 10)
            std::printf("   median/200 ms %.2f", r.median / 200);
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    return bench::runWithWindow(argc, argv, [](const QString& drivePath) {
        std::vector<Row> rows;
        runKind(data::DatabaseKind::Drav, drivePath, rows);
        runKind(data::DatabaseKind::Zq, drivePath, rows);
        printTable(rows);
    });
}
