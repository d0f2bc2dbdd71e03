#pragma once

#include <QString>

// A Firebird server of a test's own (scripts/firebird-server.sh, rooted in a fresh folder beside
// the shared test server's data), for tests that stop and start a server: the shared one keeps
// serving the tests that run alongside. Stopped and removed with the object.
class PrivateServer {
public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    bool running() const { return !port_.isEmpty(); }
    // "127.0.0.1/PORT"
    QString address() const { return QStringLiteral("127.0.0.1/") + port_; }
    // A database name on this server whose file name ends in `tag` + ".fdb".
    QString databaseName(const QString& tag) const;

    void stop();
    // Again on the same port and root: the databases are where they were.
    void start();

private:
    bool run(const QStringList& args, QString* out = nullptr);

    QString root_;
    QString port_;
    QString requestedPort_;
};
