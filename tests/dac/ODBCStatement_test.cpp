// Statements, parameters and cursors against the private PostgreSQL cluster.
#include "dac/ODBCStatement.h"

#include <gtest/gtest.h>
#include <sql.h>

#include <numeric>

#include "dac/DialectRules.h"
#include "dac/ODBCApi.h"
#include "dac/SQLMonitor.h"
#include "rtl/DateTime.h"
#include "tests/dac/PgSupport.h"

namespace imp {
namespace {

using pgtest::PgConnect;
using pgtest::RunSQL;

TEST(ODBCStatement, SendsTypedParametersAndReadsThemBack) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  RunSQL(*connection,
         "create temporary table typed (i integer, n numeric(10,2), s varchar(20), t text, d date, "
         "ts timestamp, b bytea)");
  // At 70000 bytes the blob is longer than 65535, so its length does not fit in 16 bits. The long
  // text parameter below is likewise far past any short-string size.
  TBytes blob(70000);
  std::iota(blob.begin(), blob.end(), 0);  // wraps every 256 bytes

  TODBCStatement insert;
  insert.SetConnection(connection.get());
  insert.SetSQL("insert into typed values (:i, :n, :s, :t, :d, :ts, :b)");
  TODBCParams& params = insert.Params();
  // Each of the seven named markers gets one parameter. The test also expects that setting the
  // text with a connection already assigned prepares the statement at once, without a separate
  // Prepare call.
  ASSERT_EQ(params.Count(), 7);
  EXPECT_TRUE(insert.Prepared());
  // The marker is written ":i" but looked up as "I", so parameter lookup by name must ignore case.
  params.ParamByName("I").SetAsInteger(42);
  params.ParamByName("n").SetAsFloat(12.5);
  params.ParamByName("s").SetAsString("Olá, mundo");
  // The accented last character makes the 40001-character value end in a multibyte UTF-8 sequence.
  // The round trip then fails if the text is cut or decoded byte by byte.
  params.ParamByName("t").SetAsString(std::string(40000, 'x') + "é");
  // The 29th of February 2024 exists only in a leap year, so any date packing that validates days
  // per month is exercised.
  params.ParamByName("d").SetAsDate(EncodeDate(2024, 2, 29));
  params.ParamByName("ts").SetAsDateTime(EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 10, 0));
  params.ParamByName("b").SetAsBlob(blob);
  insert.Execute();
  EXPECT_EQ(insert.RowsAffected(), 1);

  TODBCStatement select;
  select.SetConnection(connection.get());
  select.SetSQL("select i, n, s, t, d, ts, b from typed");
  select.Execute();
  TODBCCursor& cursor = select.Cursor();
  ASSERT_TRUE(cursor.Active());
  ASSERT_EQ(cursor.ColumnCount(), 7);
  TODBCColumns& c = cursor.Columns();
  // Index 0 is the bookmark column and data columns start at 1, so c[1] is "i" and c[7] is "b".
  // ColumnCount reports 7 and does not count the bookmark.
  EXPECT_EQ(c[0].Name(), "ODBC_BOOKMARK");
  EXPECT_EQ(c.ColumnByName("I").AsInteger(), 42);
  EXPECT_EQ(c[2].AsVariant(), Variant(12.5));
  // The numeric 12.5 read as an integer must give 12, not 13.
  EXPECT_EQ(c[2].AsInteger(), 12);
  EXPECT_EQ(c[3].AsString(), "Olá, mundo");
  EXPECT_EQ(c[4].AsString(), std::string(40000, 'x') + "é");
  // A date column read as a date-time carries a zero time part, so it equals the bare EncodeDate
  // value.
  EXPECT_EQ(c[5].AsDateTime(), EncodeDate(2024, 2, 29));
  EXPECT_EQ(c[6].AsDateTime(), EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 10, 0));
  EXPECT_EQ(c[7].AsBlob(), blob);
  cursor.Next();
  // With one row fetched, a single Next reaches the end, and RecordCount counts the rows passed,
  // here 1.
  EXPECT_TRUE(cursor.Eof());
  EXPECT_EQ(cursor.RecordCount(), 1);
}

