#include "Conversao.h"

#include <cmath>
#include <limits>

namespace {

[[noreturn]] void fail(const QString& text, const char* what) {
    throw ConversionError(
        QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)).toStdString());
}

} // namespace

qint64 ParaInteiro64(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) {
        negative = t.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == t.size())
        fail(text, "integer value");

    // Accumulate towards the negative side, which holds one more value than the positive one.
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            fail(text, "integer value");
        const int digit = c.unicode() - '0';
        if (value < (min + digit) / 10)
            fail(text, "integer value");
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == min)
            fail(text, "integer value");
        value = -value;
    }
    return value;
}

double ParaDecimal(const QString& text, const QLocale& locale) {
    QLocale strict = locale;
    strict.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = strict.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        fail(text, "floating point value");
    return value;
}

QString TextoDecimalCurto(double value, const QLocale& locale) {
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QString s = plain.toString(value, 'f', 4);
    const QString point = plain.decimalPoint();
    if (s.contains(point)) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(point))
            s.chop(point.size());
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}
