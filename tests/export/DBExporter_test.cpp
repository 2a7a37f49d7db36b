// The database writer against the private PostgreSQL cluster, reached through the
// connection sections of a temporary settings file.
#include "export/DBExporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ReportModule.h"
#include "common/Settings.h"
#include "dac/DACDatabase.h"
#include "dac/ODBCQuery.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "tests/common/TempDir.h"
#include "tests/dac/PgSupport.h"
#include "tests/support/VectorDataSet.h"

namespace imp {
namespace {

using pgtest::RunSQL;
using test::AddTable;
using test::ExpectError;
using test::SetConfig;
using testing::TTempDir;
using testing::WriteText;

// The settings file of one test with the given DEST_DATABASE lines, whose ODBCFirebird and
// ODBCMSSQL sections both name the cluster; the table dbx_items holds 1 old1 10 and
// 3 old3 30. The settings location is restored at the end.
class TDestination {
 public:
  // Only the ODBCMSSQL section carries Servername and Database. The other section gets just the
  // shared driver, port, user and connection settings, so a type using it needs DATABASE and
  // SERVER in dest_lines.
  TDestination(const testenv::PgAddress& pg, const std::string& dest_lines) {
    const std::string section = "Driver=PostgreSQL ANSI\nPort=" + pg.port +
                                "\nUsername=" + pg.user +
                                "\nConnSettings=set client_min_messages to warning\n";
    WriteText(dir_.File("imp.ini"),
              "[DEST_DATABASE]\n" + dest_lines + "\n[ODBCFirebird]\n" + section + "[ODBCMSSQL]\n" +
                  section + "Servername=" + pg.host + "\nDatabase=" + pg.database + "\n");
    // saved_ is a member initialiser, so it copies the location before this overwrite. The
    // destructor writes that copy back, which keeps one test's settings file from leaking into the
    // next.
    SettingsLocation().ExplicitFileName = dir_.File("imp.ini");
    // A connection of the test's own, separate from the writer's, used to seed the table here and
    // to read it back in Rows.
    check_ = pgtest::PgConnect(pg);
    // Dropping and recreating the table means every case starts from the same two rows, whatever
    // an earlier case or a failed run left behind.
    RunSQL(*check_, "drop table if exists dbx_items");
    RunSQL(*check_, "create table dbx_items (id integer, name varchar(20), qty integer)");
    RunSQL(*check_, "insert into dbx_items values (1, 'old1', 10), (3, 'old3', 30)");
  }
  // The body runs before the members are destroyed, so the settings are restored while check_ is
  // still open; check_ then closes before dir_ removes the settings file.
  ~TDestination() { SettingsLocation() = saved_; }
  TDestination(const TDestination&) = delete;
  TDestination& operator=(const TDestination&) = delete;

  // The rows as "id:name:qty" joined by ",", in id and name order.
  std::string Rows() const {
    // coalesce shows nulls as <null>, and ordering by id then name keeps duplicate ids stable. For
    // example, two rows with id 1 read "1:new1:11,1:old1:10".
    TODBCStatement statement;
    statement.SetConnection(check_.get());
    statement.SetSQL(
        "select cast(string_agg(id || ':' || coalesce(name, '<null>') || ':' || "
        "coalesce(cast(qty as varchar(10)), '<null>'), ',' order by id, name) as varchar(400)) "
        "from dbx_items");
    statement.Execute();
    return statement.Cursor().Columns()[1].AsString();
  }

