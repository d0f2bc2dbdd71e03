/*
 * Tests how Windows-style names map onto Linux folders. It covers which strings count as drive
 * paths, the default root for each drive letter, case-insensitive matching of each path part
 * against entries that exist, and how database names with a server prefix are mapped only when the
 * server is this machine. DriveC points drive C at a temporary folder, so expected results are
 * built from root().
 */
#include "DriveFixture.h"

#include "platform/DatabaseName.h"
#include "platform/DriveMap.h"

#include <string>

namespace {

struct Mapping {
    const char* input;
    QString want;
};

} // namespace

// A Windows path is a letter, a colon, then nothing or a slash or backslash. Drive-relative "C:x",
// a digit, UNC names and server-prefixed names are rejected.
TEST(DriveMap, RecognisesWindowsPaths) {
    for (const char* yes : {"C:\\x", "d:/x", "C:", "z:\\"})
        EXPECT_TRUE(isWindowsPath(yes)) << yes;
    for (const char* no : {"C:x", "1:\\x", "/c/x", "", "C", "127.0.0.1:C:\\x", "\\\\srv\\x"})
        EXPECT_FALSE(isWindowsPath(no)) << no;
}

// With the variable unset, the root is a folder under home named after the lower-case letter,
// whichever case the letter is given in.
TEST(DriveMap, DefaultRootIsPerLetter) {
    const QByteArray saved = qgetenv("TRAVUNO_DRIVE_Q");
    qunsetenv("TRAVUNO_DRIVE_Q");
    const QString want = QDir::homePath() + "/.local/share/travuno/drive_q";
    EXPECT_EQ(driveRoot('Q'), want);
    EXPECT_EQ(driveRoot('q'), want);
    if (!saved.isNull())
        qputenv("TRAVUNO_DRIVE_Q", saved);
}

class DriveMapC : public DriveC {};

TEST_F(DriveMapC, MapsPathsCaseInsensitively) {
    makeFile("Travuno/Dados/TRAVUNO.FDB");
    const QString r = root();
    // Each part is matched against existing folders ignoring case, so "DADOS" finds "Dados", while
    // parts that do not exist ("Novo", "Arq.TXT") keep their spelling. Doubled separators collapse
    // and a trailing one drops. ".." cannot climb above the root: travuno, ., .., .. ends at root.
    // Non-Windows paths pass through unchanged.
    const Mapping cases[] = {
        {"C:\\TRAVUNO\\DADOS\\TRAVUNO.FDB", r + "/Travuno/Dados/TRAVUNO.FDB"},
        {"c:/travuno/dados/travuno.fdb", r + "/Travuno/Dados/TRAVUNO.FDB"},
        {"C:\\Travuno\\\\Dados/", r + "/Travuno/Dados"},
        {"C:\\TRAVUNO\\Novo\\Dados\\Arq.TXT", r + "/Travuno/Novo/Dados/Arq.TXT"},
        {"C:\\travuno\\.\\..\\..\\Verif.txt", r + "/Verif.txt"},
        {"C:\\", r},
        {"C:", r},
        {"/var/lib/x.fdb", "/var/lib/x.fdb"},
        {"relativo\\x", "relativo\\x"},
    };
    for (const Mapping& c : cases)
        EXPECT_EQ(mapWindowsPath(c.input).toStdString(), c.want.toStdString()) << c.input;
}

TEST_F(DriveMapC, MapsLocalDatabaseNames) {
    makeFile("Travuno/Dados/TRAVUNO.FDB");
    const QString db = root() + "/Travuno/Dados/TRAVUNO.FDB";
    const QString x = root() + "/x";
    const Mapping cases[] = {
        {"127.0.0.1:C:\\TRAVUNO\\DADOS\\TRAVUNO.FDB", "127.0.0.1:" + db},
        {"C:\\TRAVUNO\\DADOS\\TRAVUNO.FDB", db},
        {"LocalHost:c:/travuno/dados/travuno.fdb", "LocalHost:" + db},
        {"127.0.0.1/3051:C:\\x", "127.0.0.1/3051:" + x},
        {"localhost/gds_db:C:\\x", "localhost/gds_db:" + x},
        {"[::1]:C:\\x", "[::1]:" + x},
        {"::1:C:\\x", "::1:" + x},
        {"192.168.0.5:C:\\x\\y.fdb", "192.168.0.5:C:\\x\\y.fdb"},
        {"servidor/3050:C:\\x", "servidor/3050:C:\\x"},
        {"localhost2:C:\\x", "localhost2:C:\\x"},
        {"127.0.0.1:/srv/x.fdb", "127.0.0.1:/srv/x.fdb"},
        {"/srv/x.fdb", "/srv/x.fdb"},
        {"", ""},
    };
    for (const Mapping& c : cases)
        EXPECT_EQ(mapDatabaseName(c.input).toStdString(), c.want.toStdString()) << c.input;
}

