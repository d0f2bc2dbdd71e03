/*
 * Creates only the demo files that are not there yet, in this order: the configuration, the
 * back-office database with demo data, the count database without it, and the alarm sound. It
 * returns the mapped paths of the files it made. The first failure throws and stops the rest.
 */
#include "data/DemoSetup.h"

#include "data/DataError.h"
#include "data/DatabaseCreator.h"
#include "platform/Alarm.h"
#include "platform/DriveMap.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace data {

namespace {

void writeDemoConfig(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The configuration names both demo databases by their Windows names, with CRLF line endings.
    const QByteArray text = QByteArray("[DADOS]\r\n") + "Caminho_Dados=" + DemoBackOffice + "\r\n" +
                            "Caminho_Travuno=" + DemoCountDatabase + "\r\n";
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no partial configuration.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw DataError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

void createWhole(const QString& path, DatabaseKind kind, bool demo,
                 const fb::ConnectParams& params) {
    try {
        createDatabase(path, kind, demo, params);
    } catch (...) {
        QFile::remove(path); // a half-filled database would be taken as made
        throw;
    }
}

} // namespace

QStringList prepareDemo(const fb::ConnectParams& params) {
    QStringList made;
    // Returns the mapped path when nothing exists there and "" otherwise, so files already present
    // are never overwritten.
    auto missing = [](const char* windowsPath) {
        const QString path = mapWindowsPath(QLatin1String(windowsPath));
        return QFileInfo::exists(path) ? QString() : path;
    };
    if (const QString path = missing(ConfigFileName); !path.isEmpty()) {
        writeDemoConfig(path);
        made << path;
    }
    if (const QString path = missing(DemoBackOffice); !path.isEmpty()) {
        createWhole(path, DatabaseKind::Drav, true, params);
        made << path;
    }
    if (const QString path = missing(DemoCountDatabase); !path.isEmpty()) {
        createWhole(path, DatabaseKind::Count, false, params);
        made << path;
    }
    if (const QString path = missing(AlarmFileName); !path.isEmpty()) {
        if (!WriteBeepWav(path))
            throw DataError(QStringLiteral("Cannot write %1").arg(path));
        made << path;
    }
    return made;
}

} // namespace data
