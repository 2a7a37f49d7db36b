// The query data set: SQL, parameters, ExecSQL and the master-detail link, against the
// private PostgreSQL cluster.
#include "dac/ODBCQuery.h"

#include <gtest/gtest.h>

#include "tests/dac/PgSupport.h"

namespace imp {
namespace {

using pgtest::PgConnect;
using pgtest::RunSQL;

// Passes only if the action raises an EDatabaseError whose text is exactly message.
void ExpectDatabaseError(const std::function<void()>& action, const char* message) {
  try {
    action();
    ADD_FAILURE() << "no error, expected: " << message;
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), message);
  }
}

// Walks from First to Eof, so the query is left at Eof.
std::vector<std::string> Column(TODBCQuery& query, const char* field) {
  std::vector<std::string> values;
  for (query.First(); !query.Eof(); query.Next())
    values.push_back(query.FieldByName(field)->AsString());
  return values;
}

TEST(ODBCQuery, DetailFollowsItsMasterAsTheMasterMoves) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  RunSQL(*connection, "create temporary table m (id integer, name varchar(10))");
  RunSQL(*connection, "create temporary table d (master_id integer, v varchar(10))");
  RunSQL(*connection, "insert into m values (1, 'one'), (2, 'two')");
  RunSQL(*connection, "insert into d values (1, 'a'), (1, 'b'), (2, 'c')");
  TODBCQuery master;
  master.SetConnection(connection.get());
  master.SetSQL("select id, name from m order by id");
  TDataSource source;
  source.SetDataSet(&master);
  TODBCQuery detail;
  detail.SetConnection(connection.get());
  // The :ID marker takes the master field of the same name regardless of case, so each master move
  // reopens the detail on that id.
  detail.SetSQL("select v, master_id as id from d where master_id = :ID order by v");
  detail.SetDataSource(&source);
  master.Open();
  detail.Open();
  EXPECT_EQ(Column(detail, "v"), (std::vector<std::string>{"a", "b"}));
  master.Next();
  EXPECT_TRUE(detail.Active());
  EXPECT_EQ(Column(detail, "v"), (std::vector<std::string>{"c"}));
  master.First();
  EXPECT_EQ(Column(detail, "v"), (std::vector<std::string>{"a", "b"}));

  std::vector<TField*> masterFields, detailFields;
  // The link pairs the master's id with the detail's id, the alias of master_id.
  detail.GetDetailLinkFields(masterFields, detailFields);
  ASSERT_EQ(masterFields.size(), 1u);
  EXPECT_EQ(masterFields[0], master.FieldByName("id"));
  ASSERT_EQ(detailFields.size(), 1u);
  EXPECT_EQ(detailFields[0], detail.FieldByName("id"));
}

// The master's timestamps and times reach the detail's markers with every digit the columns
// hold; rows at the values cut to milliseconds must not be found in their place.
TEST(ODBCQuery, DetailFindsTheMastersTimesToTheMicrosecond) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  RunSQL(*connection, "create temporary table m (id integer, ts timestamp, t time)");
  RunSQL(*connection, "create temporary table d (ts timestamp, t time, v varchar(10))");
  RunSQL(*connection,
         "insert into m values (1, '2026-03-01 10:00:00.123456', '10:00:00.123456'), "
         "(2, '2026-03-01 10:00:00.000001', '00:00:00.000001'), "
         "(3, '2026-03-01 23:59:59.999999', '23:59:59.999999'), "
         "(4, '1850-06-01 10:00:00.123456', '10:00:00.999500')");
  // d holds each master row twice: once exact and once cut to milliseconds. For row 1,
  // 10:00:00.123456 cut to 10:00:00.123 must not match, so every digit of the master value has to
  // reach the marker.
  RunSQL(*connection,
         "insert into d select ts, t, 'exact ' || id from m union all "
         "select date_trunc('milliseconds', ts), cast(date_trunc('milliseconds', t) as time), "
         "'cut ' || id "
         "from m");
  TODBCQuery master;
  master.SetConnection(connection.get());
  master.SetSQL("select id, ts, t from m order by id");
  TDataSource source;
  source.SetDataSet(&master);
  // The second text names T first and TS twice, so markers bind by name and a repeated marker gets
  // the same value each time.
  for (const char* sql : {"select v from d where ts = :TS and t = :T order by v",
                          "select v from d where t = :T and ts = :TS and ts >= :TS order by v"}) {
    SCOPED_TRACE(sql);
    TODBCQuery detail;
    detail.SetConnection(connection.get());
    detail.SetSQL(sql);
    detail.SetDataSource(&source);
    master.Open();
    detail.Open();
    for (; !master.Eof(); master.Next()) {
      SCOPED_TRACE(master.FieldByName("id")->AsString());
      EXPECT_EQ(Column(detail, "v"),
                (std::vector<std::string>{"exact " + master.FieldByName("id")->AsString()}));
    }
    // Both are closed so the master reopens at its first row for the next text.
    detail.Close();
    master.Close();
  }
}

