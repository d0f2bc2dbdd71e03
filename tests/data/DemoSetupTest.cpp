/*
 * Runs prepareDemo on the temporary drive of the DriveC fixture. The first call writes the
 * configuration file, both databases and the alarm sound, and returns exactly those paths. The
 * station's own config readers then lead to those databases. A second call must create nothing and
 * change no byte, which the test checks by comparing digests of every file before and after. An
 * existing configuration file is kept whatever the case of its name.
 */
#include "platform/DriveFixture.h"
#include "support/TestDb.h"

#include "data/DemoSetup.h"
#include "platform/Alarm.h"
#include "platform/DriveMap.h"
#include "platform/Settings.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QMap>

namespace {

// Every file under `root` with a digest of its bytes.
QMap<QString, QByteArray> snapshot(const QString& root) {
    // Hidden files and subdirectories are included, so any file written anywhere under the root
    // changes the map.
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        files.insert(f.fileName(), QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1));
    }
    return files;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A missing file reads as an empty array, so the comparison fails instead of throwing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class DemoSetup : public DriveC {};

TEST_F(DemoSetup, MakesAStationReadyDemoOnceAndThenLeavesItAlone) {
    const QStringList made = data::prepareDemo(testdb::credentials());
    const QString dir = root() + QStringLiteral("/Travuno");
    EXPECT_EQ(made, QStringList({dir + "/Conf.ini", dir + "/Dados/DRAV.FDB",
                                 dir + "/Dados/TRAVUNO.FDB", dir + "/ALARM.wav"}));
    EXPECT_EQ(readAll(dir + "/Conf.ini"),
              QByteArray("[DADOS]\r\n"
                         "Caminho_Dados=C:\\Travuno\\Dados\\DRAV.FDB\r\n"
                         "Caminho_Travuno=C:\\Travuno\\Dados\\TRAVUNO.FDB\r\n"));

    // What the station reads from it leads to the databases just made.
    const QString backOffice = ConfigValue(QStringLiteral("Caminho_Dados"));
    const QString count = ConfigValue(QStringLiteral("Caminho_Travuno"));
    EXPECT_EQ(testdb::scalar(mapWindowsPath(backOffice), "select nome from EMPRESA"),
              QStringLiteral("LOJA DEMONSTRAÇÃO"));
    EXPECT_EQ(testdb::scalar(mapWindowsPath(backOffice), "select count(*) from PRODUTO"), "16");
    EXPECT_EQ(testdb::scalar(mapWindowsPath(count), "select count(*) from CONTAGEM"), "0");
    // A WAV file begins with "RIFF", so this checks that real sound data was written.
    EXPECT_TRUE(readAll(mapWindowsPath(QLatin1String(AlarmFileName))).startsWith("RIFF"));
    EXPECT_EQ(MissingConfigNotice(), QString());

    const auto before = snapshot(root());
    // The second run returns an empty list, and identical snapshots mean no file was rewritten,
    // even with the same bytes.
    EXPECT_EQ(data::prepareDemo(testdb::credentials()), QStringList());
    EXPECT_EQ(snapshot(root()), before);
}

TEST_F(DemoSetup, KeepsAConfigurationFileWhateverItsCase) {
    const QByteArray own = "[DADOS]\r\nCaminho_Dados=192.168.0.10:C:\\DRAV\\Dados\\DRAV.FDB\r\n";
    const QString conf = makeFile(QStringLiteral("TRAVUNO/conf.ini"), own);

    const QStringList made = data::prepareDemo(testdb::credentials());
    // Paths follow the directory's existing upper-case name, and Conf.ini is absent from the list
    // because it was already there.
    const QString dir = root() + QStringLiteral("/TRAVUNO");
    EXPECT_EQ(made, QStringList(
                        {dir + "/Dados/DRAV.FDB", dir + "/Dados/TRAVUNO.FDB", dir + "/ALARM.wav"}));
    EXPECT_EQ(readAll(conf), own);
}
