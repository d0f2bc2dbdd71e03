/*
 * Rewrites ':name' parameters to '?' markers and records each name in order; quoted text and
 * comments, as SqlScanner cuts them, are copied untouched.
 */
#include "data/NamedParams.h"

#include "data/SqlScanner.h"

namespace data {

namespace {
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QChar('_') || c == QChar('$');
}
} // namespace

ParsedSql parseNamedParams(const QString& sql) {
    ParsedSql out;
    out.sql.reserve(sql.size());
    SqlScanner scan(sql);
    while (scan.next()) {
        const QStringView piece = scan.text();
        if (scan.kind() != SqlScanner::Kind::Plain) {
            out.sql += piece;
            continue;
        }
        const qsizetype n = piece.size();
        for (qsizetype i = 0; i < n; ++i) {
            // A colon counts only when a name character follows, so a lone ':' stays as written;
            // 'where a = :x and b = :x' gives 'where a = ? and b = ?' with names x, x.
            if (piece.at(i) == QLatin1Char(':') && i + 1 < n && isNameChar(piece.at(i + 1))) {
                qsizetype j = i + 1;
                while (j < n && isNameChar(piece.at(j)))
                    ++j;
                out.names.push_back(piece.mid(i + 1, j - i - 1).toString());
                out.sql += QLatin1Char('?');
                i = j - 1;
            } else {
                out.sql += piece.at(i);
            }
        }
    }
    return out;
}

} // namespace data
