// NUMERIC columns of the private PostgreSQL cluster through a script's real query and its
// fixed-width and XML writers: every digit reaches the file, or the run stops naming the field.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dac/DACDatabase.h"
#include "export/ExportScript.h"
#include "export/XMLDatabase.h"
#include "rtl/CodePage.h"
#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "rtl/StringList.h"
#include "rtl/data/DataSet.h"
#include "script/ReportDataModuleEx.h"
#include "script/UDBCommon.h"
#include "tests/common/TempDir.h"
#include "tests/dac/DACSupport.h"
#include "tests/support/VectorDataSet.h"

namespace imp {
namespace {

using pgtest::TPgDatabase;

// Decimals beyond a double's 15 digits, both signs, zero, a tie at the second decimal, a
// null and whole numbers.
constexpr const char* kDecimals =
    "select cast(m as numeric(18,4)) as m, cast(w as numeric(20,0)) as w, "
    "cast(b as numeric(38,10)) as b, cast(n as numeric(19,9)) as n, "
    "cast(id as numeric(10,0)) as id from (values "
    "(1, '99999999999999.9999', '123456789012345678', '12345678901234567890.1234567891', "
    "'1234567890.123456789', 42), "
    "(2, '-12345678901234.5678', '-123456789012345679', '-0.0000000001', '-0.000000001', -7), "
    "(3, '2.6750', '0', '0', '0', 0), "
    "(4, null, null, null, null, null)) t(k, m, w, b, n, id) order by k";

class ExactDecimalExport : public ::testing::Test {
 protected:
  void Connect(const testenv::PgAddress& pg) {
    db_ = std::make_unique<TPgDatabase>(pg);
    (*db_)->Open();
    SetAppDatabase(&**db_);
  }
  void TearDown() override { SetAppDatabase(nullptr); }

  // A script whose one dataset ROW reads sql, written by the given <CONFIG> body.
  void Run(const std::string& config, const std::string& sql) {
    TExportScript script;
    script.SetDatabase(&**db_);
    script.SetOutputDir(out_.Path().string());
    script.RDM().DataSets().SetText("<CONFIG>" + config +
                                    "</CONFIG><REPORTDATASETS><DATASET><NAME>ROW</NAME><SQL>" +
                                    sql + "</SQL></DATASET></REPORTDATASETS>");
    script.Execute();
  }
  std::string Output(const std::string& name) const {
    return testing::ReadText(out_.Path().string() + "/" + name);
  }

