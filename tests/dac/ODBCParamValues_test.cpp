// Parameter values on their way to the private PostgreSQL cluster: exact numerics through
// repeated markers and copies, values kept over a new SQL text, dates given as text.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dac/ODBCApi.h"
#include "dac/ODBCQuery.h"
#include "dac/ODBCStatement.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "rtl/data/Params.h"
#include "tests/dac/PgSupport.h"

namespace imp {
namespace {

using pgtest::PgConnect;
using pgtest::RunSQL;

constexpr const char* kExact = "12345678901234.567891";

// The second marker of a repeated name and a copied collection carry every digit.
TEST(ODBCParamValues, NumericCopiesKeepEveryDigit) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  RunSQL(*connection, "create temporary table exact (n numeric(30,6))");
  RunSQL(*connection, std::string("insert into exact values (") + kExact + ")");

  TODBCQuery repeated;
  repeated.SetConnection(connection.get());
  repeated.SetSQL("select count(*) as c from exact where n = :n and n >= :n");
  ASSERT_EQ(repeated.Params().Count(), 2);
  repeated.Params()[0].SetAsString(kExact);
  repeated.Open();
  EXPECT_EQ(repeated.FieldByName("c")->AsInteger(), 1);

  TODBCQuery copied;
  copied.SetConnection(connection.get());
  copied.SetSQL("select count(*) as c from exact where n = :n");
  copied.Params()[0].SetAsString("1");
  copied.SetParams(repeated.Params());
  EXPECT_EQ(copied.Params()[0].AsString(), kExact);
  copied.Open();
  EXPECT_EQ(copied.FieldByName("c")->AsInteger(), 1);
  copied.Close();

  // Carried over a new SQL text and described again.
  copied.SetSQL("select count(*) as c from exact where :n = n");
  EXPECT_EQ(copied.Params()[0].AsString(), kExact);
  copied.Open();
  EXPECT_EQ(copied.FieldByName("c")->AsInteger(), 1);
}

// A repeated name gives every marker the first one's value, whatever its type.
TEST(ODBCParamValues, RepeatedMarkersShareValuesOfEveryType) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  RunSQL(*connection,
         "create temporary table kinds (s varchar(20), f double precision, n numeric(12,4), "
         "d date, ts timestamp)");
  RunSQL(*connection,
         "insert into kinds values ('Olá', 2.75, 1234.5678, '2024-02-29', "
         "'2024-02-29 13:45:10')");
  struct Case {
    const char* column;
    std::function<void(TODBCParam&)> set;
  };
  const Case cases[] = {
      {"s", [](TODBCParam& p) { p.SetAsString("Olá"); }},
      {"f", [](TODBCParam& p) { p.SetAsFloat(2.75); }},
      {"n", [](TODBCParam& p) { p.SetAsString("1234.5678"); }},
      {"d", [](TODBCParam& p) { p.SetAsDate(EncodeDate(2024, 2, 29)); }},
      {"ts",
       [](TODBCParam& p) { p.SetAsDateTime(EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 10, 0)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    TODBCQuery query;
    query.SetConnection(connection.get());
    query.SetSQL(std::string("select count(*) as c from kinds where ") + c.column + " = :v and " +
                 c.column + " >= :V and " + c.column + " <= :v");
    ASSERT_EQ(query.Params().Count(), 3);
    c.set(query.Params()[0]);
    query.Open();
    EXPECT_EQ(query.FieldByName("c")->AsInteger(), 1);
  }
}

// A marker used twice gives its later uses the first one's exact value, whatever their type.
TEST(ODBCParamValues, RepeatedMarkersCarryExactNumbersIntoEveryUse) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  RunSQL(*connection,
         "create temporary table pv (n20 numeric(20,0), n30 numeric(30,6), b bigint, "
         "s varchar(30))");
  constexpr const char* kWhole = "12345678901234567";
  struct Case {
    const char* name;
    const char* sql;
    const char* value;  // as every column reads back
    std::function<void(TODBCParam&)> set;
  };
  const Case cases[] = {
      {"whole number into numeric and bigint",
       "insert into pv (n20, b) select :v, cast(:v as bigint)", kWhole,
       [](TODBCParam& p) { p.SetAsLargeInt(12345678901234567); }},
      {"text into numeric and bigint", "insert into pv (n20, b) select :v, cast(:v as bigint)",
       kWhole, [&](TODBCParam& p) { p.SetAsString(kWhole); }},
      {"whole number into numeric and varchar", "insert into pv (n20, s) values (:v, :v)", kWhole,
       [](TODBCParam& p) { p.SetAsLargeInt(12345678901234567); }},
      {"fraction into numeric and varchar", "insert into pv (n30, s) values (:v, :v)", kExact,
       [](TODBCParam& p) { p.SetAsString(kExact); }},
  };
  for (const bool prepare : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (prepare ? ", prepared" : ""));
      RunSQL(*connection, "delete from pv");
      TODBCStatement insert;
      insert.SetConnection(connection.get());
      insert.SetSQL(c.sql);
      if (prepare) insert.Prepare();
      ASSERT_EQ(insert.Params().Count(), 2);
      c.set(insert.Params()[0]);
      insert.Execute();
      TODBCStatement read;
      read.SetConnection(connection.get());
      read.SetSQL(
          "select coalesce(cast(n20 as varchar), cast(n30 as varchar)) as n, "
          "coalesce(cast(b as varchar), s) as other from pv");
      read.Execute();
      EXPECT_EQ(read.Cursor().Columns().ColumnByName("n").AsString(), c.value);
      EXPECT_EQ(read.Cursor().Columns().ColumnByName("other").AsString(), c.value);
    }
  }
}