// Linux paths on this machine that do not exist as written (registered in upper case by older
// versions) reach the file whatever the case; a remote server's path is passed on as stored.
TEST_F(DriveMapC, MatchesLocalLinuxPathsIgnoringCase) {
    makeFile("Contagem/t1.fdb");
    makeFile("Contagem/t2.fdb");
    makeFile("Contagem/T2.FDB"); // the exact name wins where two differ only in case
    const QString db = root() + "/Contagem/t1.fdb";
    const QString upper = db.toUpper();
    ASSERT_NE(upper, db);
    const QString newFile = root() + "/Contagem/NOVO.FDB";
    struct Case {
        QString input;
        QString want;
    };
    // Where t2.fdb and T2.FDB both exist, the exact spelling wins. Dropping the last 6 characters
    // ("T1.FDB") and adding NOVO.FDB names a file that does not exist, which still gets the
    // folder's real case.
    const Case cases[] = {
        {db, db},
        {upper, db},
        {"127.0.0.1/3051:" + upper, "127.0.0.1/3051:" + db},
        {"LOCALHOST:" + upper, "LOCALHOST:" + db},
        {"[::1]:" + upper, "[::1]:" + db},
        {root().toUpper() + "/CONTAGEM/T2.FDB", root() + "/Contagem/T2.FDB"},
        {upper.left(upper.size() - 6) + "NOVO.FDB", newFile},
        {"192.168.0.5:" + upper, "192.168.0.5:" + upper},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mapDatabaseName(c.input).toStdString(), c.want.toStdString())
            << c.input.toStdString();
}

// The server that opens a database and the file as that server names it: ours are mapped.
TEST_F(DriveMapC, LocatesDatabasesForTheirServer) {
    makeFile("Travuno/Dados/DRAV.FDB");
    const QString db = root() + "/Travuno/Dados/DRAV.FDB";
    struct Case {
        const char* input;
        const char* server;
        QString path;
        bool local;
    };
    // A name splits into its server (empty when there is none) and its path. local is true for no
    // server or a loopback server, and only local paths are mapped.
    const Case cases[] = {
        {"C:\\TRAVUNO\\DADOS\\DRAV.FDB", "", db, true},
        {"/srv/x.fdb", "", "/srv/x.fdb", true},
        {"127.0.0.1:c:\\travuno\\dados\\drav.fdb", "127.0.0.1", db, true},
        {"LocalHost/3051:/srv/x.fdb", "LocalHost/3051", "/srv/x.fdb", true},
        {"[::1]:C:\\x", "[::1]", root() + "/x", true},
        {"::1/3050:C:\\x", "::1/3050", root() + "/x", true},
        {"192.168.0.5:C:\\x\\y.fdb", "192.168.0.5", "C:\\x\\y.fdb", false},
        {"servidor/3050:/dados/y.fdb", "servidor/3050", "/dados/y.fdb", false},
        {"[fe80::1]/3050:D:\\y.fdb", "[fe80::1]/3050", "D:\\y.fdb", false},
    };
    for (const Case& c : cases) {
        const DatabaseLocation where = locateDatabase(c.input);
        EXPECT_EQ(where.server.toStdString(), std::string(c.server)) << c.input;
        EXPECT_EQ(where.path.toStdString(), c.path.toStdString()) << c.input;
        EXPECT_EQ(where.local, c.local) << c.input;
    }
}
