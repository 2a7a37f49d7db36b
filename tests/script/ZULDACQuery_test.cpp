// The query with SQL blocks on the private PostgreSQL cluster: sections run in order,
// temporary tables from <NAME> sections, failures per section, parameters; and the column
// types of temporary tables for each database kind.
#include "script/ZULDACQuery.h"

#include <gtest/gtest.h>

#include "common/RecordingMessageUi.h"
#include "common/WindowControl.h"
#include "dac/ODBCApi.h"
#include "rtl/AsciiCase.h"
#include "rtl/Exception.h"
#include "rtl/data/Field.h"
#include "script/TemporaryColumns.h"
#include "tests/script/ReportPgSupport.h"

namespace imp {
namespace {

using reporttest::TReportDatabase;

// The query on the test database's transaction.
std::unique_ptr<TZULDACQuery> MakeQuery(TReportDatabase& rdb, const std::string& sql) {
  // The name QTEST is what error headers and OnCreateTable report as the query's name.
  auto query = std::make_unique<TZULDACQuery>();
  query->SetName("QTEST");
  query->SetDatabase(rdb.db.db.get());
  query->SetTransaction(rdb.transaction.get());
  query->SetSQL(sql);
  return query;
}

// Walks the rows from First to Eof and joins one field's values with commas. It gives "" when
// there are no rows, and since it moves the cursor, every call starts again at First.
std::string Column(TZULDACQuery& query, const std::string& field) {
  std::string values;
  for (query.First(); !query.Eof(); query.Next()) {
    if (!values.empty()) values += ",";
    values += query.FieldByName(field)->AsString();
  }
  return values;
}

// Each text must leave a single-column result open. The cases vary what comes before the first
// word: a blank line, a comment, a bracket, WITH, VALUES, or no <SQL> section at all.
TEST(ZULDACQuery, RunsSectionsInOrderAndOpensTheSelect) {
  IMP_REQUIRE_PG(pg);
  TReportDatabase rdb(pg);
  struct TCase {
    const char* name;
    const char* sql;
    const char* expected;
  } const cases[] = {
      {"create, insert, select",
       "<SQL>create table zq_a (n integer)</SQL><SQL>insert into zq_a values (1), (2)</SQL>"
       "<SQL>select n from zq_a order by n</SQL>",
       "1,2"},
      {"lower case after a blank line", "<SQL>\r\n  select 7 as n</SQL>", "7"},
      {"WITH is opened", "<SQL>with t as (select 3 as n) select n from t</SQL>", "3"},
      {"no section: one query", "select 5 as n", "5"},
      {"after a block comment", "<SQL>/* products */ select 1 as n</SQL>", "1"},
      {"after a line comment", "<SQL>-- products\r\nselect 2 as n</SQL>", "2"},
      {"after an opening bracket", "<SQL>(select 1 as n) union (select 2) order by 1</SQL>", "1,2"},
      {"VALUES", "<SQL>values (4), (6)</SQL>", "4,6"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto query = MakeQuery(rdb, c.sql);
    query->Open();
    ASSERT_TRUE(query->Active());
    ASSERT_EQ(query->FieldCount(), 1);
    // The field name is taken from the result, because each case names its column differently.
    EXPECT_EQ(Column(*query, query->Fields()[0]->FieldName()), c.expected);
  }
}

// The <NAME>T</NAME> section fills a temporary table under a generated name. Names(0) is that real
// name and ValueFromIndex(0) is the name the text used.
TEST(ZULDACQuery, MakesFillsAndDropsTemporaryTables) {
  IMP_REQUIRE_PG(pg);
  TReportDatabase rdb(pg);
  pgtest::RunSQL(*rdb.admin,
                 "create table zq_src (a integer, b varchar(8), c numeric(9,2), d timestamp, "
                 "e text)");
  pgtest::RunSQL(*rdb.admin,
                 "insert into zq_src values (2, 'two', 2.50, '2024-01-02 03:04:05', 'long'), "
                 "(1, 'one', 1.25, null, null)");
  // The unnamed a + 1 is the sixth column. The temporary table calls it fld_5, counting from zero.
  auto query = MakeQuery(rdb,
                         "<SQL><NAME>T</NAME>select a, b, c, d, e, a + 1 from zq_src order by a"
                         "</SQL><SQL>select a, b, c, fld_5 from T order by a</SQL>");
  query->Open();
  EXPECT_EQ(Column(*query, "a"), "1,2");
  EXPECT_EQ(Column(*query, "fld_5"), "2,3");
  EXPECT_EQ(Column(*query, "c"), "1.25,2.5");
  ASSERT_EQ(query->TemporaryTableNames().Count(), 1);
  const std::string table = query->TemporaryTableNames().Names(0);
  EXPECT_EQ(query->TemporaryTableNames().ValueFromIndex(0), "T");
  // Uses the catalog's types of the created table. The name is lowered because PostgreSQL stores
  // unquoted names in lower case.
  EXPECT_EQ(rdb.Scalar("select string_agg(column_name || ' ' || data_type, ',' order by "
                       "ordinal_position) from information_schema.columns where table_name = '" +
                       AsciiLower(table) + "'"),
            "a integer,b character varying,c numeric,d timestamp without time zone,e text,"
            "fld_5 integer");

  // Close drops the table. Reopening makes a new one under a different name, and destroying the
  // query drops that too.
  query->Close();
  EXPECT_EQ(rdb.TmpTables(), "");
  query->Open();
  ASSERT_EQ(query->TemporaryTableNames().Count(), 1);
  EXPECT_NE(query->TemporaryTableNames().Names(0), table);
  query.reset();
  EXPECT_EQ(rdb.TmpTables(), "");
}

// The rows in zq_rows, inserted in this order: a row limit or DISTINCT ON picks different rows
// when the ordering is lost.
void MakeRows(TReportDatabase& rdb) {
  // Dropped first, so the table starts with exactly these five rows. Rows 1 and 3 share b = 'b',
  // and row 5 holds a blank line inside its text.
  pgtest::RunSQL(*rdb.admin, "drop table if exists zq_rows");
  pgtest::RunSQL(*rdb.admin, "create table zq_rows (a integer, b varchar(8))");
  pgtest::RunSQL(*rdb.admin,
                 "insert into zq_rows values (2, 'T'), (1, 'b'), (3, 'b'), (4, 'c'), "
                 "(5, E'l1\\r\\n\\r\\nl2')");
}

// Whatever its first word, a statement is read as rows when the driver gives a result set,
// and runs once; one without a result set leaves the query closed without an error.
TEST(ZULDACQuery, ReadsTheRowsOfEveryStatementThatGivesAResultSet) {
  IMP_REQUIRE_PG(pg);
  TReportDatabase rdb(pg);
  pgtest::RunSQL(*rdb.admin, "drop table if exists zq_returned");
  pgtest::RunSQL(*rdb.admin, "create table zq_returned (n integer)");
  pgtest::RunSQL(*rdb.admin, "insert into zq_returned values (1)");
  // Read from the server beforehand, since SHOW's answer depends on its settings.
  const std::string dateStyle = rdb.Scalar("show datestyle");
  struct TCase {
    const char* name;
    const char* sql;
    const char* field;
    std::string expected;
  } const cases[] = {
      {"TABLE", "<SQL>table zq_returned</SQL>", "n", "1"},
      {"TABLE without a section", "table zq_returned", "n", "1"},
      {"SHOW", "<SQL>show datestyle</SQL>", "DateStyle", dateStyle},
      {"EXPLAIN", "<SQL>explain (costs off) select 1</SQL>", "QUERY PLAN", "Result"},
      {"INSERT RETURNING", "<SQL>insert into zq_returned values (2) returning n</SQL>", "n", "2"},
      {"after a nested comment", "<SQL>/* a /* b */ c */ select 9 as n</SQL>", "n", "9"},
      {"a command, then TABLE",
       "<SQL>update zq_returned set n = n + 10 where n = 1</SQL><SQL>table zq_returned order by "
       "n</SQL>",
       "n", "2,11"},
      // psqlODBC gives one result per statement of a text: the rows come after the counts.
      {"a command, then a query, in one text",
       "<SQL>update zq_returned set n = n where n = 2; select n from zq_returned where n = 2</SQL>",
       "n", "2"},
      {"a command that matches no row, then a query, in one text",
       "update zq_returned set n = 0 where false; select n from zq_returned where n = 11", "n",
       "11"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto query = MakeQuery(rdb, c.sql);
    query->Open();
    EXPECT_TRUE(query->Active());
    EXPECT_EQ(query->FieldCount(), 1);
    // Compares the values only when there is exactly one column, so a wrong shape gives one
    // failure instead of a second one on a missing field.
    if (query->FieldCount() == 1) {
      EXPECT_EQ(Column(*query, c.field), c.expected);
    }
  }
  // The insert ran once.
  auto count = MakeQuery(rdb, "select count(*) as c from zq_returned where n = 2");
  count->Open();
  EXPECT_EQ(Column(*count, "c"), "1");
  // None of these texts ends with a result set, so each one leaves the query inactive. Together
  // they change 2 to 3, delete 3, and delete the 11 left by the earlier update.
  for (const char* command :
       {"<SQL>update zq_returned set n = 3 where n = 2</SQL>",
        "<SQL>table zq_returned</SQL><SQL>delete from zq_returned where n = 3</SQL>",
        "delete from zq_returned where n = 11"}) {
    SCOPED_TRACE(command);
    auto query = MakeQuery(rdb, command);
    query->Open();
    EXPECT_FALSE(query->Active());
  }
  // The commands ran: no row is left.
  auto rest = MakeQuery(rdb, "select count(*) as c from zq_returned");
  rest->Open();
  EXPECT_EQ(Column(*rest, "c"), "0");
}

// A <NAME> table holds the rows its query returns: clause words in comments, quoted text and
// names are no clauses, and the ordering stays where it chooses the rows.
TEST(ZULDACQuery, FillsTemporaryTablesWithTheRowsTheirQueryReturns) {
  IMP_REQUIRE_PG(pg);
  TReportDatabase rdb(pg);
  MakeRows(rdb);
  struct TCase {
    const char* name;
    std::string sql;
    const char* expected;
  } const cases[] = {
      {"ORDER in a line comment", "select a from zq_rows\r\n-- order by a is slow\r\nwhere b = 'b'",
       "1,3"},
      {"ORDER in a block comment", "select a from zq_rows /* order by a */ where b = 'b'", "1,3"},
      {"quote in a comment", "select a from zq_rows -- isn't sorted\r\nwhere b = 'b' order by a",
       "1,3"},
      {"blank line inside a literal", "select a from zq_rows where b = 'l1\r\n\r\nl2' order by a",
       "5"},
      {"limit", "select a from zq_rows order by a desc limit 1", "5"},
      {"limit on a line of its own", "select a from zq_rows order by a desc\r\nlimit 2", "4,5"},
      {"offset and fetch", "select a from zq_rows order by a offset 1 rows fetch next 2 rows only",
       "2,3"},
      {"limit after FOR UPDATE", "select a from zq_rows order by a desc for update limit 1", "5"},
      {"distinct on", "select distinct on (b) a from zq_rows order by b, a desc", "2,3,4,5"},
      {"ordering alone goes", "select a from zq_rows where a < 3 order by a", "1,2"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The second section lists T's values sorted by a. The expectation shows which rows T
    // received, not their order in T: for example, "limit" keeps only 5, the top of a descending
    // order.
    auto query = MakeQuery(rdb, "<SQL><NAME>T</NAME>" + c.sql +
                                    "</SQL><SQL>select coalesce(string_agg(cast(a as varchar), "
                                    "',' order by a), '') as v from T</SQL>");
    // A failure is reported per case and the transaction rolled back, because PostgreSQL refuses
    // further statements in a transaction after an error, and the next cases would fail too.
    try {
      query->Open();
      EXPECT_EQ(Column(*query, "v"), c.expected);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      rdb.transaction->Rollback();
    }
  }
}

// The temporary table's name is replaced in SQL code only; script blocks write SQL, so their
// text is code too.
TEST(ZULDACQuery, ReplacesTheTemporaryNameInCodeOnly) {
  IMP_REQUIRE_PG(pg);
  TReportDatabase rdb(pg);
  MakeRows(rdb);
  // Only the T after FROM, the T in T.a and the T written by the script block are code. The
  // comments, the literals and the quoted alias "T" keep it. The rows give b = 'T' for a = 2 and a
  // > 3 for 4 and 5, so v is "2,4,5" over 3 rows.
  auto query = MakeQuery(
      rdb,
      "<SQL><NAME>T</NAME>select a, b from zq_rows</SQL>"
      "<SQL>select /* from T */ string_agg(cast(a as varchar), ',' order by a) as v, 'T' as lit, "
      "'it''s T' as s, count(*) as \"T\" -- T's rows\r\n"
      "from T where b = 'T' or T.a in (<SCRIPT>write('select a from T where a > 3')</SCRIPT>)"
      "</SQL>");
  query->Open();
  EXPECT_EQ(Column(*query, "v"), "2,4,5");
  EXPECT_EQ(Column(*query, "lit"), "T");
  EXPECT_EQ(Column(*query, "s"), "it's T");
  EXPECT_EQ(Column(*query, "T"), "3");
}

// A column without declared precision keeps every digit; a declared one keeps its type.
TEST(ZULDACQuery, TemporaryTablesKeepEveryDigitOfANumeric) {
  IMP_REQUIRE_PG(pg);
  TReportDatabase rdb(pg);
  // 1 / numeric 3 keeps 20 decimals, and 1e22 + 0.5 needs 23 digits. A copy through a floating
  // type would lose both, while kept stays numeric(10,2) and prints 1.50.
  auto query = MakeQuery(
      rdb,
      "<SQL><NAME>T</NAME>select cast(2.123456789 as numeric) as v, 1 / cast(3 as numeric) as "
      "third, cast(1e22 as numeric) + 0.5 as big, cast(1.5 as numeric(10,2)) as kept, "
      "cast(2.5 as numeric(28,6)) as wide</SQL><SQL>select cast(v as varchar) || ' ' || "
      "cast(third as varchar) || ' ' || cast(big as varchar) || ' ' || cast(kept as varchar) "
      "|| ' ' || cast(wide as varchar) as v from T</SQL>");
  query->Open();
  EXPECT_EQ(Column(*query, "v"),
            "2.123456789 0.33333333333333333333 10000000000000000000000.5 1.50 2.500000");
  ASSERT_EQ(query->TemporaryTableNames().Count(), 1);
  EXPECT_EQ(rdb.Scalar("select string_agg(column_name || ' ' || coalesce(cast(numeric_precision "
                       "as varchar), '-'), ',' order by ordinal_position) from "
                       "information_schema.columns where table_name = '" +
                       AsciiLower(query->TemporaryTableNames().Names(0)) + "'"),
            "v -,third -,big -,kept 10,wide -");
}

// PostgreSQL's dollar quotes are literals and its brackets are code: clauses and the
// temporary name are found around them.
// Exact numbers reach the temporary table's fill and every section's markers whole.
TEST(ZULDACQuery, OwnParametersKeepEveryDigitOfAnExactNumber) {
  // N is 19 significant digits and B is above 2^53, more than a double holds exactly. Each is
  // checked as filled into P (v, b, n) and as bound again in the second section (w, x).
  IMP_REQUIRE_PG(pg);
  TReportDatabase rdb(pg);
  auto query =
      MakeQuery(rdb,
                "<SQL><NAME>P</NAME>select cast(:N as varchar(40)) as v, cast(:B as "
                "varchar(30)) as b, cast(:N as numeric) as n</SQL><SQL>select v, b, cast(n as "
                "varchar(40)) as n, cast(:N as varchar(40)) as w, cast(:B as "
                "varchar(30)) as x from P</SQL>");
  // The type is set before the string value, so the value is held as an exact decimal.
  query->ParamByName("N").SetDataType(ftFMTBcd);
  query->ParamByName("N").SetAsString("12345678901234567.89");
  query->ParamByName("B").SetAsLargeInt(1234567890123456789);
  query->Open();
  for (const char* field : {"v", "n", "w"}) {
    SCOPED_TRACE(field);
    EXPECT_EQ(Column(*query, field), "12345678901234567.89");
  }
  EXPECT_EQ(Column(*query, "b"), "1234567890123456789");
  EXPECT_EQ(Column(*query, "x"), "1234567890123456789");
}

TEST(ZULDACQuery, ReadsPostgreSQLQuotesAroundTemporaryNames) {
  IMP_REQUIRE_PG(pg);
  TReportDatabase rdb(pg);
  MakeRows(rdb);
  // A row whose b is it's, so the dollar-quoted comparison in the first case has a row to exclude.
  // Only the row with b = 'T' is left, which gives 1.
  pgtest::RunSQL(*rdb.admin, "insert into zq_rows values (6, 'it''s')");
  struct TCase {
    const char* name;
    std::string sql;
    const char* expected;
  } const cases[] = {
      {"an apostrophe in a dollar quote",
       "<SQL><NAME>T</NAME>select a, b from zq_rows</SQL><SQL>select count(*) as v from T "
       "where b <> $$it's$$ and b = 'T'</SQL>",
       "1"},
      {"a tagged dollar quote before the name",
       "<SQL><NAME>VENDAS</NAME>select a as n from zq_rows where a < 3</SQL><SQL>select "
       "string_agg($q$O'Neill$q$ || n, ',' order by n) as v from VENDAS</SQL>",
       "O'Neill1,O'Neill2"},
      {"an apostrophe in a nested comment before the name",
       "<SQL><NAME>T</NAME>select a from zq_rows where a < 3</SQL><SQL>select "
       "string_agg(cast(a as varchar), ',' order by a) as v /* a /* b */ it's */ from T</SQL>",
       "1,2"},
      {"an array subscript before the name",
       "<SQL><NAME>T</NAME>select a, b from zq_rows where a < 3 order by a</SQL><SQL>select "
       "string_agg((array['a]', b])[2], ',' order by a) as v from T</SQL>",
       "b,T"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto query = MakeQuery(rdb, c.sql);
    try {
      query->Open();
      EXPECT_EQ(Column(*query, "v"), c.expected);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      rdb.transaction->Rollback();
    }
  }
}

// A table is recorded as soon as it exists, so closing the query drops it whatever failed
// while it was filled.
TEST(ZULDACQuery, DropsTemporaryTablesWhoseFillFailed) {
  // Each fill fails after its table exists: 10/(a-2) divides by zero on the row with a = 2, and
  // 'toolong' does not fit VARCHAR(2). The name must still be recorded so that Close drops the
  // table.
  IMP_REQUIRE_PG(pg);
  TReportDatabase rdb(pg);
  MakeRows(rdb);
  struct TCase {
    const char* name;
    const char* sql;
    const char* error;
  } const cases[] = {
      {"<NAME> section", "<SQL><NAME>T</NAME>select 10/(a-2) as v from zq_rows</SQL>",
       "division by zero"},
      {"CreateTempTable",
       "<SQL><SCRIPT>write('select * from ' + CreateTempTable('T', 'CODE VARCHAR(2)', "
       "'1,toolong'))</SCRIPT></SQL>",
       "value too long"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto query = MakeQuery(rdb, c.sql);
    try {
      query->Open();
      ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
    EXPECT_EQ(query->TemporaryTableNames().Count(), 1);
    query->Close();
    EXPECT_EQ(rdb.TmpTables(), "");
  }
}

// With AbortOnException off, the failing first section is shown through the message UI and the
// second still opens. With the default, an error in section 2 throws and the query stays closed.
// Both headers name the query and the 1-based section number.
TEST(ZULDACQuery, ReportsTheFailingSection) {
  IMP_REQUIRE_PG(pg);
  TReportDatabase rdb(pg);
  TRecordingMessageUi ui;
  TMessageUiGuard guard(&ui);
  {
    auto query = MakeQuery(rdb, "<SQL>select * from zq_missing</SQL><SQL>select 1 as n</SQL>");
    query->AbortOnException = false;
    query->Open();
    EXPECT_EQ(Column(*query, "n"), "1");
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Caption, "Error");
    EXPECT_TRUE(ui.Messages[0].Header.starts_with("QTEST on query nº 1\r"))
        << ui.Messages[0].Header;
  }
  // The failed statement left the PostgreSQL transaction aborted, so it is rolled back before the
  // next query.
  rdb.transaction->Rollback();
  auto query = MakeQuery(rdb, "<SQL>select 1 as n</SQL><SQL>select * from zq_missing</SQL>");
  try {
    query->Open();
    FAIL() << "no exception";
  } catch (const EODBCError& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("QTEST on query nº 2\r")) << e.what();
  }
  EXPECT_FALSE(query->Active());
}

// Each temporary table is announced with the name the text used; a failing section can be
// passed over without a word.
TEST(ZULDACQuery, AnnouncesTemporaryTablesAndCanPassOverAFailingSectionSilently) {
  IMP_REQUIRE_PG(pg);
  TReportDatabase rdb(pg);
  TRecordingMessageUi ui;
  TMessageUiGuard guard(&ui);
  {
    auto query = MakeQuery(rdb,
                           "<SQL><NAME>T</NAME>select 4 as a</SQL><SQL>select * from zq_missing"
                           "</SQL><SQL>select a from T</SQL>");
    // Off, so the failing middle section neither stops Open nor, with the next setting, shows a
    // message. T's table is still there for the last section.
    query->AbortOnException = false;
    query->ShowExceptionMessages = false;
    std::vector<std::string> made;
    // Called once per temporary table with the query as sender, the text's name and the generated
    // name.
    query->OnCreateTable = [&](TComponent* sender, const std::string& oldName,
                               const std::string& newName) {
      made.push_back(sender->Name() + ":" + oldName + ">" + newName);
    };
    query->Open();
    EXPECT_EQ(Column(*query, "a"), "4");
    EXPECT_TRUE(ui.Messages.empty());
    ASSERT_EQ(query->TemporaryTableNames().Count(), 1);
    EXPECT_EQ(made, std::vector<std::string>{"QTEST:T>" + query->TemporaryTableNames().Names(0)});
  }
  // The query went out of scope at the block's end, and no temporary table is left after the
  // rollback.
  rdb.transaction->Rollback();
  EXPECT_EQ(rdb.TmpTables(), "");
}

// An empty text throws "Empty SQL", while one of blanks opens nothing without an error.
TEST(ZULDACQuery, EmptyAndBlankTexts) {
  IMP_REQUIRE_PG(pg);
  TReportDatabase rdb(pg);
  auto empty = MakeQuery(rdb, "");
  try {
    empty->Open();
    FAIL() << "no exception";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Empty SQL");
  }
  auto blank = MakeQuery(rdb, "   ");
  blank->Open();
  EXPECT_FALSE(blank->Active());
}

TEST(ZULDACQuery, OwnParametersReachEverySection) {
  IMP_REQUIRE_PG(pg);
  TReportDatabase rdb(pg);
  auto query = MakeQuery(rdb,
                         "<SQL><NAME>P</NAME>select cast(:LIMIT as integer) + 0 as v</SQL>"
                         "<SQL>select v, cast(:LIMIT as integer) * 2 as w from P</SQL>");
  // LIMIT appears in both sections but counts as one parameter, so a single value reaches both:
  // 21, then 21 * 2 = 42.
  EXPECT_EQ(query->ParamCount(), 1);
  query->ParamByName("LIMIT").SetAsInteger(21);
  query->Open();
  EXPECT_EQ(Column(*query, "v"), "21");
  EXPECT_EQ(Column(*query, "w"), "42");
}

// A marker in a comment or a PostgreSQL quote is no parameter, so the values bind to the
// markers they are named by: the period 5 to 7 whatever the comments say.
TEST(ZULDACQuery, MarkersInCommentsAndQuotesAreNoParameters) {
  IMP_REQUIRE_PG(pg);
  const std::string select =
      "select n from generate_series(1, 9) as n where n between :DATAINI and :DATAFIM";
  const struct {
    const char* name;
    std::string sql;
  } cases[] = {
      {"a nested block comment", select + " /* a /* b */ :DATAFIM */"},
      {"a line comment", "-- the period ends on :DATAFIM (it starts on :DATAINI)\n" + select},
      {"a line comment with an apostrophe", "-- the period's end\n" + select},
      {"a dollar quote", select + " and $q$:DATAFIM's$q$ <> ''"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TReportDatabase rdb(pg);
    auto query = MakeQuery(rdb, "<SQL>" + c.sql + "\n</SQL>");
    // Only the two markers in the code count. Comments and the dollar quote hide the others, so
    // DATAINI = 5 and DATAFIM = 7 select 5, 6 and 7.
    EXPECT_EQ(query->ParamCount(), 2);
    query->ParamByName("DATAINI").SetAsInteger(5);
    query->ParamByName("DATAFIM").SetAsInteger(7);
    query->Open();
    EXPECT_EQ(Column(*query, "n"), "5,6,7");
  }
}

TEST(ZULDACQuery, ScriptBlocksBecomeSQL) {
  IMP_REQUIRE_PG(pg);
  TReportDatabase rdb(pg);
  // The script's written text replaces the block before the SQL runs, giving "select 4 as n".
  auto query = MakeQuery(rdb, "<SQL>select <SCRIPT>write('4 as n')</SCRIPT></SQL>");
  query->Open();
  EXPECT_EQ(Column(*query, "n"), "4");
}

// Only a control whose AcceptsControls is true is taken as container. A refused one throws and
// keeps the previous container, and nullptr clears it.
TEST(ZULDACQuery, ContainerTakesOnlyControlsThatHoldOthers) {
  struct TControl : IWindowControl {
    explicit TControl(bool accepts) : accepts_(accepts) {}
    bool AcceptsControls() const override { return accepts_; }
    bool accepts_;
  } panel(true), edit(false);
  TZULDACQuery query;
  query.SetContainer(&panel);
  EXPECT_EQ(query.Container(), &panel);
  try {
    query.SetContainer(&edit);
    ADD_FAILURE() << "took an edit";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "The component is not a container!");
  }
  EXPECT_EQ(query.Container(), &panel);
  query.SetContainer(nullptr);
  EXPECT_EQ(query.Container(), nullptr);
}

// The type codes are ODBC's: 1 CHAR, -9 WVARCHAR, 2 NUMERIC, 93 TIMESTAMP, -1 LONGVARCHAR, -5
// BIGINT. Every case passes size 10 and 2 digits. In these cases each result ends in a space,
// except long text on SQL Server and on Firebird.
TEST(TemporaryColumns, MapsTypesForEachKind) {
  struct TCase {
    const char* name;
    std::int16_t type;
    TDBType kind;
    const char* expected;
  } const cases[] = {
      {"char", 1, DBMsSqlServer, "CHAR(10) "},
      {"wide varchar", -9, DBFirebird, "VARCHAR(10) "},
      {"numeric elsewhere", 2, DBFirebird, "DOUBLE PRECISION "},
      {"numeric on PostgreSQL", 2, DBPostgreSQL, "NUMERIC(10,2) "},
      {"timestamp on Firebird", 93, DBFirebird, "TIMESTAMP "},
      {"timestamp on SQL Server", 93, DBMsSqlServer, "DATETIME "},
      {"timestamp on PostgreSQL", 93, DBPostgreSQL, "TIMESTAMP "},
      {"long text on SQL Server", -1, DBMsSqlServer, "Text"},
      {"long text on Firebird", -1, DBFirebird, "BLOB sub_type 1 segment size 30"},
      {"long text on PostgreSQL", -1, DBPostgreSQL, "TEXT "},
      {"bigint", -5, DBPostgreSQL, "BIGINT "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TemporaryColumnType(c.type, 10, 2, "X", c.kind), c.expected);
  }
  // psqlODBC describes a numeric without declared precision as 28,6.
  struct TNumeric {
    std::uint32_t size;
    std::int16_t digits;
    TDBType kind;
    const char* expected;
  } const numerics[] = {
      {28, 6, DBPostgreSQL, "NUMERIC "},           {0, 0, DBPostgreSQL, "NUMERIC "},
      {1001, 0, DBPostgreSQL, "NUMERIC "},         {28, 0, DBPostgreSQL, "NUMERIC(28,0) "},
      {1000, 6, DBPostgreSQL, "NUMERIC(1000,6) "}, {28, 6, DBMsSqlServer, "DOUBLE PRECISION "},
  };
  for (const TNumeric& c : numerics) {
    SCOPED_TRACE(std::to_string(c.size) + "," + std::to_string(c.digits));
    EXPECT_EQ(TemporaryColumnType(2, c.size, c.digits, "X", c.kind), c.expected);
  }
  struct TError {
    const char* name;
    std::int16_t type;
    TDBType kind;
    const char* message;
  } const errors[] = {
      {"long text on SQLite", -1, DBSQLLite, "Blob no handled for this database driver"},
      {"unknown code", -7, DBPostgreSQL, "ODBC type not defined for code -7 on Field : X"},
  };
  for (const TError& c : errors) {
    SCOPED_TRACE(c.name);
    try {
      (void)TemporaryColumnType(c.type, 10, 2, "X", c.kind);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace imp
