#include "util/Conversao.h"

#include <gtest/gtest.h>

#include <limits>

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
    for (const char* text : {"", "  ", "-", "+", "12a", "1 2", "1.5", "0x10", "--1",
                             "9223372036854775808", "-9223372036854775809", "99999999999999999999"})
        EXPECT_THROW(ParaInteiro64(text), ConversionError) << text;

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
    for (const auto& c : cases)
        EXPECT_EQ(TextoDecimalCurto(c.value, c.locale).toStdString(), c.want) << c.value;
}
