/*
 * Implements the delaying relay. The constructor binds a loopback listening socket and starts one
 * thread that runs run(), a poll loop that owns every Connection. Bytes read from either side
 * become Chunks stamped with a due time and are sent only once due, which produces the delay.
 * Other threads change settings through onLoop, which queues a task, wakes the poll through a
 * self-pipe and waits until the loop has run it, so cut state and connections are touched only on
 * the loop thread. Round trips are counted in readClient, where an armed cut fires.
 */
#include "TcpProxy.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace netproxy {

namespace {

using Clock = std::chrono::steady_clock;

struct Chunk {
    std::vector<char> bytes;
    // Bytes of this chunk already written, so a partial send resumes where it stopped.
    std::size_t sent = 0;
    // The earliest time the chunk may be sent: read time plus the delay in force then.
    Clock::time_point due;
};

void setNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

void setNoDelay(int fd) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// A close that the peer sees as a reset, as a host that refuses the connection.
void resetAndClose(int fd) {
    // l_onoff 1 with l_linger 0 makes close discard unsent data and send a reset instead of an
    // orderly close.
    linger l{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    close(fd);
}

std::runtime_error systemError(const std::string& what) {
    // Reads errno at once, so it must be built right after the failing call.
    return std::runtime_error(what + ": " + std::strerror(errno));
}

} // namespace

struct TcpProxy::Connection {
    int client = -1;
    int server = -1;
    std::deque<Chunk> toServer;
    std::deque<Chunk> toClient;
    // Set once a read returns end of stream or fails; polling that side for input stops, and the
    // connection ends once the other queue drains.
    bool clientEof = false;
    bool serverEof = false;
    // Server data reached the client since its last send: its next send is a round trip.
    bool serverSpoke = true;
    // Armed by an AfterAnswer cut: the next server data is discarded and the connection closed.
    bool dropNextAnswer = false;
    // Closed connections stay in conns_ until the top of the next loop pass removes them, so
    // positions in fds stay valid within a pass.
    bool closed = false;
};

TcpProxy::TcpProxy(const std::string& targetHost, std::uint16_t targetPort,
                   std::uint16_t listenPort, std::chrono::milliseconds delay)
    : targetHost_(targetHost), targetPort_(targetPort), delayMs_(delay.count()) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // This lookup only lets the constructor throw on a bad name; each accepted connection resolves
    // again.
    if (getaddrinfo(targetHost.c_str(), std::to_string(targetPort).c_str(), &hints, &found) != 0 ||
        !found)
        throw std::runtime_error("cannot resolve " + targetHost);
    freeaddrinfo(found);

    // IPv4 loopback only, so the relay cannot be reached from other hosts.
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        throw systemError("socket");
    int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(listenPort);
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listenFd_, 64) != 0) {
        // The error is built before close so that close cannot change the errno it reports.
        auto error = systemError("cannot listen on 127.0.0.1:" + std::to_string(listenPort));
        close(listenFd_);
        throw error;
    }
    socklen_t len = sizeof addr;
    // With listenPort 0 the kernel picks the port; getsockname reads it back for port().
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    setNonBlocking(listenFd_);
    // Both ends are non-blocking: wake never blocks on a full pipe, and the drain loop stops when
    // the pipe is empty.
    if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        close(listenFd_);
        throw systemError("pipe");
    }
    // Started last, once every descriptor it uses exists, so a throw above leaves no thread
    // running.
    thread_ = std::thread([this] { run(); });
}