TEST(ODBCStatement, WalksACursorAndRefusesWorkOnAClosedOne) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  TODBCStatement statement;
  statement.SetConnection(connection.get());
  statement.SetSQL(
      "select g as n, cast(null as integer) as nothing from generate_series(1, 3) g order by g");
  statement.Execute();
  TODBCCursor& cursor = statement.Cursor();
  std::vector<int> seen;
  // This runs before the loop, on the first row, where the null column is already readable.
  EXPECT_TRUE(cursor.Columns().ColumnByName("nothing").IsNull());
  while (!cursor.Eof()) {
    seen.push_back(cursor.Columns().ColumnByName("N").AsInteger());
    cursor.Next();
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(cursor.RecordCount(), 3);
  // Executing again while rows are still open must raise rather than silently drop the open
  // cursor.
  try {
    statement.Execute();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Cannot perform this operation on an open cursor");
  }
  // Close keeps the same cursor object that the reference above points to, but makes it inactive.
  // Every later call through that reference must check the cursor's state.
  statement.Close();
  EXPECT_FALSE(cursor.Active());
  try {
    cursor.Next();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Cannot perform this operation on a closed cursor");
  }
  try {
    // Closing clears the column list, so even a name that existed while open is no longer found.
    cursor.Columns().ColumnByName("n");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Cannot find SQLVar with name (n)");
  }
  statement.Execute();  // runs again once closed
  // After re-execution the same cursor reference serves again and sits on the first row, where n
  // is 1.
  EXPECT_EQ(cursor.Columns()[1].AsInteger(), 1);
}

TEST(ODBCStatement, UpdateMatchingNothingEndsNormally) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  RunSQL(*connection, "create temporary table nothing_here (id integer)");
  TODBCStatement update;
  update.SetConnection(connection.get());
  update.SetSQL("update nothing_here set id = :v where id = 5");
  update.Params()[0].SetAsInteger(1);
  // An update that matches no row must finish without raising, report zero rows and leave no
  // cursor open.
  update.Execute();
  EXPECT_EQ(update.RowsAffected(), 0);
  EXPECT_FALSE(update.IsCursorOpen());
}

// psqlODBC gives one result per statement of a text. The rows are those of the first result
// set; the rows affected are the sum of the commands' counts before it (or its own count when
// the text begins with it); reading the result counts goes on to the text's last result.
TEST(ODBCStatement, ReadsTheRowsAndCountsOfEveryResultOfAText) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  RunSQL(*connection, "create temporary table several (n integer)");
  RunSQL(*connection, "insert into several values (1), (2), (3)");
  // Each case gives the rows of the first result set, the total RowsAffected and the count of
  // every result in order.
  const struct {
    const char* name;
    const char* sql;
    std::vector<int> rows;
    std::int64_t rowsAffected;
    std::vector<std::int64_t> resultRowCounts;
  } cases[] = {
      {"commands, then rows",
       "update several set n = n where n > 1; insert into several values (4); "
       "select n from several order by n; select 0",
       {1, 2, 3, 4},
       3,
       {2, 1, 4, 1}},
      {"a command that matches no row, then rows",
       "update several set n = n where false; select n from several where n = 4",
       {4},
       0,
       {0, 1}},
      {"a command that matches no row, then one that does",
       "update several set n = n where false; delete from several where n = 4",
       {},
       1,
       {0, 1}},
      {"commands only",
       "update several set n = n where n < 3; update several set n = n",
       {},
       5,
       {2, 3}},
      {"one command", "update several set n = n where n > 1", {}, 2, {2}},
      {"rows, then a command",
       "select n from several where n = 1; update several set n = n where n > 1",
       {1},
       1,
       {1, 2}},
      {"an UPDATE ... RETURNING that changes rows",
       "update several set n = n where n < 3 returning n",
       {1, 2},
       2,
       {2}},
      // The driver manager holds no result set after SQL_NO_DATA: no cursor, only the count.
      {"an UPDATE ... RETURNING that changes no row",
       "update several set n = n where false returning n",
       {},
       0,
       {0}},
      {"an UPDATE ... RETURNING that changes no row, then a command",
       "update several set n = n where false returning n; update several set n = n where n = 1",
       {},
       1,
       {0, 1}},
  };
  // The cases share one table and run in order, and several change it. Case one adds 4, giving
  // rows 1 to 4. The "commands, then rows" count is 2 (n > 1) plus 1 (the insert), which is 3.
  // Case three deletes 4, so "commands only" sees 2 rows for n < 3 plus all 3, which is 5.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TODBCStatement statement;
    statement.SetConnection(connection.get());
    statement.SetSQL(c.sql);
    statement.Execute();
    std::vector<int> rows;
    // Active is tested before Eof because the command-only cases leave no cursor at all.
    for (TODBCCursor& cursor = statement.Cursor(); cursor.Active() && !cursor.Eof(); cursor.Next())
      rows.push_back(cursor.Columns()[1].AsInteger());
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(statement.RowsAffected(), c.rowsAffected);
    // Reading the remaining result counts moves past the first result set. Afterwards no cursor is
    // open, yet RowsAffected still holds the value computed at Execute.
    EXPECT_EQ(statement.ReadResultRowCounts(), c.resultRowCounts);
    EXPECT_FALSE(statement.IsCursorOpen());
    EXPECT_EQ(statement.RowsAffected(), c.rowsAffected);
  }
}

