#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>

#include <stdexcept>

// Raised when a text is not the number it has to be; its message is shown to the user as is.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whole decimal number with an optional sign; blanks around it are allowed.
qint64 ParaInteiro64(const QString& text);
// Decimal number with the locale's decimal separator (no group separators).
double ParaDecimal(const QString& text, const QLocale& locale);
// A number a person wrote in a file, with either a comma or a point before its decimals (no
// group separators), as people here write both.
double ParaDecimalEscrito(const QString& text);
// Shortest text of `value` with at most four decimals and the locale's separator: "1", "2,5".
QString TextoDecimalCurto(double value, const QLocale& locale);

// A counted quantity: a fixed-point number with four decimal places, held as a whole number of
// ten-thousandths, so its range is that of a 64-bit integer (about ±922 trillion).
struct Quantidade {
    qint64 decimilesimos = 0;
    bool operator==(const Quantidade&) const = default;
};

// Reads a decimal number with the locale's decimal separator (no group separators; an exponent
// is allowed), rounded half away from zero to four decimals, exactly. A text that is no number,
// or whose value the quantity cannot hold, throws ConversionError.
Quantidade ParaQuantidade(const QString& text, const QLocale& locale);
// Shortest text of the quantity with the locale's separator: "1", "2,5", "0,0001".
QString TextoQuantidade(Quantidade q, const QLocale& locale);
