// Type mappings, BCD packing, connection-string lines and driver-kind detection.
#include "dac/ODBCUtils.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

namespace imp {
namespace {

TEST(ODBCUtils, DetectsDriverKindFromFileName) {
  const struct {
    const char* name;
    TODBCDrvType expected;
  } cases[] = {
      {"sqlncli10.dll", drvtMsSqlServer}, {"PSQLODBC35W.DLL", drvtPostgreSQL},
      {"ODBCFB.DLL", drvtInterbase},      {"myodbc3.dll", drvtMySql3},
      {"myodbc.dll", drvtMySql},          {"psqlodbca.so", drvtPostgreSQL},
      {"libtdsodbc.so", drvtMsSqlServer}, {"libmsodbcsql-18.3.so.2.1", drvtMsSqlServer},
      {"sqlite3odbc.so", drvtSQLLite},    {"libOdbcFb.so", drvtInterbase},
      {"libdb2.so", drvtIbmDb2},          {"NTLMSQL.DLL", drvtUnspecified},
      {"ntl32m.dll", drvtMsSqlServer},    {"unknown.so", drvtUnspecified},
  };
  // The matches ignore case ("PSQLODBC35W.DLL" and "psqlodbca.so" both map to PostgreSQL) and
  // depend on more than a prefix, as "NTLMSQL.DLL" against "ntl32m.dll" shows.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DriverTypeFromName(c.name, [] { return DBUnspecified; }), c.expected);
  }
  // "SQLOD32.DLL" alone is ambiguous, so the callback's database kind decides. SAP DB gives its
  // driver kind, and any other kind gives unspecified.
  EXPECT_EQ(DriverTypeFromName("SQLOD32.DLL", [] { return DBSapDb; }), drvtSAPDB);
  EXPECT_EQ(DriverTypeFromName("SQLOD32.DLL", [] { return DBOracle; }), drvtUnspecified);
}

TEST(ODBCUtils, PacksFloatsIntoBcd) {
  const struct {
    const char* name;
    double value;
    int precision, places;
    bool negative;
    std::vector<std::uint8_t> leading;
    const char* text;
  } cases[] = {
      {"twelve-digit whole number",
       123456789012.0,
       12,
       0,
       false,
       {0x12, 0x34, 0x56, 0x78, 0x90, 0x12},
       "123456789012"},
      {"zero", 0.0, 8, 2, false, {0, 0, 0, 0}, "0"},
      {"negative half", -0.5, 1, 1, true, {0x50}, "-0.5"},
      {"decimals", 12.5, 3, 1, false, {0x12, 0x50}, "12.5"},
      {"small fraction", 0.05, 2, 2, false, {0x05}, "0.05"},
      {"thirteen decimals kept",
       0.1234567890123,
       13,
       13,
       false,
       {0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x30},
       "0.1234567890123"},
      {"fifteen significant digits",
       -1234567890.1234567,
       15,
       5,
       true,
       {0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x60},
       "-1234567890.12346"},
      {"exponent written out", 1.5e-20, 21, 21, false, {0x00, 0x00}, "0.000000000000000000015"},
      {"large exponent written out", 1.5e20, 21, 0, false, {0x15, 0x00}, "150000000000000000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TBcd bcd = FloatToBcd(c.value);
    EXPECT_EQ(bcd.Precision, c.precision);
    // The low six bits of SignSpecialPlaces hold the decimal places, and bit 0x80 holds the sign.
    EXPECT_EQ(bcd.SignSpecialPlaces & 0x3F, c.places);
    EXPECT_EQ((bcd.SignSpecialPlaces & 0x80) != 0, c.negative);
    // Digits are packed two per byte, high nibble first. For 12.5 the digits 1, 2 and 5 give 0x12
    // 0x50, with precision 3 and 1 place. For 0.05 the digits 0 and 5 give 0x05.
    EXPECT_EQ(
        std::vector<std::uint8_t>(bcd.Fraction.begin(), bcd.Fraction.begin() + c.leading.size()),
        c.leading);
    // The fifteen-digit case shows the double rounded to 15 significant digits: 1234567890.1234567
    // becomes 1234567890.12346, with 5 places.
    EXPECT_EQ(BcdToStr(bcd, '.'), c.text);
  }
  TBcd bcd;
  // Exponent notation and a second separator are rejected as text, although FloatToBcd writes
  // exponents out in full.
  EXPECT_FALSE(TryStrToBcd("1e5", '.', bcd));
  EXPECT_FALSE(TryStrToBcd("1.2.3", '.', bcd));
  // Six bits hold the places: 63 at most.
  EXPECT_TRUE(TryStrToBcd("0." + std::string(62, '0') + "1", '.', bcd));
  EXPECT_EQ(bcd.SignSpecialPlaces, 63);
  EXPECT_FALSE(TryStrToBcd("0." + std::string(63, '0') + "1", '.', bcd));
  try {
    (void)FloatToBcd(1e-70);
    FAIL();
  } catch (const EBcdException& e) {
    EXPECT_STREQ(e.what(), "1E-70 is not a valid BCD value");
  }
}

TEST(ODBCUtils, WritesConnectionLinesAndSplitsTheCompletedString) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    const char* text;
  } cases[] = {
      {"trimmed pieces", {" DSN=x ", "UID=u"}, "DSN=x;UID=u"},
      {"empty line keeps its place", {"DSN=x", "", "UID=u"}, "DSN=x;;UID=u"},
      {"empty first line adds nothing", {"", "DSN=x"}, "DSN=x"},
      {"value with a separator is braced", {"PWD=a;b}c"}, "PWD={a;b}}c}"},
      {"braced value is kept", {"Driver={PostgreSQL ANSI}"}, "Driver={PostgreSQL ANSI}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Pieces are trimmed and joined with ';'. A value containing ';' or '}' is wrapped in braces
    // with each '}' doubled, as "a;b}c" becomes "{a;b}}c}".
    EXPECT_EQ(ParamsToConnectString(c.lines), c.text);
  }
  // Splitting honors the braces, so the ';' inside the braced password does not end an entry.
  EXPECT_EQ(ConnectStringToParams("DSN=x;PWD={a;b}}c};UID=u"),
            (std::vector<std::string>{"DSN=x", "PWD={a;b}}c}", "UID=u"}));
  // The quote character inside the name is doubled. A space as the quote character means no
  // quoting.
  EXPECT_EQ(QuoteName("a\"b", '"'), "\"a\"\"b\"");
  EXPECT_EQ(QuoteName("ab", ' '), "ab");
}

TEST(ODBCUtils, MapsTypesBothWays) {
  // A wide varchar of size 0 has no stated length and becomes a memo. With size 10 it stays a
  // string.
  EXPECT_EQ(SQLTypeToFieldType(SQL_WVARCHAR, 0), ftWideMemo);
  EXPECT_EQ(SQLTypeToFieldType(SQL_WVARCHAR, 10), ftWideString);
  EXPECT_EQ(SQLTypeToFieldType(kSQL_SS_VARIANT, 0), ftUnknown);
  EXPECT_EQ(DefaultCType(SQL_NUMERIC), SQL_C_CHAR);
  // For 10 characters the buffer is 10 × 4 = 40 bytes plus one.
  EXPECT_EQ(SQLTypeBufferSize(SQL_VARCHAR, 10), 41);  // four UTF-8 bytes a character
  EXPECT_EQ(FieldTypeToSQLType(ftTime, drvtMsSqlServer), kSQL_SS_TIME2);
  EXPECT_EQ(FieldTypeToCType(ftDate, drvtMsSqlServer), SQL_C_DATE);
  // The C type chosen for a date depends on the driver kind.
  EXPECT_EQ(FieldTypeToCType(ftDate, drvtPostgreSQL), SQL_C_TYPE_DATE);
  EXPECT_EQ(ParamTypeToODBC(ptResult), SQL_PARAM_OUTPUT);
  // 5 is ODBC's SQL_RETURN_VALUE, which maps to the result parameter.
  EXPECT_EQ(ODBCToParamType(5), ptResult);
  std::int16_t type = SQL_WVARCHAR;
  // SQL Server's wide varchar with no length is widened to the long wide type.
  AdjustDriverSQLType(drvtMsSqlServer, type, 0);
  EXPECT_EQ(type, SQL_WLONGVARCHAR);
  type = -102;
  AdjustDriverSQLType(drvtInformix, type, 0);
  EXPECT_EQ(type, SQL_LONGVARBINARY);
}

}  // namespace
}  // namespace imp
