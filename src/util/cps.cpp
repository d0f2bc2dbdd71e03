/*
 * Formats numbers as zero-padded fixed-width text, provides small string helpers, and reads a
 * version number out of a file's bytes. Both FormataZeros overloads write the number and pass it
 * to padAndCut, and ChaveTreze formats through the same path once ParaInteiro64 has accepted the
 * text. VersaoArquivo looks for the word that VersionBlockSignature returns and joins the four
 * 16-bit halves that follow it, and VersaoPontuada adds dots to such a string.
 */
#include "cps.h"

#include "Conversao.h"

#include <QFile>

#include <algorithm>

namespace {

// Putting `width` zeros in front before cutting ensures the result always has `width` characters.
// For example, width 6 and "42.00" give "00000042.00", and the rightmost six characters are
// "042.00".
QString padAndCut(const QString& written, int width) {
    return Direita(Replica(QStringLiteral("0"), width) + written.trimmed(), width);
}

quint32 readLe32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

} // namespace

// `decimals` only appends that many zeros after a point, because an integer has no fraction: 42
// with 2 decimals is written "42.00".
QString FormataZeros(int width, int decimals, qint64 value) {
    QString written = QString::number(value);
    if (decimals > 0)
        written += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return padAndCut(written, width);
}

QString FormataZeros(int width, int decimals, double value) {
    QString written = QString::number(value, 'f', qMax(decimals, 0));
    // A value that rounds to zero is written without its sign.
    const bool allZero = std::all_of(written.cbegin(), written.cend(), [](QChar c) {
        return c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('0');
    });
    // For example, -0.001 with two decimals is written "-0.00" and comes out as "0.00".
    if (allZero && written.startsWith(QLatin1Char('-')))
        written.remove(0, 1);
    return padAndCut(written, width);
}

QString Replica(const QString& text, int count) {
    return count > 0 ? text.repeated(count) : QString();
}

QString Direita(const QString& text, int count) {
    if (count <= 0)
        return QString();
    return text.right(count);
}

QString TrocaTexto(QString text, const QString& find, const QString& repl) {
    // Position by position over the original length: the text may grow or shrink as it goes, and
    // only a single-character `find` can ever equal one character.
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        if (find.size() == 1 && i < text.size() && text.at(i) == find.at(0)) {
            text.remove(i, 1);
            text.insert(i, repl);
        }
    }
    return text;
}

quint32 VersionBlockSignature() {
    // Because the word is volatile, every call reads it from memory, so the returned value is
    // computed at run time.
    static volatile quint32 inverted = 0x0110FB42u;
    return ~inverted;
}

QString VersaoArquivo(const QString& file) {
    const QString fallback = QStringLiteral("1000");
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return fallback;

    const quint32 signature = VersionBlockSignature();
    constexpr qsizetype blockSize = 12; // signature, MS word, LS word
    constexpr qsizetype chunkSize = 1 << 20;
    QByteArray window;
    // The file is read in chunks of 1 MiB. The first match returns at once, and reaching the end
    // without a match returns "1000".
    while (true) {
        const QByteArray chunk = f.read(chunkSize);
        if (chunk.isEmpty())
            break;
        window += chunk;
        const char* data = window.constData();
        qsizetype i = 0;
        for (; i + blockSize <= window.size(); ++i) {
            if (readLe32(data + i) != signature)
                continue;
            const quint32 ms = readLe32(data + i + 4);
            const quint32 ls = readLe32(data + i + 8);
            // Each word contributes its high 16 bits and then its low 16 bits in decimal, with no
            // separators. For example, 0x00010000 and 0x00010001 give "1011".
            return QString::number(ms >> 16) + QString::number(ms & 0xFFFF) +
                   QString::number(ls >> 16) + QString::number(ls & 0xFFFF);
        }
        // Keep the tail that may hold the start of a block split across chunks.
        window = window.mid(i);
    }
    return fallback;
}

QString VersaoPontuada(const QString& version) {
    QString result = version;
    for (int before : {2, 4, 6}) {
        if (result.size() >= before)
            result.insert(before - 1, QLatin1Char('.'));
    }
    return result;
}

// A text that is not a whole number throws ConversionError before any formatting. For example, "
// 123 " gives "0000000000123".
QString ChaveTreze(const QString& codigo) {
    return FormataZeros(13, 0, ParaInteiro64(codigo));
}
