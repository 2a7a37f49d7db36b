#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "rtl/Exception.h"
#include "rtl/Format.h"

namespace imp {
namespace {

TEST(NumberParse, TryStrToInt64ReadsDelphiIntegerTexts) {
  struct Case {
    const char* name;
    const char* text;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {"decimal", "123", 123},
      {"leading blanks and sign", "  -42", -42},
      {"plus sign", "+7", 7},
      {"dollar hex", "$FF", 255},
      {"0x hex", "0x1f", 31},
      {"negative hex", "-$10", -16},
      {"hex fills every bit", "$FFFFFFFFFFFFFFFF", -1},
      {"largest", "9223372036854775807", 9223372036854775807LL},
      {"smallest", "-9223372036854775808", -9223372036854775807LL - 1},
      {"overflow", "9223372036854775808", std::nullopt},
      {"hex overflow", "$10000000000000000", std::nullopt},
      {"trailing blank", "12 ", std::nullopt},
      {"empty", "", std::nullopt},
      {"sign alone", "-", std::nullopt},
      {"prefix alone", "$", std::nullopt},
      {"fraction", "1.5", std::nullopt},
      {"letters", "12a", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::int64_t value = 99;
    EXPECT_EQ(TryStrToInt64(c.text, value), c.expected.has_value());
    EXPECT_EQ(value, c.expected.value_or(99));
  }
}

TEST(NumberParse, StrToIntIsThirtyTwoBits) {
  EXPECT_EQ(StrToInt("-2147483648"), -2147483647 - 1);
  EXPECT_EQ(StrToInt("$FFFFFFFF"), -1);
  EXPECT_EQ(StrToIntDef("x", 7), 7);
  EXPECT_EQ(StrToInt64(" 5000000000"), 5000000000LL);
  for (const char* text : {"2147483648", "abc", ""}) {
    SCOPED_TRACE(text);
    try {
      StrToInt(text);
      ADD_FAILURE() << "nothing raised";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' is not a valid integer value");
    }
  }
}

TEST(NumberParse, StrToFloatAcceptsOnlyTheDecimalSeparator) {
  struct Case {
    const char* name;
    char separator;
    const char* text;
    std::optional<double> expected;
  };
  const std::string big = "1" + std::string(399, '0');
  const std::string big_scaled_down = "1" + std::string(420, '0') + "e-20";
  const std::string tiny = "0." + std::string(399, '0') + "1";
  const Case cases[] = {
      {"point", '.', "1.5", 1.5},
      {"blanks around", '.', "  -1.5  ", -1.5},
      {"exponent", '.', "-1e3", -1000},
      {"exponent with sign", '.', "2.5E-2", 0.025},
      {"no integer digits", '.', ".5", 0.5},
      {"no fraction digits", '.', "5.", 5},
      {"comma rejected", '.', "1,5", std::nullopt},
      {"thousands rejected", '.', "1,000.5", std::nullopt},
      {"comma separator", ',', "1,5", 1.5},
      {"point rejected with comma", ',', "1.5", std::nullopt},
      {"bare exponent", '.', "1e", std::nullopt},
      {"separator alone", '.', ".", std::nullopt},
      {"empty", '.', "", std::nullopt},
      {"overflow", '.', "1e400", std::nullopt},
      {"overflow in the digits", '.', big.c_str(), std::nullopt},
      {"overflow past a negative exponent", '.', big_scaled_down.c_str(), std::nullopt},
      {"underflow is zero", '.', "1e-400", 0},
      {"underflow in the digits", '.', tiny.c_str(), 0},
      {"not a number", '.', "nan", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFormatSettings fs;
    fs.DecimalSeparator = c.separator;
    double value = 99;
    EXPECT_EQ(TryStrToFloat(c.text, value, fs), c.expected.has_value());
    EXPECT_EQ(value, c.expected.value_or(99));
  }
}

TEST(NumberParse, StrToFloatRaisesWithTheText) {
  try {
    StrToFloat("1,5");
    FAIL() << "nothing raised";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'1,5' is not a valid floating point value");
  }
  EXPECT_EQ(StrToFloatDef("x", 2.5), 2.5);
}

TEST(NumberParse, TryStrToCurrRoundsAtTheFifthDecimal) {
  struct Case {
    const char* name;
    const char* text;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {"four decimals", "12.3456", 123456},
      {"half rounds up", "12.34565", 123457},
      {"negative half rounds away", "-0.00005", -1},
      {"below half", "0.00004", 0},
      {"exponent", "1e3", 10000000},
      {"largest", "922337203685477.5807", 9223372036854775807LL},
      {"smallest", "-922337203685477.5808", -9223372036854775807LL - 1},
      {"overflow", "922337203685477.5808", std::nullopt},
      {"not a number", "abc", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::int64_t value = 99;
    EXPECT_EQ(TryStrToCurr(c.text, value), c.expected.has_value());
    EXPECT_EQ(value, c.expected.value_or(99));
  }
}

TEST(NumberParse, RoundIsBankersAndTruncGoesTowardZero) {
  struct Case {
    double value;
    std::int64_t round, trunc;
  };
  const Case cases[] = {{2.5, 2, 2},    {3.5, 4, 3},    {-2.5, -2, -2}, {-3.5, -4, -3},
                        {2.4999, 2, 2}, {-2.7, -3, -2}, {0.5, 0, 0},    {1.5, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Round(c.value), c.round);
    EXPECT_EQ(Trunc(c.value), c.trunc);
  }
  EXPECT_THROW(Round(1e300), EConvertError);
  EXPECT_THROW(Trunc(std::nan("")), EConvertError);
}

TEST(NumberParse, IntToHexPadsToDigits) {
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToStr(-12), "-12");
}

}  // namespace
}  // namespace imp
