/*
 * Runs the station program as a child process, driven through its standard input and output, and
 * watches or interrupts its traffic through a proxy in front of the test server. roundTripsOf
 * counts the round trips that one command makes after the station prints "ready". killAfter arms
 * the proxy to stall the request that follows round trip n, then kills the process once that stall
 * or the command's output line comes. Both wait for "ready" before touching the proxy, so start-up
 * traffic is neither counted nor cut.
 */
#include "CrashSupport.h"

#include "support/TestDb.h"

#include <QElapsedTimer>
#include <QTest>

namespace crash {

std::unique_ptr<netproxy::TcpProxy> proxyToTestServer() {
    const QString server = testdb::server();
    // The server text is "host/port": everything before the first slash is the host and the rest
    // is the port, which toUShort turns into 0 when it is not a number.
    const int slash = server.indexOf(QLatin1Char('/'));
    return std::make_unique<netproxy::TcpProxy>(server.left(slash).toStdString(),
                                                server.mid(slash + 1).toUShort());
}

QString throughProxy(const QString& fbName, const netproxy::TcpProxy& proxy) {
    return QStringLiteral("127.0.0.1/%1:%2")
        .arg(proxy.port())
        .arg(fbName.mid(fbName.indexOf(QLatin1Char(':')) + 1));
}

const std::vector<CutKind>& cutKinds() {
    static const std::vector<CutKind> kinds{
        {"cut before the request",
         [](netproxy::TcpProxy& p, std::uint64_t n) { p.cutBeforeRequest(n); }},
        {"cut after the answer",
         [](netproxy::TcpProxy& p, std::uint64_t n) { p.cutAfterAnswer(n); }},
    };
    return kinds;
}

StationProcess::StationProcess(const QString& driveC) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TRAVUNO_DRIVE_C"), driveC);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p_.setProcessEnvironment(env);
    p_.start(QStringLiteral(CRASH_STATION), {});
}

StationProcess::~StationProcess() {
    p_.closeWriteChannel();
    // Closing the input asks the station to leave; it is killed only if it is still running after
    // 20 s.
    if (!p_.waitForFinished(20000)) {
        p_.kill();
        p_.waitForFinished(10000);
    }
}

QString StationProcess::line(int ms) {
    QElapsedTimer t;
    t.start();
    // Polls in 100 ms steps until a whole line is buffered, the time is up or the process has
    // ended; readLine then gives nothing, trimmed to "".
    while (!p_.canReadLine() && t.elapsed() < ms && p_.state() != QProcess::NotRunning)
        p_.waitForReadyRead(100);
    return QString::fromUtf8(p_.readLine()).trimmed();
}

void StationProcess::send(const QString& command) {
    p_.write((command + QLatin1Char('\n')).toUtf8());
}

void StationProcess::kill9() {
    p_.kill();
    p_.waitForFinished(10000);
}

QString StationProcess::errors() {
    return QString::fromUtf8(p_.readAllStandardError());
}

std::uint64_t roundTripsOf(const QString& driveC, netproxy::TcpProxy& proxy, const QString& command,
                           QString* done) {
    StationProcess s(driveC);
    const QString ready = s.line();
    if (ready != QStringLiteral("ready")) {
        *done = ready + s.errors();
        return 0;
    }
    proxy.resetRoundTrips();
    s.send(command);
    *done = s.line();
    return proxy.roundTrips();
}

KillOutcome killAfter(const QString& driveC, netproxy::TcpProxy& proxy, const QString& command,
                      std::uint64_t n, QString* detail) {
    StationProcess s(driveC);
    if (s.line() != QStringLiteral("ready")) {
        if (detail)
            *detail = s.errors();
        return KillOutcome::Failed;
    }
    // Cuts are counted from this baseline, so a stall armed here is told apart from cuts made
    // earlier.
    const std::uint64_t stalls = proxy.cutsMade();
    // n + 1 holds the request after the n-th round trip, so n = 0 holds the first request.
    proxy.stallBeforeRequest(n + 1);
    s.send(command);
    const bool came =
        QTest::qWaitFor([&] { return proxy.cutsMade() > stalls || s.lineReady(); }, 120000);
    // When both the stall and the line came, the stall decides and the run counts as Killed.
    const bool killed = proxy.cutsMade() > stalls;
    s.kill9();
    proxy.clearCut();
    proxy.cutAll();
    proxy.setBlackhole(false);
    if (!came && detail)
        *detail =
            QStringLiteral("neither its round trip %1 nor its end came in 2 minutes").arg(n + 1);
    return !came ? KillOutcome::Failed : killed ? KillOutcome::Killed : KillOutcome::Ended;
}

} // namespace crash
