#include "CrashSupport.h"

#include "support/TestDb.h"

namespace crash {

std::unique_ptr<netproxy::TcpProxy> proxyToTestServer() {
    const QString server = testdb::server();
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

} // namespace crash
