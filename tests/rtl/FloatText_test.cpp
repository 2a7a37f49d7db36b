#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "rtl/Format.h"

namespace imp {
namespace {

TEST(FloatText, FloatToStrUsesFifteenSignificantDigits) {
  struct Case {
    const char* name;
    double value;
    const char* expected;
  };
  const Case cases[] = {
      {"binary noise is rounded away", 0.1 + 0.2, "0.3"},
      {"thirds", 2.0 / 3.0, "0.666666666666667"},
      {"fifteen integer digits stay fixed", 123456789012345.0, "123456789012345"},
      {"sixteen integer digits switch to exponent", 1e15, "1E15"},
      {"large", 123456789012345678.0, "1.23456789012346E17"},
      {"one ten-thousandth stays fixed", 0.0001, "0.0001"},
      {"smaller switches to exponent", 1e-5, "1E-5"},
      {"negative", -1.5, "-1.5"},
      {"zero", 0.0, "0"},
      {"negative zero", -0.0, "0"},
      {"denormal", 5e-324, "4.94065645841247E-324"},
      {"not a number", std::nan(""), "NAN"},
      {"infinity", -std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FloatToStr(c.value), c.expected);
  }
}

TEST(FloatText, FloatToStrUsesTheDecimalSeparator) {
  TFormatSettingsGuard guard;
  FormatSettings().DecimalSeparator = ',';
  EXPECT_EQ(FloatToStr(1.5), "1,5");
  EXPECT_EQ(FloatToStr(2.5e-7), "2,5E-7");
}

// Doubles and singles as the shortest text that reads back as the same value, with '.' under
// any process separator: the numbers users hold, codes of 16 and 17 digits too, are never
// written with an exponent, which a text column would not match; a whole value keeps its own
// digits; the single's own digits, not those of the double it widens to.
TEST(FloatText, ShortestFloatTextReadsBackAsTheSameValue) {
  TFormatSettingsGuard guard;
  FormatSettings().DecimalSeparator = ',';
  FormatSettings().ThousandSeparator = '.';
  const double inf = std::numeric_limits<double>::infinity();
  volatile double factor = 100;  // computed at run time, as a script computes it
  const struct {
    const char* name;
    double value;
    const char* expected;
  } doubles[] = {
      {"two decimals", 1234.56, "1234.56"},
      {"a tenth", 0.1, "0.1"},
      {"a sum off the decimal", 0.7 + 0.1, "0.7999999999999999"},
      {"seventeen digits", 0.1 + 0.2, "0.30000000000000004"},
      {"a product off the decimal", 4.35 * factor, "434.99999999999994"},
      {"a product of two decimals", 9.99 * (factor / 100) * 1.23, "12.287700000000001"},
      {"negative", -19.99, "-19.99"},
      {"whole", 100.0, "100"},
      {"round hundred thousand", 100000.0, "100000"},
      {"round twelve million", 12000000.0, "12000000"},
      {"negative round", -2500000.0, "-2500000"},
      {"thirteen digits with zeros", 5601234000000.0, "5601234000000"},
      {"fifteen integer digits", 999999999999999.0, "999999999999999"},
      {"sixteen digits below 1e15", 123456789012345.67, "123456789012345.67"},
      {"1e15 stays plain", 1e15, "1000000000000000"},
      {"a sixteen-digit code", 1234567890123456.0, "1234567890123456"},
      {"2^53", 9007199254740992.0, "9007199254740992"},
      {"a seventeen-digit code", 12345678901234568.0, "12345678901234568"},
      {"2^56 keeps its own digits", 72057594037927936.0, "72057594037927936"},
      {"the largest double below 1e17", 99999999999999984.0, "99999999999999984"},
      {"negative sixteen digits", -1234567890123456.0, "-1234567890123456"},
      {"1e17 turns to the exponent", 1e17, "1E17"},
      {"above 1e17 with digits", 123456789012345678.0, "1.2345678901234568E17"},
      {"large", 1e21, "1E21"},
      {"a ten-thousandth stays fixed", 0.0001, "0.0001"},
      {"negative small", -0.00012, "-0.00012"},
      {"smaller turns to the exponent, as FloatToStr", 1e-5, "1E-5"},
      {"small with digits", 1.5e-7, "1.5E-7"},
      {"denormal", 5e-324, "5E-324"},
      {"zero", 0.0, "0"},
      {"negative zero", -0.0, "0"},
      {"not a number", std::nan(""), "NAN"},
      {"infinity", -inf, "-INF"},
  };
  for (const auto& c : doubles) {
    SCOPED_TRACE(c.name);
    const std::string text = ShortestFloatText(c.value);
    EXPECT_EQ(text, c.expected);
    double back = 0;
    if (std::isfinite(c.value)) {
      ASSERT_TRUE(TryStrToFloat(text, back, PointFormatSettings()));
      EXPECT_EQ(back, c.value);
    }
  }
  const struct {
    const char* name;
    float value;
    const char* expected;
  } singles[] = {
      {"a tenth", 0.1f, "0.1"},
      {"a third", 1.0f / 3.0f, "0.33333334"},
      {"seven digits", 1234.567f, "1234.567"},
      {"round two million", 2000000.0f, "2000000"},
      {"round, eight digits", 25000000.0f, "25000000"},
      {"a ten-thousandth", 0.0001f, "0.0001"},
      {"2^24", 16777216.0f, "16777216"},
      {"a whole single near 1e16 keeps its own digits", 1e16f, "10000000272564224"},
      {"large", 3.4e38f, "3.4E38"},
  };
  for (const auto& c : singles) {
    SCOPED_TRACE(c.name);
    const std::string text = ShortestFloatText(c.value);
    EXPECT_EQ(text, c.expected);
    double back = 0;
    ASSERT_TRUE(TryStrToFloat(text, back, PointFormatSettings()));
    EXPECT_EQ(static_cast<float>(back), c.value);
  }
}

TEST(FloatText, FloatToStrFRendersEachFormat) {
  struct Case {
    const char* name;
    double value;
    TFloatFormat format;
    int precision, digits;
    const char* expected;
  };
  const Case cases[] = {
      {"fixed", 1234.567, TFloatFormat::ffFixed, 15, 2, "1234.57"},
      {"fixed, precision cuts first", 1234.567, TFloatFormat::ffFixed, 4, 2, "1235.00"},
      {"fixed pads past the precision with zeros", 345.6789, TFloatFormat::ffFixed, 5, 3,
       "345.680"},
      {"fixed, too many integer digits", 1e20, TFloatFormat::ffFixed, 15, 2, "1E20"},
      {"number", -1234.567, TFloatFormat::ffNumber, 15, 1, "-1,234.6"},
      {"exponent", 1234.5, TFloatFormat::ffExponent, 4, 2, "1.235E+03"},
      {"exponent negative", 0.00012, TFloatFormat::ffExponent, 2, 0, "1.2E-4"},
      {"general with exponent digits", 1e20, TFloatFormat::ffGeneral, 15, 2, "1E20"},
      {"general precision", 1234.5, TFloatFormat::ffGeneral, 3, 0, "1.23E3"},
      {"currency", 1234.5, TFloatFormat::ffCurrency, 15, 2, "1,234.50 \xE2\x82\xAC"},
      {"currency negative", -1234.5, TFloatFormat::ffCurrency, 15, 0, "-1,235 \xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), c.expected);
  }
}

TEST(FloatText, FormatFloatFollowsThePattern) {
  struct Case {
    const char* name;
    const char* pattern;
    double value;
    const char* expected;
  };
  const Case cases[] = {
      {"fixed decimals", "0.00", 1234.5678, "1234.57"},
      {"below the half", "0.00", -1.005, "-1.00"},
      {"exact half", "0.00", 0.125, "0.13"},
      {"thousands", "#,##0.00", 1234567.891, "1,234,567.89"},
      {"thousands carry", "#,##0", 999.5, "1,000"},
      {"minimum integer digits", "000", 7, "007"},
      {"optional digits", "#.##", 0.5, ".5"},
      {"no point without decimals", "0.##", 1, "1"},
      {"optional decimals trimmed", "0.0##", 2.5, "2.5"},
      {"extra integer digits go first", "0", 123456, "123456"},
      {"quoted literal", "'Total: '0.0\" EUR\"", 5, "Total: 5.0 EUR"},
      {"plain literal", "0.0x", 5, "5.0x"},
      {"minus sign in front", "$0.00", -5, "-$5.00"},
      {"rounds to zero without a sign", "0", -0.4, "0"},
      {"negative section", "0.0;(0.0)", -1.25, "(1.3)"},
      {"zero section", "0.0;(0.0);zero", 0, "zero"},
      {"rounded zero uses the zero section", "0.0;(0.0);zero", 0.01, "zero"},
      {"empty negative section uses the first", "0.0;;zero", -2, "-2.0"},
      {"scientific", "0.###E+00", 1234.5, "1.235E+03"},
      {"scientific negative exponent", "0.00E-00", 0.000123, "1.23E-04"},
      {"E- omits the plus", "0.00E-00", 12300, "1.23E04"},
      {"scientific keeps zeros", "0.00E+0", 1, "1.00E+0"},
      {"empty pattern is general", "", 1.5, "1.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatFloat(c.pattern, c.value), c.expected);
  }
}

TEST(FloatText, FormatFloatUsesTheSeparators) {
  TFormatSettingsGuard guard;
  FormatSettings().DecimalSeparator = ',';
  FormatSettings().ThousandSeparator = '.';
  EXPECT_EQ(FormatFloat("#,##0.00", 1234567.891), "1.234.567,89");
}

TEST(FloatText, CurrToStrShowsEveryDigit) {
  struct Case {
    const char* name;
    std::int64_t scaled;
    const char* expected;
  };
  const Case cases[] = {
      {"whole", 30000, "3"},
      {"trailing zeros dropped", 125000, "12.5"},
      {"smallest", -1, "-0.0001"},
      {"zero", 0, "0"},
      {"largest", std::numeric_limits<std::int64_t>::max(), "922337203685477.5807"},
      {"most negative", std::numeric_limits<std::int64_t>::min(), "-922337203685477.5808"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CurrToStr(c.scaled), c.expected);
  }
}

}  // namespace
}  // namespace imp
