#pragma once

#include <QString>
#include <atomic>
#include <thread>

// A relay between the station and the test server on 127.0.0.1, so that a test can lose the
// server's answers on the way: stop passing them on, cut every connection, refuse new ones.
class TcpProxy {
public:
    explicit TcpProxy(int targetPort);
    ~TcpProxy();
    TcpProxy(const TcpProxy&) = delete;
    TcpProxy& operator=(const TcpProxy&) = delete;

    int port() const { return port_; }
    // `name` ("127.0.0.1/PORT:path") reached through the relay.
    QString through(const QString& name) const;

    // The server's bytes are dropped from now on, until cut(); the client's still reach it.
    void holdAnswers() { hold_ = true; }
    // Every open connection is closed.
    void cut() { cut_ = true; }
    // New connections are refused (the server looks down); false lets them through again.
    void refuse(bool on) { refuse_ = on; }

private:
    void run();
    void abrir(int port);

    int target_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> hold_{false};
    std::atomic<bool> cut_{false};
    std::atomic<bool> refuse_{false};
    std::thread thread_;
};
