#include "DatabaseName.h"

#include "DriveMap.h"

#include <QStringList>

namespace {

// A path on this machine's file system: Windows names through the drive folders, Linux names as
// they exist, ignoring case where the name as written does not exist. Any other text (a
// relative name) is left as it is.
QString localPath(const QString& path) {
    if (isWindowsPath(path))
        return mapWindowsPath(path);
    return path.startsWith(QLatin1Char('/')) ? resolveLocalPath(path) : path;
}

const QStringList& localHosts() {
    static const QStringList hosts = {
        QStringLiteral("127.0.0.1"),
        QStringLiteral("localhost"),
        QStringLiteral("[::1]"),
        QStringLiteral("::1"),
    };
    return hosts;
}

// A local host's name split into "host[/port]" and the path after its colon; false for any
// other name.
bool splitLocal(const QString& fbName, QString& server, QString& path) {
    for (const QString& host : localHosts()) {
        if (!fbName.startsWith(host, Qt::CaseInsensitive))
            continue;
        // host, then an optional "/port" (or service name), then ":" and the path
        QString rest = fbName.mid(host.size());
        QString port;
        if (rest.startsWith(QLatin1Char('/'))) {
            const qsizetype colon = rest.indexOf(QLatin1Char(':'));
            if (colon < 0)
                continue;
            port = rest.left(colon);
            rest = rest.mid(colon);
        }
        if (!rest.startsWith(QLatin1Char(':')))
            continue;
        server = fbName.left(host.size()) + port;
        path = rest.mid(1);
        return true;
    }
    return false;
}

} // namespace

QString mapDatabaseName(const QString& fbName) {
    if (isWindowsPath(fbName) || fbName.startsWith(QLatin1Char('/')))
        return localPath(fbName);
    QString server, path;
    if (!splitLocal(fbName, server, path))
        return fbName;
    return server + QLatin1Char(':') + localPath(path);
}

DatabaseLocation locateDatabase(const QString& fbName) {
    DatabaseLocation where;
    if (isWindowsPath(fbName) || !fbName.contains(QLatin1Char(':'))) {
        where.path = localPath(fbName);
        where.local = true;
        return where;
    }
    if (splitLocal(fbName, where.server, where.path)) {
        where.path = localPath(where.path);
        where.local = true;
        return where;
    }
    // A remote server: "host[/port]:path", the path in that server's own terms.
    const qsizetype close =
        fbName.startsWith(QLatin1Char('[')) ? fbName.indexOf(QLatin1Char(']')) : 0;
    const qsizetype colon = fbName.indexOf(QLatin1Char(':'), qMax<qsizetype>(close, 0));
    where.server = fbName.left(colon);
    where.path = fbName.mid(colon + 1);
    return where;
}