  std::unique_ptr<TPgDatabase> db_;
  testing::TTempDir out_;
};

// Rounding to fewer decimals is half away from zero on the column's own digits (2.675 gives
// 2.68, where its double 2.67499... gave 2.67); a whole number takes d, with the zeros of an
// upper-case letter before its sign; null is 0. A fraction under d and a text spec are
// refused as for a float, naming the field.
TEST_F(ExactDecimalExport, FixedSpecsWriteEveryDigit) {
  IMP_REQUIRE_PG(pg);
  Connect(pg);
  const TFormatSettingsGuard settings;
  Run("<OUTPUTYPE>fixed</OUTPUTYPE><FILENAME>d.txt</FILENAME>"
      "<ROW>[fM:1.4]|[fM:1.2]|[fW:1.0]|[dW:1]|[fB:1.10]|[fN:1.9]|[did:6]|[Did:6]|[nM:1.1]|"
      "[eW:1]|[gB:1]</ROW>",
      kDecimals);
  EXPECT_EQ(Output("d.txt"),
            "99999999999999.9999|100000000000000.00|123456789012345678|123456789012345678|"
            "12345678901234567890.1234567891|1234567890.123456789|    42|000042|"
            "100,000,000,000,000.0|1.23456789012345678E+017|12345678901234567890.1234567891\r\n"
            "-12345678901234.5678|-12345678901234.57|-123456789012345679|-123456789012345679|"
            "-0.0000000001|-0.000000001|    -7|0000-7|-12,345,678,901,234.6|"
            "-1.23456789012345679E+017|-1E-010\r\n"
            "2.6750|2.68|0|0|0.0000000000|0.000000000|     0|000000|2.7|0.00000000000000E+000|0"
            "\r\n"
            "0.0000|0.00|0|0|0.0000000000|0.000000000|     0|000000|0.0|0.00000000000000E+000|0"
            "\r\n");
  test::ExpectError<Exception>(
      [&] {
        Run("<OUTPUTYPE>fixed</OUTPUTYPE><FILENAME>d.txt</FILENAME><ROW>[dM:1]</ROW>", kDecimals);
      },
      "Error converting \"d0:1\" on field \"m\"!\n\r"
      "Format '%0:1d' invalid or incompatible with argument");
  test::ExpectError<Exception>(
      [&] {
        Run("<OUTPUTYPE>fixed</OUTPUTYPE><FILENAME>d.txt</FILENAME><ROW>[sW:1]</ROW>", kDecimals);
      },
      "Error converting \"s1:1\" on field \"w\"!\n\r"
      "Format '%1:1s' invalid or incompatible with argument");
}

TEST_F(ExactDecimalExport, SeparatedSpecsWriteEveryDigit) {
  IMP_REQUIRE_PG(pg);
  Connect(pg);
  const TFormatSettingsGuard settings;
  Run("<OUTPUTYPE>csv</OUTPUTYPE><DECIMALSEPARATOR>,</DECIMALSEPARATOR><FILENAME>d.csv"
      "</FILENAME><ROW>[fB:1.10][dW:1]</ROW>",
      kDecimals);
  EXPECT_EQ(Output("d.csv"),
            "12345678901234567890,1234567891;123456789012345678;\r\n"
            "-0,0000000001;-123456789012345679;\r\n0,0000000000;0;\r\n0,0000000000;0;\r\n");
}

// PostgreSQL's NaN (and its infinities) have no decimal form: the run stops naming the field
// instead of writing it as null.
TEST_F(ExactDecimalExport, ANaNStopsTheRunNamingTheField) {
  IMP_REQUIRE_PG(pg);
  Connect(pg);
  const TFormatSettingsGuard settings;
  for (const char* value : {"NaN", "Infinity", "-Infinity"}) {
    SCOPED_TRACE(value);
    test::ExpectError<Exception>(
        [&] {
          Run("<OUTPUTYPE>fixed</OUTPUTYPE><FILENAME>nan.txt</FILENAME><ROW>[fN:1.9]</ROW>",
              std::string("select cast('") + value + "' as numeric) as n");
        },
        std::string(value) + " of field 'n' is not a valid BCD value\rOn QROW");
  }
}

// The XML file holds the exact text of every NUMERIC as a text column, which its reader
// takes back digit for digit.
TEST_F(ExactDecimalExport, XMLFileHoldsTheExactTextItsReaderReadsBack) {
  IMP_REQUIRE_PG(pg);
  Connect(pg);
  const TFormatSettingsGuard settings;
  FormatSettings().DecimalSeparator = ',';
  Run("<OUTPUTYPE>xml</OUTPUTYPE><FILENAME>d.xml</FILENAME>", kDecimals);
  const std::string bytes = Output("d.xml");
  EXPECT_NE(bytes.find("\t\t\t<M>STRING=20</M>\r\n\t\t\t<W>STRING=21</W>\r\n"
                       "\t\t\t<B>STRING=40</B>\r\n\t\t\t<N>STRING=21</N>\r\n"
                       "\t\t\t<ID>STRING=11</ID>\r\n"),
            std::string::npos)
      << bytes;
  EXPECT_NE(bytes.find("\t\t\t\t<W>123456789012345678</W>\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\t\t\t\t<B>12345678901234567890.1234567891</B>\r\n"), std::string::npos);

  TStringList lines;
  lines.SetText(AnsiToUtf8(bytes));
  TXMLDatabase reader;
  reader.LoadFromStringList(lines);
  TXMLTable* table = reader.GetTable("ROW");
  ASSERT_NE(table, nullptr);
  TDataSet& row = *table->DataSet();
  const char* expected[][5] = {
      {"99999999999999.9999", "123456789012345678", "12345678901234567890.1234567891",
       "1234567890.123456789", "42"},
      {"-12345678901234.5678", "-123456789012345679", "-0.0000000001", "-0.000000001", "-7"},
      {"2.675", "0", "0", "0", "0"},
  };
  row.First();
  for (const auto& values : expected) {
    const char* names[] = {"M", "W", "B", "N", "ID"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(row.FieldByName(names[i])->AsString(), values[i]);
    row.Next();
  }
  EXPECT_TRUE(row.FieldByName("M")->IsNull()) << "null is left out";
}

}  // namespace
}  // namespace imp

namespace imp {
namespace {

// A group row's NUMERIC values read by the datasets' scripts: a comma as the file's decimal
// separator (in force from the first row on) neither stops a later row nor changes the
// numbers the scripts compute, format and store.
TEST_F(ExactDecimalExport, GroupRowDecimalsServeScriptsUnderACommaSeparator) {
  IMP_REQUIRE_PG(pg);
  Connect(pg);
  const TFormatSettingsGuard settings;
  const std::string script =
      "<SCRIPT>program P; var d: Double; i: Integer; c: Currency; s: String; begin "
      "d := GetParam('P').Value; i := GetParam('P').Value; c := GetParam('P').Value;"
      "s := FloatToStr(d) + ' ' + IntToStr(i) + ' ' + FloatToStr(c) + ' ' + "
      "Format('%.2f %n', [GetParam('P').Value, GetParam('TEN').Value * 1.1]);"
      "SetParamValue('A', GetParam('TEN').Value); SetParamValue('B', GetParam('P').Value);"
      "if GetParam('A').Value > GetParam('B').Value then s := s + ' A' else s := s + ' B';"
      "s := s + ' ' + VarToStr(GetParam('A').Value + GetParam('B').Value);"
      "write('''' + s + '''') end.</SCRIPT>";
  Run("<OUTPUTYPE>csv</OUTPUTYPE><DECIMALSEPARATOR>,</DECIMALSEPARATOR><FILENAME>\"g[dK:1]"
      ".csv\"</FILENAME><SEPARATE_BY_SQL>select k, cast(p as numeric(10,2)) as p, cast(10 as "
      "numeric(10,2)) as ten from (values (1, 12.5), (2, 9.25)) t(k, p) order by k"
      "</SEPARATE_BY_SQL><ROW>[sS:1]</ROW>",
      "select cast(" + script + " as varchar(100)) as s from rdb$database");
  EXPECT_EQ(Output("g1.csv"), "\"12.5 12 12.5 12.50 11.00 B 22.5\";\r\n");
  EXPECT_EQ(Output("g2.csv"), "\"9,25 9 9,25 9,25 11,00 A 19,25\";\r\n");
}

}  // namespace
}  // namespace imp