TEST(ODBCStatement, RepeatedMarkerSendsTheFirstValueForEach) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  TODBCStatement statement;
  statement.SetConnection(connection.get());
  statement.SetSQL("select cast(:a as integer) + cast(:A as integer)");
  ASSERT_EQ(statement.Params().Count(), 2);
  // Both ":a" and ":A" are separate parameters (Count is 2), but only the first is set. The query
  // still gives 40, so the first marker's value, 20, is sent for both.
  statement.Params()[0].SetAsInteger(20);
  statement.Execute();
  EXPECT_EQ(statement.Cursor().Columns()[1].AsInteger(), 40);
}

TEST(ODBCStatement, ValueSetBeforePrepareTakesTheDescribedType) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  TODBCStatement statement;
  statement.SetSQL("select cast(:a as integer) * 2");
  statement.Params()[0].SetAsString("5");  // no connection yet: text, not described
  statement.SetConnection(connection.get());
  statement.Execute();
  // Once a connection is given, Execute describes the marker as an integer. The type set earlier
  // is replaced, and the text "5" is sent as 5, giving 5 * 2 = 10.
  EXPECT_EQ(statement.Params()[0].SQLType, SQL_INTEGER);
  EXPECT_EQ(statement.Cursor().Columns()[1].AsInteger(), 10);
}

TEST(ODBCStatement, KeepsRowsThatFollowANotice) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  RunSQL(*connection,
         "create or replace function pg_temp.noisy() returns setof integer as $$ "
         "begin raise notice 'counting'; return query select 7; end $$ language plpgsql");
  TODBCStatement statement;
  statement.SetConnection(connection.get());
  statement.SetSQL("select * from pg_temp.noisy()");
  statement.Execute();
  // A notice raised before the function's rows must not be treated as the end of results.
  ASSERT_TRUE(statement.IsCursorOpen());
  EXPECT_EQ(statement.Cursor().Columns()[1].AsInteger(), 7);
}

TEST(ODBCStatement, StatementWithOnlyANoticeSucceeds) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  TODBCStatement statement;
  statement.SetConnection(connection.get());
  statement.SetSQL("drop table if exists imp_never_created_table");
  // "if exists" on a missing table yields only a notice, which must not count as failure or leave
  // a cursor.
  statement.Execute();
  EXPECT_FALSE(statement.IsCursorOpen());
  // The same statement object is reused with new text once the earlier one has finished.
  statement.SetSQL("select 5");
  statement.Execute();
  ASSERT_TRUE(statement.IsCursorOpen());
  EXPECT_EQ(statement.Cursor().Columns()[1].AsInteger(), 5);
}

TEST(ODBCStatement, FailureCarriesTheSQLAsWrittenAndAsSent) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  // On PostgreSQL the rule rewrites the table name rdb$database to pg_ts_parser, as the
  // ProcessedSQL check below shows.
  AddDialectRule(drvtPostgreSQL, "(rdb\\$database)", "pg_ts_parser", 1);
  TODBCStatement statement;
  statement.SetConnection(connection.get());
  // The CR LF splits the text into two entries in both OriginalSQL and ProcessedSQL.
  statement.SetSQL("select no_such_column\r\nfrom rdb$database where 1 = :a");
  statement.Params()[0].SetAsInteger(1);
  try {
    statement.Execute();
    FAIL() << "executed";
  } catch (const EODBCError& e) {
    EXPECT_EQ(e.OriginalSQL, (std::vector<std::string>{"select no_such_column",
                                                       "from rdb$database where 1 = :a"}));
    // The processed form has the dialect rule applied and the named marker replaced by "?".
    EXPECT_EQ(e.ProcessedSQL,
              (std::vector<std::string>{"select no_such_column", "from pg_ts_parser where 1 = ?"}));
    // The parameter values are appended after a "Params : " header, one "name=value" entry each.
    EXPECT_EQ(e.AdditionalInfo, (std::vector<std::string>{"", "Params : ", "a=1"}));
    ASSERT_GE(e.Count(), 1);
    // The server's own SQLSTATE for the missing column comes through in the first diagnostic
    // record.
    EXPECT_EQ(e.DiagRecs()[0].SQLState(), "42703");
  }
}

