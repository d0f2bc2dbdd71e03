/*
 * Runs scripts/firebird-server.sh under bash to start and stop a Firebird server rooted in a
 * folder of the object's own. The constructor starts it and keeps the port the script prints as
 * both the current and the requested port. stop clears the current port so running() turns false.
 * start asks for the requested port again, so names from databaseName stay valid. Each script call
 * goes through run, which turns timeouts and non-zero exits into test failures.
 */
#include "PrivateServer.h"

#include "TestDb.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

QString script() {
    return QStringLiteral(TRAVUNO_SOURCE_DIR "/scripts/firebird-server.sh");
}

} // namespace

PrivateServer::PrivateServer() {
    // Shared by every instance in the process; together with the pid, it keeps two servers in this
    // or a parallel test process from sharing a root.
    static QAtomicInt counter;
    // Digits only after a fixed word: the station tells a back office's kind from the letters of
    // its path.
    root_ = QDir::cleanPath(testdb::dataDir() + QStringLiteral("/../private-%1-%2")
                                                    .arg(QCoreApplication::applicationPid())
                                                    .arg(counter.fetchAndAddRelaxed(1)));
    QString out;
    if (run({QStringLiteral("start"), root_}, &out))
        port_ = requestedPort_ = out.trimmed();
}

PrivateServer::~PrivateServer() {
    run({QStringLiteral("stop"), root_});
    QDir(root_).removeRecursively();
}

QString PrivateServer::databaseName(const QString& tag) const {
    static QAtomicInt counter;
    QDir().mkpath(root_ + QStringLiteral("/data"));
    // The counter keeps names distinct even for a repeated tag: tag "X" gives db0_X.fdb, then
    // db1_X.fdb.
    return QStringLiteral("%1:%2/data/db%3_%4.fdb")
        .arg(address(), root_)
        .arg(counter.fetchAndAddRelaxed(1))
        .arg(tag);
}

void PrivateServer::stop() {
    EXPECT_TRUE(run({QStringLiteral("stop"), root_}));
    port_.clear();
}

void PrivateServer::start() {
    QString out;
    if (run({QStringLiteral("start"), root_, requestedPort_}, &out))
        port_ = out.trimmed();
    EXPECT_EQ(port_, requestedPort_);
}

bool PrivateServer::run(const QStringList& args, QString* out) {
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QStringLiteral("bash"), QStringList{script()} + args);
    // Waits up to 60 seconds. A script that hangs is killed and reaped before the failure is
    // reported.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "firebird-server.sh " << args.join(QLatin1Char(' ')).toStdString()
                      << " did not finish";
        return false;
    }
    if (out)
        *out = QString::fromLocal8Bit(p.readAllStandardOutput());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "firebird-server.sh " << args.join(QLatin1Char(' ')).toStdString()
                      << " failed: " << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}
