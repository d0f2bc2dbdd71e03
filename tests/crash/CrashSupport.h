#pragma once

#include "TcpProxy.h"

#include <QProcess>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// What the crash tests share: a proxy in front of the test server, database names that go
// through it, and the two ways of cutting a round trip.
namespace crash {

// A proxy to the test server (TRAVUNO_TEST_SERVER), without delay.
std::unique_ptr<netproxy::TcpProxy> proxyToTestServer();
// `fbName` ("host/port:path" on the test server) reached through `proxy` instead.
QString throughProxy(const QString& fbName, const netproxy::TcpProxy& proxy);

struct CutKind {
    const char* name;
    void (*arm)(netproxy::TcpProxy&, std::uint64_t n);
};
// Cut before the n-th request, and after the n-th answer.
const std::vector<CutKind>& cutKinds();

// A station process (the crash_station program) on the drive `driveC`, that the tests drive
// through its standard input and kill.
class StationProcess {
public:
    explicit StationProcess(const QString& driveC);
    // Closes its input, so that it leaves; killed when it has not within 20 s.
    ~StationProcess();
    StationProcess(const StationProcess&) = delete;
    StationProcess& operator=(const StationProcess&) = delete;
    // The next line it prints ("" when none comes in time or it has ended).
    QString line(int ms = 60000);
    void send(const QString& command);
    bool lineReady() { return p_.canReadLine(); }
    void kill9(); // SIGKILL, and waits for the end
    QString errors();

private:
    QProcess p_;
};

// The round trips through `proxy` of `command` in a new station on `driveC`, from its start-up's
// end to the command's; what it printed at the end goes to `done`.
std::uint64_t roundTripsOf(const QString& driveC, netproxy::TcpProxy& proxy, const QString& command,
                           QString* done);

enum class KillOutcome {
    Killed, // just after the n-th round trip
    Ended,  // the command was done first (killed then)
    Failed, // the station did not start, or hung: see `detail`
};
// Starts a station on `driveC`, sends it `command` and kills it (SIGKILL) just after its n-th
// round trip through `proxy` (before its next request goes out; n = 0: before the first), or
// once the command is done when the run makes n round trips or fewer. What it held is dropped
// with its connections.
KillOutcome killAfter(const QString& driveC, netproxy::TcpProxy& proxy, const QString& command,
                      std::uint64_t n, QString* detail = nullptr);

} // namespace crash
