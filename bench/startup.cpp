// The start of a station: from launching the process to the barcode field ready for the first
// scan (start-up done, the counted-rows list open, the focus in EDCodigoBarra). Each launch is a
// fresh process that starts as the station's main() does (QApplication, the main window, show)
// on the offscreen platform, on the demo (both databases opened with the embedded engine) and
// against a server (both databases on it, otherwise closed). Also timed apart, in fresh processes
// too: the attaches the start-up makes, in its order (back office, count database, back office
// again, with the idle attachment that keeps it open), so that they can be set against the whole.
//
// Settings: STARTUP_RUNS launches per case (default 9). Needs TRAVUNO_TEST_SERVER
// ("127.0.0.1/PORT") and TRAVUNO_TEST_DIR (a folder the server writes).
#include "BenchCommon.h"

#include "app/UTRAVUNO.h"
#include "data/DatabaseCreator.h"
#include "data/TravunoData.h"
#include "data/fb/Attachment.h"
#include "platform/DatabaseName.h"
#include "platform/EmbeddedEngine.h"
#include "platform/VersionBlock.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <time.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One clock for every process of the machine.
double nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

using bench::credentials;
using bench::median;

// ---- one launch (child process) ----

// Prints "ready LOADED APP WINDOW READY FOCUSED": ms from the launch to main(), to the
// application object, to the window built, to the field ready; FOCUSED 0 when the focus never
// came to the field (then READY is the end of the start-up).
int launch(double launchedAt, int argc, char** argv) {
    const double atMain = nowMs();
    // The offscreen platform cannot pass size hints on, and says so at every window.
    static QtMessageHandler forward = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& c, const QString& m) {
        if (!m.contains(QLatin1String("propagateSizeHints")))
            forward(type, c, m);
    });
    QApplication app(argc, argv);
    EmbeddedVersionBlock();
    QApplication::setApplicationDisplayName(QString());
    const double atApp = nowMs();
    TFrTravuno window;
    const double atWindow = nowMs();
    const QLineEdit* codigo = bench::control<QLineEdit>(window, "EDCodigoBarra");
    window.show();
    auto startedUp = [&] { return window.data().TQPesq.active() || window.terminated(); };
    auto focused = [&] { return QApplication::focusWidget() == codigo && codigo->isEnabled(); };
    QElapsedTimer limit;
    limit.start();
    double atStarted = 0;
    while (!(startedUp() && focused()) && limit.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (atStarted == 0 && startedUp())
            atStarted = nowMs();
        QThread::usleep(100);
    }
    const bool inField = startedUp() && focused();
    const double atReady = inField ? nowMs() : atStarted;
    if (window.terminated() || atStarted == 0) {
        std::printf("failed\n");
        return 1;
    }
    std::printf("ready %.1f %.1f %.1f %.1f %d\n", atMain - launchedAt, atApp - launchedAt,
                atWindow - launchedAt, atReady - launchedAt, inField ? 1 : 0);
    return 0;
}

// Prints "attaches BACK HOLD COUNT BACK_AGAIN" in ms, in a fresh process, as the start-up makes
// them: the back office, the station's idle attachment that keeps it open, the count database,
// and the back office once more.
int attaches(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString back = mapDatabaseName(qEnvironmentVariable("STARTUP_BACK_OFFICE"));
    const QString count = mapDatabaseName(qEnvironmentVariable("STARTUP_COUNT"));
    double t = nowMs();
    fb::Attachment b = fb::Attachment::attach(back, credentials());
    const double first = nowMs() - t;
    t = nowMs();
    fb::Attachment hold = fb::Attachment::attach(back, credentials());
    const double second = nowMs() - t;
    t = nowMs();
    fb::Attachment c = fb::Attachment::attach(count, credentials());
    const double third = nowMs() - t;
    b.detach();
    t = nowMs();
    b = fb::Attachment::attach(back, credentials());
    const double fourth = nowMs() - t;
    std::printf("attaches %.1f %.1f %.1f %.1f\n", first, second, third, fourth);
    return 0;
}

// ---- the runs (parent) ----

struct Station {
    QString name;
    QString drive;
    QString backOffice; // as Conf.ini names it
    QString count;
};