TEST(ODBCStatement, ParamCheckOffSendsTheTextUnchanged) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  TODBCStatement statement;
  statement.SetConnection(connection.get());
  // With the check off, the text is not scanned for markers. The ":integer" in "::integer" is then
  // not taken for a parameter, and the text is sent exactly as written.
  statement.ParamCheck = false;
  statement.SetSQL("select '1'::integer + 1 as v");
  EXPECT_EQ(statement.Params().Count(), 0);
  statement.Execute();
  EXPECT_EQ(statement.ProcessedSQL(), "select '1'::integer + 1 as v");
  EXPECT_EQ(statement.Cursor().Columns()[1].AsInteger(), 2);

  TODBCStatement empty;
  empty.SetConnection(connection.get());
  // Text with only blanks and line breaks counts as no statement at all.
  empty.SetSQL("  \r\n");
  try {
    empty.Execute();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "There are not statements to run");
  }
}

// Holds one monitor callback: the action, the text it reported and the processed text.
struct MonitorEvent {
  TSQLMonitorAction action;
  std::string sql, processed;
};
// The events live in a function-local static because Record is a plain function with no object to
// store into.
std::vector<MonitorEvent>& Events() {
  static std::vector<MonitorEvent> events;
  return events;
}
// Fits the monitor's callback signature and ignores the component that raised the event.
void Record(TComponent*, TSQLMonitorAction action, const std::string& sql,
            const std::string& processed) {
  Events().push_back({action, sql, processed});
}

TEST(ODBCStatement, ReportsPrepareExecuteAndFetchToTheMonitor) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  Events().clear();
  // Only these three actions are subscribed, so exactly three events are expected for one
  // prepared, executed and fetched statement.
  SQLMonitor().RegisterMonitor(Record, MonitorActions({mPrepare, mExecute, mFetch}));
  TComponent owner;
  // The owner's name and class appear in the header of the execute event.
  owner.SetName("Q1");
  auto* statement = new TODBCStatement(&owner);
  statement->SetConnection(connection.get());
  statement->SetSQL("select cast(:x as varchar(5))");
  statement->Params()[0].SetAsString("a");
  statement->Execute();
  SQLMonitor().UnregisterMonitor(Record);
  ASSERT_EQ(Events().size(), 3u);
  EXPECT_EQ(Events()[0].action, mPrepare);
  EXPECT_EQ(Events()[0].sql, "select cast(:x as varchar(5))");
  EXPECT_EQ(Events()[0].processed, "select cast(? as varchar(5))");
  // The fetch event comes before the execute event, so the execute report is made only after the
  // first row has been read.
  EXPECT_EQ(Events()[1].action, mFetch);
  EXPECT_EQ(Events()[2].action, mExecute);
  const std::string& text = Events()[2].sql;
  EXPECT_TRUE(text.starts_with("Name : Q1 (TComponent)   Execution Time : ")) << text;
  // The execute text gives the timing in ms, then RowsAffected 1 (the one selected row), a blank
  // line, and the SQL as written, with ":x" rather than "?".
  EXPECT_TRUE(text.ends_with(" ms\nRowsAffected : 1\n\nselect cast(:x as varchar(5))")) << text;
}

TEST(ODBCStatement, EmptyTextParameterIsSentAsEmptyNotNull) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  RunSQL(*connection, "create temporary table empties (k integer, v text)");
  RunSQL(*connection, "insert into empties values (1, '')");
  // psqlODBC describes both markers as SQL_LONGVARCHAR.
  TODBCStatement insert;
  insert.SetConnection(connection.get());
  insert.SetSQL("insert into empties values (2, :v)");
  insert.Params().ParamByName("v").SetAsString("");
  insert.Execute();

  TODBCStatement select;
  select.SetConnection(connection.get());
  select.SetSQL("select count(*) from empties where v = :v and v is not null");
  select.Params().ParamByName("v").SetAsString("");
  select.Execute();
  // The count includes the row inserted earlier with '' and the one just inserted, giving 2. It
  // would be 1 if the parameter had gone out as NULL.
  EXPECT_EQ(select.Cursor().Columns()[1].AsInteger(), 2);
}

}  // namespace
}  // namespace imp
