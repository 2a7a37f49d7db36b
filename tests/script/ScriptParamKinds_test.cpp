// Every kind of value a script gives to a run parameter with SetParamValue, read back by every
// reader a script has: the value, its texts, arithmetic, comparison, the date functions, typed
// variables and the markers of date, time, timestamp and text columns on the private
// PostgreSQL cluster. A value given to a new parameter (a text holder) reads back as the value
// it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>

#include "dac/DACComponentsQuery.h"
#include "dac/DACTransaction.h"
#include "rtl/FormatSettings.h"
#include "script/Script.h"
#include "tests/script/ScriptHostSupport.h"

namespace imp::script {
namespace {

using pgtest::TPgDatabase;

// A reader: statements run first, then the expression written.
struct TReader {
  const char* name;
  const char* prelude;
  const char* expression;
};

constexpr TReader kReaders[] = {
    {"Value", "", "VarToStr(GetParam('P').Value)"},
    {"GetParamValue", "", "GetParamValue('P')"},
    {"AsString", "", "GetParam('P').AsString"},
    {"IsNull", "", "VarToStr(GetParam('P').IsNull)"},
    {"FindParam", "", "VarToStr(FindParam('P'))"},
    {"plus one", "", "VarToStr(GetParam('P').Value + 1)"},
    {"equals the value given", "", "VarToStr(GetParam('P').Value = v)"},
    {"FormatDateTime", "", "FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz', GetParam('P').Value)"},
    {"DateToStr", "", "DateToStr(GetParam('P').Value)"},
    {"TDateTime variable", "d := GetParam('P').Value;",
     "FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz', d)"},
    {"Double variable", "x := GetParam('P').Value;", "FloatToStr(x)"},
    {"date marker",
     "DS_Execute('delete from mk_date'); DS_Execute('insert into mk_date (c) values (:P)');",
     "ExecuteQuery('select cast(c as varchar(40)) from mk_date')"},
    {"time marker",
     "DS_Execute('delete from mk_time'); DS_Execute('insert into mk_time (c) values (:P)');",
     "ExecuteQuery('select cast(c as varchar(40)) from mk_time')"},
    {"timestamp marker",
     "DS_Execute('delete from mk_ts'); DS_Execute('insert into mk_ts (c) values (:P)');",
     "ExecuteQuery('select cast(c as varchar(40)) from mk_ts')"},
    {"text marker",
     "DS_Execute('delete from mk_text'); DS_Execute('insert into mk_text (c) values (:P)');",
     "ExecuteQuery('select cast(c as varchar(40)) from mk_text')"},
    {"varchar marker",
     "DS_Execute('delete from mk_vc'); DS_Execute('insert into mk_vc (c) values (:P)');",
     "ExecuteQuery('select cast(c as varchar(40)) from mk_vc')"},
};
constexpr std::size_t kReaderCount = std::size(kReaders);

constexpr const char* kMarkerTables[] = {
    "create table mk_date (c date)", "create table mk_time (c time)",
    "create table mk_ts (c timestamp)", "create table mk_text (c text)",
    "create table mk_vc (c varchar(40))"};

// The group row's values: a NUMERIC and two timestamps with a fraction that some kinds hand
// on, and a fixed-char P.
constexpr const char* kGroupRow =
    "select cast(12.50 as numeric(10,2)) as num, cast('2026-03-01 10:00:00.5' as timestamp) as "
    "ts, cast('2026-03-01 10:00:00.123456' as timestamp) as tsu, cast('x' as char(30)) as p, "
    "cast(4.35 as float8) as peso, cast(9.99 as float8) as unit, cast(12.5 as float8) as preco, "
    "cast(2000000 as real) as big_real, cast(25000000 as money) as big_money";

class ScriptParamKinds : public ::testing::Test {
 protected:
  void Connect(const testenv::PgAddress& pg) {
    db_ = std::make_unique<TPgDatabase>(pg);
    (*db_)->Open();
    transaction_.SetDefaultDatabase(&**db_);
    host_.Database = &**db_;
    host_.Transaction = &transaction_;
    TDACSQL ddl;
    ddl.Setup(&**db_, &transaction_,
              "drop table if exists mk_date, mk_time, mk_ts, mk_text, mk_vc");
    ddl.ExecQuery();
    for (const char* sql : kMarkerTables) {
      ddl.SetSQL(sql);
      ddl.ExecQuery();
    }
    transaction_.Commit();
  }
  void TearDown() override {
    if (transaction_.Active()) transaction_.Rollback();
  }

