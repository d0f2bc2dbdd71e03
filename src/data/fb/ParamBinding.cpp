#include "data/fb/ParamBinding.h"

#include "data/fb/FbError.h"
#include "data/fb/ValueText.h"

#include <cmath>
#include <ibase.h>
#include <limits>
#include <optional>

namespace fb {

namespace {

constexpr qsizetype kMaxTextParamBytes = 65535;

bool isInteger(unsigned type) {
    return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64;
}

bool isFloating(unsigned type) {
    return type == SQL_FLOAT || type == SQL_DOUBLE || type == SQL_D_FLOAT;
}

bool isText(unsigned type) {
    return type == SQL_TEXT || type == SQL_VARYING || type == SQL_BLOB;
}

[[noreturn]] void refuse(unsigned index, const QString& what) {
    throw FbError(QStringLiteral("Parameter %1: %2").arg(index + 1).arg(what), {});
}

QString decimalText(Decimal d) {
    return scaledIntegerText(d.units, d.scale, QLatin1Char('.'));
}

// d as a whole number of 10^scale units, or nothing when that takes more than 64 bits.
std::optional<qint64> widen(Decimal d, int scale) {
    qint64 v = d.units;
    for (int s = d.scale; s > scale; --s) {
        if (v > std::numeric_limits<qint64>::max() / 10 ||
            v < std::numeric_limits<qint64>::min() / 10)
            return std::nullopt;
        v *= 10;
    }
    return v;
}

// The units of a column of `type` and `scale` that hold d exactly.
qint64 exactUnits(Decimal d, unsigned type, int scale, unsigned index) {
    qint64 units = 0;
    if (d.scale >= scale) {
        const std::optional<qint64> w = widen(d, scale);
        if (!w)
            refuse(index,
                   QStringLiteral("%1 is beyond the range of its column").arg(decimalText(d)));
        units = *w;
    } else {
        // Fewer decimals in the column: only zeros may go.
        units = d.units;
        for (int s = d.scale; s < scale && units != 0; ++s) {
            if (units % 10 != 0)
                refuse(index, QStringLiteral("%1 has more decimals than its column keeps (%2)")
                                  .arg(decimalText(d))
                                  .arg(-scale));
            units /= 10;
        }
    }
    const qint64 limit = type == SQL_SHORT  ? std::numeric_limits<qint16>::max()
                         : type == SQL_LONG ? std::numeric_limits<qint32>::max()
                                            : std::numeric_limits<qint64>::max();
    if (units > limit || units < -limit - 1)
        refuse(index, QStringLiteral("%1 is beyond the range of its column").arg(decimalText(d)));
    return units;
}

Wire asText(QString text, unsigned index) {
    Wire w;
    w.type = SQL_VARYING;
    w.text = text.toUtf8();
    // A text travels with a 16-bit length: a longer one would be cut without a word.
    if (w.text.size() > kMaxTextParamBytes)
        throw FbError(QStringLiteral("Parameter %1 is %2 bytes long; a text parameter holds at "
                                     "most %3 bytes")
                          .arg(index + 1)
                          .arg(w.text.size())
                          .arg(kMaxTextParamBytes),
                      {});
    return w;
}

Wire asInteger(qint64 units, int scale) {
    Wire w;
    w.type = SQL_INT64;
    w.scale = scale;
    w.integer = units;
    return w;
}

Wire asDouble(double d) {
    Wire w;
    w.type = SQL_DOUBLE;
    w.floating = d;
    return w;
}

Wire decimalWire(Decimal d, const Column* target, unsigned index) {
    if (!target)
        return asInteger(d.units, d.scale);
    if (isInteger(target->type))
        return asInteger(exactUnits(d, target->type, target->scale, index), target->scale);
    if (isFloating(target->type)) {
        // Both operands are exact doubles (up to 2^53 and 10^22), so the quotient is the double
        // nearest the decimal, as the server's own reading of its text would give.
        return asDouble(double(d.units) / std::pow(10.0, -d.scale));
    }
    if (isText(target->type))
        return asText(decimalText(d), index);
    refuse(index, QStringLiteral("%1 is a number; its column takes none").arg(decimalText(d)));
}

Wire doubleWire(double d, const Column* target, unsigned index) {
    if (!target || isFloating(target->type))
        return asDouble(d);
    if (isText(target->type))
        return asText(QString::number(d, 'g', 17), index);
    if (!isInteger(target->type))
        refuse(index, QStringLiteral("%1 is a number; its column takes none").arg(d, 0, 'g', 17));
    const double units = d * std::pow(10.0, -target->scale);
    const double whole = std::round(units);
    if (!std::isfinite(units) || std::fabs(whole) >= 9.2e18)
        refuse(index, QStringLiteral("%1 is beyond the range of its column").arg(d, 0, 'g', 17));
    // A binary fraction close enough to the column's last decimal is that decimal; anything
    // further off would be rounded away.
    if (std::fabs(units - whole) > 1e-9 * std::fmax(1.0, std::fabs(whole)))
        refuse(index, QStringLiteral("%1 has more decimals than its column keeps (%2)")
                          .arg(d, 0, 'g', 17)
                          .arg(-target->scale));
    return decimalWire(Decimal{qint64(whole), target->scale}, target, index);
}

} // namespace

Wire wireFor(const Value& value, const Column* target, unsigned index) {
    if (value.isNull()) {
        Wire w;
        w.type = SQL_VARYING;
        w.null = true;
        return w;
    }
    if (const QString* t = value.text())
        return asText(*t, index);
    if (const qint64* n = value.integer())
        return decimalWire(Decimal{*n, 0}, target, index);
    if (const Decimal* d = value.decimal())
        return decimalWire(*d, target, index);
    return doubleWire(*value.floating(), target, index);
}

} // namespace fb
