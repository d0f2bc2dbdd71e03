/*
 * Points the embedded Firebird engine's lock files at a folder under the user's home through
 * FIREBIRD_LOCK, except for root or a preset variable.
 */
#include "EmbeddedEngine.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

QString OwnEngineLockFolder() {
    return QDir::homePath() + QStringLiteral("/.local/share/travuno/firebird-lock");
}

void UseOwnEngineLockFolder() {
    if (geteuid() == 0 || qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    const QString folder = OwnEngineLockFolder();
    QDir().mkpath(folder);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
}
