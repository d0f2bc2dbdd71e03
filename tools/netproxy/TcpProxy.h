#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace netproxy {

// A TCP relay that stands between a database client and its server and behaves like a slow or
// failing network: every byte waits a set time in each direction, round trips are counted, and
// the link can go silent, refuse, or be cut at a chosen round trip.
//
// It runs on a thread of its own, so it keeps relaying while the caller's thread is blocked in a
// client call that goes through it. Every method may be called from any thread; a setting or a
// cut has taken effect when its call returns.
//
// Listens on 127.0.0.1. Each accepted connection gets its own connection to the target; bytes
// are relayed in order in both directions, each direction delayed by `delay()` (so a round trip
// costs twice the delay). A connection ends when either side closes it (what was already read
// from the other is still delivered first).
//
// Round trip: a client send that follows server data delivered on the same connection; the first
// client send of a connection counts too. The count is the sum over all connections.
class TcpProxy {
public:
    // Listens on 127.0.0.1:`listenPort` (0: any free port, see port()) and relays to
    // `targetHost`:`targetPort`. Throws std::runtime_error when the target's name does not
    // resolve or the port cannot be bound. The target is connected to once per accepted
    // connection, on the proxy's thread.
    TcpProxy(const std::string& targetHost, std::uint16_t targetPort, std::uint16_t listenPort = 0,
             std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // Closes every connection and the listening socket.
    ~TcpProxy();
    TcpProxy(const TcpProxy&) = delete;
    TcpProxy& operator=(const TcpProxy&) = delete;

    std::uint16_t port() const { return port_; }

    // One-way delay, applied to the bytes read from now on (bytes already waiting keep theirs).
    void setDelay(std::chrono::milliseconds oneWay);
    std::chrono::milliseconds delay() const;

    std::uint64_t roundTrips() const { return roundTrips_.load(); }
    void resetRoundTrips() { roundTrips_.store(0); }
    // Connections open now.
    std::size_t connections() const { return connections_.load(); }

    // A dead spot: connections stay open and new ones are accepted, but nothing is relayed in
    // either direction; what arrives meanwhile is held (unread, and what was already read stays
    // queued). Turned off, relaying resumes where it stopped.
    void setBlackhole(bool on);
    // New connections are reset as soon as they are accepted; turning it on also cuts every
    // open connection. Turned off, connections are relayed again.
    void setRefuse(bool on);
    // Closes every open connection now, both sides. Returns once they are closed.
    void cutAll();

    // Cuts the connection that makes the n-th round trip counted from this call (n >= 1): its
    // client request is not relayed; both sides are closed instead. Replaces any cut armed before.
    void cutBeforeRequest(std::uint64_t n);
    // Lets the n-th round trip counted from this call (n >= 1) reach the server, then drops the
    // server's answer to it when it arrives and closes both sides, so the server has done the
    // work and the client never hears of it. Replaces any cut armed before.
    void cutAfterAnswer(std::uint64_t n);
    // Holds the n-th round trip counted from this call (n >= 1): its client request is not
    // relayed and the relay goes silent as setBlackhole(true) does, so that a client process can
    // be killed at a known step. Counted in cutsMade() once it happens. Replaces any cut armed
    // before; setBlackhole(false) lets the request through.
    void stallBeforeRequest(std::uint64_t n);
    // Disarms a cut armed by any call above that has not happened yet.
    void clearCut();
    // Cuts made by the three calls above so far.
    std::uint64_t cutsMade() const { return cutsMade_.load(); }

private:
    struct Connection;
    enum class CutKind { None, BeforeRequest, AfterAnswer, Stall };

    void run();
    // Runs `task` on the proxy's thread and waits for it.
    void onLoop(std::function<void()> task);
    void wake();
    void acceptOne();
    void closeConnection(Connection& c);
    void closeAll();
    void readClient(Connection& c);
    void readServer(Connection& c);
    bool writeQueued(int fd, Connection& c, bool toClient);

    std::string targetHost_;
    std::uint16_t targetPort_ = 0;
    std::uint16_t port_ = 0;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};

    std::atomic<std::int64_t> delayMs_{0};
    std::atomic<bool> blackhole_{false};
    std::atomic<bool> refuse_{false};
    std::atomic<std::uint64_t> roundTrips_{0};
    std::atomic<std::size_t> connections_{0};
    std::atomic<std::uint64_t> cutsMade_{0};

    // Guarded by mutex_.
    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<std::function<void()>> tasks_;
    std::uint64_t tasksPosted_ = 0;
    std::uint64_t tasksDone_ = 0;
    bool stop_ = false;

    // Owned by the proxy's thread.
    std::vector<std::unique_ptr<Connection>> conns_;
    CutKind cutKind_ = CutKind::None;
    std::uint64_t cutAt_ = 0;

    std::thread thread_;
};

} // namespace netproxy