Station prepare(const QString& name, const QString& drive, const QString& backOffice,
                const QString& count) {
    QDir().mkpath(drive + QStringLiteral("/Travuno/Dados"));
    bench::makeRuntimeFolder(drive + QStringLiteral("/runtime"));
    bench::writeConf(drive, backOffice, count);
    // Created in a process of its own: embedded files must be free for the launches.
    QProcess p;
    p.setProcessEnvironment(bench::childEnvironment(drive));
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--create"), backOffice, count});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        throw std::runtime_error("could not create the databases");
    return {name, drive, backOffice, count};
}

QStringList runChild(const Station& s, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env =
        bench::windowEnvironment(s.drive, s.drive + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("STARTUP_BACK_OFFICE"), s.backOffice);
    env.insert(QStringLiteral("STARTUP_COUNT"), s.count);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList a = args;
    a.replaceInStrings(QStringLiteral("@now"), QString::number(nowMs(), 'f', 3));
    p.start(QCoreApplication::applicationFilePath(), a);
    p.waitForFinished(60000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
}

} // namespace

int main(int argc, char** argv) {
    // As the station's main(): the embedded engine's lock files where this user may write.
    UseOwnEngineLockFolder();
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--launch" && argc > 2)
        return launch(std::stod(argv[2]), argc, argv);
    if (mode == "--attaches")
        return attaches(argc, argv);
    if (mode == "--create" && argc == 4) {
        QCoreApplication app(argc, argv);
        try {
            data::createDatabase(QString::fromLocal8Bit(argv[2]), data::DatabaseKind::Drav, true,
                                 credentials());
            data::createDatabase(QString::fromLocal8Bit(argv[3]), data::DatabaseKind::Count, false,
                                 credentials());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }

    QCoreApplication app(argc, argv);
    bool ok = false;
    int runs = qEnvironmentVariableIntValue("STARTUP_RUNS", &ok);
    if (!ok || runs < 1)
        runs = 9;
    try {
        QTemporaryDir dir;
        const qint64 stamp = QDateTime::currentMSecsSinceEpoch();
        const std::vector<Station> stations{
            prepare(QStringLiteral("demo"), dir.filePath(QStringLiteral("demo")),
                    QStringLiteral("C:\\Travuno\\Dados\\DRAV.FDB"),
                    QStringLiteral("C:\\Travuno\\Dados\\TRAVUNO.FDB")),
            prepare(QStringLiteral("server"), dir.filePath(QStringLiteral("server")),
                    bench::serverDatabase(QStringLiteral("startup_%1_DRAV.FDB").arg(stamp)),
                    bench::serverDatabase(QStringLiteral("startup_%1_TRAVUNO.FDB").arg(stamp)))};

        std::printf("station start, %d launches each (median ms from the launch)\n", runs);
        std::printf("%-7s %8s %8s %8s %8s %9s | %8s %8s %8s %8s %8s\n", "", "main()", "app",
                    "window", "ready", "in field", "back", "hold", "count", "back 2", "attaches");
        for (const Station& s : stations) {
            std::vector<double> atMain, atApp, atWindow, atReady, a1, a2, a3, a4;
            int inField = 0;
            // Launches and attach sequences in turns, so that both meet the same machine.
            for (int r = 0; r < runs + 1; ++r) {
                const QStringList l =
                    runChild(s, {QStringLiteral("--launch"), QStringLiteral("@now")});
                const QStringList a = runChild(s, {QStringLiteral("--attaches")});
                if (l.value(0) != QLatin1String("ready") || a.value(0) != QLatin1String("attaches"))
                    throw std::runtime_error("a launch failed: " + s.name.toStdString());
                if (r == 0)
                    continue; // warm-up: the libraries come into the page cache
                atMain.push_back(l[1].toDouble());
                atApp.push_back(l[2].toDouble());
                atWindow.push_back(l[3].toDouble());
                atReady.push_back(l[4].toDouble());
                inField += l[5].toInt();
                a1.push_back(a[1].toDouble());
                a2.push_back(a[2].toDouble());
                a3.push_back(a[3].toDouble());
                a4.push_back(a[4].toDouble());
            }
            const double attached = median(a1) + median(a2) + median(a3) + median(a4);
            std::printf("%-7s %8.1f %8.1f %8.1f %8.1f %6d/%-2d | %8.1f %8.1f %8.1f %8.1f %8.1f\n",
                        qPrintable(s.name), median(atMain), median(atApp), median(atWindow),
                        median(atReady), inField, runs, median(a1), median(a2), median(a3),
                        median(a4), attached);
            std::fflush(stdout);
        }
        for (const Station& s : stations)
            if (s.name == QLatin1String("server"))
                for (const QString& db : {s.backOffice, s.count})
                    bench::drop(db);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
