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
// Shortest text of `value` with at most four decimals and the locale's separator: "1", "2,5".
QString TextoDecimalCurto(double value, const QLocale& locale);
