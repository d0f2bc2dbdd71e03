#pragma once

#include <QString>
#include <vector>

namespace data {

// A statement with ":name" parameters rewritten to positional "?" markers. Names inside quoted
// text ('...' or "...") and comments are left alone; the same name may occur several times.
struct ParsedSql {
    QString sql;
    std::vector<QString> names; // one per marker, as written
};

ParsedSql parseNamedParams(const QString& sql);

} // namespace data
