/*
 * Turns the raw bytes of a fetched message into Cells. decodeCell reads a column's null indicator,
 * then by SQL type passes the bytes at the column's offset to a text, integer, float, date/time or
 * other decoder, each filling the cell's text and native value. Numbers get the caller's decimal
 * separator through scaledIntegerText and doubleText; dates are shown day/month/year and times on
 * a 24-hour clock.
 */
#include "data/fb/ValueText.h"

#include "data/fb/FbApi.h"
#include "platform/TextDecoding.h"

#include <QDateTime>
#include <cmath>
#include <cstring>
#include <ibase.h>

namespace fb {

namespace {

constexpr unsigned kNone = 0;
constexpr unsigned kOctets = 1;

// Bytes of these two character sets declare no encoding and go through the legacy decoder; every
// other charset is read as UTF-8.
QString decodeText(const char* data, int len, unsigned charset) {
    QByteArray raw(data, len);
    if (charset == kNone || charset == kOctets)
        return DecodeLegacyBytes(raw);
    return QString::fromUtf8(raw);
}

// memcpy rather than a cast, because a column's offset in the message need not be aligned for T.
template <typename T> T read(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

QDate decodeDate(ISC_DATE d) {
    unsigned y = 0, m = 0, day = 0;
    util()->decodeDate(d, &y, &m, &day);
    return QDate(int(y), int(m), int(day));
}

QTime decodeTime(ISC_TIME t) {
    unsigned h = 0, mi = 0, s = 0, frac = 0;
    util()->decodeTime(t, &h, &mi, &s, &frac);
    // The fraction counts ten-thousandths of a second, so dividing by 10 gives milliseconds: 12345
    // becomes 1234 ms.
    return QTime(int(h), int(mi), int(s), int(frac / 10));
}

} // namespace

QString doubleText(double d, const QLocale& locale) {
    // QLocale inserts group separators by default, so they are stripped: 1234567.5 in a locale
    // with "." grouping and "," decimals gives "1.234.567,5" and then "1234567,5".
    QString s = locale.toString(d, 'g', 15);
    return s.remove(locale.groupSeparator());
}

QString scaledIntegerText(qint64 value, int scale, QChar decimalPoint) {
    if (scale >= 0) {
        QString s = QString::number(value);
        // Zero stays "0" rather than "000" for a positive scale.
        if (value != 0)
            s += QString(scale, QChar('0'));
        return s;
    }
    bool negative = value < 0;
    // Work on the magnitude as unsigned so that the smallest int64 survives.
    quint64 mag = negative ? quint64(0) - quint64(value) : quint64(value);
    QString digits = QString::number(mag);
    int places = -scale;
    // Left-pads so at least one whole digit remains: 5 at scale -3 gives "0005", whole "0",
    // fraction "005", text "0.005".
    if (digits.size() <= places)
        digits = QString(places - digits.size() + 1, QChar('0')) + digits;
    QString whole = digits.left(digits.size() - places);
    QString frac = digits.right(places);
    // Trailing zeros go, and with them a point that has nothing after it: 1200 at scale -2 gives
    // "12".
    while (!frac.isEmpty() && frac.endsWith(QChar('0')))
        frac.chop(1);
    QString s = frac.isEmpty() ? whole : whole + decimalPoint + frac;
    if (negative && mag != 0)
        s.prepend(QChar('-'));
    return s;
}

namespace {

// CHAR columns arrive blank-padded to their declared size; VARCHAR carries its own length.
void decodeTextCell(const Column& c, const unsigned char* p, Cell& cell) {
    if (c.type == SQL_TEXT) {
        // CHAR data is exactly the declared length; only trailing blanks are removed after
        // decoding.
        cell.text = decodeText(reinterpret_cast<const char*>(p), int(c.length), c.charset);
        qsizetype end = cell.text.size();
        while (end > 0 && cell.text.at(end - 1) == QChar(' '))
            --end;
        cell.text.truncate(end);
    } else {
        // VARCHAR data starts with a two-byte length, and the text follows it.
        auto len = read<unsigned short>(p);
        cell.text = decodeText(reinterpret_cast<const char*>(p + 2), len, c.charset);
    }
    cell.native = cell.text;
}

// SMALLINT, INTEGER, BIGINT and NUMERIC/DECIMAL stored in them: a non-zero scale makes the
// value a decimal fraction, which `exact` keeps without the rounding of a double.
void decodeIntegerCell(const Column& c, qint64 v, const QLocale& locale, Cell& cell) {
    // Kept for every integer column, scale 0 included.
    cell.exact = Decimal{v, c.scale};
    if (c.scale == 0) {
        cell.native = v;
        cell.text = QString::number(v);
    } else {
        // Approximate: 12345 at scale -2 becomes about 123.45, while `text` and `exact` stay
        // exact.
        cell.native = double(v) * std::pow(10.0, c.scale);
        // Only the first character of the locale's decimal point is used.
        cell.text = scaledIntegerText(v, c.scale, locale.decimalPoint().at(0));
    }
}

void decodeFloatCell(double v, const QLocale& locale, Cell& cell) {
    cell.native = v;
    cell.text = doubleText(v, locale);
}

void decodeDateTimeCell(const Column& c, const unsigned char* p, Cell& cell) {
    if (c.type == SQL_TYPE_DATE) {
        QDate d = decodeDate(read<ISC_DATE>(p));
        cell.native = d;
        cell.text = d.toString(QStringLiteral("dd/MM/yyyy"));
    } else if (c.type == SQL_TYPE_TIME) {
        QTime t = decodeTime(read<ISC_TIME>(p));
        cell.native = t;
        cell.text = t.toString(QStringLiteral("HH:mm:ss"));
    } else {
        auto ts = read<ISC_TIMESTAMP>(p);
        QDateTime dt(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time));
        cell.native = dt;
        cell.text = dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
}

// Blob contents are never fetched with the row; only a marker says one is there.
void decodeOtherCell(const Column& c, const unsigned char* p, Cell& cell) {
    if (c.type == SQL_BOOLEAN) {
        // Any non-zero byte is true.
        cell.native = bool(*p);
        cell.text = *p ? QStringLiteral("True") : QStringLiteral("False");
    } else if (c.type == SQL_BLOB) {
        cell.text = QStringLiteral("(BLOB)");
    } else {
        // Any other type leaves `native` an invalid QVariant.
        cell.text = QStringLiteral("(?)");
    }
}

} // namespace

Cell decodeCell(const Column& c, const unsigned char* msg, const QLocale& locale) {
    Cell cell;
    // A non-zero indicator means NULL: the cell goes back with empty text and native value.
    if (read<short>(msg + c.nullOffset) != 0)
        return cell;
    cell.isNull = false;
    const unsigned char* p = msg + c.offset;
    switch (c.type) {
    case SQL_TEXT:
    case SQL_VARYING:
        decodeTextCell(c, p, cell);
        break;
    case SQL_SHORT:
        decodeIntegerCell(c, read<short>(p), locale, cell);
        break;
    case SQL_LONG:
        decodeIntegerCell(c, read<ISC_LONG>(p), locale, cell);
        break;
    case SQL_INT64:
        decodeIntegerCell(c, read<ISC_INT64>(p), locale, cell);
        break;
    case SQL_FLOAT:
        decodeFloatCell(double(read<float>(p)), locale, cell);
        break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        decodeFloatCell(read<double>(p), locale, cell);
        break;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP:
        decodeDateTimeCell(c, p, cell);
        break;
    default:
        decodeOtherCell(c, p, cell);
        break;
    }
    return cell;
}

} // namespace fb
