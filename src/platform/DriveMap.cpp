#include "DriveMap.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// The entry of `dir` named `name` ignoring case; an exact match is preferred so that folders
// differing only in case stay reachable.
QString resolveEntry(const QString& dir, const QString& name) {
    if (QFileInfo::exists(dir + QLatin1Char('/') + name))
        return name;
    const QStringList entries = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return QString();
}

// `root` followed by `components`, each matched case-insensitively against what exists; from the
// first one missing on, the rest keep the case given. An empty root is the file-system root.
QString resolveComponents(const QString& root, const QStringList& components) {
    QString result = root;
    bool resolving = true;
    for (const QString& component : components) {
        QString name = component;
        if (resolving) {
            const QString found =
                resolveEntry(result.isEmpty() ? QStringLiteral("/") : result, component);
            if (found.isEmpty())
                resolving = false; // nothing below a missing component exists either
            else
                name = found;
        }
        result += QLatin1Char('/') + name;
    }
    return result;
}

} // namespace

bool isWindowsPath(const QString& path) {
    if (path.size() < 2 || path.at(1) != QLatin1Char(':'))
        return false;
    const QChar letter = path.at(0);
    if (!((letter >= QLatin1Char('A') && letter <= QLatin1Char('Z')) ||
          (letter >= QLatin1Char('a') && letter <= QLatin1Char('z'))))
        return false;
    return path.size() == 2 || path.at(2) == QLatin1Char('\\') || path.at(2) == QLatin1Char('/');
}

QString driveRoot(QChar drive) {
    const QChar upper = drive.toUpper();
    const QByteArray var = QByteArray("TRAVUNO_DRIVE_") + char(upper.unicode());
    const QString configured = qEnvironmentVariable(var.constData());
    if (!configured.isEmpty())
        return QDir::cleanPath(configured);
    return QDir::homePath() + QStringLiteral("/.local/share/travuno/drive_") + drive.toLower();
}

QString mapWindowsPath(const QString& path) {
    if (!isWindowsPath(path))
        return path;

    // Windows resolves "." and ".." textually; ".." never climbs above the drive root.
    QStringList components;
    QString rest = path.mid(2);
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!components.isEmpty())
                components.removeLast();
            continue;
        }
        components << part;
    }

    return resolveComponents(driveRoot(path.at(0)), components);
}

QString resolveLocalPath(const QString& path) {
    if (!path.startsWith(QLatin1Char('/')) || QFileInfo::exists(path))
        return path;
    return resolveComponents(QString(), path.split(QLatin1Char('/'), Qt::SkipEmptyParts));
}
