#include "Conversao.h"

#include <cmath>
#include <limits>
#include <optional>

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

double ParaDecimalEscrito(const QString& text) {
    try {
        return ParaDecimal(text, QLocale::c());
    } catch (const ConversionError&) {
        return ParaDecimal(text, QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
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

namespace {

constexpr int kCasas = 4;

// Whole number of the decimal digits `d` (no sign, no leading zeros needed) times 10^shift, or
// nothing when it is beyond `limite`.
std::optional<quint64> Escalar(const QString& d, int shift, quint64 limite) {
    quint64 v = 0;
    auto passo = [&](int digito) {
        if (v > (limite - quint64(digito)) / 10)
            return false;
        v = v * 10 + quint64(digito);
        return true;
    };
    for (QChar c : d)
        if (!passo(c.unicode() - '0'))
            return std::nullopt;
    for (int i = 0; i < shift; ++i)
        if (!passo(0))
            return std::nullopt;
    return v;
}

// Moves `i` past a leading sign, the locale's or an ASCII one; true when it is negative.
bool LerSinal(const QString& t, const QLocale& locale, qsizetype& i) {
    if (t.startsWith(locale.negativeSign()) || t.startsWith(QLatin1Char('-'))) {
        i = t.startsWith(QLatin1Char('-')) ? 1 : locale.negativeSign().size();
        return true;
    }
    if (t.startsWith(locale.positiveSign()) || t.startsWith(QLatin1Char('+')))
        i = t.startsWith(QLatin1Char('+')) ? 1 : locale.positiveSign().size();
    return false;
}

struct Mantissa {
    QString digitos; // without leading zeros: empty for a zero value
    int decimais = 0;
    bool temDigito = false;
};

// Digits with at most one decimal point, read from `i` on; stops at the first other character.
Mantissa LerMantissa(const QString& t, const QString& ponto, qsizetype& i) {
    Mantissa m;
    bool temPonto = false;
    while (i < t.size()) {
        const QChar c = t.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            m.temDigito = true;
            if (!m.digitos.isEmpty() || c != QLatin1Char('0'))
                m.digitos += c; // leading zeros add nothing, but after the point they are decimals
            if (temPonto)
                ++m.decimais;
            ++i;
        } else if (!temPonto && !ponto.isEmpty() && QStringView(t).mid(i).startsWith(ponto)) {
            temPonto = true;
            i += ponto.size();
        } else {
            break;
        }
    }
    return m;
}

// An optional exponent from `i` on; its size is capped, far beyond any quantity, so that it
// cannot overflow.
qint64 LerExpoente(const QString& text, const QString& t, const QLocale& locale, qsizetype& i) {
    if (i >= t.size() || !(t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E') ||
                           QStringView(t).mid(i).startsWith(locale.exponential())))
        return 0;
    ++i;
    bool negativo = false;
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+'))) {
        negativo = t.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 expoente = 0;
    const qsizetype inicio = i;
    for (; i < t.size() && t.at(i) >= QLatin1Char('0') && t.at(i) <= QLatin1Char('9'); ++i)
        expoente = qMin<qint64>(expoente * 10 + (t.at(i).unicode() - '0'), 1000000);
    if (i == inicio)
        fail(text, "floating point value");
    return negativo ? -expoente : expoente;
}

// digitos · 10^shift as a whole number, the dropped digits rounded half away from zero, or
// nothing when it is beyond `limite`.
std::optional<quint64> Arredondar(const QString& digitos, qint64 shift, quint64 limite) {
    if (shift >= 0)
        return shift > 20 ? std::nullopt : Escalar(digitos, int(shift), limite);
    const qint64 corte = -shift;
    const QString mantidos =
        corte >= digitos.size() ? QString() : digitos.left(digitos.size() - corte);
    const bool sobe =
        corte <= digitos.size() && digitos.at(digitos.size() - corte) >= QLatin1Char('5');
    std::optional<quint64> v = Escalar(mantidos, 0, limite);
    if (v && sobe)
        v = *v < limite ? std::optional<quint64>(*v + 1) : std::nullopt;
    return v;
}

} // namespace

Quantidade ParaQuantidade(const QString& text, const QLocale& locale) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    const bool negativo = LerSinal(t, locale, i);
    const Mantissa m = LerMantissa(t, locale.decimalPoint(), i);
    if (!m.temDigito)
        fail(text, "floating point value");
    const qint64 expoente = LerExpoente(text, t, locale, i);
    if (i != t.size())
        fail(text, "floating point value");
    if (m.digitos.isEmpty())
        return {};

    // value = digitos · 10^(expoente - decimais); in ten-thousandths the power is `shift`.
    const qint64 shift = expoente - m.decimais + kCasas;
    const quint64 limite = negativo ? quint64(std::numeric_limits<qint64>::max()) + 1
                                    : quint64(std::numeric_limits<qint64>::max());
    const std::optional<quint64> v = Arredondar(m.digitos, shift, limite);
    if (!v)
        throw ConversionError(
            QStringLiteral("'%1' is beyond the range of a quantity").arg(text).toStdString());
    Quantidade q;
    q.decimilesimos = negativo ? qint64(quint64(0) - *v) : qint64(*v);
    return q;
}

QString TextoQuantidade(Quantidade q, const QLocale& locale) {
    const bool negativo = q.decimilesimos < 0;
    const quint64 mag = negativo ? quint64(0) - quint64(q.decimilesimos) : quint64(q.decimilesimos);
    QString s = QString::number(mag / 10000);
    QString fracao = QStringLiteral("%1").arg(mag % 10000, kCasas, 10, QLatin1Char('0'));
    while (fracao.endsWith(QLatin1Char('0')))
        fracao.chop(1);
    if (!fracao.isEmpty())
        s += locale.decimalPoint() + fracao;
    if (negativo)
        s.prepend(locale.negativeSign());
    return s;
}