 private:
  TSettingsLocation saved_ = SettingsLocation();
  TTempDir dir_;
  std::unique_ptr<TODBCConnection> check_;
};

// Supplies in the DEST_DATABASE section the database and host that the ODBCFirebird section lacks.
std::string DestLines(const testenv::PgAddress& pg) {
  return "TYPE=0\nDATABASE=" + pg.database + "\nSERVER=" + pg.host;
}

// Dataset ITEMS: 1 new1 11 and 2 <null> 22.
void AddItems(TReportDataModuleEx& module) {
  // Record 1 matches an existing row, record 2 matches none, and row 3 is never touched by this
  // dataset.
  AddTable(module, "ITEMS", {{"ID", ftInteger}, {"NAME", ftString}, {"QTY", ftInteger}},
           {{1, "new1", 11}, {2, Variant::Null(), 22}});
}

// The config is stored in the module first, because the writer reads both the element texts and
// the datasets from that module when Execute runs.
void RunWriter(TReportDataModuleEx& module, const std::string& config) {
  SetConfig(module, config);
  TDBExporter writer;
  writer.SetRepDataSets(&module);
  writer.Execute();
}

// The parameters are spelt :name, :QTY and :id against fields NAME, QTY and ID. Every case using
// kUpdate still changes row 1, so parameters find their fields regardless of case.
constexpr const char* kUpdate =
    "<UPDATE>update dbx_items set name = :name, qty = :QTY where id = :id</UPDATE>";
constexpr const char* kInsert =
    "<INSERT>insert into dbx_items (id, name, qty) values (:ID, :NAME, :QTY)</INSERT>";

// Each case runs against freshly seeded rows 1 old1 10 and 3 old3 30 with dataset ITEMS (1 new1
// 11, 2 <null> 22). The expected text shows the rule: record 1's UPDATE changes one row, so
// nothing is inserted for it; record 2's UPDATE changes none, so the INSERT adds 2:<null>:22. With
// only an INSERT, record 1 is added beside old1, and the id order puts new1 before old1.
TEST(DBExporter, UpdatesAndInsertsWhenNoRowWasUpdated) {
  IMP_REQUIRE_PG(pg);
  const struct {
    const char* name;
    std::string config;
    const char* rows;
  } cases[] = {
      {"only INSERT inserts every record", std::string("<ITEMS>") + kInsert + "</ITEMS>",
       "1:new1:11,1:old1:10,2:<null>:22,3:old3:30"},
      {"only UPDATE inserts nothing", std::string("<ITEMS>") + kUpdate + "</ITEMS>",
       "1:new1:11,3:old3:30"},
      {"both insert what was not updated", std::string("<ITEMS>") + kUpdate + kInsert + "</ITEMS>",
       "1:new1:11,2:<null>:22,3:old3:30"},
      {"an INSERT parameter that names no field is sent as null",
       "<ITEMS><INSERT>insert into dbx_items (id, name, qty) values (:ID, :NAME, :NOSUCH)"
       "</INSERT></ITEMS>",
       "1:new1:<null>,1:old1:10,2:<null>:<null>,3:old3:30"},
      // The choice rests on the UPDATE's own count, never on a statement after it.
      {"an UPDATE followed by a statement that changes a row",
       std::string("<ITEMS><UPDATE>update dbx_items set name = :name, qty = :QTY where id = :id; "
                   "update dbx_items set qty = qty where id = 3</UPDATE>") +
           kInsert + "</ITEMS>",
       "1:new1:11,2:<null>:22,3:old3:30"},
      {"an UPDATE followed by an audit insert",
       std::string("<ITEMS><UPDATE>update dbx_items set name = :name, qty = :QTY where id = :id; "
                   "insert into dbx_items values (9, 'audit', 0)</UPDATE>") +
           kInsert + "</ITEMS>",
       "1:new1:11,2:<null>:22,3:old3:30,9:audit:0,9:audit:0"},
      // Commenting a statement out switches it off, as leaving its element empty does.
      {"an UPDATE commented out with -- inserts every record",
       std::string("<ITEMS><UPDATE>-- update dbx_items set name = :name where id = :id</UPDATE>") +
           kInsert + "</ITEMS>",
       "1:new1:11,1:old1:10,2:<null>:22,3:old3:30"},
      {"an UPDATE commented out with /* */ inserts every record",
       std::string("<ITEMS><UPDATE>/* update dbx_items set name = :name where id = :id; */ ;"
                   "</UPDATE>") +
           kInsert + "</ITEMS>",
       "1:new1:11,1:old1:10,2:<null>:22,3:old3:30"},
      {"an UPDATE of a semicolon alone inserts every record",
       std::string("<ITEMS><UPDATE>;</UPDATE>") + kInsert + "</ITEMS>",
       "1:new1:11,1:old1:10,2:<null>:22,3:old3:30"},
      {"an INSERT commented out inserts nothing",
       std::string("<ITEMS>") + kUpdate +
           "<INSERT>-- insert into dbx_items (id) values (:ID)\n/* off */</INSERT></ITEMS>",
       "1:new1:11,3:old3:30"},
      {"an UPDATE after a comment line still updates",
       "<ITEMS><UPDATE>-- the names\nupdate dbx_items set name = :name, qty = :QTY where id = :id"
       "</UPDATE></ITEMS>",
       "1:new1:11,3:old3:30"},
      {"start and end scripts around the datasets",
       std::string("<START_SCRIPT> delete from dbx_items where id = 3 </START_SCRIPT><ITEMS>") +
           kUpdate + kInsert +
           "</ITEMS><END_SCRIPT>update dbx_items set qty = qty + 100 where id = 2</END_SCRIPT>",
       "1:new1:11,2:<null>:122"},
  };
  // In the audit case the extra insert runs once per record, giving two 9:audit:0 rows. Record 2
  // is still inserted because its UPDATE changed no row, even though the statement as a whole
  // added one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFormatSettingsGuard format;
    // Constructed before the module, so the table is reseeded and the settings file is in place
    // before the writer reads either.
    const TDestination dest(pg, DestLines(pg));
    TReportDataModuleEx module;
    AddItems(module);
    RunWriter(module, c.config);
    EXPECT_EQ(dest.Rows(), c.rows);
  }
}

// The element of dataset ROWS with the given UPDATE text and an INSERT into dest; the records
// are 1 n1, 2 n2, 3 n3, 2 n2b.
void RunRowsWriter(const std::string& update) {
  TReportDataModuleEx module;
  AddTable(module, "ROWS", {{"K", ftInteger}, {"V", ftString}},
           {{1, "n1"}, {2, "n2"}, {3, "n3"}, {2, "n2b"}});
  RunWriter(module, "<ROWS><UPDATE>" + update +
                        "</UPDATE><INSERT>insert into dest (k, v) values (:K, :V)</INSERT></ROWS>");
}

// Tables dest (1 old), audit and stats (0) made anew, with what the cases call.
void ResetRowsTables(TODBCConnection& check) {
  // dest is dropped with cascade so the trigger from an earlier case goes with it; count_update is
  // dropped so that case can create it again. stats starts at 0 for the updates that increment it.
  // upd_p and upd_f are only called by the refusal test.
  RunSQL(check,
         "drop table if exists dest cascade; drop table if exists audit; "
         "drop table if exists stats; drop function if exists count_update;"
         "create table dest (k integer, v varchar(20)); insert into dest values (1, 'old');"
         "create table audit (k integer); create table stats (n integer);"
         "insert into stats values (0);"
         "create or replace procedure upd_p(pk integer, pv varchar) language sql as "
         "$$ update dest set v = pv where k = pk $$;"
         "create or replace function upd_f(pk integer, pv varchar) returns integer "
         "language sql as $$ update dest set v = pv where k = pk returning 1 $$");
}

// The rows of dest as "k:v" joined by ",".
std::string DestRows(TODBCConnection& check) {
  // v is never null in these tables, so no coalesce is needed here, unlike in Rows.
  TODBCStatement rows;
  rows.SetConnection(&check);
  rows.SetSQL(
      "select cast(string_agg(k || ':' || v, ',' order by k, v) as varchar(100)) from dest");
  rows.Execute();
  return rows.Cursor().Columns()[1].AsString();
}

// The choice between updating and inserting rests on the count of the element's UPDATE
// statement wherever it stands among the element's statements: every key ends up once, with
// its last value.
TEST(DBExporter, ChoosesTheInsertByTheCountOfTheElementsUpdateStatement) {
  IMP_REQUIRE_PG(pg);
  const std::string update = "update dest set v = :V where k = :K";
  const struct {
    const char* name;
    std::string update;
    const char* setup;
  } cases[] = {
      {"the UPDATE alone", update, ""},
      {"followed by an insert", update + "; insert into audit (k) values (:K)", ""},
      {"followed by an update that changes rows", update + "; update stats set n = n + 1", ""},
      {"followed by an update that changes none", update + "; update stats set n = 0 where false",
       ""},
      {"preceded by set", "set datestyle to ISO; " + update, ""},
      {"preceded by lock", "lock table dest in share row exclusive mode; " + update, ""},
      {"preceded by a delete that matches nothing", "delete from audit where k = :K; " + update,
       ""},
      {"preceded by an insert", "insert into audit (k) values (:K); " + update, ""},
      {"preceded by a query", "select pg_advisory_xact_lock(:K); " + update, ""},
      {"with a trigger that updates another table", update,
       "create function count_update() returns trigger language plpgsql as "
       "$$ begin update stats set n = n + 1; return new; end $$;"
       "create trigger dest_counts after update on dest for each row "
       "execute function count_update()"},
      {"with returning", update + " returning k", ""},
      {"a WITH ... UPDATE after set",
       "set datestyle to ISO; with src as (select cast(:K as integer) as k) "
       "update dest set v = :V from src where dest.k = src.k",
       ""},
      {"a WITH ... UPDATE alone",
       "with src as (select cast(:K as integer) as k) update dest set v = :V from src "
       "where dest.k = src.k",
       ""},
      {"a MERGE",
       "merge into dest using (select cast(:K as integer) as k, cast(:V as varchar(20)) as v) "
       "as src on dest.k = src.k when matched then update set v = src.v",
       ""},
      {"a line comment that names the markers", "-- match on :K\n" + update, ""},
      {"a line comment with an apostrophe", "-- the key's row\n" + update, ""},
      {"names that end where comments open",
       "update dest set v = :V/* the value */ where k = :K-- the key\n", ""},
      {"a DO block before", "do $$ declare x int; begin x := 1; end $$; " + update, ""},
      {"semicolons in comments, literals and quoted names",
       "/* set datestyle to ISO; */ set application_name = 'a;b'; -- ; update stats\n"
       "update dest as \"d;\" set v = :V where \"d;\".k = :K and v <> $q$;$q$;",
       ""},
  };
  // Every case must leave dest as "1:n1,2:n2b,3:n3". Any case where a trailing statement's count,
  // a trigger's work or a RETURNING row steered the choice would instead leave a duplicate key or
  // a missing row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFormatSettingsGuard format;
    const TDestination dest(pg, DestLines(pg));
    // A second connection, used to recreate the tables and function, create the trigger and read
    // dest. The writer connects through the settings file instead.
    const auto check = pgtest::PgConnect(pg);
    ResetRowsTables(*check);
    // setup is a C string: an empty one has a zero first character and is skipped.
    if (*c.setup != 0) RunSQL(*check, c.setup);
    RunRowsWriter(c.update);
    EXPECT_EQ(DestRows(*check), "1:n1,2:n2b,3:n3");
  }
}

