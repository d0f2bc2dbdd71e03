// A station killed (SIGKILL) just after each round trip of a scan: started again, its count
// database holds the scan once or not at all, and its next scan is recorded.
#include "CrashSupport.h"
#include "support/StationFixture.h"
#include "support/TestDb.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <cstdio>

namespace {

const QString kCode = QStringLiteral("7891000100103");
const QString kNext = QStringLiteral("7896025117105");
const QString kRecorded = QStringLiteral("done 2");

// The station process of CRASH_STATION, on the drive of the fixture.
class StationProcess {
public:
    explicit StationProcess(const QString& driveC) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TRAVUNO_DRIVE_C"), driveC);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p_.setProcessEnvironment(env);
        p_.start(QStringLiteral(CRASH_STATION), {});
    }
    ~StationProcess() {
        p_.closeWriteChannel(); // its end of input: it leaves
        if (!p_.waitForFinished(20000)) {
            p_.kill();
            p_.waitForFinished(10000);
        }
    }
    // The next line it prints ("" when none comes in time).
    QString line(int ms = 60000) {
        QElapsedTimer t;
        t.start();
        while (!p_.canReadLine() && t.elapsed() < ms && p_.state() != QProcess::NotRunning)
            p_.waitForReadyRead(100);
        return QString::fromUtf8(p_.readLine()).trimmed();
    }
    void send(const QString& command) { p_.write((command + QLatin1Char('\n')).toUtf8()); }
    void kill9() {
        p_.kill(); // SIGKILL
        p_.waitForFinished(10000);
    }
    QString errors() { return QString::fromUtf8(p_.readAllStandardError()); }

private:
    QProcess p_;
};

class ScanKill : public StationFixture {
protected:
    int stored(const QString& code) const {
        return testdb::scalar(countDb_,
                              QStringLiteral("select count(*) from CONTAGEM where codigobarra = "
                                             "'%1'")
                                  .arg(code))
            .toInt();
    }

    // Both databases through one proxy, so that its round trips are the station's in order.
    void throughOneProxy() {
        createDatabases();
        countDb_ = countDb;
        proxy = crash::proxyToTestServer();
        writeConfig({{QStringLiteral("Caminho_Dados"), crash::throughProxy(backOffice, *proxy)},
                     {QStringLiteral("Caminho_Travuno"), crash::throughProxy(countDb, *proxy)}});
    }

    std::unique_ptr<netproxy::TcpProxy> proxy;
    QString countDb_; // reached directly
};

TEST_F(ScanKill, KilledJustAfterEachRoundTripOfAScan) {
    QElapsedTimer timer;
    timer.start();
    throughOneProxy();

    // A clean scan gives the round trips to kill at.
    std::uint64_t trips = 0;
    {
        StationProcess s(driveC());
        ASSERT_EQ(s.line(), QStringLiteral("ready")) << s.errors().toStdString();
        proxy->resetRoundTrips();
        s.send(QStringLiteral("scan ") + kCode);
        ASSERT_TRUE(s.line().startsWith(kRecorded));
        trips = proxy->roundTrips();
        s.send(QStringLiteral("quit"));
    }
    ASSERT_GT(trips, 0u);

    QStringList failures;
    int points = 0;
    int keptOnce = 0; // points where the killed scan had been committed
    // Killed after n round trips: n = 0 before the first request, n = trips once all are done.
    for (std::uint64_t n = 0; n <= trips; ++n) {
        ++points;
        testdb::exec(countDb_, QStringLiteral("delete from CONTAGEM"));
        QString found;
        {
            StationProcess s(driveC());
            if (s.line() != QStringLiteral("ready")) {
                failures
                    << QStringLiteral("N=%1: the station did not start: %2").arg(n).arg(s.errors());
                continue;
            }
            const std::uint64_t stalls = proxy->cutsMade();
            if (n < trips)
                proxy->stallBeforeRequest(n + 1);
            s.send(QStringLiteral("scan ") + kCode);
            const bool reached =
                n < trips ? QTest::qWaitFor([&] { return proxy->cutsMade() > stalls; }, 60000)
                          : s.line().startsWith(kRecorded);
            s.kill9();
            // The dead station's held request is dropped with its connections.
            proxy->clearCut();
            proxy->cutAll();
            proxy->setBlackhole(false);
            if (!reached)
                found = QStringLiteral("the scan never reached its round trip %1; ").arg(n + 1);
        }
        const int first = stored(kCode);
        keptOnce += first == 1;
        if (first > 1)
            found += QStringLiteral("the killed scan was recorded %1 times; ").arg(first);
        {
            StationProcess s(driveC());
            const QString ready = s.line();
            s.send(QStringLiteral("scan ") + kNext);
            const QString done = s.line();
            if (ready != QStringLiteral("ready") || !done.startsWith(kRecorded) ||
                stored(kNext) != 1)
                found += QStringLiteral("started again: %1, the next scan: %2 (%3 rows)")
                             .arg(ready, done)
                             .arg(stored(kNext));
            s.send(QStringLiteral("quit"));
        }
        if (!found.isEmpty())
            failures << QStringLiteral("killed after round trip N=%1: %2").arg(n).arg(found);
    }
    std::printf("scan kill matrix: %d points (round trips of one scan: %llu; the killed scan "
                "stored at %d of them), %d failed, %.1f s\n",
                points, static_cast<unsigned long long>(trips), keptOnce, int(failures.size()),
                double(timer.elapsed()) / 1000);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

} // namespace