TcpProxy::~TcpProxy() {
    {
        // stop_ is set under the lock so run sees it at the top of its next pass and waiters in
        // onLoop are released. closeAll runs after join, when no other thread touches conns_.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake();
    thread_.join();
    closeAll();
    close(listenFd_);
    close(wakePipe_[0]);
    close(wakePipe_[1]);
}

// Settings change on the proxy's thread, between two passes of its loop, so that whatever the
// caller does after the call already meets them.
void TcpProxy::setDelay(std::chrono::milliseconds oneWay) {
    onLoop([this, oneWay] { delayMs_.store(oneWay.count()); });
}

std::chrono::milliseconds TcpProxy::delay() const {
    return std::chrono::milliseconds(delayMs_.load());
}

void TcpProxy::setBlackhole(bool on) {
    onLoop([this, on] { blackhole_.store(on); });
}

void TcpProxy::setRefuse(bool on) {
    onLoop([this, on] {
        // Closing inside the task means no connection is left open when setRefuse(true) returns.
        refuse_.store(on);
        if (on)
            closeAll();
    });
}

void TcpProxy::cutAll() {
    onLoop([this] { closeAll(); });
}

void TcpProxy::closeAll() {
    for (auto& c : conns_)
        closeConnection(*c);
}

void TcpProxy::cutBeforeRequest(std::uint64_t n) {
    onLoop([this, n] {
        cutKind_ = CutKind::BeforeRequest;
        // n of 0 counts as 1, and the target is an absolute trip number: with 5 trips counted and
        // n=2, the cut fires on trip 7.
        cutAt_ = roundTrips_.load() + std::max<std::uint64_t>(n, 1);
    });
}

void TcpProxy::cutAfterAnswer(std::uint64_t n) {
    onLoop([this, n] {
        cutKind_ = CutKind::AfterAnswer;
        cutAt_ = roundTrips_.load() + std::max<std::uint64_t>(n, 1);
    });
}

void TcpProxy::stallBeforeRequest(std::uint64_t n) {
    onLoop([this, n] {
        cutKind_ = CutKind::Stall;
        cutAt_ = roundTrips_.load() + std::max<std::uint64_t>(n, 1);
    });
}

void TcpProxy::clearCut() {
    onLoop([this] {
        cutKind_ = CutKind::None;
        // Also disarms an AfterAnswer cut whose request already went through but whose answer has
        // not come yet.
        for (auto& c : conns_)
            c->dropNextAnswer = false;
    });
}

void TcpProxy::onLoop(std::function<void()> task) {
    // Each task gets a sequence number, and the wait ends when tasksDone_ reaches it. The lock is
    // dropped around wake so the loop can take it. The wait also ends on stop_, and then the task
    // may not have run.
    std::unique_lock lock(mutex_);
    tasks_.push_back(std::move(task));
    const std::uint64_t mine = ++tasksPosted_;
    lock.unlock();
    wake();
    lock.lock();
    done_.wait(lock, [&] { return tasksDone_ >= mine || stop_; });
}

void TcpProxy::wake() {
    const char byte = 1;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] auto n = write(wakePipe_[1], &byte, 1);
}

void TcpProxy::closeConnection(Connection& c) {
    // A connection may be closed by a cut, a failed write and closeAll in the same pass; the flag
    // makes connections_ drop once per connection.
    if (c.closed)
        return;
    c.closed = true;
    shutdown(c.client, SHUT_RDWR);
    close(c.client);
    if (c.server >= 0) {
        shutdown(c.server, SHUT_RDWR);
        close(c.server);
    }
    c.toClient.clear();
    c.toServer.clear();
    --connections_;
}