  // code sets the variable var, which is given to the parameter P (a new one unless named in
  // groupParams) and kept in v; then the reader runs. A failure as "!" and its last line.
  std::string Read(const char* code, const char* var, const TReader& reader,
                   std::initializer_list<const char*> groupParams) {
    TDACParams params;
    TDACQuery values;
    values.Setup(&**db_, &transaction_, kGroupRow);
    values.Open();
    for (const char* name : groupParams) {
      const TField& field = *values.FieldByName(name);
      params.CreateParam(field.DataType(), name, ptInput).AssignField(field);
    }
    const std::string source =
        std::string(
            "program K; var i: Integer; g: Int64; f: Double; c: Currency; s: String; "
            "t, d: TDateTime; b: Boolean; w, v: Variant; x: Double; begin ") +
        code + " v := " + var + "; SetParamValue('P', " + var + "); " + reader.prelude + " write(" +
        reader.expression + ") end.";
    const TScriptResult r = host_.ExecuteScript(source, &params);
    if (transaction_.Active()) transaction_.Rollback();
    if (r.ResultCode == 0) return r.ResultString;
    // The last line of the message.
    const std::string message =
        r.ResultString.substr(0, r.ResultString.find_last_not_of("\r\n") + 1);
    const std::size_t cut = message.find_last_of("\r\n");
    return "!" + message.substr(cut == std::string::npos ? 0 : cut + 1);
  }