// On psqlODBC a CALL answers 0 rows and a SELECT the rows it returns, whatever they changed:
// an element whose only statement cannot tell a changed row by its count is refused before
// any row is written.
TEST(DBExporter, RefusesAnUpdateElementWhoseCountTellsNoChangedRow) {
  // Each case expects the exact error, and dest must still read "1:old" afterwards. The DO body
  // would have set row 1 to 'x', so the check also shows that no statement ran before the refusal.
  IMP_REQUIRE_PG(pg);
  const struct {
    const char* update;
    const char* what;
  } cases[] = {
      {"call upd_p(:K, :V)", "a CALL"},
      {"select upd_f(:K, :V)", "a SELECT"},
      {"do $$ begin update dest set v = 'x' where k = 1; end $$", "a DO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.update);
    TFormatSettingsGuard format;
    const TDestination dest(pg, DestLines(pg));
    const auto check = pgtest::PgConnect(pg);
    ResetRowsTables(*check);
    // The message names the dataset (ROWS) and the kind of statement taken from the case's second
    // column.
    ExpectError<EDatabaseError>([&] { RunRowsWriter(c.update); },
                                std::string("The UPDATE statement of ROWS is ") + c.what +
                                    ": its count does not tell whether a row changed; write it "
                                    "as an UPDATE.");
    EXPECT_EQ(DestRows(*check), "1:old");
  }
}

// Masters and details are written alike, each in module order; a detail holds the records
// of its master's current record, which is the master's last once the master is written.
TEST(DBExporter, WritesAMasterThenItsDetail) {
  IMP_REQUIRE_PG(pg);
  TFormatSettingsGuard format;
  const TDestination dest(pg, DestLines(pg));
  TReportDataModuleEx module;
  AddItems(module);
  AddTable(module, "LINES",
           {{"ITEM", ftInteger}, {"ID", ftInteger}, {"NAME", ftString}, {"QTY", ftInteger}},
           {{1, 10, "l1", 1}, {2, 20, "l2", 2}, {2, 21, "l3", 3}}, "ITEMS", "ID", "ITEM");
  RunWriter(module,
            std::string("<ITEMS>") + kUpdate + kInsert + "</ITEMS><LINES>" + kInsert + "</LINES>");
  // ITEMS gives the usual update-then-insert result, and LINES only inserts, since its element has
  // no UPDATE.
  EXPECT_EQ(dest.Rows(), "1:new1:11,2:<null>:22,3:old3:30,20:l2:2,21:l3:3");
}

// A date-time field written into a text column reads back as the same moment, to its last
// digit; whole seconds as before.
TEST(DBExporter, WritesADateTimeIntoATextColumnWhole) {
  IMP_REQUIRE_PG(pg);
  TFormatSettingsGuard format;
  const TDestination dest(pg, DestLines(pg));
  TReportDataModuleEx module;
  // The extra digits past the milliseconds come from FromDate's second argument; together they
  // read back as .123456 in the expected text.
  const TDateTime moment = EncodeDate(2026, 3, 1) + EncodeTime(10, 0, 0, 123);
  AddTable(module, "STAMPS", {{"ID", ftInteger}, {"STAMP", ftDateTime}},
           {{5, Variant::FromDate(moment, 456000)},
            {6, Variant::FromDate(EncodeDate(2026, 3, 1) + EncodeTime(10, 0, 0, 0))}});
  // name is widened first because the written text, such as "...10:00:00.123456", is 26 characters
  // and would not fit varchar(20).
  RunWriter(module,
            "<START_SCRIPT>alter table dbx_items alter column name type varchar(40)"
            "</START_SCRIPT><STAMPS><INSERT>insert into dbx_items (id, name) values (:ID, :STAMP)"
            "</INSERT></STAMPS>");
  EXPECT_EQ(dest.Rows(),
            "1:old1:10,3:old3:30,5:2026-03-01 10:00:00.123456:<null>,6:2026-03-01 10:00:00:<null>");
}

// Dataset key of module: the query "select id as id, value as v" on source.
void AddValueQuery(TReportDataModuleEx& module, TODBCConnection& source, const std::string& key,
                   int id, const std::string& value) {
  // Named Q plus the key, while its config element uses the bare key (DOUBLE, TENTH and so on), as
  // the RunWriter text below shows.
  auto* query = new TODBCQuery(&module);  // owned by the module
  query->SetName("Q" + key);
  query->SetConnection(&source);
  query->SetSQL("select " + std::to_string(id) + " as id, " + value + " as v");
}

// Double, money and real fields of a query read back from varchar and text columns as their
// shortest text with '.', under either process separator, where psqlODBC would write a bound
// double with 17 digits.
TEST(DBExporter, WritesFloatsIntoTextColumnsAsTheirShortestText) {
  IMP_REQUIRE_PG(pg);
  const struct {
    const char* key;
    const char* value;
  } sources[] = {
      {"DOUBLE", "cast(1234.56 as double precision)"},
      {"TENTH", "cast(0.1 as double precision)"},
      {"MONEY", "cast(19.99 as money)"},
      {"REAL", "cast(0.1 as real)"},
      {"SUM", "cast(0.7 as float8) + cast(0.1 as float8)"},
  };
  auto source = pgtest::PgConnect(pg);
  // Both passes must give identical text, so the process decimal separator must not reach what is
  // written into text columns.
  for (const char separator : {'.', ','}) {
    SCOPED_TRACE(separator);
    TFormatSettingsGuard format;
    FormatSettings().DecimalSeparator = separator;
    // The thousands separator is set opposite to the decimal one, so the two never coincide in
    // either pass.
    FormatSettings().ThousandSeparator = separator == ',' ? '.' : ',';
    const TDestination dest(pg, DestLines(pg));
    TReportDataModuleEx module;
    // note adds a text column beside the varchar name, and each value is written into both through
    // the same :V.
    std::string config = "<START_SCRIPT>alter table dbx_items add column note text</START_SCRIPT>";
    int id = 10;
    for (const auto& s : sources) {
      // Ids run 11 to 15 in table order. The SUM row shows the shortest-text rule: 0.7 + 0.1 is
      // not exactly 0.8, so it reads back as 0.7999999999999999 rather than a 17-digit or rounded
      // form.
      AddValueQuery(module, *source, s.key, ++id, s.value);
      config += std::string("<") + s.key +
                "><INSERT>insert into dbx_items (id, name, note) values (:ID, :V, :V)</INSERT></" +
                s.key + ">";
    }
    RunWriter(module, config);
    // Read through the source connection, because Rows would not show the note column.
    TODBCStatement written;
    written.SetConnection(source.get());
    written.SetSQL(
        "select cast(string_agg(id || ':' || name || ':' || note, ',' order by id) as "
        "varchar(400)) from dbx_items where id > 10");
    written.Execute();
    // REAL 0.1 reads back as 0.1 and MONEY 19.99 as 19.99, with '.' under both separators.
    EXPECT_EQ(written.Cursor().Columns()[1].AsString(),
              "11:1234.56:1234.56,12:0.1:0.1,13:19.99:19.99,14:0.1:0.1,"
              "15:0.7999999999999999:0.7999999999999999");
  }
}

// Float fields of the numbers users hold, codes of 16 and 17 digits too, find the varchar rows
// that hold their codes: the UPDATE changes them, where an exponent text ("1.2e+07") would
// match none and the INSERT would add each row again.
TEST(DBExporter, UpdatesTheRowsWhoseTextCodesAreTheFloats) {
  IMP_REQUIRE_PG(pg);
  const struct {
    const char* key;
    const char* value;
    const char* code;
  } sources[] = {
      {"ROUND", "cast(100000 as double precision)", "100000"},
      {"MILLIONS", "cast(12000000 as double precision)", "12000000"},
      {"REAL", "cast(2000000 as real)", "2000000"},
      {"MONEY", "cast(25000000 as money)", "25000000"},
      {"SMALL", "cast(0.0001 as double precision)", "0.0001"},
      {"NEGATIVE", "cast(-5601234000000 as double precision)", "-5601234000000"},
      {"PRODUCT", "cast(4.35 as double precision) * 100", "434.99999999999994"},
      {"CODE16", "cast(1234567890123456 as double precision)", "1234567890123456"},
      {"TWO53", "cast(9007199254740992 as double precision)", "9007199254740992"},
      {"CODE17", "cast(12345678901234568 as double precision)", "12345678901234568"},
      {"TWO56", "cast(72057594037927936 as double precision)", "72057594037927936"},
      {"MONEY16", "cast(9876543210987654 as money)", "9876543210987654"},
  };
  auto source = pgtest::PgConnect(pg);
  for (const char separator : {'.', ','}) {
    SCOPED_TRACE(separator);
    TFormatSettingsGuard format;
    FormatSettings().DecimalSeparator = separator;
    FormatSettings().ThousandSeparator = separator == ',' ? '.' : ',';
    const TDestination dest(pg, DestLines(pg));
    TReportDataModuleEx module;
    // The start script empties the table and seeds one row per source, with the expected code in
    // name and qty 0.
    std::string start = "delete from dbx_items";
    std::string config;
    std::string expected;
    int id = 20;
    for (const auto& s : sources) {
      ++id;
      start += "; insert into dbx_items values (" + std::to_string(id) + ", '" + s.code + "', 0)";
      // A matched UPDATE sets qty to the id. A row written by the INSERT instead would carry qty
      // -1, and a seeded row left untouched would keep 0; either would break this expectation.
      expected += (expected.empty() ? "" : ",") + std::to_string(id) + ":" + s.code + ":" +
                  std::to_string(id);
      AddValueQuery(module, *source, s.key, id, s.value);
      config += std::string("<") + s.key +
                "><UPDATE>update dbx_items set qty = :ID where name = :V</UPDATE>"
                "<INSERT>insert into dbx_items (id, name, qty) values (:ID, :V, -1)</INSERT></" +
                s.key + ">";
    }
    // PRODUCT shows the match must use the float's exact shortest text: 4.35 * 100 is
    // 434.99999999999994, not 435. Likewise TWO56 must be written in full digits, not in exponent
    // form.
    RunWriter(module, "<START_SCRIPT>" + start + "</START_SCRIPT>" + config);
    EXPECT_EQ(dest.Rows(), expected);
  }
}

// Every case starts with a START_SCRIPT that deletes all rows. Each expects its error while the
// table still reads "1:old1:10,3:old3:30", so the start script's delete is undone along with the
// rest.
TEST(DBExporter, FailureRollsBackTheWholeWrite) {
  IMP_REQUIRE_PG(pg);
  const std::string start = "<START_SCRIPT>delete from dbx_items</START_SCRIPT>";
  const struct {
    const char* name;
    std::string config;
    std::string error;
  } cases[] = {
      {"a dataset without its element", start + "<ITEMS>" + kInsert + "</ITEMS>",
       "Error parsing SQL: \r\n<CONFIG>" + start + "<ITEMS>" + kInsert +
           "</ITEMS></CONFIG>\r\nID: OTHER\r\nPosition: 1"},
      {"an UPDATE parameter that names no field",
       start + "<OTHER></OTHER><ITEMS><UPDATE>update dbx_items set name = :nosuch where id = "
               ":id</UPDATE></ITEMS>",
       "Parameter 'nosuch' of the UPDATE statement of ITEMS matches no field of the dataset"},
      {"several statements in the UPDATE and none an UPDATE",
       start + "<OTHER></OTHER><ITEMS><UPDATE>set datestyle to ISO; delete from dbx_items "
               "where id = :id</UPDATE></ITEMS>",
       "The UPDATE statement of ITEMS holds 2 statements and none of them is an UPDATE: the "
       "rows it changes cannot be told apart."},
      // The server reads a comment left open as an error, and says so.
      {"an UPDATE commented out by a comment left open",
       start + "<OTHER></OTHER><ITEMS><UPDATE>/* update dbx_items set name = :name where id = "
               ":id</UPDATE></ITEMS>",
       "ERROR: unterminated /* comment at or near \"/* update dbx_items set name = :name where "
       "id = :id\";\nError while preparing parameters\r\nSQLSTATE : 42601\r\nNative error code: "
       "1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFormatSettingsGuard format;
    const TDestination dest(pg, DestLines(pg));
    TReportDataModuleEx module;
    AddItems(module);
    // Every case's module holds OTHER. The first case has no element for it and fails to parse,
    // naming OTHER; the later cases give it an empty element so they fail where intended.
    AddTable(module, "OTHER", {{"ID", ftInteger}}, {{5}});
    // The expected text of the open-comment case is the driver's own message, with its SQLSTATE
    // and native code passed through unchanged.
    ExpectError<Exception>([&] { RunWriter(module, c.config); }, c.error);
    EXPECT_EQ(dest.Rows(), "1:old1:10,3:old3:30");
  }
}

// Each block replaces the DEST_DATABASE lines with its own TDestination, and checks only what
// ReadConfiguration makes of them; no dataset is written.
TEST(DBExporter, DestinationComesFromTheSettingsFile) {
  IMP_REQUIRE_PG(pg);
  TFormatSettingsGuard format;
  TReportDataModuleEx module;
  // An empty config is enough here, since ReadConfiguration is only asked to set up the
  // destination.
  SetConfig(module, "");
  // The lambda is reused by all three blocks, so each reads whichever settings file the block
  // currently points to.
  const auto configure = [&module] {
    TDBExporter writer;
    writer.SetRepDataSets(&module);
    writer.ReadConfiguration();
    return writer.DestinationDB().Connected();
  };
  {
    // A server alone, with neither DATABASE nor TYPE, gives "Destination database not set."
    const TDestination dest(pg, "SERVER=" + pg.host);
    ExpectError<EDatabaseError>(configure, "Destination database not set.");
  }
  {
    // This type, given with a database, makes ReadConfiguration fail with "Unspecified odbc
    // driver."
    const TDestination dest(pg, "TYPE=5\nDATABASE=" + pg.database);
    ExpectError<EDatabaseError>(configure, "Unspecified odbc driver.");
  }
  {
    // No DATABASE, but a type: the SQL Server section is used, which names the cluster.
    const TDestination dest(pg, "TYPE=1");
    // The connection is open after ReadConfiguration alone, through the ODBCMSSQL section's own
    // Servername and Database.
    EXPECT_TRUE(configure());
  }
}

}  // namespace
}  // namespace imp
