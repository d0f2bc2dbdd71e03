// A station killed (SIGKILL) just after each round trip of a scan: started again, its count
// database holds the scan once or not at all, and its next scan is recorded.
#include "CrashSupport.h"
#include "support/StationFixture.h"
#include "support/TestDb.h"

#include <QElapsedTimer>

#include <cstdio>

namespace {

const QString kCode = QStringLiteral("7891000100103");
const QString kNext = QStringLiteral("7896025117105");
const QString kRecorded = QStringLiteral("done 2");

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
    QString done;
    const std::uint64_t trips =
        crash::roundTripsOf(driveC(), *proxy, QStringLiteral("scan ") + kCode, &done);
    ASSERT_TRUE(done.startsWith(kRecorded)) << done.toStdString();
    ASSERT_GT(trips, 0u);

    QStringList failures;
    int points = 0;
    int keptOnce = 0; // points where the killed scan had been committed
    int ended = 0;    // points where the scan was done before the kill
    // Killed after n round trips: n = 0 before the first request, n = trips once all are done.
    for (std::uint64_t n = 0; n <= trips; ++n) {
        ++points;
        testdb::exec(countDb_, QStringLiteral("delete from CONTAGEM"));
        QString found;
        QString detail;
        const crash::KillOutcome killed =
            crash::killAfter(driveC(), *proxy, QStringLiteral("scan ") + kCode, n, &detail);
        if (killed == crash::KillOutcome::Failed) {
            failures << QStringLiteral("N=%1: %2").arg(n).arg(detail);
            continue;
        }
        ended += killed == crash::KillOutcome::Ended;
        const int first = stored(kCode);
        keptOnce += first == 1;
        if (first > 1)
            found += QStringLiteral("the killed scan was recorded %1 times; ").arg(first);
        {
            crash::StationProcess s(driveC());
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
                "stored at %d of them; done before the kill at %d), %d failed, %.1f s\n",
                points, static_cast<unsigned long long>(trips), keptOnce, ended,
                int(failures.size()), double(timer.elapsed()) / 1000);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

} // namespace
