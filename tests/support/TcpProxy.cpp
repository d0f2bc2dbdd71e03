/*
 * Relays TCP between local clients and a loopback target port on a background thread. The thread
 * polls every 20 ms, so flags set from the test thread take effect within one round. The
 * constructor binds a free listening port before the thread starts, so port() and through() work
 * at once. Each accepted client is paired with a fresh connection to the target. Bytes are copied
 * both ways unless answers are held, and a pair is dropped when a read on either side ends it. The
 * destructor stops and joins the thread, then closes the listener.
 */
#include "support/TcpProxy.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace {

// Always the loopback address; port 0 lets the kernel choose a free port.
sockaddr_in local(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

struct Par {
    int cliente;
    int servidor;
};

} // namespace

TcpProxy::TcpProxy(int targetPort) : target_(targetPort) {
    abrir(0);
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
}

TcpProxy::~TcpProxy() {
    stop_ = true;
    thread_.join();
    if (listen_ >= 0)
        ::close(listen_);
}

void TcpProxy::abrir(int port) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int sim = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    sockaddr_in a = local(port);
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listen_, 16) != 0)
        throw std::runtime_error("proxy: cannot listen");
}

QString TcpProxy::through(const QString& name) const {
    const int colon = name.indexOf(QLatin1Char(':'), name.indexOf(QLatin1Char('/')));
    return QStringLiteral("127.0.0.1/%1").arg(port_) + name.mid(colon);
}

void TcpProxy::run() {
    std::vector<Par> pares;
    auto fechar = [](Par& p) {
        ::close(p.cliente);
        ::close(p.servidor);
    };
    std::vector<char> buf(65536);
    while (!stop_) {
        // exchange clears the request in the same step, so one cut() closes only the pairs open at
        // that moment.
        if (cut_.exchange(false)) {
            for (Par& p : pares)
                fechar(p);
            pares.clear();
            hold_ = false; // the answers held back went with their connections
        }
        // A server that is down refuses the connection outright.
        if (refuse_ && listen_ >= 0) {
            ::close(listen_);
            listen_ = -1;
        } else if (!refuse_ && listen_ < 0) {
            abrir(port_);
        }
        std::vector<pollfd> fds{{listen_, POLLIN, 0}};
        for (const Par& p : pares) {
            fds.push_back({p.cliente, POLLIN, 0});
            fds.push_back({p.servidor, POLLIN, 0});
        }
        // A timeout or error goes to the next round, which re-reads the flags.
        if (::poll(fds.data(), nfds_t(fds.size()), 20) <= 0)
            continue;
        // Pairs appended by the accept below have no slots in fds, so this round keeps them
        // untouched.
        const size_t vigiados = pares.size(); // the pairs `fds` watches
        if (listen_ >= 0 && (fds[0].revents & POLLIN)) {
            const int c = ::accept(listen_, nullptr, nullptr);
            // refuse_ may have been set since the top of the loop; such a client is closed at
            // once.
            if (c >= 0 && refuse_) {
                ::close(c);
            } else if (c >= 0) {
                const int s = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in a = local(target_);
                // If the target cannot be reached, the client is closed too, so it sees its
                // connection end.
                if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                    pares.push_back({c, s});
                } else {
                    ::close(c);
                    ::close(s);
                }
            }
        }
        std::vector<Par> vivos;
        for (size_t i = 0; i < pares.size(); ++i) {
            Par& p = pares[i];
            if (i >= vigiados) {
                vivos.push_back(p);
                continue;
            }
            bool aberto = true;
            for (int lado = 0; lado < 2 && aberto; ++lado) {
                // Slot 0 is the listener; pair i has its client at 1+2i and its server at 2+2i,
                // matching the order they were pushed.
                const pollfd& f = fds[1 + 2 * i + size_t(lado)];
                if (!(f.revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const int de = lado == 0 ? p.cliente : p.servidor;
                const int para = lado == 0 ? p.servidor : p.cliente;
                const ssize_t n = ::recv(de, buf.data(), buf.size(), MSG_DONTWAIT);
                // The poll event came but no data is ready yet; the pair stays open.
                if (n < 0 && errno == EAGAIN)
                    continue;
                if (n <= 0) {
                    aberto = false;
                } else if (lado == 0 || !hold_) {
                    ssize_t enviado = 0;
                    while (enviado < n) {
                        const ssize_t w =
                            ::send(para, buf.data() + enviado, size_t(n - enviado), MSG_NOSIGNAL);
                        // A failed send stops this chunk only; a pair closes only on a read
                        // returning zero or an error.
                        if (w <= 0)
                            break;
                        enviado += w;
                    }
                }
            }
            if (aberto)
                vivos.push_back(p);
            else
                fechar(p);
        }
        pares = std::move(vivos);
    }
    for (Par& p : pares)
        fechar(p);
}
