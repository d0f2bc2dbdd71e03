/*
 * Checks the text-to-number conversions for 64-bit integers, locale-bound decimals, decimals
 * written with either separator, and four-decimal fixed-point quantities. Each is accepted exactly
 * up to its limits and otherwise raises ConversionError with a message that quotes the text. The
 * tests also check how decimals and quantities are shown back.
 */
#include "util/Conversao.h"

#include <gtest/gtest.h>

#include <limits>

// Leading zeros, surrounding spaces and an explicit plus sign are all accepted, and both ends of
// the qint64 range must come through without overflow.
TEST(Conversao, ParaInteiro64Accepts) {
    const struct {
        const char* text;
        qint64 want;
    } cases[] = {
        {"0", 0},
        {"123", 123},
        {"000123", 123},
        {" -42 ", -42},
        {"+7", 7},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParaInteiro64(c.text), c.want) << c.text;
}

TEST(Conversao, ParaInteiro64Rejects) {
    // Each rejected text either has no digits, has inner spaces, a fraction, a hex prefix or a
    // doubled sign, or lies one beyond the qint64 range in either direction.
    for (const char* text : {"", "  ", "-", "+", "12a", "1 2", "1.5", "0x10", "--1",
                             "9223372036854775808", "-9223372036854775809", "99999999999999999999"})
        EXPECT_THROW(ParaInteiro64(text), ConversionError) << text;

    // FAIL() runs only if no exception left the call; the message must quote the input in single
    // quotes.
    try {
        ParaInteiro64("abc");
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
}

TEST(Conversao, ParaDecimalUsesTheLocaleSeparator) {
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const QLocale c = QLocale::c();
    EXPECT_DOUBLE_EQ(ParaDecimal("1,5", br), 1.5);
    EXPECT_DOUBLE_EQ(ParaDecimal(" 3,25 ", br), 3.25);
    EXPECT_DOUBLE_EQ(ParaDecimal("-2", br), -2.0);
    EXPECT_DOUBLE_EQ(ParaDecimal("1.5", c), 1.5);
    // The separator that does not belong to the locale is refused, and so is a grouped number like
    // "1.000,5" in the Brazilian locale.
    for (const auto& [text, locale] :
         {std::pair{"1.5", br}, std::pair{"1,5", c}, std::pair{"1.000,5", br}, std::pair{"", br},
          std::pair{"1A", c}, std::pair{"inf", c}})
        EXPECT_THROW(ParaDecimal(text, locale), ConversionError) << text;

    try {
        ParaDecimal("1A", br);
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'1A' is not a valid floating point value");
    }
}

// Values people write in Conf.ini: either separator, never a group separator.
TEST(Conversao, ParaDecimalEscritoTakesEitherSeparator) {
    for (const auto& [text, value] : {std::pair{"2,5", 2.5}, std::pair{" 2.5 ", 2.5},
                                      std::pair{"3", 3.0}, std::pair{"-0,25", -0.25}})
        EXPECT_DOUBLE_EQ(ParaDecimalEscrito(text), value) << text;
    // A group separator next to the other separator is refused, as are empty text, words and
    // trailing units.
    for (const char* text : {"1.000,5", "1,000.5", "", "dois", "2,5 s"})
        EXPECT_THROW(ParaDecimalEscrito(text), ConversionError) << text;
}

TEST(Conversao, TextoDecimalCurto) {
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const struct {
        double value;
        QLocale locale;
        const char* want;
    } cases[] = {
        {1, br, "1"},
        {2.5, br, "2,5"},
        {1.0 / 3, br, "0,3333"},
        {1234.5, br, "1234,5"},
        {-0.25, br, "-0,25"},
        {0.00001, br, "0"},
        {2.5, QLocale::c(), "2.5"},
        {12, QLocale::c(), "12"},
    };
    // At most four decimals and no group separator: 1/3 shows as "0,3333", 0.00001 rounds to "0",
    // and trailing zeros are dropped, so 1 shows as "1".
    for (const auto& c : cases)
        EXPECT_EQ(TextoDecimalCurto(c.value, c.locale).toStdString(), c.want) << c.value;
}

// Quantities are fixed-point with four decimals, read exactly (no binary floating point on the
// way) and held as ten-thousandths in 64 bits; what does not fit is a conversion error.
TEST(Conversao, ParaQuantidadeIsExactFixedPoint) {
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    const struct {
        const char* text;
        QLocale locale;
        qint64 want; // ten-thousandths
        const char* shown;
    } cases[] = {
        {"1,5", br, 15000, "1,5"},
        {" 3 ", br, 30000, "3"},
        {"0,00005", br, 1, "0,0001"}, // half away from zero
        {"0,00004", br, 0, "0"},
        {"-1,23455", br, -12346, "-1,2346"},
        {"1e3", br, 10000000, "1000"},
        {"1,5E-4", br, 2, "0,0002"},
        {"0e999999999", br, 0, "0"},
        {"1e-999999999", br, 0, "0"},
        {"000,1000", br, 1000, "0,1"},
        {"2.5", us, 25000, "2.5"},
        {"922337203685477,5807", br, max, "922337203685477,5807"},
        {"-922337203685477,5808", br, min, "-922337203685477,5808"},
        {"922337203685477,58074", br, max, "922337203685477,5807"},
    };
    // Exponents are applied exactly. "1,5E-4" is 1.5 ten-thousandths and rounds to 2, and huge
    // exponents on zero, or negative ones, give 0 rather than an error. A fifth decimal below five
    // still fits at max.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Quantidade q = ParaQuantidade(QString::fromLatin1(c.text), c.locale);
        EXPECT_EQ(q.decimilesimos, c.want);
        EXPECT_EQ(TextoQuantidade(q, c.locale).toStdString(), c.shown);
    }
    // "922337203685477,58075" rounds up one past max and is refused. Also refused are "1e305", the
    // other locale's separator, a lone separator, a bare exponent, inf, nan and a doubled sign.
    for (const auto& [text, locale] :
         {std::pair{"1e305", br}, std::pair{"9999999999999999999999999", br},
          std::pair{"922337203685477,5808", br}, std::pair{"922337203685477,58075", br},
          std::pair{"-922337203685477,5809", br}, std::pair{"1.5", br}, std::pair{"1,5", us},
          std::pair{"1.000,5", br}, std::pair{"", br}, std::pair{",", br}, std::pair{"1e", br},
          std::pair{"1A", br}, std::pair{"inf", us}, std::pair{"nan", us}, std::pair{"--1", br}})
        EXPECT_THROW(ParaQuantidade(QString::fromLatin1(text), locale), ConversionError) << text;
}
