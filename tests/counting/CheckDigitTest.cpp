#include "counting/CalculoDV.h"
#include "util/Conversao.h"

#include <gtest/gtest.h>

namespace {

struct DigitCase {
    const char* code;
    const char* digit; // nullptr: not a code
};

const DigitCase kDigits[] = {
    {"7890123456784", "4"},  // EAN-13, its own digit
    {"7890123456785", "4"},  // the last character is never read
    {"012345678905", "5"},   // UPC-A
    {"12345670", "0"},       // EAN-8
    {"7899999999999", "9"},  // S = 211
    {"9999999999994", "4"},  // S = 216, the largest sum
    {"17890123456784", "4"}, // 14 digits: the first one falls out of the frame
    {"0000000000005", "0"},  // nothing weighed
    {"0", "0"},
    {"-7890123456784", "4"},    // 13 digits after the sign: the frame holds digits only
    {"-789012345678", nullptr}, // 12 digits after the sign: the sign stays in the frame
    {"78901234567A4", nullptr},
    {"", nullptr},
    {"99999999999999999999", nullptr}, // beyond 64 bits
};

TEST(CheckDigit, Table) {
    for (const DigitCase& c : kDigits) {
        SCOPED_TRACE(c.code);
        if (c.digit)
            EXPECT_EQ(DigitoVerificador(QLatin1String(c.code)), QLatin1String(c.digit));
        else
            EXPECT_THROW(DigitoVerificador(QLatin1String(c.code)), ConversionError);
    }
}

} // namespace
