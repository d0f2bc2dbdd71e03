#pragma once

#include "data/fb/Statement.h"
#include "data/fb/Value.h"

#include <QByteArray>

namespace fb {

// How one parameter travels in the input message: its type there and its bytes. The server
// converts from this type to the parameter's own; numbers are made to fit that type exactly here
// first, so that nothing is rounded or cut on the way.
struct Wire {
    unsigned type = 0; // SQL_VARYING, SQL_INT64 or SQL_DOUBLE
    int scale = 0;
    bool null = false;
    QByteArray text;
    qint64 integer = 0;
    double floating = 0;
};

// The wire form of parameter `index` (from 0). `target` is what the statement expects there, or
// null when the statement was not prepared (the value then travels in its own kind). A number
// its column cannot hold exactly, or one for a column that holds no numbers, raises FbError.
Wire wireFor(const Value& value, const Column* target, unsigned index);

} // namespace fb
