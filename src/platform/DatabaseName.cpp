#include "DatabaseName.h"

#include "DriveMap.h"

#include <QStringList>

namespace {

// A path on this machine's file system: Windows names through the drive folders, Linux names as
// they exist, ignoring case where the name as written does not exist.
QString localPath(const QString& path) {
    return isWindowsPath(path) ? mapWindowsPath(path) : resolveLocalPath(path);
}

} // namespace

QString mapDatabaseName(const QString& fbName) {
    if (isWindowsPath(fbName) || fbName.startsWith(QLatin1Char('/')))
        return localPath(fbName);

    static const QStringList localHosts = {
        QStringLiteral("127.0.0.1"),
        QStringLiteral("localhost"),
        QStringLiteral("[::1]"),
        QStringLiteral("::1"),
    };
    for (const QString& host : localHosts) {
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
        const QString path = rest.mid(1);
        if (!isWindowsPath(path) && !path.startsWith(QLatin1Char('/')))
            return fbName;
        return fbName.left(host.size()) + port + QLatin1Char(':') + localPath(path);
    }
    return fbName;
}