void TcpProxy::acceptOne() {
    // A failed accept is ignored, and the next poll tries again.
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    if (refuse_.load()) {
        resetAndClose(fd);
        return;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int server = -1;
    // The connect below blocks on the loop thread, so every other connection waits while the
    // target is reached.
    if (getaddrinfo(targetHost_.c_str(), std::to_string(targetPort_).c_str(), &hints, &found) ==
        0) {
        // Tries each resolved address in turn until one connects.
        for (addrinfo* a = found; a && server < 0; a = a->ai_next) {
            server = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
            if (server >= 0 && connect(server, a->ai_addr, a->ai_addrlen) != 0) {
                close(server);
                server = -1;
            }
        }
        freeaddrinfo(found);
    }
    if (server < 0) {
        // The client sees the target's refusal as its own.
        resetAndClose(fd);
        return;
    }
    setNonBlocking(fd);
    setNonBlocking(server);
    // TCP_NODELAY sends each small write at once, so Nagle's algorithm adds no wait on top of the
    // set delay.
    setNoDelay(fd);
    setNoDelay(server);
    auto c = std::make_unique<Connection>();
    c->client = fd;
    c->server = server;
    conns_.push_back(std::move(c));
    ++connections_;
}

namespace {

// Reads what is there into a chunk due after the delay; false at end of stream or on an error.
bool readChunk(int fd, std::deque<Chunk>& queue, std::chrono::milliseconds delay, bool* gotData) {
    // At most 64 KiB per read; more waiting data is read on later passes.
    std::vector<char> buffer(64 * 1024);
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    *gotData = n > 0;
    if (n > 0) {
        buffer.resize(static_cast<std::size_t>(n));
        queue.push_back(Chunk{std::move(buffer), 0, Clock::now() + delay});
        return true;
    }
    // n == 0 is end of stream. A would-block or interrupted read returns true with no data,
    // leaving the stream open.
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
}

} // namespace

// With TRAVUNO_NETPROXY_TRACE set, each round trip is told on stderr with the connection and the
// first operation code of the request (a 4-byte big-endian word of the wire protocol), to find
// which calls cost the waits.
static void traceTrip(std::uint64_t trip, int connection, const std::vector<char>& bytes) {
    // Packs up to four leading bytes big-endian: bytes 00 00 00 05 give op 5.
    unsigned op = 0;
    for (std::size_t i = 0; i < 4 && i < bytes.size(); ++i)
        op = (op << 8) | static_cast<unsigned char>(bytes[i]);
    std::fprintf(stderr, "trip %llu conn %d op %u bytes %zu\n",
                 static_cast<unsigned long long>(trip), connection, op, bytes.size());
}

void TcpProxy::readClient(Connection& c) {
    std::deque<Chunk> incoming;
    bool gotData = false;
    // delay() is read now, so setDelay affects only bytes read after it.
    if (!readChunk(c.client, incoming, delay(), &gotData))
        c.clientEof = true;
    if (!gotData)
        return;
    // serverSpoke starts true so a connection's first send counts as a trip; writeQueued sets it
    // again when server data reaches the client.
    if (c.serverSpoke) {
        c.serverSpoke = false;
        const std::uint64_t trip = ++roundTrips_;
        if (std::getenv("TRAVUNO_NETPROXY_TRACE"))
            traceTrip(trip, c.client, incoming.front().bytes);
        // Trips are numbered across all connections; the cut fires once, on whichever connection
        // makes trip cutAt_, and disarms itself.
        if (cutKind_ != CutKind::None && trip == cutAt_) {
            const CutKind kind = cutKind_;
            cutKind_ = CutKind::None;
            // Returning before the push drops the request, so the server never sees it.
            if (kind == CutKind::BeforeRequest) {
                ++cutsMade_;
                closeConnection(c);
                return;
            }
            if (kind == CutKind::Stall) {
                // Queued behind the silence, so it goes out only if the silence ends.
                blackhole_.store(true);
                ++cutsMade_;
            } else {
                // The request is queued and sent as usual; readServer drops what comes back.
                c.dropNextAnswer = true;
            }
        }
    }
    // readChunk pushed exactly one chunk when it got data.
    c.toServer.push_back(std::move(incoming.front()));
}

void TcpProxy::readServer(Connection& c) {
    std::deque<Chunk> incoming;
    bool gotData = false;
    if (!readChunk(c.server, incoming, delay(), &gotData))
        c.serverEof = true;
    if (!gotData)
        return;
    // The first server data after the request is dropped, even if it is only part of the answer.
    if (c.dropNextAnswer) {
        ++cutsMade_;
        closeConnection(c);
        return;
    }
    c.toClient.push_back(std::move(incoming.front()));
}

// Writes the chunks that are due; false when the peer is gone.
bool TcpProxy::writeQueued(int fd, Connection& c, bool toClient) {
    auto& queue = toClient ? c.toClient : c.toServer;
    const auto now = Clock::now();
    // Chunks go out in order; the first one not yet due stops the loop, and later chunks wait
    // behind it.
    while (!queue.empty() && queue.front().due <= now) {
        Chunk& chunk = queue.front();
        const ssize_t n = send(fd, chunk.bytes.data() + chunk.sent, chunk.bytes.size() - chunk.sent,
                               MSG_NOSIGNAL);
        // A would-block leaves the chunk for the next POLLOUT; any other error means the peer is
        // gone.
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        chunk.sent += static_cast<std::size_t>(n);
        // A partial send means the socket buffer is full; the rest waits for POLLOUT.
        if (chunk.sent < chunk.bytes.size())
            return true;
        queue.pop_front();
        // Set only after a whole chunk reaches the client, so the next client read starts a new
        // round trip.
        if (toClient)
            c.serverSpoke = true;
    }
    return true;
}

void TcpProxy::run() {
    std::vector<pollfd> fds;
    for (;;) {
        std::vector<std::function<void()>> tasks;
        {
            std::lock_guard lock(mutex_);
            if (stop_) {
                done_.notify_all();
                return;
            }
            // Tasks are swapped out under the lock and run without it, so onLoop callers can keep
            // posting. Their waiters are notified after the whole batch has run.
            tasks.swap(tasks_);
        }
        if (!tasks.empty()) {
            for (auto& task : tasks)
                task();
            std::lock_guard lock(mutex_);
            tasksDone_ += tasks.size();
            done_.notify_all();
        }
        // Connections are removed only here, before fds is built, so each connection's two fds
        // entries follow its position in conns_.
        std::erase_if(conns_, [](const auto& c) { return c->closed; });

        const bool silent = blackhole_.load();
        const auto now = Clock::now();
        auto nextDue = Clock::time_point::max();
        fds.clear();
        fds.push_back({wakePipe_[0], POLLIN, 0});
        fds.push_back({listenFd_, POLLIN, 0});
        for (auto& c : conns_) {
            short clientEvents = 0, serverEvents = 0;
            // While silent, no events are requested, so nothing is read or written and arriving
            // data waits in kernel buffers.
            if (!silent) {
                if (!c->clientEof)
                    clientEvents |= POLLIN;
                if (!c->serverEof)
                    serverEvents |= POLLIN;
                for (auto* q : {&c->toClient, &c->toServer}) {
                    if (q->empty())
                        continue;
                    if (q->front().due <= now)
                        (q == &c->toClient ? clientEvents : serverEvents) |= POLLOUT;
                    else
                        nextDue = std::min(nextDue, q->front().due);
                }
            }
            // A socket with nothing asked of it stays out of the poll: a peer's hang-up would
            // otherwise wake it at once, again and again.
            fds.push_back({clientEvents ? c->client : -1, clientEvents, 0});
            fds.push_back({serverEvents ? c->server : -1, serverEvents, 0});
        }
        int timeout = -1;
        if (nextDue != Clock::time_point::max()) {
            // Rounded up so poll does not wake just before a chunk is due: 2.3 ms left gives a 3
            // ms timeout.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextDue - now);
            timeout = static_cast<int>(std::max<std::int64_t>(wait.count(), 0));
        }
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
            return;

        if (fds[0].revents & POLLIN) {
            char drain[256];
            // Drains every byte, since several wakes may have piled up.
            while (read(wakePipe_[0], drain, sizeof drain) > 0) {
            }
        }
        if (fds[1].revents & POLLIN)
            acceptOne();
        if (silent)
            continue;
        // Connections accepted just now have no entry in fds yet.
        const std::size_t polled = (fds.size() - 2) / 2;
        for (std::size_t i = 0; i < polled; ++i) {
            Connection& c = *conns_[i];
            const short ce = fds[2 + 2 * i].revents;
            const short se = fds[3 + 2 * i].revents;
            // POLLHUP and POLLERR also lead to a read, which returns 0 or fails and marks that
            // side at end.
            if (!c.closed && (ce & (POLLIN | POLLHUP | POLLERR)))
                readClient(c);
            if (!c.closed && (se & (POLLIN | POLLHUP | POLLERR)))
                readServer(c);
            if (blackhole_.load())
                continue; // a stall just now: what it holds stays unsent
            // Server queue first, then client; a failure on either closes both sides.
            if (!c.closed && !writeQueued(c.server, c, false))
                closeConnection(c);
            if (!c.closed && !writeQueued(c.client, c, true))
                closeConnection(c);
            // A side that closed ends the connection once what it sent has been delivered.
            if (!c.closed &&
                ((c.clientEof && c.toServer.empty()) || (c.serverEof && c.toClient.empty())))
                closeConnection(c);
        }
    }
}

} // namespace netproxy