// Every use of a repeated marker takes the value as it was given, converted as a single use
// of its type converts it, whatever an earlier use narrowed it to.
TEST(ODBCParamValues, RepeatedMarkersConvertTheGivenValueForEachUse) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  RunSQL(*connection, "create temporary table moments (ts timestamp, d date)");
  RunSQL(*connection, "insert into moments values ('2024-02-29 13:45:10', '2024-02-29')");
  const TDateTime stamp = EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 10, 0);
  const auto setStamp = [stamp](TODBCParam& p) { p.SetAsDateTime(stamp); };
  struct Case {
    const char* name;
    const char* sql;
    const char* marker;
    std::function<void(TODBCParam&)> set;
    const char* value;
  };
  const Case cases[] = {
      {"timestamp, date, timestamp",
       "select cast(count(*) as varchar) as v from moments where ts >= :t and d >= :t and ts = :t",
       "t", setStamp, "1"},
      {"date first", "select cast(count(*) as varchar) as v from moments where d = :t and ts = :t",
       "t", setStamp, "1"},
      {"four uses",
       "select cast(count(*) as varchar) as v from moments "
       "where d <= :t and ts = :t and d = :t and ts >= :t",
       "t", setStamp, "1"},
      {"float through numeric, bigint, numeric",
       "select cast(:v as numeric(10,2)) || ' ' || cast(:v as bigint) || ' ' || "
       "cast(:v as numeric(10,2)) as v",
       "v", [](TODBCParam& p) { p.SetAsFloat(12.75); }, "12.75 12 12.75"},
      {"whole text through bigint and numeric",
       "select cast(:v as bigint) || ' ' || cast(:v as numeric(10,2)) as v", "v",
       [](TODBCParam& p) { p.SetAsString("12"); }, "12 12.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TODBCQuery query;
    query.SetConnection(connection.get());
    query.SetSQL(c.sql);
    c.set(query.Params().ParamByName(c.marker));
    query.Open();
    EXPECT_EQ(query.FieldByName("v")->AsString(), c.value);
  }

  // Refused where the single use refuses.
  TODBCQuery single;
  single.SetConnection(connection.get());
  single.SetSQL("select cast(:v as bigint) as v");
  std::string refusal;
  try {
    single.Params().ParamByName("v").SetAsString("12.75");
  } catch (const std::exception& e) {
    refusal = e.what();
  }
  ASSERT_FALSE(refusal.empty());
  for (const char* sql : {"select cast(:v as numeric(10,2)) as a, cast(:v as bigint) as b, "
                          "cast(:v as numeric(10,2)) as c",
                          "select cast(:v as numeric(10,2)) as a, cast(:v as bigint) as b"}) {
    SCOPED_TRACE(sql);
    TODBCQuery query;
    query.SetConnection(connection.get());
    query.SetSQL(sql);
    query.Params().ParamByName("v").SetAsString("12.75");
    try {
      query.Open();
      ADD_FAILURE() << "opened with b = " << query.FieldByName("b")->AsString();
    } catch (const std::exception& e) {
      EXPECT_EQ(e.what(), refusal);
    }
  }
}

