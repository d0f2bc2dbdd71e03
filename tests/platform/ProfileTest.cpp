/*
 * Tests reading INI-style files with Windows rules, the settings getters that read the station's
 * conf.INI, and decoding legacy bytes as UTF-8 or else Windows-1252. The same contents are written
 * three ways: LF, CRLF with a UTF-8 byte-order mark, and single-byte text. Every lookup must give
 * the same answer for all three.
 */
#include "DriveFixture.h"

#include "platform/Profile.h"
#include "platform/Settings.h"
#include "platform/TextDecoding.h"

#include <string>

namespace {

// Sections and keys match ignoring case and surrounding spaces, and the first of duplicate keys
// wins. Values are trimmed; one matching pair of quotes is stripped, while a lone quote stays. A
// ';' starts a comment only at the start of a line, and a trailing backslash is kept. [Outra]'s
// key must not be seen when reading DADOS.
const char* const kIni = "; station settings\n"
                         "[Outra]\n"
                         "Caminho_Dados=errado\n"
                         "[ dados ]\n"
                         "Caminho_Dados =  127.0.0.1:C:\\Travuno\\Dados\\DRAV.FDB \n"
                         "CAMINHO_DADOS=segundo\n"
                         "Aspas=\"  com espaco \"\n"
                         "Simples='x'\n"
                         "Meia=\"abc\n"
                         "Inline=valor ; fica\n"
                         "Barra=a\\\n"
                         "Vazio=\n"
                         ";Comentada=1\n"
                         "Nome=P\xC3\xA3o\n";

std::string read(const QString& file, const char* section, const char* key) {
    return ReadProfileString(file, section, key, "def").toStdString();
}

} // namespace

class Profile : public DriveC {};

TEST_F(Profile, WindowsSemantics) {
    QByteArray crlf = QByteArray(kIni).replace("\n", "\r\n");
    // The name is written in a single-byte form but must still read back as the same UTF-8 text.
    QByteArray latin = QByteArray(kIni).replace("P\xC3\xA3o", "P\xE3o");
    const QString files[] = {
        makeFile("lf.ini", kIni),
        makeFile("crlf-bom.ini", "\xEF\xBB\xBF" + crlf),
        makeFile("cp1252.ini", latin),
    };
    const struct {
        const char* section;
        const char* key;
        const char* want;
    } cases[] = {
        {"DADOS", "caminho_dados", "127.0.0.1:C:\\Travuno\\Dados\\DRAV.FDB"},
        {"outra", "Caminho_Dados", "errado"},
        {"DADOS", "Aspas", "  com espaco "},
        {"DADOS", "Simples", "x"},
        {"DADOS", "Meia", "\"abc"},
        {"DADOS", "Inline", "valor ; fica"},
        {"DADOS", "Barra", "a\\"},
        {"DADOS", "Vazio", ""},
        {"DADOS", "Comentada", "def"},
        {"DADOS", "Falta", "def"},
        {"Nenhuma", "Caminho_Dados", "def"},
        {"DADOS", "Nome", "P\xC3\xA3o"},
    };
    for (const QString& file : files) {
        for (const auto& c : cases)
            EXPECT_EQ(read(file, c.section, c.key), c.want) << file.toStdString() << " " << c.key;
    }
    EXPECT_EQ(read(root() + "/missing.ini", "DADOS", "Caminho_Dados"), "def");
}

class SettingsFile : public DriveC {};

// With no conf.INI, ConfigValue is empty and the user and passwords fall back to built-in
// defaults; an empty Senha_Banco falls back too. Each getter reads the file anew, so rewriting it
// changes the answers, and a key dropped from the file returns to its default.
TEST_F(SettingsFile, DefaultsAndFreshReads) {
    EXPECT_EQ(ConfigValue("Caminho_Dados"), QString());
    EXPECT_EQ(DatabaseUser(), "SYSDBA");
    EXPECT_EQ(DatabasePassword(), "bovinetra");
    EXPECT_EQ(MasterPassword(), "korb6214");

    const QString ini = makeFile("travuno/conf.INI", "[DADOS]\r\n"
                                                     "Caminho_Dados=srv:C:\\DRAV.FDB\r\n"
                                                     "Usuario_Banco=ana\r\n"
                                                     "Senha_Banco=\r\n");
    EXPECT_EQ(ConfigValue("caminho_dados"), "srv:C:\\DRAV.FDB");
    EXPECT_EQ(DatabaseUser(), "ana");
    EXPECT_EQ(DatabasePassword(), "bovinetra");
    EXPECT_EQ(MasterPassword(), "korb6214");

    makeFile("travuno/conf.INI", "[DADOS]\nSenha_Mestre=outra\n");
    EXPECT_EQ(ConfigValue("Caminho_Dados"), QString());
    EXPECT_EQ(DatabaseUser(), "SYSDBA");
    EXPECT_EQ(MasterPassword(), "outra");
}

// Input that is valid UTF-8 is decoded as UTF-8; anything else is read byte by byte as
// Windows-1252. A lone lead byte such as \xC3 is not valid UTF-8, so it falls back.
TEST(TextDecoding, Utf8ElseWindows1252) {
    const struct {
        QByteArray bytes;
        QString want;
    } cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"P\xC3\xA3o \xC3\x87", QString::fromUtf8("P\xC3\xA3o \xC3\x87")},
        {"P\xE3o", QString::fromUtf8("P\xC3\xA3o")},
        {"\xC7\xC3\xC9", QString::fromUtf8("\xC3\x87\xC3\x83\xC3\x89")},
        {"\x80\x9F\x8A\x81", QString::fromUtf8("\xE2\x82\xAC\xC5\xB8\xC5\xA0\xC2\x81")},
        {"\xC3", QString::fromUtf8("\xC3\x83")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeLegacyBytes(c.bytes).toStdString(), c.want.toStdString())
            << c.bytes.toHex().constData();
}
