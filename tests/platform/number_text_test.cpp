#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cfloat>
#include <cmath>
#include <string>
#include <string_view>

namespace pw {
namespace {

struct Case {
  float value;
  const char* text;
};

class NumberTextTable : public testing::TestWithParam<Case> {};

TEST_P(NumberTextTable, GivesTheTextOfTheValue) {
  EXPECT_EQ(NumberText(GetParam().value), GetParam().text) << "value " << GetParam().value;
}

// A case is named by its text: "-1.5E+07" is "TextMinus1Point5EPlus07".
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  std::string name = "Text";
  for (const char ch : std::string_view(info.param.text)) {
    if (ch == '-') name += "Minus";
    if (ch == '+') name += "Plus";
    if (ch == '.') name += "Point";
    if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(DocumentedRows, NumberTextTable,
                         testing::Values(Case{0, " 0"}, Case{1, " 1"}, Case{-1, "-1"}, Case{20, " 20"},
                                         Case{2.5f, " 2.5"}, Case{0.5f, " .5"}, Case{-0.25f, "-.25"},
                                         Case{2.0f / 3.0f, " .6666667"}, Case{1234567, " 1234567"},
                                         Case{12345678, " 1.234568E+07"}, Case{1e7f, " 1E+07"},
                                         Case{1e-7f, " .0000001"}, Case{1e-8f, " 1E-08"}),
                         CaseName);

INSTANTIATE_TEST_SUITE_P(FormBoundaries, NumberTextTable,
                         testing::Values(
                             // Largest plain whole numbers and the step into exponent form.
                             Case{9999999, " 9999999"}, Case{16777216, " 1.677722E+07"},
                             // Seven significant digits that stay plain, and one more that does not.
                             Case{123.4567f, " 123.4567"}, Case{0.0001234f, " .0001234"},
                             Case{0.001234567f, " 1.234567E-03"}, Case{0.00001234567f, " 1.234567E-05"},
                             Case{1.5e-7f, " 1.5E-07"},
                             // Rounding carries into a new digit and across the form boundary.
                             Case{9999999.5f, " 1E+07"}, Case{0.99999999f, " 1"},
                             // An exact half at the seventh digit goes away from zero.
                             Case{12345685, " 1.234569E+07"}, Case{-12345685, "-1.234569E+07"},
                             // The edges of single precision.
                             Case{FLT_MAX, " 3.402823E+38"}, Case{-FLT_MAX, "-3.402823E+38"},
                             Case{FLT_TRUE_MIN, " 1.401298E-45"}, Case{100, " 100"}, Case{-0.0f, " 0"},
                             Case{3, " 3"}, Case{0.1f, " .1"}),
                         CaseName);

TEST(IntegerText, HasTheSignCharacterAndAllDigits) {
  EXPECT_EQ(IntegerText(53), " 53");
  EXPECT_EQ(IntegerText(0), " 0");
  EXPECT_EQ(IntegerText(-7), "-7");
  EXPECT_EQ(IntegerText(123456789012345), " 123456789012345");
  EXPECT_EQ(IntegerText(INT64_MIN), "-9223372036854775808");
}

}  // namespace
}  // namespace pw
