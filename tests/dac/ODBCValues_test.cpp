// Value holders and parameter collections without a database.
#include "dac/ODBCValues.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <sstream>
#include <string>

#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"

namespace imp {
namespace {

TEST(ODBCValues, FreshHolderReadsAsNull) {
  const TODBCSQLVAR v;
  EXPECT_TRUE(v.IsNull());
  EXPECT_EQ(v.AsInteger(), 0);
  EXPECT_EQ(v.AsString(), "");
  EXPECT_TRUE(v.AsVariant().IsNull());
  EXPECT_TRUE(v.DynamicLength());
}

TEST(ODBCValues, WritersPickTheLayoutFromTheSQLType) {
  TODBCSQLVAR onInteger;
  onInteger.SQLType = SQL_INTEGER;
  onInteger.SetAsString("12");
  EXPECT_EQ(onInteger.CType, SQL_C_SLONG);
  EXPECT_EQ(onInteger.DataLength(), 4);
  EXPECT_EQ(onInteger.AsInteger(), 12);
  EXPECT_TRUE(onInteger.Modified);

  // Text goes as UTF-8 through SQL_C_CHAR: the ANSI drivers refuse SQL_C_WCHAR.
  TODBCSQLVAR untyped;
  untyped.SetAsString("12");
  EXPECT_EQ(untyped.SQLType, SQL_VARCHAR);
  EXPECT_EQ(untyped.CType, SQL_C_CHAR);
  EXPECT_EQ(untyped.StrLen_Or_Ind, kNTS);
  EXPECT_EQ(untyped.AsString(), "12");

  TODBCSQLVAR truncated;
  truncated.SQLType = SQL_INTEGER;
  truncated.SetAsFloat(2.75);
  EXPECT_EQ(truncated.AsInteger(), 2);

  TODBCSQLVAR stamp;
  stamp.SQLType = SQL_TYPE_TIMESTAMP;
  stamp.SetAsFloat(2.75);
  EXPECT_EQ(stamp.CType, SQL_C_TYPE_TIMESTAMP);
  EXPECT_EQ(stamp.AsDateTime(), EncodeDate(1900, 1, 1) + EncodeTime(18, 0, 0, 0));

  TODBCSQLVAR boolean;
  boolean.SetAsVariant(Variant(true));
  EXPECT_EQ(boolean.CType, SQL_C_SSHORT);
  EXPECT_EQ(boolean.AsSmallInt(), -1);

  TODBCSQLVAR memo;
  memo.SQLType = SQL_LONGVARCHAR;
  memo.SetAsMemo("");
  EXPECT_TRUE(memo.IsNull());
  memo.SetAsMemo("abc");
  EXPECT_EQ(memo.StrLen_Or_Ind, kDataAtExec);
  EXPECT_EQ(memo.DataLength(), 3);
  EXPECT_EQ(memo.AsString(), "abc");

  TODBCSQLVAR numeric;
  numeric.SQLType = SQL_NUMERIC;
  numeric.SetAsFloat(12.5);
  EXPECT_EQ(numeric.AsString(), "12.5");
  EXPECT_EQ(numeric.AsVariant(), Variant(12.5));
  EXPECT_EQ(numeric.AsInteger(), 12);
}

// Exact numeric text reads as its own text and a currency is written exactly wherever its
// digits can be kept.
TEST(ODBCValues, ExactNumbersKeepTheirDigits) {
  TODBCSQLVAR numeric;
  numeric.SQLType = SQL_NUMERIC;
  numeric.SetAsString("12345678901234567.89");
  EXPECT_EQ(numeric.AsVariant().AsString(), "12345678901234567.89");
  EXPECT_FALSE(numeric.AsVariant() == Variant(12345678901234568.0));

  const struct {
    const char* name;
    std::int16_t sqlType;
    std::int64_t scaled;
    const char* text;
  } currencies[] = {
      {"varchar", SQL_VARCHAR, 123456789012345678, "12345678901234.5678"},
      {"char", SQL_CHAR, -123456789012345678, "-12345678901234.5678"},
      {"wide varchar", SQL_WVARCHAR, 123456789012345678, "12345678901234.5678"},
      {"long varchar", SQL_LONGVARCHAR, 10000, "1"},
      {"bigint cut on the digits", SQL_BIGINT, 9999999999999999, "999999999999"},
      {"integer cut on the digits", SQL_INTEGER, -25000, "-2"},
      {"double", SQL_DOUBLE, 15000, "1.5"},
  };
  for (const auto& c : currencies) {
    SCOPED_TRACE(c.name);
    TODBCParam param;
    param.SQLType = c.sqlType;
    param.SetAsVariant(Variant::FromCurrency(c.scaled));
    EXPECT_EQ(param.AsString(), c.text);
    EXPECT_EQ(param.SQLType, c.sqlType);
  }

  // Into a type that holds no exact digits, numeric text goes as the number it is.
  TODBCSQLVAR real;
  real.SQLType = SQL_DOUBLE;
  real.AssignValue(numeric);
  EXPECT_EQ(real.CType, SQL_C_DOUBLE);
  EXPECT_EQ(real.AsFloat(), 12345678901234567.89);
}

// A double or single on a text type is held as its shortest text with '.', whatever the
// process separator, and still reads as the number; the wide varying type keeps FloatToStr's
// text for a double.
// The text the driver is sent: UTF-8 or UTF-16 bytes up to the terminator.
std::string BoundText(const TODBCSQLVAR& holder) {
  const TBytes bytes = holder.AsBlob();
  std::string text;
  const std::size_t step = holder.CType == SQL_C_CHAR ? 1 : 2;
  for (std::size_t i = 0; i + step <= bytes.size() && bytes[i] != 0; i += step)
    text += static_cast<char>(bytes[i]);
  return text;
}

// A float given to a text-typed holder is sent as its shortest '.' text and read back as the
// float it was, as a float holder reads: AsString is FloatToStr's text under the process
// separator.
TEST(ODBCValues, FloatsOnTextTypesAreSentAsTheirShortestTextAndReadBackAsTheFloat) {
  TFormatSettingsGuard guard;
  FormatSettings().DecimalSeparator = ',';
  FormatSettings().ThousandSeparator = '.';
  const struct {
    const char* name;
    std::int16_t sqlType;
    std::int16_t cType;
  } types[] = {
      {"char", SQL_CHAR, SQL_C_CHAR},
      {"varchar", SQL_VARCHAR, SQL_C_CHAR},
      {"long varchar", SQL_LONGVARCHAR, SQL_C_CHAR},
      {"wide char", SQL_WCHAR, SQL_C_CHAR},
      {"wide varchar", SQL_WVARCHAR, SQL_C_CHAR},
      {"wide long varchar", SQL_WLONGVARCHAR, SQL_C_WCHAR},
  };
  volatile double hundred = 100;  // computed at run time, as a script computes it
  const struct {
    const char* name;
    double value;
    const char* sent;
    const char* text;
    std::int64_t currency;
    std::int32_t whole;
  } values[] = {
      {"a sum off the decimal", 0.7 + 0.1, "0.7999999999999999", "0,8", 8000, 0},
      {"a product off the decimal", 4.35 * hundred, "434.99999999999994", "435", 4350000, 434},
      {"round", 12000000.0, "12000000", "12000000", 120000000000, 12000000},
      {"small", 0.0001, "0.0001", "0,0001", 1, 0},
      {"negative", -12.5, "-12.5", "-12,5", -125000, -12},
  };
  for (const auto& t : types) {
    for (const auto& v : values) {
      SCOPED_TRACE(std::string(t.name) + ", " + v.name);
      TODBCParam param;
      param.SQLType = t.sqlType;
      param.SetValue(Variant(v.value));
      EXPECT_EQ(param.CType, t.cType);
      EXPECT_EQ(param.SQLType, t.sqlType);
      EXPECT_EQ(BoundText(param), v.sent);
      EXPECT_EQ(param.AsString(), v.text);
      EXPECT_EQ(param.Value().VarType(), varDouble);
      EXPECT_EQ(param.Value().AsDouble(), v.value);
      EXPECT_EQ(param.AsFloat(), v.value);
      EXPECT_EQ(param.AsCurrency(), v.currency);
      EXPECT_EQ(param.AsInteger(), v.whole);
      EXPECT_EQ(param.AsDateTime(), v.value);
    }
    SCOPED_TRACE(t.name);
    TODBCParam param;
    param.SQLType = t.sqlType;
    param.SetValue(Variant::FromSingle(0.1f));
    EXPECT_EQ(BoundText(param), "0.1");
    EXPECT_EQ(param.Value(), Variant::FromSingle(0.1f));
    EXPECT_EQ(param.AsString(), "0,100000001490116");
    // Another text is a text again.
    param.SetAsString("12,5");
    EXPECT_EQ(param.Value(), Variant("12,5"));
    EXPECT_EQ(param.AsFloat(), 0);
  }
}

TEST(ODBCValues, ReadersConvertOrRefuse) {
  TODBCSQLVAR d;
  d.SetAsFloat(1.23456);
  EXPECT_EQ(d.AsCurrency(), 12346);
  EXPECT_EQ(d.AsInteger(), 1);
  try {
    (void)d.AsBoolean();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Invalid data conversion");
  }
  TODBCSQLVAR text;
  text.SQLType = SQL_VARCHAR;
  text.SetAsString("abc");
  EXPECT_EQ(text.AsFloat(), 0);  // no number reads as 0
  EXPECT_THROW((void)text.AsInteger(), EDatabaseError);
  TODBCSQLVAR guid;
  const TGuid g{0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8}};
  guid.SetAsGuid(g);
  EXPECT_EQ(guid.AsString(), "{01234567-89AB-CDEF-0102-030405060708}");
  EXPECT_EQ(guid.AsGuid(), g);
  try {
    TODBCSQLVAR v;
    v.SetAsVariant(Variant::FromUInt64(1));
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Invalid data conversion\n\rSetAsVariant() : VarType = 21");
  }
}

TEST(ODBCValues, DataTypeConvertsTheHeldValue) {
  TODBCParams params;
  TODBCParam& p = params.Add("x");
  p.SetAsSmallInt(3);
  p.SetDataType(ftFloat);
  EXPECT_EQ(p.SQLType, SQL_DOUBLE);
  EXPECT_EQ(p.CType, SQL_C_DOUBLE);
  EXPECT_EQ(p.AsFloat(), 3.0);
  EXPECT_EQ(p.DataType(), ftFloat);
}

TEST(ODBCValues, FindsParametersByNameAndCopiesValues) {
  TODBCParams source;
  source.Add("Price").SetAsInteger(7);
  source.Add("NAME").SetAsString("x");
  TODBCParams target;
  target.Add("OLD_PRICE");
  target.Add("name");
  target.Add("other");
  target.AssignValues(source);
  EXPECT_EQ(target.ParamByName("old_price").AsInteger(), 7);
  EXPECT_EQ(target.ParamByName("NAME").AsString(), "x");
  EXPECT_TRUE(target.ParamByName("other").IsNull());
  try {
    target.ParamByName("missing");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Parameter 'missing' not found");
  }
  EXPECT_FALSE(target.IsEqual(source));
  TODBCParams copy;
  copy.Add("Price").SetAsInteger(7);
  copy.Add("NAME").SetAsString("x");
  EXPECT_TRUE(copy.IsEqual(source));
}

TEST(ODBCValues, CollectionTakesDerivedParametersAndDeletesByIndex) {
  struct TTagged : TODBCParam {
    int extra = 5;
  };
  TODBCParams params;
  params.ODBCDrvType = drvtMsSqlServer;
  params.Add("A");
  auto tagged = std::make_unique<TTagged>();
  tagged->SetName("B");
  TODBCParam& added = params.Add(std::move(tagged));
  params.Add("C");
  EXPECT_EQ(added.GetDriver(), drvtMsSqlServer);  // joined the collection
  EXPECT_EQ(dynamic_cast<TTagged&>(params.ParamByName("b")).extra, 5);
  params.Modified = false;
  params.Delete(1);
  EXPECT_TRUE(params.Modified);
  ASSERT_EQ(params.Count(), 2);
  EXPECT_EQ(params[1].Name(), "C");
  for (const int index : {-1, 2}) {
    try {
      params.Delete(index);
      FAIL() << index;
    } catch (const EListError& e) {
      EXPECT_EQ(std::string(e.what()), "List index out of bounds (" + std::to_string(index) + ")");
    }
  }
}

TEST(ODBCValues, ParseSQLBuildsOneParameterPerMarker) {
  TODBCParams params;
  EXPECT_EQ(params.ParseSQL("select * from t where a = :a and b = ? and c = :a", true),
            "select * from t where a = ? and b = ? and c = ?");
  ASSERT_EQ(params.Count(), 3);
  EXPECT_EQ(params[0].Name(), "a");
  EXPECT_EQ(params[1].Name(), "PARAM1");
  EXPECT_EQ(params[2].Name(), "a");
  EXPECT_EQ(params[1].ParamType, ptInput);
  EXPECT_EQ(params.ParseSQL("x = :y", false), "x = ?");
  EXPECT_EQ(params.Count(), 3);
}

TEST(ODBCValues, StreamsBlobsAndMemos) {
  TODBCSQLVAR v;
  v.SQLType = SQL_LONGVARBINARY;
  std::istringstream in(std::string("\x01\x00\x02", 3));
  v.LoadFromStream(in, ftBlob);
  EXPECT_EQ(v.AsBlob(), (TBytes{1, 0, 2}));
  std::ostringstream out;
  v.SaveToStream(out);
  EXPECT_EQ(out.str(), std::string("\x01\x00\x02", 3));
  std::istringstream other("x");
  try {
    v.LoadFromStream(other, ftString);
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Unsupported feature");
  }
}

}  // namespace
}  // namespace imp
