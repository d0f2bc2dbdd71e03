// Scan time of the counting page while the back office cannot be reached: the link to it goes
// silent (a relay between the station and the server stops forwarding), the first scan meets the
// call limit, and the scans after it are stored without asking the back office at all. Reported
// against scans of the same codes with the back office reachable through the same relay, in the
// same run.
//
// Needs TRAVUNO_TEST_SERVER ("127.0.0.1/PORT") and TRAVUNO_TEST_DIR (a folder the server writes).
#include "BenchCommon.h"
#include "BenchWindow.h"

#include "TcpProxy.h"
#include "app/UTRAVUNO.h"
#include "station/MessageBoxes.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kScans = 300;

const char* const kCodes[] = {"7891000100103", "7896025117105", "7891543012031", "7894336021012"};

using bench::NoBoxes;

// From the scanner's Enter to the barcode field empty and focused again.
double scan(const QWidget& page, const QString& code) {
    for (QChar ch : code)
        bench::sendKey(Qt::Key_0 + ch.digitValue(), ch);
    QElapsedTimer t;
    t.start();
    bench::sendKey(Qt::Key_Return, QStringLiteral("\r"));
    QCoreApplication::processEvents();
    const double ms = bench::elapsedMs(t);
    const QLineEdit* codigo = bench::control<QLineEdit>(page, "EDCodigoBarra");
    if (QApplication::focusWidget() != codigo || !codigo->text().isEmpty())
        throw std::runtime_error("scan not recorded: " + code.toStdString());
    return ms;
}

double percentile(std::vector<double> v, int p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * size_t(p) / 100)];
}

std::vector<double> scans(const QWidget& page) {
    std::vector<double> ms;
    for (int i = 0; i < kScans; ++i)
        ms.push_back(scan(page, QLatin1String(kCodes[size_t(i) % std::size(kCodes)])));
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    return bench::runWithWindow(argc, argv, [](const QString& drivePath) {
        const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
        const QString backOffice = bench::newDatabase(
            QStringLiteral("offline_%1_DRAV.fdb").arg(stamp), data::DatabaseKind::Drav, true);
        const QString count = bench::newDatabase(QStringLiteral("offline_%1_count.fdb").arg(stamp),
                                                 data::DatabaseKind::Count);
        const QString server = qEnvironmentVariable("TRAVUNO_TEST_SERVER");
        const int slash = server.indexOf(QLatin1Char('/'));
        netproxy::TcpProxy relay(server.left(slash).toStdString(),
                                 server.mid(slash + 1).toUShort());
        const QString path = backOffice.mid(backOffice.indexOf(QLatin1Char(':')) + 1);
        bench::writeConf(drivePath, QStringLiteral("127.0.0.1/%1:%2").arg(relay.port()).arg(path),
                         count);

        NoBoxes boxes;
        TFrTravuno window(&boxes);
        window.FormShow();
        window.resize(1256, 687);
        window.show();
        QApplication::setActiveWindow(&window);
        const QWidget& page = *bench::control<QWidget>(window, "TabSheet1");
        bench::control<QLineEdit>(page, "EDCodigoBarra")->setFocus();
        QCoreApplication::processEvents();

        scans(page); // warms the caches
        const std::vector<double> online = scans(page);
        relay.setBlackhole(true);
        const double first = scan(page, QLatin1String(kCodes[0]));
        const std::vector<double> offline = scans(page);
        if (bench::control<QLabel>(page, "LabelRetaguarda")->isHidden())
            throw std::runtime_error("the page does not show the back office as away");

        std::printf("scan-to-ready, %d scans each (ms)\n", kScans);
        std::printf("%-34s %9s %9s\n", "", "median", "p99");
        std::printf("%-34s %9.2f %9.2f\n", "back office reachable (via relay)",
                    percentile(online, 50), percentile(online, 99));
        std::printf("%-34s %9.2f %9.2f\n", "back office silent, stored offline",
                    percentile(offline, 50), percentile(offline, 99));
        std::printf("first scan after the link went silent: %.0f ms (limit 2000 ms)\n", first);
        std::printf("ratio offline/reachable: median %.2f, p99 %.2f\n",
                    percentile(offline, 50) / percentile(online, 50),
                    percentile(offline, 99) / percentile(online, 99));
    });
}
