#include "data/NamedParams.h"

namespace data {

namespace {
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QChar('_') || c == QChar('$');
}
} // namespace

ParsedSql parseNamedParams(const QString& sql) {
    ParsedSql out;
    out.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        QChar c = sql.at(i);
        if (c == QChar('\'') || c == QChar('"')) {
            // copy the quoted text; a doubled quote stays inside it
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out.sql += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == QChar('-') && i + 1 < n && sql.at(i + 1) == QChar('-')) {
            qsizetype j = sql.indexOf(QChar('\n'), i);
            if (j < 0)
                j = n - 1;
            out.sql += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == QChar('/') && i + 1 < n && sql.at(i + 1) == QChar('*')) {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n - 1 : j + 1;
            out.sql += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == QChar(':') && i + 1 < n && isNameChar(sql.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            out.names.push_back(sql.mid(i + 1, j - i - 1));
            out.sql += QChar('?');
            i = j - 1;
        } else {
            out.sql += c;
        }
    }
    return out;
}

} // namespace data
