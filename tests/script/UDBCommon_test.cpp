// The application database helpers: the per-thread AppDatabase, the reader of the parameter
// dialog's answer, SQL fragments of a table and the ORDER BY editor.
#include "script/UDBCommon.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "dac/DACDatabase.h"
#include "dac/DACTransaction.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/StringList.h"
#include "tests/script/ScriptHostSupport.h"

namespace imp {
namespace {

// Sets the thread's AppDatabase for one test and clears it afterwards.
class TAppDatabaseGuard {
 public:
  explicit TAppDatabaseGuard(TDACDatabase* database) { SetAppDatabase(database); }
  ~TAppDatabaseGuard() { SetAppDatabase(nullptr); }
  TAppDatabaseGuard(const TAppDatabaseGuard&) = delete;
  TAppDatabaseGuard& operator=(const TAppDatabaseGuard&) = delete;
};

std::string Member(const std::string& name, const std::string& value) {
  return "<member> <name>" + name + "</name> <value>" + value + "</value>  </member>";
}

std::string Struct(const std::string& members) {
  return "<value>  <struct>" + members + "</struct> </value>";
}

TEST(UDBCommon, ReadsTheDialogsAnswerIntoParameters) {
  TDACParams params;
  params.CreateParam(ftString, "CITY", ptInput).SetAsString("old");
  ParamsFromXMLRPCStruct(
      Struct(Member("CITY", "<string>Évora e Faro</string>") + Member("COUNT", "<Int>42</Int>") +
             Member("BAD", "<int>4x</int>") + Member("BIG", "<i8>9000000000</i8>") +
             Member("RATE", "<double>2.5</double>") +
             Member("DAY", "<dateTime.iso8601>20240229T00:00:00</dateTime.iso8601>") +
             Member("EMPTY", "<string></string>") + Member("NOTYPE", "") +
             Member("OTHER", "<base64>eA==</base64>") + "<member><name></name></member>"),
      params);
  ASSERT_EQ(params.Count(), 9);
  EXPECT_EQ(&params[0], params.FindParam("CITY"));  // updated in place
  const struct {
    const char* name;
    TFieldType type;
    bool isNull;
    const char* text;
  } cases[] = {
      {"CITY", ftString, false, "Évora e Faro"},
      {"COUNT", ftInteger, false, "42"},
      {"BAD", ftInteger, false, "0"},
      {"BIG", ftLargeint, false, "9000000000"},
      {"RATE", ftFloat, false, "2.5"},
      {"EMPTY", ftString, true, ""},
      {"NOTYPE", ftUnknown, true, ""},
      {"OTHER", ftUnknown, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TDACParam& p = params.ParamByName(c.name);
    EXPECT_EQ(p.DataType(), c.type);
    EXPECT_EQ(p.IsNull(), c.isNull);
    EXPECT_EQ(p.AsString(), c.text);
  }
  EXPECT_EQ(params.ParamByName("DAY").AsDateTime(), EncodeDate(2024, 2, 29));
}

TEST(UDBCommon, ADateWithATimeOfDayKeepsTheTime) {
  TDACParams params;
  ParamsFromXMLRPCStruct(
      Struct(Member("T", "<dateTime.iso8601>18991230T14:05:09</dateTime.iso8601>") +
             Member("D", "<dateTime.iso8601>20240229T08:30:00</dateTime.iso8601>")),
      params);
  EXPECT_EQ(params.ParamByName("T").DataType(), ftDateTime);
  EXPECT_NEAR(params.ParamByName("T").AsDateTime(), EncodeTime(14, 5, 9, 0), 1e-9);
  EXPECT_NEAR(params.ParamByName("D").AsDateTime(),
              EncodeDate(2024, 2, 29) + EncodeTime(8, 30, 0, 0), 1e-9);
}

TEST(UDBCommon, DisplayAttributesReachInternalParametersOnly) {
  TDACParams params;
  const auto addInternal = [&](const char* name) -> TInternalParam& {
    auto param = std::make_unique<TInternalParam>();
    param->SetName(name);
    return dynamic_cast<TInternalParam&>(params.Add(std::move(param)));
  };
  addInternal("SHOWN");
  TInternalParam& kept = addInternal("KEPT");
  kept.Visible = kept.ReadOnly = true;
  addInternal("UNTYPED");
  const auto member = [](const char* name, const char* value, const char* extra) {
    return std::string("<member><name>") + name + "</name><value>" + value + "</value>" + extra +
           "</member>";
  };
  ParamsFromXMLRPCStruct(
      Struct(member("SHOWN", "<string>a</string>",
                    "<readonly>T</readonly><visible>TRUE</visible>"
                    "<displaylabel>Cidade</displaylabel>") +
             member("KEPT", "<int>1</int>", "<readonly>t</readonly>") +
             member("UNTYPED", "", "<readonly>T</readonly><visible>true</visible>") +
             member("NEW", "<string>b</string>", "<readonly>T</readonly>")),
      params);
  const struct {
    const char* name;
    bool readOnly, visible;
    const char* label;
  } cases[] = {
      {"SHOWN", true, true, "Cidade"},
      {"KEPT", false, true, "KEPT"},         // "t" is no true text; a missing child keeps
      {"UNTYPED", false, false, "UNTYPED"},  // no value: the member ends before its attributes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto& p = dynamic_cast<const TInternalParam&>(params.ParamByName(c.name));
    EXPECT_EQ(p.ReadOnly, c.readOnly);
    EXPECT_EQ(p.Visible, c.visible);
    EXPECT_EQ(p.DisplayLabel(), c.label);
  }
  EXPECT_EQ(params.ParamByName("SHOWN").AsString(), "a");
  EXPECT_EQ(dynamic_cast<TInternalParam*>(params.FindParam("NEW")), nullptr);
}

TEST(UDBCommon, KeepsEarlierValuesWhenADateIsMalformed) {
  TDACParams params;
  EXPECT_THROW(
      ParamsFromXMLRPCStruct(Struct(Member("A", "<int>1</int>") +
                                    Member("D", "<dateTime.iso8601>2024</dateTime.iso8601>") +
                                    Member("B", "<int>2</int>")),
                             params),
      Exception);
  EXPECT_EQ(params.ParamByName("A").AsInteger(), 1);
  EXPECT_EQ(params.FindParam("B"), nullptr);
  ParamsFromXMLRPCStruct("", params);
  ParamsFromXMLRPCStruct("<value><array></array></value>", params);
  EXPECT_EQ(params.Count(), 2);
}

TEST(UDBCommon, SetsOrReplacesTheOrderByClause) {
  const struct {
    const char* name;
    const char* sql;
    TDBType kind;
    const char* expected;
  } cases[] = {
      // The lines are joined with a line break after each, as the list's text.
      {"appended", "select a from t", DBPostgreSQL, "select a from t\r\n order by b desc\r\n"},
      {"replaced", "select a from t order by a", DBPostgreSQL,
       "select a from t order by b desc \r\n"},
      {"only that clause", "select a from t\norder by a, c\nunion select 1", DBPostgreSQL,
       "select a from t\r\norder by b desc union select 1\r\n"},
      {"a quoted name is no clause", "select \"order\", name from t", DBPostgreSQL,
       "select \"order\", name from t\r\n order by b desc\r\n"},
      {"the row limit stays", "select a from t\norder by a\nlimit 10", DBPostgreSQL,
       "select a from t\r\norder by b desc limit 10\r\n"},
      {"a bracket is code on PostgreSQL", "select array['a]'] as x, b from t order by b",
       DBPostgreSQL, "select array['a]'] as x, b from t order by b desc \r\n"},
      {"a dollar quote is a literal on PostgreSQL", "select $$it's$$ as x from t order by x",
       DBPostgreSQL, "select $$it's$$ as x from t order by b desc \r\n"},
      {"a bracketed name is no clause on SQL Server", "select [order] from t", DBMsSqlServer,
       "select [order] from t\r\n order by b desc\r\n"},
      {"appended after a last-line comment", "select a from t -- all", DBPostgreSQL,
       "select a from t -- all\r\n order by b desc\r\n"},
      {"replaced with the comment on its line", "select a from t\norder by a -- by a", DBPostgreSQL,
       "select a from t\r\norder by b desc \r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList sql;
    sql.SetText(c.sql);
    SetSQLOrderBy(sql, "b desc", sqltext::SQLDialectOf(c.kind));
    EXPECT_EQ(sql.Text(), c.expected);
  }
}

TEST(UDBCommon, AppDatabaseIsPerThreadAndRequired) {
  TDACDatabase database;
  const TAppDatabaseGuard guard(&database);
  EXPECT_EQ(AppDatabase(), &database);
  TDACDatabase* seen = &database;
  std::thread([&] { seen = AppDatabase(); }).join();
  EXPECT_EQ(seen, nullptr);
  SetAppDatabase(nullptr);
  TSQLParts parts;
  try {
    BuildSQLParts("T", false, "", parts);
    FAIL() << "no exception";
  } catch (const EAssertionFailed& e) {
    EXPECT_STREQ(e.what(), " AppDatabase = nil ");
  }
  EXPECT_THROW(NewAppTransaction(""), EAssertionFailed);
}

TEST(UDBCommon, BuildsTheSQLPartsOfATable) {
  IMP_REQUIRE_PG(pg);
  pgtest::TPgDatabase db(pg);
  db->Open();
  pgtest::RunSQL(*db, "drop table if exists parts_t");
  pgtest::RunSQL(*db,
                 "create table parts_t (id integer primary key, name varchar(20), "
                 "notes text, code integer)");
  db->ClearCache();  // connecting listed the tables before this one was made
  const TAppDatabaseGuard guard(&*db);
  TSQLParts parts;
  BuildSQLParts("parts_t", true, "A", parts);
  EXPECT_EQ(parts.PKWhere, "A.id = :id");
  EXPECT_EQ(parts.OldPKWhere, "A.id = :OLD_id");
  EXPECT_EQ(parts.Where, "A.id = :id AND A.name = :name AND A.notes = :notes AND A.code = :code");
  EXPECT_EQ(parts.OldWhere,
            "A.id = :OLD_id AND A.name = :OLD_name AND A.notes = :OLD_notes AND A.code = "
            ":OLD_code");
  EXPECT_EQ(parts.Update,
            "parts_t.id = :id, parts_t.name = :name, parts_t.notes = :notes, parts_t.code = :code");
  EXPECT_EQ(parts.InsertFields, "id, name, notes, code");
  EXPECT_EQ(parts.InsertParams, ":id, :name, :notes, :code");
  EXPECT_EQ(parts.SelectFields, " A.id, A.name, A.code");
  EXPECT_EQ(parts.BlobsFields, ", A.notes");

  TStringList filter;
  filter.Add("NOTES");
  filter.Add("CODE");
  BuildSQLParts("parts_t", false, "A", parts, &filter);
  EXPECT_EQ(parts.PKWhere, "id = :id");  // keys are not filtered
  EXPECT_EQ(parts.Update, "notes = :notes, code = :code");
  EXPECT_EQ(parts.BlobsFields, " notes");
  EXPECT_EQ(parts.SelectFields, ", code");

  EXPECT_EQ(GetTableSelectFields("parts_t"),
            " parts_t.id, parts_t.name, parts_t.code, parts_t.notes");
  try {
    BuildSQLParts("parts_none", true, "", parts);
    FAIL() << "no exception";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Table parts_none not found.");
  }
}

}  // namespace
}  // namespace imp
