#pragma once

#include "data/fb/Statement.h"

#include <QLocale>

namespace fb {

// Shortest decimal text of value·10^scale, with the given decimal separator ("12", "1,5").
QString scaledIntegerText(qint64 value, int scale, QChar decimalPoint);

// A floating-point value in `locale`'s notation, 15 significant digits, no grouping.
QString doubleText(double d, const QLocale& locale);

// Decodes one column of a fetched message into its text and native value; numbers are
// written with `locale`'s decimal separator.
Cell decodeCell(const Column& column, const unsigned char* message, const QLocale& locale);

} // namespace fb