// The master's reals reach the detail's markers as reals: through a double, a real 0.3
// would compare as 0.29999999999999999 and find nothing. With declare-fetch, as the export
// connects, psqlODBC writes each value into the text with its type's cast.
TEST(ODBCQuery, DetailFindsTheMastersReals) {
  IMP_REQUIRE_PG(pg);
  const struct {
    const char* name;
    std::vector<std::string> settings;
  } cases[] = {{"prepared", {}}, {"declare-fetch", {"UseDeclareFetch=1", "Fetch=1000"}}};
  // Each case connects with its own driver settings: none, or declare-fetch with a fetch size.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto connection = PgConnect(pg, c.settings);
    RunSQL(*connection, "create temporary table m (k real)");
    RunSQL(*connection, "create temporary table d (k real, v varchar(20))");
    RunSQL(*connection, "insert into m values (0.3), (1.1), (16777216)");
    RunSQL(*connection, "insert into d select k, 'at ' || k from m");
    TODBCQuery master;
    master.SetConnection(connection.get());
    master.SetSQL("select k from m order by k");
    TDataSource source;
    source.SetDataSet(&master);
    TODBCQuery detail;
    detail.SetConnection(connection.get());
    detail.SetSQL("select v from d where k = :K");
    detail.SetDataSource(&source);
    master.Open();
    detail.Open();
    // For each master row in order, the detail finds exactly its own row; the texts are those the
    // server writes into 'at ' || k.
    for (const char* found : {"at 0.3", "at 1.1", "at 1.6777216e+07"}) {
      EXPECT_EQ(Column(detail, "v"), (std::vector<std::string>{found}));
      master.Next();
    }
  }
}