// A marker followed by a PostgreSQL cast is named without it; the cast's "::" is read as every
// "::" is, so the statement fails instead of running with a marker no value reaches.
TEST(ODBCParamValues, AMarkerBeforeADoubleColonIsNamedWithoutIt) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  TParams given;
  given.CreateParam(ftInteger, "A", ptInput).SetAsInteger(5);
  given.CreateParam(ftDate, "DATAINI", ptInput).SetAsDateTime(EncodeDate(2024, 1, 1));
  const struct {
    const char* sql;
    bool positional;
  } cases[] = {{"select coalesce(cast(:A::text as varchar), 'NULL') as v", false},
               {"select count(*) as v from pg_ts_parser where now() >= :DATAINI::date", false},
               {"select cast(:A::numeric(10,2) as varchar) as v", false},
               {"select coalesce(cast(?::text as varchar), 'NULL') as v", true}};
  for (const bool paramCheck : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.sql) + (paramCheck ? "" : ", parameter checking off"));
      TODBCStatement statement;
      statement.SetConnection(connection.get());
      statement.ParamCheck = paramCheck;
      statement.SetSQL(c.sql);
      if (paramCheck) {
        ASSERT_EQ(statement.Params().Count(), 1);
        EXPECT_EQ(statement.Params()[0].Name().find(':'), std::string::npos);
        statement.Params().AssignValues(given);
        if (c.positional) statement.Params()[0].SetAsInteger(5);
      }
      try {
        statement.Execute();
        ADD_FAILURE() << "ran: " << statement.Cursor().Columns()[1].AsString();
      } catch (const EODBCError& e) {
        // Without parameter checking the driver itself sees the "?" and wants its value.
        ASSERT_GE(e.Count(), 1);
        EXPECT_EQ(e.DiagRecs()[0].SQLState(), paramCheck || !c.positional ? "42601" : "07002");
      }
    }
  }
}

TEST(ODBCParamValues, ValuesCarryOverANewSQLText) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  TODBCQuery query;
  query.SetConnection(connection.get());
  query.SetSQL("select cast(:x as integer) as v");
  query.Params().ParamByName("x").SetAsInteger(41);
  query.SetSQL("select cast(:x as integer) + 1 as v, cast(:y as integer) as w");
  query.Open();
  EXPECT_EQ(query.FieldByName("v")->AsInteger(), 42);
  EXPECT_TRUE(query.FieldByName("w")->IsNull());
  query.Close();

  TODBCStatement statement;
  statement.SetConnection(connection.get());
  statement.SetSQL("select cast(:x as varchar) as v");
  statement.Params().ParamByName("x").SetAsString("kept");
  statement.SetSQL("select cast(:x as varchar) || '!' as v");
  statement.Execute();
  EXPECT_EQ(statement.Cursor().Columns().ColumnByName("v").AsString(), "kept!");
}

