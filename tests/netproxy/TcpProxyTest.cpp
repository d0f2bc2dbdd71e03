/*
 * Tests a TCP relay that sits between a client and a server. A local echo server stands behind the
 * proxy, and each test connects through the proxy's port. The tests check that bytes pass both
 * ways, how round trips are counted, and how each fault behaves: delay, blackhole, refuse, cut
 * all, and cut or stall at the n-th round trip. EchoServer keeps everything it read, so a test can
 * tell what reached the server from what the proxy held back. A last test sends a real database
 * attach through the proxy and counts its round trips while the call blocks the test thread.
 */
#include "TcpProxy.h"

#include "data/fb/FbError.h"
#include "support/TestDb.h"

#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using netproxy::TcpProxy;

namespace {

// Opens a blocking TCP connection to loopback on `port`. It returns -1 when connect fails, closing
// the socket first.
int connectTo(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Answers every byte string it reads with the same bytes, one connection after another, and
// keeps all it received.
class EchoServer {
public:
    // Binding to port 0 lets the kernel pick a free port, which getsockname then reads back. The
    // serving thread starts only after port_ is set.
    EchoServer() {
        listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listenFd_, 8);
        socklen_t len = sizeof addr;
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // stop_ is set first so that every poll loop, which wakes at least every 50 ms, sees it and
    // ends. Shutting the listening socket ends serve, and serve joins every connection thread
    // before thread_.join returns, so listenFd_ is closed after no thread uses it.
    ~EchoServer() {
        stop_ = true;
        shutdown(listenFd_, SHUT_RDWR);
        thread_.join();
        close(listenFd_);
    }
    std::uint16_t port() const { return port_; }
    // Returns a copy taken under the mutex, because echo threads append at the same time.
    std::string received() {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    // Waits in a 50 ms poll instead of blocking in accept, so stop_ is noticed. Each accepted
    // connection gets its own thread, and all of them are joined before serve returns.
    void serve() {
        std::vector<std::thread> connections;
        while (!stop_) {
            pollfd p{listenFd_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            const int fd = accept(listenFd_, nullptr, nullptr);
            if (fd < 0)
                break;
            connections.emplace_back([this, fd] { echo(fd); });
        }
        for (auto& t : connections)
            t.join();
    }

    // Reads up to 4096 bytes and writes the same chunk straight back. A read of 0 (peer closed) or
    // an error ends the loop. The bytes are recorded before they are echoed, so once a client has
    // its answer, received() already includes it.
    void echo(int fd) {
        char buffer[4096];
        while (!stop_) {
            pollfd q{fd, POLLIN, 0};
            if (poll(&q, 1, 50) <= 0)
                continue;
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            {
                std::lock_guard lock(mutex_);
                received_.append(buffer, static_cast<std::size_t>(n));
            }
            [[maybe_unused]] auto w = write(fd, buffer, static_cast<std::size_t>(n));
        }
        close(fd);
    }

    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    // Atomic because the destructor's thread writes it while serve and every echo thread read it.
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string received_;
    std::thread thread_;
};

// What arrives on `fd` within `wait`: the bytes, "" when nothing came, "EOF" when the peer
// closed (or reset) the connection.
std::string receive(int fd, std::chrono::milliseconds wait = 2000ms) {
    // One poll and one read only. A reply that arrives in pieces comes back in parts, which is why
    // the delayed case below loops until it has both bytes. A timeout gives "", and a read of 0 or
    // an error gives "EOF".
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(wait.count())) <= 0)
        return "";
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "EOF";
}

void sendText(int fd, const std::string& text) {
    // MSG_NOSIGNAL stops a send on a connection the proxy has closed from raising SIGPIPE. A
    // failed ASSERT here leaves only this helper, not the test.
    ASSERT_EQ(send(fd, text.data(), text.size(), MSG_NOSIGNAL), ssize_t(text.size()));
}

// Members are built in order, so the echo server exists and its port is known when the proxy is
// constructed to relay to it.
struct ProxyTest : ::testing::Test {
    EchoServer echo;
    TcpProxy proxy{"127.0.0.1", echo.port()};
};

TEST_F(ProxyTest, RelaysBothWaysAndCountsEachSendThatFollowsAnAnswer) {
    const int fd = connectTo(proxy.port());
    ASSERT_GE(fd, 0);
    // Each send that follows an answer starts a new round trip: "one" makes 1, and "two" after the
    // echo makes 2.
    sendText(fd, "one");
    EXPECT_EQ(receive(fd), "one");
    sendText(fd, "two");
    EXPECT_EQ(receive(fd), "two");
    EXPECT_EQ(proxy.roundTrips(), 2u);

    // Two sends with no answer between them are one round trip.
    proxy.setDelay(30ms);
    // With a 30 ms delay, "b" leaves 5 ms after "a", before any answer is back, so both together
    // add only one trip and the count reaches 3.
    sendText(fd, "a");
    std::this_thread::sleep_for(5ms);
    sendText(fd, "b");
    const auto start = std::chrono::steady_clock::now();
    std::string answer;
    // receive may return "a" and "b" in separate reads, so the answer is collected until two bytes
    // have arrived.
    while (answer.size() < 2)
        answer += receive(fd);
    EXPECT_EQ(answer, "ab");
    // Delayed both ways: the answer took at least twice the delay since "b" left.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    EXPECT_EQ(proxy.roundTrips(), 3u);

    // A second connection's first send counts; the count is reset on demand.
    const int other = connectTo(proxy.port());
    sendText(other, "x");
    EXPECT_EQ(receive(other), "x");
    EXPECT_EQ(proxy.roundTrips(), 4u);
    proxy.resetRoundTrips();
    EXPECT_EQ(proxy.roundTrips(), 0u);
    close(fd);
    close(other);
}

// With the blackhole on, the proxy still accepts connections, but data from both the old and the
// new connection reaches neither the server (echo.received stays "before") nor the client. Turning
// it off delivers the held bytes.
TEST_F(ProxyTest, BlackholeHoldsEverythingUntilItEnds) {
    const int fd = connectTo(proxy.port());
    sendText(fd, "before");
    EXPECT_EQ(receive(fd), "before");
    proxy.setBlackhole(true);
    sendText(fd, "held");
    const int late = connectTo(proxy.port());
    ASSERT_GE(late, 0) << "new connections are still accepted";
    sendText(late, "late");
    EXPECT_EQ(receive(fd, 200ms), "");
    // A short wait is enough here, since the 200 ms wait just before has already passed.
    EXPECT_EQ(receive(late, 50ms), "");
    EXPECT_EQ(echo.received(), "before");
    proxy.setBlackhole(false);
    EXPECT_EQ(receive(fd), "held");
    EXPECT_EQ(receive(late), "late");
    close(fd);
    close(late);
}

// Refusing closes the open connection, so the client sees EOF and connections() drops to 0.
TEST_F(ProxyTest, RefuseCutsOpenConnectionsAndResetsNewOnes) {
    const int fd = connectTo(proxy.port());
    sendText(fd, "x");
    EXPECT_EQ(receive(fd), "x");
    proxy.setRefuse(true);
    EXPECT_EQ(receive(fd), "EOF");
    EXPECT_EQ(proxy.connections(), 0u);
    const int refused = connectTo(proxy.port());
    // A new connect may fail outright, or be accepted and then closed; both outcomes are allowed.
    // "xz" at the end shows that "y" never reached the server.
    if (refused >= 0) {
        send(refused, "y", 1, MSG_NOSIGNAL);
        EXPECT_EQ(receive(refused), "EOF");
        close(refused);
    }
    proxy.setRefuse(false);
    const int again = connectTo(proxy.port());
    sendText(again, "z");
    EXPECT_EQ(receive(again), "z");
    EXPECT_EQ(echo.received(), "xz");
    close(fd);
    close(again);
}

TEST_F(ProxyTest, CutAllClosesEveryConnection) {
    const int a = connectTo(proxy.port());
    const int b = connectTo(proxy.port());
    sendText(a, "a");
    sendText(b, "b");
    EXPECT_EQ(receive(a), "a");
    EXPECT_EQ(receive(b), "b");
    proxy.cutAll();
    EXPECT_EQ(receive(a), "EOF");
    EXPECT_EQ(receive(b), "EOF");
    close(a);
    close(b);
}

// Each case builds its own server and proxy, so counts and cuts start at zero. The cut is armed
// before the first send, so round trip 2 is the "2" exchange. A cut before the request keeps "2"
// from the server; a cut after the answer lets the server get "12", yet the client still sees EOF
// instead of its echo.
TEST_F(ProxyTest, CutsAtTheNthRoundTripBeforeTheRequestOrAfterTheAnswer) {
    struct Case {
        bool afterAnswer;
        std::string serverGets;
    };
    for (const Case& c : {Case{false, "1"}, Case{true, "12"}}) {
        SCOPED_TRACE(c.afterAnswer ? "after answer" : "before request");
        EchoServer server;
        TcpProxy cutting("127.0.0.1", server.port());
        const int fd = connectTo(cutting.port());
        if (c.afterAnswer)
            cutting.cutAfterAnswer(2);
        else
            cutting.cutBeforeRequest(2);
        sendText(fd, "1");
        EXPECT_EQ(receive(fd), "1");
        sendText(fd, "2");
        EXPECT_EQ(receive(fd), "EOF");
        EXPECT_EQ(cutting.cutsMade(), 1u);
        // Gives the echo thread time to record what it read before server.received() is checked.
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(server.received(), c.serverGets);
        close(fd);
    }
}

// A stall holds the n-th request and everything after it until the silence ends.
TEST_F(ProxyTest, StallsAtTheNthRoundTripUntilTheBlackholeEnds) {
    EchoServer server;
    TcpProxy stalling("127.0.0.1", server.port());
    const int fd = connectTo(stalling.port());
    // A stall is counted in cutsMade like a cut, and setBlackhole(false) is what releases it.
    stalling.stallBeforeRequest(2);
    sendText(fd, "1");
    EXPECT_EQ(receive(fd), "1");
    sendText(fd, "2");
    EXPECT_EQ(receive(fd, 200ms), "");
    EXPECT_EQ(stalling.cutsMade(), 1u);
    EXPECT_EQ(server.received(), "1");
    stalling.setBlackhole(false);
    EXPECT_EQ(receive(fd), "2");
    EXPECT_EQ(server.received(), "12");
    close(fd);
}

// The relay keeps going while the caller is blocked in a client call that goes through it.
TEST(ProxyWithServer, CountsTheRoundTripsOfAnAttachBlockedOnTheCallingThread) {
    const QString name = testdb::create(data::DatabaseKind::Count);
    const QString server = testdb::server();
    // testdb::server() has the form host/port, split at the first slash.
    const int slash = server.indexOf('/');
    TcpProxy proxy(server.left(slash).toStdString(), server.mid(slash + 1).toUShort(), 0, 5ms);
    // The database name is server:path. The part after the first colon is put behind the proxy's
    // own loopback address, so the attach goes through the relay.
    const QString path = name.mid(name.indexOf(':') + 1);
    const QString viaProxy = QStringLiteral("127.0.0.1/%1:%2").arg(proxy.port()).arg(path);

    auto att = fb::Attachment::attach(viaProxy, testdb::credentials());
    const auto afterAttach = proxy.roundTrips();
    // An attach takes at least two round trips; a ping afterwards takes exactly one.
    EXPECT_GE(afterAttach, 2u);
    att.ping();
    EXPECT_EQ(proxy.roundTrips(), afterAttach + 1);

    proxy.cutAll();
    // After cutAll the attachment's connection is gone, so the next ping throws FbError.
    EXPECT_THROW(att.ping(), fb::FbError);
    att.abort();
}

} // namespace