// psqlODBC's declare-fetch cursor adds ";fetch ..." after the text: a last line commented out
// reaches it with a line break after it, whether the text is prepared with its markers read,
// prepared as it stands or run at once.
TEST(ODBCQuery, ATextEndingInALineCommentRunsThroughADeclareFetchCursor) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg, {"UseDeclareFetch=1", "Fetch=1000"});
  RunSQL(*connection, "create temporary table stag (k varchar(5), v varchar(5))");
  RunSQL(*connection, "insert into stag values ('va', 'a'), ('vb', 'b')");
  const struct {
    const char* name;
    const char* sql;
    std::vector<std::string> rows;
  } cases[] = {
      {"a last line commented out",
       "select v as r from stag\n  -- where k = 'vb'\n  order by r",
       {"a", "b"}},
      {"the last line a comment",
       "select v as r from stag order by r\n  -- where k = 'vb'",
       {"a", "b"}},
      {"a comment after the code", "select v as r from stag order by r -- all", {"a", "b"}},
      {"dashes alone at the end", "select v as r from stag order by r --", {"a", "b"}},
      {"a marker before the comment", "select v as r from stag where k = :K -- one", {"b"}},
      {"dashes in a literal at the end", "select cast('--' as varchar(5)) as r", {"--"}},
      {"dashes in a dollar quote at the end", "select cast($$ --$$ as varchar(5)) as r", {" --"}},
      {"a comment after a dollar quote", "select cast($q$'$q$ as varchar(5)) as r -- '", {"'"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool check : {true, false}) {
      // Read as it stands, a text with :K has no parameter, so those cases run only with markers
      // read, and they are not run at once either.
      if (!check && std::string_view(c.sql).find(':') != std::string_view::npos) continue;
      SCOPED_TRACE(check ? "markers read" : "as it stands");
      TODBCQuery query;
      query.SetConnection(connection.get());
      query.SetParamCheck(check);
      query.SetSQL(c.sql);
      // Only the marker case has a parameter; set to "vb", it leaves the single row "b".
      if (check && query.Params().Count() > 0) query.Params().ParamByName("K").SetAsString("vb");
      query.Open();
      EXPECT_EQ(Column(query, "r"), c.rows);
    }
    if (std::string_view(c.sql).find(':') != std::string_view::npos) continue;
    SCOPED_TRACE("run at once");
    TODBCStatement statement;
    statement.SetConnection(connection.get());
    statement.SetSQL(c.sql);
    // Running at once returns no rows to check, so only the absence of an error is tested.
    EXPECT_NO_THROW(statement.ExecuteImediate());
  }
}

// A timestamp key read from another query is found to the microsecond, never at another
// row of the same millisecond; a NUMERIC parameter's value by its value, whatever places
// its text is written to.
TEST(ODBCQuery, LocatesAndLooksUpKeysByEveryDigit) {
  // Rows 1 and 2 share the millisecond .123, and row 3 is exactly .123. The micro key must find
  // row 2 and the milli key row 3. "12.50" must find 12.5 (row 1) and "10.000" must find 10 (row
  // 3).
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  TODBCQuery rows;
  rows.SetConnection(connection.get());
  rows.SetSQL(
      "select * from (values "
      "(1, timestamp '2026-03-01 10:00:00.123999', cast(12.5 as numeric(10,2))), "
      "(2, timestamp '2026-03-01 10:00:00.123456', cast(9 as numeric(10,2))), "
      "(3, timestamp '2026-03-01 10:00:00.123', cast(10 as numeric(10,2)))) t(id, ts, n) "
      "order by id");
  rows.Open();
  TODBCQuery times;
  times.SetConnection(connection.get());
  times.SetSQL(
      "select timestamp '2026-03-01 10:00:00.123456' as micro, "
      "timestamp '2026-03-01 10:00:00.123' as milli");
  times.Open();
  TODBCParams numbers;
  for (const char* text : {"12.50", "10.000"}) {
    TODBCParam& number = numbers.Add(text);
    // With the FMTBcd type the text stays an exact decimal, so 12.50 compares equal to 12.5 by
    // value.
    number.SetDataType(ftFMTBcd);
    number.SetAsString(text);
  }
  const struct {
    const char* name;
    const char* field;
    Variant key;
    int id;
  } cases[] = {
      {"microseconds", "ts", times.FieldByName("micro")->Value(), 2},
      {"milliseconds", "ts", times.FieldByName("milli")->Value(), 3},
      {"two places", "n", numbers[0].AsVariant(), 1},
      {"three places", "n", numbers[1].AsVariant(), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rows.First();
    EXPECT_TRUE(rows.Locate(c.field, c.key, 0));
    EXPECT_EQ(rows.FieldByName("id")->AsInteger(), c.id);
    EXPECT_EQ(rows.Lookup(c.field, c.key, "id"), Variant(c.id));
  }
  // At row 3: the field values are a timestamp and an exact decimal.
  EXPECT_FALSE(rows.FieldByName("ts")->Value() == times.FieldByName("micro")->Value());
  // The field's value 10 equals "10.0" by value, despite the different number of places.
  EXPECT_TRUE(rows.FieldByName("n")->Value() == Variant("10.0"));
}

TEST(ODBCQuery, RefusesCircularLinksAndUnboundParametersWithoutAMaster) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  TODBCQuery first, second;
  TDataSource firstSource, secondSource;
  firstSource.SetDataSet(&first);
  secondSource.SetDataSet(&second);
  // second already follows first, so pointing first at second's source closes a loop. Pointing
  // first at its own source is a loop of one.
  second.SetDataSource(&firstSource);
  ExpectDatabaseError([&] { first.SetDataSource(&secondSource); },
                      "Circular datalinks are not allowed");
  ExpectDatabaseError([&] { first.SetDataSource(&firstSource); },
                      "Circular datalinks are not allowed");

  TODBCQuery query;
  TDataSource empty;
  query.SetConnection(connection.get());
  query.SetSQL("select cast(:id as integer) as id");
  // The source has no data set, so no master fills :id. Open refuses until the parameter has a
  // value and is marked Bound.
  query.SetDataSource(&empty);
  ExpectDatabaseError([&] { query.Open(); }, "Required Param value not set");
  query.Params().ParamByName("id").SetAsInteger(5);
  query.Params().ParamByName("id").Bound = true;
  query.Open();
  EXPECT_EQ(query.FieldByName("id")->AsInteger(), 5);
}