  std::unique_ptr<TPgDatabase> db_;
  TDACTransaction transaction_;
  TScript host_;
};

// Dates in dd/mm/yyyy, times in hh:nn:ss, a decimal comma.
void UseDayMonthYearAndComma() {
  FormatSettings().DecimalSeparator = ',';
  FormatSettings().ThousandSeparator = '.';
  FormatSettings().ShortDateFormat = "dd/mm/yyyy";
  FormatSettings().DateSeparator = '/';
  FormatSettings().LongTimeFormat = "hh:nn:ss";
  FormatSettings().TimeSeparator = ':';
}

constexpr const char* kNotDouble =
    "!Could not convert variant of type (UnicodeString) into type (Double)";
constexpr const char* kNotDate =
    "!Could not convert variant of type (UnicodeString) into type (Date)";
constexpr const char* kRefused = "!Invalid data conversion";
// A date beyond the database's range, refused there.
constexpr const char* kOutOfRange = "!Native error code: 1";

// Each kind given to a new parameter, by every reader of kReaders in order: what the readers
// gave before text parameters remembered numbers and moments, then the cells that changed on
// purpose since.
TEST_F(ScriptParamKinds, EveryKindGivenToANewParameterReadsBackAsItWas) {
  IMP_REQUIRE_PG(pg);
  Connect(pg);
  const TFormatSettingsGuard guard;
  UseDayMonthYearAndComma();
  const struct {
    const char* name;
    const char* code;
    const char* var;
    std::array<const char*, kReaderCount> before;
  } kinds[] = {
      {"integer",
       "i := 12;",
       "i",
       {"12", "12", "12", "False", "True", "13", "True", "1900-01-11 00:00:00.000", "11/01/1900",
        "1900-01-11 00:00:00.000", "12", kRefused, kRefused, kRefused, "12", "12"}},
      {"bigint",
       "g := 1234567890123;",
       "g",
       {"1234567890123", "1234567890123", "1234567890123", "False", "True", "1234567890124", "True",
        "!Invalid floating point operation", "!Invalid floating point operation",
        "!Invalid floating point operation", "1234567890123", kRefused, kRefused, kRefused,
        "1234567890123", "1234567890123"}},
      {"float",
       "f := 12.5;",
       "f",
       {"12,5", "12,5", "12,5", "False", "True", "13,5", "True", "1900-01-11 12:00:00.000",
        "11/01/1900", "1900-01-11 12:00:00.000", "12,5", "1900-01-11", "12:00:00",
        "1900-01-11 12:00:00", "12.5", "12.5"}},
      {"currency",
       "c := 12.5;",
       "c",
       {"12.5", "12.5", "12.5", "False", "True", kNotDouble, "False", kNotDate, kNotDate, kNotDate,
        kNotDouble, kRefused, kRefused, kRefused, "12.5", "12.5"}},
      {"decimal",
       "w := GetParam('NUM').Value;",
       "w",
       {"12.5", "12.5", "12.5", "False", "True", kNotDouble, "True", kNotDate, kNotDate, kNotDate,
        kNotDouble, kRefused, kRefused, kRefused, "12.5", "12.5"}},
      {"text",
       "s := 'abc';",
       "s",
       {"abc", "abc", "abc", "False", "True", kNotDouble, "True", kNotDate, kNotDate, kNotDate,
        kNotDouble, kRefused, kRefused, kRefused, "abc", "abc"}},
      {"date",
       "t := EncodeDate(2026, 3, 1);",
       "t",
       {"01/03/2026", "01/03/2026", "01/03/2026", "False", "True", "02/03/2026", "True",
        "2026-03-01 00:00:00.000", "01/03/2026", "2026-03-01 00:00:00.000", "46082", "2026-03-01",
        "00:00:00", "2026-03-01 00:00:00", "2026-03-01 00:00:00", "2026-03-01 00:00:00"}},
      {"whole moment",
       "t := EncodeDate(2026, 3, 1) + EncodeTime(10, 0, 0, 0);",
       "t",
       {"01/03/2026 10:00:00", "01/03/2026 10:00:00", "01/03/2026 10:00:00", "False", "True",
        "02/03/2026 10:00:00", "True", "2026-03-01 10:00:00.000", "01/03/2026",
        "2026-03-01 10:00:00.000", "46082,4166666667", "2026-03-01", "10:00:00",
        "2026-03-01 10:00:00", "2026-03-01 10:00:00", "2026-03-01 10:00:00"}},
      {"fractional moment",
       "t := EncodeDate(2026, 3, 1) + EncodeTime(10, 0, 0, 250);",
       "t",
       {"01/03/2026 10:00:00", "01/03/2026 10:00:00", "01/03/2026 10:00:00", "False", "True",
        "02/03/2026 10:00:00", "True", "2026-03-01 10:00:00.250", "01/03/2026",
        "2026-03-01 10:00:00.250", "46082,4166695602", "2026-03-01", "10:00:00.25",
        "2026-03-01 10:00:00.25", "2026-03-01 10:00:00", "2026-03-01 10:00:00"}},
      {"group timestamp of half a second",
       "w := GetParam('TS').Value;",
       "w",
       {"01/03/2026 10:00:00", "01/03/2026 10:00:00", "01/03/2026 10:00:00", "False", "True",
        "02/03/2026 10:00:00", "True", "2026-03-01 10:00:00.500", "01/03/2026",
        "2026-03-01 10:00:00.500", "46082,4166724537", "2026-03-01", "10:00:00.5",
        "2026-03-01 10:00:00.5", "2026-03-01 10:00:00", "2026-03-01 10:00:00"}},
      {"group timestamp of microseconds",
       "w := GetParam('TSU').Value;",
       "w",
       {"01/03/2026 10:00:00", "01/03/2026 10:00:00", "01/03/2026 10:00:00", "False", "True",
        "02/03/2026 10:00:00", "True", "2026-03-01 10:00:00.123", "01/03/2026",
        "2026-03-01 10:00:00.123", "46082,4166680903", "2026-03-01", "10:00:00.123456",
        "2026-03-01 10:00:00.123456", "2026-03-01 10:00:00", "2026-03-01 10:00:00"}},
      {"time",
       "t := EncodeTime(10, 30, 0, 0);",
       "t",
       {"30/12/1899 10:30:00", "30/12/1899 10:30:00", "30/12/1899 10:30:00", "False", "True",
        "31/12/1899 10:30:00", "True", "1899-12-30 10:30:00.000", "30/12/1899",
        "1899-12-30 10:30:00.000", "0,4375", "1899-12-30", "10:30:00", "1899-12-30 10:30:00",
        "1899-12-30 10:30:00", "1899-12-30 10:30:00"}},
      {"fractional time",
       "t := EncodeTime(10, 30, 0, 250);",
       "t",
       {"30/12/1899 10:30:00", "30/12/1899 10:30:00", "30/12/1899 10:30:00", "False", "True",
        "31/12/1899 10:30:00", "True", "1899-12-30 10:30:00.250", "30/12/1899",
        "1899-12-30 10:30:00.250", "0,437502893518519", "1899-12-30", "10:30:00.25",
        "1899-12-30 10:30:00.25", "1899-12-30 10:30:00", "1899-12-30 10:30:00"}},
      {"boolean",
       "b := True;",
       "b",
       {"-1", "-1", "-1", "False", "True", "0", "True", "1899-12-29 00:00:00.000", "29/12/1899",
        "1899-12-29 00:00:00.000", "-1", kRefused, kRefused, kRefused, "-1", "-1"}},
      {"null",
       "w := Null;",
       "w",
       {"", "", "", "True", "False", "", "True",
        "!Could not convert variant of type (Null) into type (Date)",
        "!Could not convert variant of type (Null) into type (Date)",
        "!Could not convert variant of type (Null) into type (Date)",
        "!Could not convert variant of type (Null) into type (Double)", "", "", "", "", ""}},
  };
  // A currency or decimal reads back as the number it was, as a float does; a text marker takes
  // a moment's fraction of a second, which the driver drops from a TIMESTAMP structure.
  const struct {
    const char* kind;
    const char* reader;
    const char* now;
  } changed[] = {
      {"currency", "Value", "12,5"},
      {"currency", "plus one", "13,5"},
      {"currency", "equals the value given", "True"},
      {"currency", "FormatDateTime", "1900-01-11 12:00:00.000"},
      {"currency", "DateToStr", "11/01/1900"},
      {"currency", "TDateTime variable", "1900-01-11 12:00:00.000"},
      {"currency", "Double variable", "12,5"},
      {"currency", "date marker", "1900-01-11"},
      {"currency", "time marker", "12:00:00"},
      {"currency", "timestamp marker", "1900-01-11 12:00:00"},
      {"decimal", "Value", "12,5"},
      {"decimal", "plus one", "13,5"},
      {"decimal", "FormatDateTime", "1900-01-11 12:00:00.000"},
      {"decimal", "DateToStr", "11/01/1900"},
      {"decimal", "TDateTime variable", "1900-01-11 12:00:00.000"},
      {"decimal", "Double variable", "12,5"},
      {"decimal", "date marker", "1900-01-11"},
      {"decimal", "time marker", "12:00:00"},
      {"decimal", "timestamp marker", "1900-01-11 12:00:00"},
      {"fractional moment", "text marker", "2026-03-01 10:00:00.25"},
      {"fractional moment", "varchar marker", "2026-03-01 10:00:00.25"},
      {"group timestamp of half a second", "text marker", "2026-03-01 10:00:00.5"},
      {"group timestamp of half a second", "varchar marker", "2026-03-01 10:00:00.5"},
      {"group timestamp of microseconds", "text marker", "2026-03-01 10:00:00.123456"},
      {"group timestamp of microseconds", "varchar marker", "2026-03-01 10:00:00.123456"},
      {"fractional time", "text marker", "1899-12-30 10:30:00.25"},
      {"fractional time", "varchar marker", "1899-12-30 10:30:00.25"},
  };
  for (const auto& kind : kinds) {
    for (std::size_t i = 0; i < kReaderCount; ++i) {
      const TReader& reader = kReaders[i];
      SCOPED_TRACE(std::string(kind.name) + " by " + reader.name);
      std::string expected = kind.before[i];
      for (const auto& c : changed) {
        if (std::string(c.kind) == kind.name && std::string(c.reader) == reader.name)
          expected = c.now;
      }
      EXPECT_EQ(Read(kind.code, kind.var, reader, {"NUM", "TS", "TSU"}), expected);
    }
  }
}

// A script's own reading of a parameter's text as a number.
constexpr TReader kStrToFloat = {"StrToFloat of GetParamValue", "",
                                 "FloatToStr(StrToFloat(GetParamValue('P')))"};

// Floats as users hold them (computed, round, small, negative; from the group row's double,
// real and money columns) given to a new parameter, by every reader and the script's own
// StrToFloat of its text, under '.' and under a ',' that an earlier script of the run left:
// every cell is what the readers gave before text parameters remembered numbers. The texts are the
// number's FloatToStr text under the separator in force, which StrToFloat reads back; a text column
// gets every digit with '.'.
TEST_F(ScriptParamKinds, FloatsGivenToANewParameterReadBackAsTheNumbersTheyAre) {
  IMP_REQUIRE_PG(pg);
  Connect(pg);
  constexpr std::size_t kCount = kReaderCount + 1;
  std::array<TReader, kCount> readers{};
  std::copy(std::begin(kReaders), std::end(kReaders), readers.begin());
  readers[kReaderCount] = kStrToFloat;
  const struct {
    const char* name;
    const char* code;
    const char* var;
    std::array<const char*, kCount> point, comma;
  } kinds[] = {
      {"computed from a group double",
       "f := GetParam('PESO').Value * 100;",
       "f",
       {"435", "435", "435", "False", "True", "436", "True", "1901-03-10 00:00:00.000",
        "10/03/1901", "1901-03-10 00:00:00.000", "435", "1901-03-09", "00:00:00",
        "1901-03-10 00:00:00", "434.99999999999994", "434.99999999999994", "435"},
       {"435", "435", "435", "False", "True", "436", "True", "1901-03-10 00:00:00.000",
        "10/03/1901", "1901-03-10 00:00:00.000", "435", "1901-03-09", "00:00:00",
        "1901-03-10 00:00:00", "434.99999999999994", "434.99999999999994", "435"}},
      {"product of a group double",
       "f := GetParam('UNIT').Value * 1.23;",
       "f",
       {"12.2877", "12.2877", "12.2877", "False", "True", "13.2877", "True",
        "1900-01-11 06:54:17.280", "11/01/1900", "1900-01-11 06:54:17.280", "12.2877", "1900-01-11",
        "06:54:17.28", "1900-01-11 06:54:17.28", "12.287700000000001", "12.287700000000001",
        "12.2877"},
       {"12,2877", "12,2877", "12,2877", "False", "True", "13,2877", "True",
        "1900-01-11 06:54:17.280", "11/01/1900", "1900-01-11 06:54:17.280", "12,2877", "1900-01-11",
        "06:54:17.28", "1900-01-11 06:54:17.28", "12.287700000000001", "12.287700000000001",
        "12,2877"}},
      {"group double",
       "w := GetParam('PRECO').Value;",
       "w",
       {"12.5", "12.5", "12.5", "False", "True", "13.5", "True", "1900-01-11 12:00:00.000",
        "11/01/1900", "1900-01-11 12:00:00.000", "12.5", "1900-01-11", "12:00:00",
        "1900-01-11 12:00:00", "12.5", "12.5", "12.5"},
       {"12,5", "12,5", "12,5", "False", "True", "13,5", "True", "1900-01-11 12:00:00.000",
        "11/01/1900", "1900-01-11 12:00:00.000", "12,5", "1900-01-11", "12:00:00",
        "1900-01-11 12:00:00", "12.5", "12.5", "12,5"}},
      {"round",
       "f := 100000;",
       "f",
       {"100000", "100000", "100000", "False", "True", "100001", "True", "2173-10-14 00:00:00.000",
        "14/10/2173", "2173-10-14 00:00:00.000", "100000", "2173-10-14", "00:00:00",
        "2173-10-14 00:00:00", "100000", "100000", "100000"},
       {"100000", "100000", "100000", "False", "True", "100001", "True", "2173-10-14 00:00:00.000",
        "14/10/2173", "2173-10-14 00:00:00.000", "100000", "2173-10-14", "00:00:00",
        "2173-10-14 00:00:00", "100000", "100000", "100000"}},
      {"round millions",
       "f := 12000000;",
       "f",
       {"12000000", "12000000", "12000000", "False", "True", "12000001", "True",
        "34754-11-18 00:00:00.000", "18/11/34754", "34754-11-18 00:00:00.000", "12000000",
        kOutOfRange, "00:00:00", kOutOfRange, "12000000", "12000000", "12000000"},
       {"12000000", "12000000", "12000000", "False", "True", "12000001", "True",
        "34754-11-18 00:00:00.000", "18/11/34754", "34754-11-18 00:00:00.000", "12000000",
        kOutOfRange, "00:00:00", kOutOfRange, "12000000", "12000000", "12000000"}},
      {"small",
       "f := 0.0001;",
       "f",
       {"0.0001", "0.0001", "0.0001", "False", "True", "1.0001", "True", "1899-12-30 00:00:08.640",
        "30/12/1899", "1899-12-30 00:00:08.640", "0.0001", "1899-12-30", "00:00:08.64",
        "1899-12-30 00:00:08.64", "0.0001", "0.0001", "0.0001"},
       {"0,0001", "0,0001", "0,0001", "False", "True", "1,0001", "True", "1899-12-30 00:00:08.640",
        "30/12/1899", "1899-12-30 00:00:08.640", "0,0001", "1899-12-30", "00:00:08.64",
        "1899-12-30 00:00:08.64", "0.0001", "0.0001", "0,0001"}},
      {"negative",
       "f := -12000000.5;",
       "f",
       {"-12000000.5", "-12000000.5", "-12000000.5", "False", "True", "-11999999.5", "True",
        "0000-00-00 12:00:00.000", "00/00/0000", "0000-00-00 12:00:00.000", "-12000000.5",
        kOutOfRange, "12:00:00", kOutOfRange, "-12000000.5", "-12000000.5", "-12000000.5"},
       {"-12000000,5", "-12000000,5", "-12000000,5", "False", "True", "-11999999,5", "True",
        "0000-00-00 12:00:00.000", "00/00/0000", "0000-00-00 12:00:00.000", "-12000000,5",
        kOutOfRange, "12:00:00", kOutOfRange, "-12000000.5", "-12000000.5", "-12000000,5"}},
      {"group real",
       "w := GetParam('BIG_REAL').Value;",
       "w",
       {"2000000", "2000000", "2000000", "False", "True", "2000001", "True",
        "7375-10-23 00:00:00.000", "23/10/7375", "7375-10-23 00:00:00.000", "2000000", "7375-10-23",
        "00:00:00", "7375-10-23 00:00:00", "2000000", "2000000", "2000000"},
       {"2000000", "2000000", "2000000", "False", "True", "2000001", "True",
        "7375-10-23 00:00:00.000", "23/10/7375", "7375-10-23 00:00:00.000", "2000000", "7375-10-23",
        "00:00:00", "7375-10-23 00:00:00", "2000000", "2000000", "2000000"}},
      {"group money",
       "w := GetParam('BIG_MONEY').Value;",
       "w",
       {"25000000", "25000000", "25000000", "False", "True", "25000001", "True",
        "70347-09-03 00:00:00.000", "03/09/70347", "70347-09-03 00:00:00.000", "25000000",
        "4811-09-03", "00:00:00", "4811-09-03 00:00:00", "25000000", "25000000", "25000000"},
       {"25000000", "25000000", "25000000", "False", "True", "25000001", "True",
        "70347-09-03 00:00:00.000", "03/09/70347", "70347-09-03 00:00:00.000", "25000000",
        "4811-09-03", "00:00:00", "4811-09-03 00:00:00", "25000000", "25000000", "25000000"}},
  };
  for (const bool comma : {false, true}) {
    const TFormatSettingsGuard guard;
    UseDayMonthYearAndComma();
    if (!comma) {
      FormatSettings().DecimalSeparator = '.';
      FormatSettings().ThousandSeparator = ',';
    }
    for (const auto& kind : kinds) {
      for (std::size_t i = 0; i < kCount; ++i) {
        const TReader& reader = readers[i];
        SCOPED_TRACE(std::string(comma ? "',' " : "'.' ") + kind.name + " by " + reader.name);
        EXPECT_EQ(
            Read(kind.code, kind.var, reader, {"PESO", "UNIT", "PRECO", "BIG_REAL", "BIG_MONEY"}),
            comma ? kind.comma[i] : kind.point[i]);
      }
    }
  }
}

// A moment given to a fixed-char run parameter keeps its time of day and fraction for every
// reader; before, the parameter held the date text alone, and a time marker took midnight.
// A whole number is no time for any parameter: psqlODBC would bind it as midnight.
TEST_F(ScriptParamKinds, AMomentGivenToAFixedCharParameterReadsBackWhole) {
  IMP_REQUIRE_PG(pg);
  Connect(pg);
  const TFormatSettingsGuard guard;
  UseDayMonthYearAndComma();
  const struct {
    const char* name;
    const char* code;
    const char* var;
    std::array<const char*, kReaderCount> now;
  } kinds[] = {
      {"date",
       "t := EncodeDate(2026, 3, 1);",
       "t",
       {"01/03/2026", "01/03/2026", "01/03/2026", "False", "True", "02/03/2026", "True",
        "2026-03-01 00:00:00.000", "01/03/2026", "2026-03-01 00:00:00.000", "46082", "2026-03-01",
        "00:00:00", "2026-03-01 00:00:00", "2026-03-01 00:00:00", "2026-03-01 00:00:00"}},
      {"fractional moment",
       "t := EncodeDate(2026, 3, 1) + EncodeTime(10, 0, 0, 250);",
       "t",
       {"01/03/2026 10:00:00", "01/03/2026 10:00:00", "01/03/2026 10:00:00", "False", "True",
        "02/03/2026 10:00:00", "True", "2026-03-01 10:00:00.250", "01/03/2026",
        "2026-03-01 10:00:00.250", "46082,4166695602", "2026-03-01", "10:00:00.25",
        "2026-03-01 10:00:00.25", "2026-03-01 10:00:00.25", "2026-03-01 10:00:00.25"}},
      {"integer",
       "i := 12;",
       "i",
       {"12", "12", "12", "False", "True", "13", "True", "1900-01-11 00:00:00.000", "11/01/1900",
        "1900-01-11 00:00:00.000", "12", kRefused, kRefused, kRefused, "12", "12"}},
  };
  for (const auto& kind : kinds) {
    for (std::size_t i = 0; i < kReaderCount; ++i) {
      SCOPED_TRACE(std::string(kind.name) + " by " + kReaders[i].name);
      EXPECT_EQ(Read(kind.code, kind.var, kReaders[i], {"P"}), kind.now[i]);
    }
  }
}

}  // namespace
}  // namespace imp::script
