// The editors on the test database: defaults written as SQL, and list queries fed by a
// master editor or by the user parameters.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QWidget>

#include "dac/DACComponents.h"
#include "dac/ZULMemTable.h"
#include "params/DateParam.h"
#include "params/MultiParam.h"
#include "params/ScalarParams.h"
#include "params/SelectParams.h"
#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"
#include "tests/dac/DACSupport.h"

namespace imp {
namespace {

// Prints a null Variant as "(null)", so an expectation can tell a null value from an empty string.
// Any other value goes through VarToStr.
std::string Text(const Variant& value) { return value.IsNull() ? "(null)" : VarToStr(value); }

TEST(ParamKindsPg, DefaultsWrittenAsSQLTakeTheFirstFieldOfTheQuery) {
  IMP_REQUIRE_PG(pg);
  pgtest::TPgDatabase db(pg);
  db->Open();
  const TFormatSettingsGuard settings;
  QWidget host;

  auto* ticked = new TDACParamCheckBox(&host);
  ticked->SetDatabase(&*db);
  // A default inside the <SQL> and <\SQL> markers runs as a query on the database set just before
  // it. The box is ticked by the query's 1 and cleared by its 0.
  ticked->SetDefaultValue(Variant("<SQL>select 1<\\SQL>"));
  EXPECT_TRUE(ticked->CheckBox()->isChecked());
  ticked->SetDefaultValue(Variant("<SQL>select 0<\\SQL>"));
  EXPECT_FALSE(ticked->CheckBox()->isChecked());

  struct Case {
    const char* name;
    TKind kind;
    const char* sql;
    const char* value;
  };
  // In "no row" the query returns nothing and the integer edit shows 0. The float cases with large
  // integers show that an Int64 edit keeps every digit. 1234567890123456 is below 2^53, and the
  // power of two past 2^53 is still exact as a double.
  const Case cases[] = {
      {"integer", eekInteger, "<SQL>select 41 + 1<\\SQL>", "42"},
      {"float", eekFloat, "<SQL>select cast(2.5 as double precision)<\\SQL>", "2.5"},
      {"text", eekNone, "<SQL>select 'a' || 'b'<\\SQL>", "ab"},
      {"no row", eekInteger, "<SQL>select 1 where false<\\SQL>", "0"},
      {"large integer", eekInt64, "<SQL>select cast(12345678901234567 as bigint)<\\SQL>",
       "12345678901234567"},
      {"large integer of a float code", eekInt64,
       "<SQL>select cast(1234567890123456 as double precision)<\\SQL>", "1234567890123456"},
      {"large integer of a float code past 2^53", eekInt64,
       "<SQL>select cast(72057594037927936 as double precision)<\\SQL>", "72057594037927936"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new edit owned by host, so a default from one case cannot reach the next.
    auto* edit = new TDACParamEdit(&host);
    edit->SetDatatype(c.kind);
    edit->SetDatabase(&*db);
    edit->SetDefaultValue(Variant(c.sql));
    EXPECT_EQ(Text(edit->GetValue()), c.value);
  }

  auto* date = new TDACParamData(&host);
  date->SetDatabase(&*db);
  date->SetDefaultValue(Variant("<SQL>select cast('2026-03-01' as date)<\\SQL>"));
  // The date editor's value is the day number alone, with no fraction for a time of day.
  EXPECT_EQ(date->GetValue().AsDouble(), EncodeDate(2026, 3, 1));
}

TEST(ParamKindsPg, ListQueriesTakeTheMastersValueAndTheUserDates) {
  IMP_REQUIRE_PG(pg);
  pgtest::TPgDatabase db(pg);
  db->Open();
  QWidget host;
  // Only North (2 March) and East (5 March) fall between the user dates of 1 and 7 March.
  const char* const rows =
      "(values (1, 'North', date '2026-03-02'), (2, 'South', date '2026-03-20'),"
      " (3, 'East', date '2026-03-05')) as t(code, name, day)";

  // The user's dates reach a single-select's query, typed as dates.
  auto* single = new TDACParamSingle(&host);
  single->SetDatabase(&*db);
  TDACParams user;
  // The parameters are matched by name to the :DATAINI and :DATAFIM markers. They are handed over
  // before SetValues runs the query.
  user.CreateParam(ftDate, "DATAINI", ptInput).SetAsDate(EncodeDate(2026, 3, 1));
  user.CreateParam(ftDate, "DATAFIM", ptInput).SetAsDate(EncodeDate(2026, 3, 7));
  single->SetUserParams(&user);
  single->SetValues(Variant(std::string("select code, name from ") + rows +
                            " where day between :DATAINI and :DATAFIM"));
  EXPECT_EQ(single->Table().RecordCount(), 2);
  // The query has no ORDER BY, so the rows follow the text column, and East comes before North.
  EXPECT_EQ(Text(single->GetValue()), "3");  // ordered by the name: East first

  // A master editor's value feeds every parameter of the multi-select's query.
  auto* multi = new TDACParamMulti(&host);
  multi->SetDatabase(&*db);
  multi->SetDataSource(single);
  // The master's default 1 picks North. The multi-select's :M then receives 1, and code <> 1 keeps
  // South (2) and East (3), listed by name as 3, 2.
  single->SetDefaultValue(Variant("1"));
  multi->SetValues(Variant(std::string("select code, name from ") + rows + " where code <> :M"));
  EXPECT_EQ(multi->GetTextValues(), "3, 2");
  // The multi-select is freed before the host, while the single-select it reads from still exists.
  delete multi;
}

}  // namespace
}  // namespace imp