TEST(ODBCQuery, ExecSqlRunsAStatementAndReportsTheRowsAffected) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  RunSQL(*connection, "create temporary table u (n integer)");
  RunSQL(*connection, "insert into u select g from generate_series(1, 5) g");
  TODBCQuery query;
  query.SetConnection(connection.get());
  query.SetSQL("update u set n = n + 1 where n > :limit");
  query.Params().ParamByName("limit").SetAsInteger(2);
  // Rows 3, 4 and 5 exceed 2, so three rows are affected and the query stays closed.
  query.ExecSQL();
  EXPECT_FALSE(query.Active());
  EXPECT_EQ(query.RowsAffected(), 3);
  query.Params().ParamByName("limit").SetAsInteger(100);
  query.ExecSQL();  // no row matches: the driver's SQL_NO_DATA is no error
  EXPECT_EQ(query.RowsAffected(), 0);

  query.SetSQL("select n from u order by n");
  query.Open();
  // On an open query both ExecSQL and UnPrepare are refused.
  ExpectDatabaseError([&] { query.ExecSQL(); }, "Cannot perform this operation on an open dataset");
  ExpectDatabaseError([&] { query.UnPrepare(); },
                      "Cannot perform this operation on an open dataset");
  query.SetSQL("select count(*) as c from u");  // closes the open query
  EXPECT_FALSE(query.Active());
  // Changing the SQL also unprepares the query, and the next Open prepares it again.
  EXPECT_FALSE(query.Prepared());
  query.Open();
  EXPECT_TRUE(query.Prepared());
  EXPECT_EQ(query.FieldByName("c")->AsInteger(), 5);
}

TEST(ODBCQuery, CopiesParameterValuesByName) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  TODBCQuery query;
  query.SetConnection(connection.get());
  query.SetSQL("select cast(:a as integer) + cast(:b as integer) as s");
  TODBCParams given;
  given.Add("B").SetAsInteger(40);
  given.Add("other").SetAsInteger(1);
  query.Params().ParamByName("a").SetAsInteger(2);
  // SetParams copies values by name regardless of case: B takes 40, "other" matches no marker, and
  // a keeps its own 2, so the sum is 42.
  query.SetParams(given);
  query.Open();
  EXPECT_EQ(query.FieldByName("s")->AsInteger(), 42);
}

}  // namespace
}  // namespace imp
