/*
 * Reads one value from an INI-style file by reading it whole, dropping a UTF-8 byte-order mark,
 * decoding and splitting it into lines, and letting section headers switch key matching on or off
 * until the first matching key returns.
 */
#include "Profile.h"

#include "TextDecoding.h"

#include <QFile>
#include <QStringList>

namespace {

// Strips one matching pair only: "abc" in double quotes gives abc, while a value opening with '
// and closing with " stays as it is, and so does a lone quote.
QString unquote(const QString& value) {
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

QString ReadProfileString(const QString& iniFile, const QString& section, const QString& key,
                          const QString& defaultValue) {
    QFile file(iniFile);
    if (!file.open(QIODevice::ReadOnly))
        return defaultValue;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);

    const QString wantedSection = section.trimmed();
    const QString wantedKey = key.trimmed();
    bool inSection = false;
    const QStringList lines = DecodeLegacyBytes(bytes).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed(); // also drops the CR of CRLF files
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // A header without ']' takes the rest of the line, so "[DADOS" gives DADOS; in
            // "[DADOS]" close is 6, giving mid(1, 5).
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            // Keys before the first header are never matched, and a repeated header of the wanted
            // section is entered again.
            inSection = name.compare(wantedSection, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line without '=' is skipped.
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(wantedKey, Qt::CaseInsensitive) == 0)
            return unquote(line.mid(eq + 1).trimmed());
    }
    return defaultValue;
}
