/*
 * Gives each test a station with its own drive C and databases. SetUp points TRAVUNO_DRIVE_C at a
 * temporary folder. createDatabases makes a back office and a count database on the test server
 * and names them in Conf.ini. openStation builds the window on the scripted boxes. TearDown
 * destroys the window before putting the environment variable back.
 */
#include "StationFixture.h"

#include "TestDb.h"
#include "platform/DriveMap.h"
#include "platform/Settings.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

void StationFixture::SetUp() {
    ASSERT_TRUE(drive_.isValid());
    // Whether the variable was set is kept apart from its value, so TearDown can tell an unset
    // variable from an empty one and restore either exactly.
    driveWasSet_ = qEnvironmentVariableIsSet("TRAVUNO_DRIVE_C");
    savedDrive_ = qgetenv("TRAVUNO_DRIVE_C");
    qputenv("TRAVUNO_DRIVE_C", drive_.path().toLocal8Bit());
}

void StationFixture::TearDown() {
    window.reset();
    if (driveWasSet_)
        qputenv("TRAVUNO_DRIVE_C", savedDrive_);
    else
        qunsetenv("TRAVUNO_DRIVE_C");
}

QString StationFixture::uniqueName(const QString& tag) {
    static QAtomicInt counter;
    // Builds server:dir/st<pid>_<counter>_<random>_<tag>.fdb. The counter separates names within a
    // process, and the pid and random part separate them across processes and files left by
    // earlier runs.
    return QStringLiteral("%1:%2/st%3_%4_%5_%6.fdb")
        .arg(testdb::server(), testdb::dataDir())
        .arg(QCoreApplication::applicationPid())
        .arg(counter.fetchAndAddRelaxed(1))
        .arg(QRandomGenerator::global()->generate() % 100000)
        .arg(tag);
}

void StationFixture::createDatabases(data::DatabaseKind kind, bool demo, const QString& tag) {
    QString t = tag;
    if (t.isEmpty())
        t = kind == data::DatabaseKind::Zq ? QStringLiteral("ZQ") : QStringLiteral("DRAV");
    backOffice = uniqueName(t);
    data::createDatabase(backOffice, kind, demo, testdb::credentials());
    countDb = uniqueName(QStringLiteral("TRAVUNO"));
    data::createDatabase(countDb, data::DatabaseKind::Count, false, testdb::credentials());
    writeConfig({{QStringLiteral("Caminho_Dados"), backOffice},
                 {QStringLiteral("Caminho_Travuno"), countDb}});
}

void StationFixture::writeConfig(const Keys& keys) {
    const QString path = mapWindowsPath(QLatin1String(ConfigFileName));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray text = "[DADOS]\r\n";
    const fb::ConnectParams login = testdb::credentials();
    Keys all = keys;
    // The server login is appended after the caller's keys, so callers never pass it themselves.
    all << qMakePair(QStringLiteral("Usuario_Banco"), login.user)
        << qMakePair(QStringLiteral("Senha_Banco"), login.password);
    for (const auto& [key, value] : all)
        text += (key + QLatin1Char('=') + value).toUtf8() + "\r\n";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

void StationFixture::removeConfig() {
    QFile::remove(mapWindowsPath(QLatin1String(ConfigFileName)));
}

TFrTravuno& StationFixture::openStation(bool runStartUp) {
    // The old window goes before the new one is built, and the record is cleared, so shown lists
    // only what the new window displayed.
    window.reset();
    boxes.shown.clear();
    window = std::make_unique<TFrTravuno>(&boxes);
    if (runStartUp)
        window->FormShow();
    return *window;
}
