#include "rtl/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"

namespace imp {
namespace {

template <class E>
void ExpectError(const std::function<void()>& call, const std::string& message) {
  try {
    call();
    ADD_FAILURE() << "nothing raised";
  } catch (const E& e) {
    EXPECT_EQ(e.what(), message);
  }
}

TEST(Variant, ConvertsBetweenKinds) {
  EXPECT_EQ(Variant("42").AsInteger(), 42);
  EXPECT_EQ(Variant(" -7").AsInt64(), -7);
  EXPECT_EQ(Variant("$10").AsInt64(), 16);
  EXPECT_EQ(Variant("2.5").AsInt64(), 2);  // banker's rounding
  EXPECT_EQ(Variant("3.5").AsInt64(), 4);
  EXPECT_EQ(Variant("true").AsInt64(), -1);
  EXPECT_EQ(Variant(2.5).AsInteger(), 2);
  EXPECT_EQ(Variant::FromCurrency(25000).AsInt64(), 2);
  EXPECT_EQ(Variant("1.5").AsDouble(), 1.5);
  EXPECT_EQ(Variant("01/03/2013").AsDouble(), EncodeDate(2013, 3, 1));
  EXPECT_EQ(Variant("01/03/2013 12:00").AsDateTime(), EncodeDate(2013, 3, 1) + 0.5);
  EXPECT_EQ(Variant("41334").AsDateTime(), 41334);
  EXPECT_EQ(Variant("12.34567").AsCurrency(), 123457);
  EXPECT_EQ(Variant(1.5).AsCurrency(), 15000);
  EXPECT_EQ(Variant(1.5).AsString(), "1.5");
  EXPECT_EQ(Variant::FromDate(EncodeDate(2013, 3, 1)).AsString(), "01/03/2013");
  EXPECT_EQ(Variant::FromCurrency(125000).AsString(), "12.5");
  EXPECT_EQ(Variant::FromUInt64(18446744073709551615ULL).AsString(), "18446744073709551615");
  EXPECT_EQ(Variant(std::int64_t{-5}).AsString(), "-5");
}

// Exact numbers (number texts, Int64, Currency) round on their own digits, never through
// a double.
TEST(Variant, ExactNumbersRoundToWholeNumbersOnTheirDigits) {
  struct Case {
    const char* name;
    Variant value;
    std::int64_t whole;
  };
  const Case cases[] = {
      {"text beyond a double's digits", Variant("1234567890123456789.4"), 1234567890123456789},
      {"negative text", Variant("-1234567890123456789.4"), -1234567890123456789},
      {"text half to even, down", Variant("-2.5"), -2},
      {"text just above the half", Variant("2.5000000000000000001"), 3},
      {"text with an exponent", Variant("12345678901234567e1"), 123456789012345670},
      {"currency just below the half", Variant::FromCurrency(9223372036854774999), 922337203685477},
      {"currency half to even", Variant::FromCurrency(-9223372036854775000), -922337203685478},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.AsInt64(), c.whole);
  }
  ExpectError<EVariantError>([] { (void)Variant("9223372036854775807.5").AsInt64(); },
                             "Could not convert variant of type (UnicodeString) into type (Int64)");
}

TEST(Variant, ConversionsFollowTheSettings) {
  TFormatSettingsGuard guard;
  FormatSettings().DecimalSeparator = ',';
  EXPECT_EQ(Variant(1.5).AsString(), "1,5");
  EXPECT_EQ(Variant("1,5").AsDouble(), 1.5);
}

TEST(Variant, BooleansReadAndWriteDelphiTexts) {
  struct Case {
    const char* text;
    bool expected;
  };
  for (const Case& c : {Case{"True", true},
                        {"FALSE", false},
                        {"true", true},
                        {"0", false},
                        {"-1", true},
                        {"0.5", true}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Variant(c.text).AsBoolean(), c.expected);
  }
  EXPECT_EQ(Variant(true).AsString(), "True");
  EXPECT_EQ(Variant(false).AsString(), "False");
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_EQ(Variant(true).AsDouble(), -1);
}

TEST(Variant, UnassignedReadsAsZeroAndEmpty) {
  const Variant v;
  EXPECT_EQ(v.AsString(), "");
  EXPECT_EQ(v.AsInt64(), 0);
  EXPECT_EQ(v.AsDouble(), 0);
  EXPECT_FALSE(v.AsBoolean());
  EXPECT_EQ(VarToStr(Variant::Null()), "");
}

TEST(Variant, ImpossibleConversionsNameBothTypes) {
  const Variant null = Variant::Null();
  ExpectError<EVariantError>([&] { (void)null.AsString(); },
                             "Could not convert variant of type (Null) into type (UnicodeString)");
  ExpectError<EVariantError>([&] { (void)null.AsInteger(); },
                             "Could not convert variant of type (Null) into type (Integer)");
  ExpectError<EVariantError>([&] { (void)null.AsInt64(); },
                             "Could not convert variant of type (Null) into type (Int64)");
  ExpectError<EVariantError>([&] { (void)null.AsDouble(); },
                             "Could not convert variant of type (Null) into type (Double)");
  ExpectError<EVariantError>([&] { (void)null.AsDateTime(); },
                             "Could not convert variant of type (Null) into type (Date)");
  ExpectError<EVariantError>([&] { (void)null.AsBoolean(); },
                             "Could not convert variant of type (Null) into type (Boolean)");
  ExpectError<EVariantError>(
      [] { (void)Variant("abc").AsInteger(); },
      "Could not convert variant of type (UnicodeString) into type (Integer)");
  ExpectError<EVariantError>(
      [] { (void)Variant("abc").AsDouble(); },
      "Could not convert variant of type (UnicodeString) into type (Double)");
  ExpectError<EVariantError>(
      [] { (void)Variant("yes").AsBoolean(); },
      "Could not convert variant of type (UnicodeString) into type (Boolean)");
  ExpectError<EVariantError>([] { (void)Variant(1e30).AsInt64(); },
                             "Could not convert variant of type (Double) into type (Int64)");
  ExpectError<EVariantError>([] { (void)Variant::FromUInt64(1ULL << 63).AsInt64(); },
                             "Could not convert variant of type (UInt64) into type (Int64)");
  ExpectError<EVariantError>([] { (void)Variant(std::int64_t{1} << 40).AsInteger(); },
                             "Could not convert variant of type (Int64) into type (Integer)");
}

TEST(Variant, EqualityComparesByKind) {
  struct Case {
    const char* name;
    Variant a, b;
    bool equal;
  };
  const Case cases[] = {
      {"null equals null", Variant::Null(), Variant::Null(), true},
      {"null is not zero", Variant::Null(), Variant(0), false},
      {"null is not unassigned", Variant::Null(), Variant(), false},
      {"unassigned equals zero", Variant(), Variant(0), true},
      {"integer and double", Variant(1), Variant(1.0), true},
      {"integer kinds", Variant::FromByte(7), Variant(std::int64_t{7}), true},
      {"text and number", Variant("1.0"), Variant(1), true},
      {"texts are case sensitive", Variant("a"), Variant("A"), false},
      {"equal texts", Variant("abc"), Variant(std::string("abc")), true},
      {"currency and double", Variant::FromCurrency(15000), Variant(1.5), true},
      {"bytes", Variant::FromBytes(TBytes{1, 2}), Variant::FromBytes(TBytes{1, 2}), true},
      {"different bytes", Variant::FromBytes(TBytes{1}), Variant::FromBytes(TBytes{2}), false},
      {"NaN equals nothing", Variant(std::nan("")), Variant(std::nan("")), false},
      {"text that is no number against a number", Variant("abc"), Variant(1), false},
      {"text that is no number against its own text", Variant("True"), Variant(true), true},
      // Exact on both sides: never through a double.
      {"decimal text and the next Int64", Variant("12345678901234567"),
       Variant(std::int64_t{12345678901234568}), false},
      {"decimal text and its Int64", Variant(" 12345678901234567.0"),
       Variant(std::int64_t{12345678901234567}), true},
      {"decimal text and a number a double cannot tell apart", Variant("0.30000000000000001"),
       Variant(0.3), false},
      {"decimal text and a double's literal", Variant("0.1"), Variant(0.1), true},
      {"currency and a text a double cannot tell apart", Variant::FromCurrency(12345678901234567),
       Variant("1234567890123.4568"), false},
      {"currency and its text", Variant::FromCurrency(12345678901234567),
       Variant("1234567890123.4567"), true},
      {"Int64 and a double of the next integer", Variant(std::int64_t{9007199254740993}),
       Variant(9007199254740992.0), false},
      {"UInt64 and Int64", Variant::FromUInt64(9223372036854775809ULL),
       Variant(std::int64_t{9223372036854775807}), false},
      {"currency and Int64", Variant::FromCurrency(92233720368547758),
       Variant(std::int64_t{9223372036854}), false},
      // Exact decimals are numbers; plain texts stay texts.
      {"decimals by value", Variant::FromDecimalText("12.50"), Variant::FromDecimalText("12.5"),
       true},
      {"decimals of other values", Variant::FromDecimalText("10"), Variant::FromDecimalText("1.0"),
       false},
      {"decimal and a text of its value", Variant::FromDecimalText("-.50"), Variant("-0.5"), true},
      {"plain texts of one value", Variant("12.50"), Variant("12.5"), false},
      {"decimal and a text that is no number", Variant::FromDecimalText("1"), Variant("one"),
       false},
      {"decimal beyond a double's digits", Variant::FromDecimalText("12345678901234567.89"),
       Variant::FromDecimalText("12345678901234567.9"), false},
      {"dates of other nanoseconds", Variant::FromDate(46082.5, 456000),
       Variant::FromDate(46082.5, 999000), false},
      {"date with and without nanoseconds", Variant::FromDate(46082.5, 1),
       Variant::FromDate(46082.5), false},
      {"dates of the same nanoseconds", Variant::FromDate(46082.5, 456000),
       Variant::FromDate(46082.5, 456000), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
  }
}

TEST(Variant, NumbersOrderExactly) {
  struct Case {
    const char* name;
    Variant a, b;
    int order;  // 2: not comparable as numbers
  };
  const double infinity = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"text below the next Int64", Variant("12345678901234567"),
       Variant(std::int64_t{12345678901234568}), -1},
      {"two texts", Variant("-12345678901234567.5"), Variant("-12345678901234567"), -1},
      {"negative text and Int64", Variant("-12345678901234567.5"),
       Variant(std::int64_t{-12345678901234567}), -1},
      {"Int64 above the double of its neighbour", Variant(std::int64_t{9007199254740993}),
       Variant(9007199254740992.0), 1},
      {"currency above a text of more places", Variant::FromCurrency(10001), Variant("1.00009"), 1},
      {"zero and negative zero", Variant(0), Variant(-0.0), 0},
      {"unassigned is zero", Variant(), Variant("-0.5"), 1},
      {"True is -1", Variant(true), Variant(-1), 0},
      {"infinity above every Int64", Variant(infinity), Variant(INT64_MAX), 1},
      {"negative infinity", Variant(-infinity), Variant("-1e300"), -1},
      {"two doubles", Variant(0.1), Variant(0.2), -1},
      {"text that is no number", Variant("abc"), Variant(1), 2},
      {"NaN", Variant(std::nan("")), Variant(1), 2},
      {"null", Variant::Null(), Variant(1), 2},
      {"decimals by value, not by text", Variant::FromDecimalText("10"),
       Variant::FromDecimalText("9"), 1},
      {"decimal and a double", Variant::FromDecimalText("0.30000000000000001"), Variant(0.3), 1},
      {"dates of one millisecond by nanoseconds", Variant::FromDate(46082.5, 123456),
       Variant::FromDate(46082.5, 123999), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int order = 2;
    const bool compared = VarCompareNumbers(c.a, c.b, order);
    EXPECT_EQ(compared, c.order != 2);
    if (compared) {
      EXPECT_EQ(order, c.order);
      int reverse = 2;
      EXPECT_TRUE(VarCompareNumbers(c.b, c.a, reverse));
      EXPECT_EQ(reverse, -order);
    }
  }
}

// An exact decimal is a number kind of its own: copies keep it, its digits stay as given,
// and only a plain decimal text makes one.
TEST(Variant, ExactDecimalsAreANumberKindOfTheirOwn) {
  const Variant given = Variant::FromDecimalText("-.50");
  const Variant copy = given;
  EXPECT_TRUE(copy.IsDecimal());
  EXPECT_EQ(copy.VarType(), varFMTBcd);
  EXPECT_FALSE(copy.IsString());
  EXPECT_TRUE(copy.IsNumeric());
  EXPECT_EQ(copy.RawString(), "-.50");
  EXPECT_EQ(VarToStr(copy), "-0.50");
  EXPECT_EQ(VarTypeAsText(copy.VarType()), "FMTBcdVariantType");
  Variant reused = copy;
  reused.AssignText("7");
  EXPECT_FALSE(reused.IsDecimal());
  for (const char* text : {"", "-", ".", "1e5", "1.2.3", " 1", "+1", "abc", "1,5"}) {
    SCOPED_TRACE(text);
    const Variant plain = Variant::FromDecimalText(text);
    EXPECT_FALSE(plain.IsDecimal());
    EXPECT_EQ(VarToStr(plain), text);
  }
  EXPECT_FALSE(Variant("12.5").IsDecimal());
}

// Each conversion reads the decimal's own text with '.', whatever the process separator is,
// and gives what a float of that value gives; the text has the process separator.
TEST(Variant, ExactDecimalsConvertAsAFloatOfTheirValueUnderEitherSeparator) {
  const auto dec = [](const char* text) { return Variant::FromDecimalText(text); };
  for (const char separator : {'.', ','}) {
    SCOPED_TRACE(std::string("separator ") + separator);
    TFormatSettingsGuard guard;
    FormatSettings().DecimalSeparator = separator;
    FormatSettings().ThousandSeparator = separator == ',' ? '.' : ',';
    const std::string sep(1, separator);
    EXPECT_EQ(VarToStr(dec("7.25")), "7" + sep + "25");
    EXPECT_EQ(VarToStr(dec("12345678901234567.89")), "12345678901234567" + sep + "89");
    EXPECT_EQ(VarToStr(dec("10")), "10");
    EXPECT_DOUBLE_EQ(dec("12.50").AsDouble(), 12.5);
    EXPECT_DOUBLE_EQ(dec("-0.1").AsDateTime(), -0.1);
    EXPECT_EQ(dec("2.5").AsInt64(), 2);  // halves to even, as Round does a float
    EXPECT_EQ(dec("3.5").AsInteger(), 4);
    EXPECT_EQ(dec("-2.51").AsInt64(), -3);
    EXPECT_EQ(dec("1.23455").AsCurrency(), 12346);
    EXPECT_EQ(dec("-922337203685477.5807").AsCurrency(), INT64_MIN + 1);
    EXPECT_TRUE(dec("0.01").AsBoolean());
    EXPECT_FALSE(dec("-0.00").AsBoolean());
    EXPECT_EQ(
        Format("%.2f|%n|%e|%g|%m|%d|%8.1f", {dec("12.5"), dec("1234.5"), dec("12.5"), dec("12.50"),
                                             dec("3"), dec("42"), dec("-0.05")}),
        Format("%.2f|%n|%e|%g|%m|%d|%8.1f", {12.5, 1234.5, 12.5, 12.5, 3.0, Variant(42), -0.05}));
    EXPECT_EQ(Format("%.2f", {dec("0.125")}), "0" + sep + "13");  // on the digits
  }
  const auto refused = [](const Variant& v, auto read) {
    try {
      read(v);
    } catch (const EVariantError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(refused(dec("9223372036854775808"), [](const Variant& v) { (void)v.AsInt64(); }),
            "Could not convert variant of type (FMTBcdVariantType) into type (Int64)");
  EXPECT_EQ(refused(dec("2147483648"), [](const Variant& v) { (void)v.AsInteger(); }),
            "Could not convert variant of type (FMTBcdVariantType) into type (Integer)");
  EXPECT_EQ(refused(dec("922337203685477.58075"), [](const Variant& v) { (void)v.AsCurrency(); }),
            "Could not convert variant of type (FMTBcdVariantType) into type (Currency)");
  EXPECT_EQ(refused(dec(("1" + std::string(400, '0')).c_str()),
                    [](const Variant& v) { (void)v.AsDouble(); }),
            "Could not convert variant of type (FMTBcdVariantType) into type (Double)");
  EXPECT_THROW((void)Format("%s", {dec("1")}), EConvertError);
  EXPECT_THROW((void)Format("%d", {dec("1.5")}), EConvertError);
}

TEST(Variant, DecimalArithmeticIsExactOnTheDigits) {
  struct Case {
    const char* name;
    TDecimalOp op;
    Variant a, b;
    const char* expected;  // nullptr: a side is no number
  };
  const auto dec = [](const char* text) { return Variant::FromDecimalText(text); };
  const Case cases[] = {
      {"sum beyond a double's digits", TDecimalOp::Add, dec("12345678901234567.89"), dec("0.01"),
       "12345678901234567.9"},
      {"sum of opposite signs", TDecimalOp::Add, dec("-0.5"), dec("0.50"), "0"},
      {"sum with a smaller negative", TDecimalOp::Add, dec("1000"), dec("-0.001"), "999.999"},
      {"sum with a carry into a new digit", TDecimalOp::Add, dec("999.99"), dec(".01"), "1000"},
      {"difference below zero", TDecimalOp::Subtract, dec("1.5"), dec("10"), "-8.5"},
      {"difference with a double by its literal", TDecimalOp::Subtract, dec("0.3"), Variant(0.1),
       "0.2"},
      {"difference of a negative", TDecimalOp::Subtract, dec("-2"), dec("-2.25"), "0.25"},
      {"product of fractions", TDecimalOp::Multiply, dec("0.001"), dec("-0.001"), "-0.000001"},
      {"product of large numbers", TDecimalOp::Multiply, dec("99999999999999999999"),
       dec("99999999999999999999"), "9999999999999999999800000000000000000001"},
      {"product with zero", TDecimalOp::Multiply, dec("-12.5"), dec("0"), "0"},
      {"Int64", TDecimalOp::Add, dec("0.5"), Variant(std::int64_t{9223372036854775807}),
       "9223372036854775807.5"},
      {"currency", TDecimalOp::Multiply, dec("3"), Variant::FromCurrency(1), "0.0003"},
      {"a text that reads as a number", TDecimalOp::Add, dec("1.5"), Variant("2"), "3.5"},
      {"unassigned is zero", TDecimalOp::Subtract, Variant(), dec("1.5"), "-1.5"},
      {"a text that is no number", TDecimalOp::Add, dec("1"), Variant("abc"), nullptr},
      {"null", TDecimalOp::Add, dec("1"), Variant::Null(), nullptr},
      {"infinity", TDecimalOp::Add, dec("1"), Variant(std::numeric_limits<double>::infinity()),
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Variant result = Variant(-1);
    const bool computed = VarDecimalArithmetic(c.op, c.a, c.b, result);
    EXPECT_EQ(computed, c.expected != nullptr);
    if (!computed) {
      EXPECT_EQ(result, Variant(-1)) << "left untouched";
      continue;
    }
    EXPECT_TRUE(result.IsDecimal());
    EXPECT_EQ(result.RawString(), c.expected);
  }
}

// Every result keeps at most 64 significant digits, so repeated products stay small.
TEST(Variant, DecimalResultsKeepAtMostSixtyFourDigits) {
  Variant v = Variant::FromDecimalText("12.5");
  const Variant factor(1.0123456789012345);
  for (int i = 0; i < 6000; ++i)
    ASSERT_TRUE(VarDecimalArithmetic(TDecimalOp::Multiply, v, factor, v));
  EXPECT_TRUE(v.IsDecimal());
  std::string digits;
  for (const char c : v.RawString())
    if (c >= '0' && c <= '9') digits += c;
  digits.erase(0, digits.find_first_not_of('0'));
  EXPECT_LE(digits.size(), 64u) << v.RawString();
  Variant rounded;
  ASSERT_TRUE(VarDecimalArithmetic(TDecimalOp::Add, Variant::FromDecimalText("1"),
                                   Variant::FromDecimalText("0." + std::string(63, '0') + "5"),
                                   rounded));
  EXPECT_EQ(rounded.RawString(), "1." + std::string(62, '0') + "1");
}

TEST(Variant, ReportsDelphiTypeCodes) {
  EXPECT_EQ(Variant(1).VarType(), varInteger);
  EXPECT_EQ(Variant("x").VarType(), varUString);
  EXPECT_EQ(Variant::FromDate(1).VarType(), varDate);
  EXPECT_EQ(VarTypeAsText(varCurrency), "Currency");
  EXPECT_TRUE(Variant::FromCurrency(1).IsFloat());
  EXPECT_TRUE(Variant::FromDecimalText("1").IsFloat());
  EXPECT_FALSE(Variant(true).IsFloat());
}

}  // namespace
}  // namespace imp