// A float on a text-typed marker, given before or after the statement describes it, is stored
// as its shortest text with '.' whatever the process separator (psqlODBC writes a bound double
// with 17 digits), a single as its own, laid out as FloatToStr lays it out: round numbers
// without an exponent; numeric and float columns take the values as before.
TEST(ODBCParamValues, FloatsOnTextMarkersGoAsTheirShortestText) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  RunSQL(*connection,
         "create temporary table floats (k integer, t text, v varchar(30), c char(30), "
         "n numeric, f float8)");
  struct TCase {
    const char* name;
    Variant value;
    const char* text;
    const char* numbers;  // numeric|float8, or nullptr when not given to them
  };
  volatile double hundred = 100;  // computed at run time, as a script computes it
  const TCase cases[] = {
      {"two decimals", Variant(1234.56), "1234.56", "1234.56|1234.56"},
      {"a tenth", Variant(0.1), "0.1", "0.1|0.1"},
      {"a sum off the decimal", Variant(0.7 + 0.1), "0.7999999999999999", "0.8|0.7999999999999999"},
      {"a product off the decimal", Variant(4.35 * hundred), "434.99999999999994", nullptr},
      {"round", Variant(100000.0), "100000", "100000|100000"},
      {"round millions", Variant(12000000.0), "12000000", "12000000|12000000"},
      {"thirteen digits", Variant(5601234000000.0), "5601234000000", "5601234000000|5601234000000"},
      {"small", Variant(0.0001), "0.0001", "0.0001|0.0001"},
      {"negative", Variant(-2500000.0), "-2500000", "-2500000|-2500000"},
      {"a sixteen-digit code", Variant(1234567890123456.0), "1234567890123456", nullptr},
      {"a seventeen-digit code", Variant(12345678901234568.0), "12345678901234568", nullptr},
      {"2^56, its own digits", Variant(72057594037927936.0), "72057594037927936", nullptr},
      {"1e17, as FloatToStr writes it", Variant(1e17), "1E17", nullptr},
      {"below a ten-thousandth, as FloatToStr writes it", Variant(-2.5e-7), "-2.5E-7", nullptr},
      {"a single", Variant::FromSingle(0.1f), "0.1", nullptr},
      {"a round single", Variant::FromSingle(2000000.0f), "2000000", nullptr},
  };
  const char* const insert = "insert into floats values (:k, :t, :v, :c, :n, :f)";
  const auto give = [](TODBCParams& params, const TCase& c, int k) {
    params.ParamByName("k").SetAsInteger(k);
    for (const char* name : {"t", "v", "c"}) params.ParamByName(name).SetValue(c.value);
    if (c.numbers == nullptr) return;
    for (const char* name : {"n", "f"}) params.ParamByName(name).SetValue(c.value);
  };
  for (const char separator : {'.', ','}) {
    const TFormatSettingsGuard guard;
    FormatSettings().DecimalSeparator = separator;
    FormatSettings().ThousandSeparator = separator == ',' ? '.' : ',';
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(1, separator) + " " + c.name);
      RunSQL(*connection, "delete from floats");
      // After the description: a connected query describes its markers with its SQL text.
      TODBCQuery described;
      described.SetConnection(connection.get());
      described.SetSQL(insert);
      give(described.Params(), c, 1);
      described.ExecSQL();
      // Before it: the description converts the value to the marker's type.
      TODBCStatement undescribed;
      undescribed.SetSQL(insert);
      give(undescribed.Params(), c, 2);
      undescribed.SetConnection(connection.get());
      undescribed.Execute();

      TODBCQuery read;
      read.SetConnection(connection.get());
      read.SetSQL(
          "select cast(t || '|' || v || '|' || trim(c) || '|' || "
          "coalesce(cast(n as varchar(40)) || '|' || cast(f as varchar(40)), '-') "
          "as varchar(200)) as r from floats order by k");
      read.Open();
      const std::string text(c.text);
      const std::string expected =
          text + "|" + text + "|" + text + "|" + (c.numbers ? c.numbers : "-");
      for (const char* path : {"after the description", "before it"}) {
        SCOPED_TRACE(path);
        ASSERT_FALSE(read.Eof());
        EXPECT_EQ(read.FieldByName("r")->AsString(), expected);
        read.Next();
      }
    }
  }
}

