/*
 * Checks the text helpers of cps.h and VersaoArquivo, which finds a version block in a file's
 * bytes and reads it into a digit string. Cases are (got, want) pairs run through expectAll, which
 * tags each failure with its row. block builds the byte pattern that VersaoArquivo searches for.
 */
#include "util/cps.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

struct Case {
    QString got;
    const char* want;
};

void expectAll(std::initializer_list<Case> cases) {
    // The row in the failure message is the case's position in the list, counted from 0.
    int row = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.toStdString(), std::string(c.want)) << "row " << row;
        ++row;
    }
}

// A version block as it appears in a file: signature, then the two little-endian version words.
QByteArray block(quint16 major, quint16 minor, quint16 release, quint16 build) {
    // Words go in as minor before major and build before release, each low byte first, so
    // block(1,0,1,1) appends 00 00 01 00 01 00 01 00 after the signature.
    QByteArray b = QByteArray::fromHex("bd04effe");
    for (quint16 v : {minor, major, build, release}) {
        b.append(char(v & 0xFF));
        b.append(char(v >> 8));
    }
    return b;
}

} // namespace

TEST(Cps, TextHelpers) {
    const qint64 max = std::numeric_limits<qint64>::max();
    // FormataZeros keeps the rightmost width characters, so a 14-digit number loses its first
    // digit and -5 is padded left of its sign. 9007199254740993 has no exact double, so that case
    // shows integers are formatted without passing through double. VersaoPontuada puts a dot after
    // each of the first three characters.
    expectAll({
        {FormataZeros(13, 0, qint64(123)), "0000000000123"},
        {FormataZeros(13, 0, qint64(0)), "0000000000000"},
        {FormataZeros(13, 0, qint64(-5)), "00000000000-5"},
        {FormataZeros(13, 0, qint64(1234567890123)), "1234567890123"},
        {FormataZeros(13, 0, qint64(12345678901234)), "2345678901234"},
        {FormataZeros(0, 0, 123), ""},
        {FormataZeros(16, 0, qint64(9007199254740993)), "9007199254740993"},
        {FormataZeros(19, 0, max), "9223372036854775807"},
        {FormataZeros(13, 0, max), "2036854775807"},
        {FormataZeros(8, 2, 1.5), "00001.50"},
        {FormataZeros(6, 0, -0.4), "000000"},
        {FormataZeros(6, 1, -2.26), "00-2.3"},
        {Replica("ab", 3), "ababab"},
        {Replica("0", 0), ""},
        {Replica("0", -2), ""},
        {Direita("abc", 5), "abc"},
        {Direita("abc", 0), ""},
        {Direita("abc", -1), ""},
        {Direita("abcdef", 2), "ef"},
        {TrocaTexto("1,5", ",", "."), "1.5"},
        {TrocaTexto("1,234,5", ",", "."), "1.234.5"},
        {TrocaTexto("15", ",", "."), "15"},
        {TrocaTexto("a,,b", ",,", "."), "a,,b"},
        {TrocaTexto("a,,b", ",", ""), "a,b"},
        {TrocaTexto(",,", ",", "xx"), "xx,"},
        {TrocaTexto("abc", "", "x"), "abc"},
        {VersaoPontuada("1011"), "1.0.1.1"},
        {VersaoPontuada("1000"), "1.0.0.0"},
        {VersaoPontuada("21005"), "2.1.0.05"},
        {VersaoPontuada("10"), "1.0"},
        {VersaoPontuada("1"), "1"},
        {VersaoPontuada(""), ""},
    });
}

TEST(Cps, VersaoArquivoReadsTheFirstBlock) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // f is closed when it leaves scope at the return, before VersaoArquivo opens the file by name.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // Straddles the reader's 1 MiB chunks.
    const QByteArray filler((1 << 20) - 5, 'x');

    // Only the first of two blocks counts. The filler places the block across the 1 MiB boundary.
    // A truncated block, no block, an empty file, a missing path or a directory all give "1000".
    expectAll({
        {VersaoArquivo(write("one", "MZ..." + block(1, 0, 1, 1) + "tail")), "1011"},
        {VersaoArquivo(write("two", block(2, 10, 0, 5) + block(9, 9, 9, 9))), "21005"},
        {VersaoArquivo(write("split", filler + block(3, 2, 1, 0))), "3210"},
        {VersaoArquivo(write("cut", "abc" + block(1, 2, 3, 4).left(10))), "1000"},
        {VersaoArquivo(write("none", "no version block here")), "1000"},
        {VersaoArquivo(write("empty", QByteArray())), "1000"},
        {VersaoArquivo(dir.filePath("missing")), "1000"},
        {VersaoArquivo(dir.path()), "1000"},
    });
}
