#pragma once

#include <QString>

// GS1 mod-10 check digit of a numeric code, computed over the code written as 13 digits (a longer
// number keeps its rightmost 13): weight 3 on the even positions of the first twelve, 1 on the
// odd ones. The code's own last digit is not read. Throws ConversionError when the text is not a
// whole number or its 13-wide frame holds a sign.
QString DigitoVerificador(const QString& codigo);