// Text on date and timestamp parameters: the short date format, ISO forms, empty as NULL,
// anything else refused without storing a date.
TEST(ODBCParamValues, DateTextReadsOrIsRefused) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  TFormatSettingsGuard guard;
  FormatSettings().ShortDateFormat = "dd/mm/yyyy";
  FormatSettings().DateSeparator = '/';
  FormatSettings().TimeSeparator = ':';
  RunSQL(*connection, "create temporary table dated (d date, ts timestamp)");
  TODBCStatement insert;
  insert.SetConnection(connection.get());
  insert.SetSQL("insert into dated values (:d, :ts)");
  TODBCParams& params = insert.Params();
  ASSERT_EQ(params.ParamByName("d").SQLType, 91);
  ASSERT_EQ(params.ParamByName("ts").SQLType, 93);

  struct Case {
    const char* d;
    const char* ts;
    TDateTime date, stamp;
  };
  const TDateTime day = EncodeDate(2024, 1, 15);
  const TDateTime half = day + EncodeTime(10, 30, 0, 0);
  for (const Case& c : {Case{"2024-01-15", "2024-01-15 10:30:00", day, half},
                        Case{"15/01/2024", "15/01/2024 10:30:00", day, half},
                        Case{" 2024-01-15 ", "2024-01-15T10:30:00", day, half},
                        Case{"15/01/2024", "2024-01-15", day, day}}) {
    SCOPED_TRACE(c.d);
    params.ParamByName("d").SetAsString(c.d);
    params.ParamByName("ts").SetAsString(c.ts);
    EXPECT_EQ(params.ParamByName("d").AsDateTime(), c.date);
    EXPECT_EQ(params.ParamByName("ts").AsDateTime(), c.stamp);
  }

  params.ParamByName("d").SetAsString("");
  params.ParamByName("ts").SetAsString("");
  EXPECT_TRUE(params.ParamByName("d").IsNull());
  EXPECT_TRUE(params.ParamByName("ts").IsNull());
  insert.Execute();
  TODBCStatement count;
  count.SetConnection(connection.get());
  count.SetSQL("select count(*) as c from dated where d is null and ts is null");
  count.Execute();
  EXPECT_EQ(count.Cursor().Columns().ColumnByName("c").AsInteger(), 1);

  for (const char* bad : {"15.01.2024", "tomorrow", "2024-13-45", "31/02/2024"}) {
    SCOPED_TRACE(bad);
    for (const char* name : {"d", "ts"}) {
      TODBCParam& param = params.ParamByName(name);
      param.SetAsDate(day);
      try {
        param.SetAsString(bad);
        ADD_FAILURE() << "stored " << param.AsString();
      } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Invalid data conversion");
      }
      EXPECT_TRUE(param.IsNull());
    }
  }
}

// A time or date-time text with a fraction of a second in the key form ("yyyy-mm-dd
// hh:nn:ss.f", "hh:nn:ss.f") finds its row by every digit; a date parameter still refuses it.
TEST(ODBCParamValues, FractionalTimeTextKeepsEveryDigit) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  TFormatSettingsGuard guard;
  FormatSettings().ShortDateFormat = "dd/mm/yyyy";
  RunSQL(*connection, "create temporary table moments (ts timestamp, t time, n varchar(1))");
  RunSQL(*connection,
         "insert into moments values ('2026-03-01 10:00:00.123', '10:00:00.123', 'A'), "
         "('2026-03-01 10:00:00.123456', '10:00:00.123456', 'B'), "
         "('1800-01-01 10:00:00.000001', '10:00:00.000001', 'C')");
  struct Case {
    const char* column;
    const char* text;
    const char* found;
  };
  for (const Case& c :
       {Case{"ts", "2026-03-01 10:00:00.123456", "B"}, Case{"ts", " 2026-03-01 10:00:00.123 ", "A"},
        Case{"ts", "1800-01-01 10:00:00.000001", "C"}, Case{"t", "10:00:00.123456", "B"},
        Case{"t", "1899-12-30 10:00:00.000001", "C"}}) {
    SCOPED_TRACE(c.text);
    TODBCStatement select;
    select.SetConnection(connection.get());
    select.SetSQL(std::string("select string_agg(n, ',') as v from moments where ") + c.column +
                  " = :k");
    select.Params().ParamByName("k").SetAsString(c.text);
    select.Execute();
    EXPECT_EQ(select.Cursor().Columns().ColumnByName("v").AsString(), c.found);
  }

  TODBCStatement dated;
  dated.SetConnection(connection.get());
  dated.SetSQL("select cast(:d as date) as v");
  TODBCParam& param = dated.Params().ParamByName("d");
  ASSERT_EQ(param.SQLType, 91);
  try {
    param.SetAsString("2026-03-01 10:00:00.5");
    ADD_FAILURE() << "stored " << param.AsString();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Invalid data conversion");
  }
}

