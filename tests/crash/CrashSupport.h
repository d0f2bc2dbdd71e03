#pragma once

#include "TcpProxy.h"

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

} // namespace crash