// A timestamp on a text-typed marker goes as a text that reads back as it: its fraction to
// the last digit, a time of day on a fixed-char marker too. Whole seconds on varying text,
// and a bare date on fixed char, go as before. The parameter itself reads back as the moment
// it was given, to the nanosecond, whatever text it holds.
TEST(ODBCParamValues, ATimestampOnATextMarkerKeepsItsFraction) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  TFormatSettingsGuard guard;
  FormatSettings().ShortDateFormat = "dd/mm/yyyy";
  FormatSettings().DateSeparator = '/';
  const TDateTime day = EncodeDate(2026, 3, 1);
  const TDateTime moment = day + EncodeTime(10, 0, 0, 123);
  const struct {
    const char* name;
    const char* marker;
    Variant value;
    const char* text;
  } cases[] = {
      {"varchar", "cast(:ts as varchar(40))", Variant::FromDate(moment, 456000),
       "2026-03-01 10:00:00.123456"},
      {"text", "cast(:ts as text)", Variant::FromDate(moment, 456000),
       "2026-03-01 10:00:00.123456"},
      {"char", "cast(:ts as char(30))", Variant::FromDate(moment, 456000),
       "2026-03-01 10:00:00.123456"},
      {"milliseconds", "cast(:ts as varchar(40))", Variant::FromDate(moment),
       "2026-03-01 10:00:00.123"},
      {"a nanosecond", "cast(:ts as varchar(40))",
       Variant::FromDate(day + EncodeTime(10, 0, 0, 0), 1), "2026-03-01 10:00:00.000000001"},
      {"whole seconds", "cast(:ts as varchar(40))",
       Variant::FromDate(day + EncodeTime(10, 0, 0, 0)), "2026-03-01 10:00:00"},
      {"whole seconds, char", "cast(:ts as char(30))",
       Variant::FromDate(day + EncodeTime(10, 0, 0, 0)), "2026-03-01 10:00:00"},
      {"a date, char", "cast(:ts as char(30))", Variant::FromDate(day), "01/03/2026"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TODBCStatement select;
    select.SetConnection(connection.get());
    select.SetSQL(std::string("select cast(trim(") + c.marker + ") as varchar(40)) as v");
    select.Params().ParamByName("ts").SetValue(c.value);
    select.Execute();
    EXPECT_EQ(select.Cursor().Columns().ColumnByName("v").AsString(), c.text);
    const Variant back = select.Params().ParamByName("ts").AsVariant();
    EXPECT_EQ(back.VarType(), varDate) << VarToStr(back);
    EXPECT_TRUE(back == c.value) << VarToStr(back);
    // No number, as of a timestamp.
    EXPECT_THROW(select.Params().ParamByName("ts").AsFloat(), EDatabaseError);
  }
  // A date given as a date to a fixed-char marker, too.
  TODBCStatement select;
  select.SetConnection(connection.get());
  select.SetSQL("select cast(trim(cast(:ts as char(30))) as varchar(40)) as v");
  select.Prepare();
  TODBCParam& ts = select.Params().ParamByName("ts");
  ts.SetAsDate(day);
  select.Execute();
  EXPECT_EQ(select.Cursor().Columns().ColumnByName("v").AsString(), "01/03/2026");
  EXPECT_EQ(ts.AsVariant().VarType(), varDate) << VarToStr(ts.AsVariant());
  EXPECT_EQ(ts.AsDateTime(), day);
}

}  // namespace
}  // namespace imp
