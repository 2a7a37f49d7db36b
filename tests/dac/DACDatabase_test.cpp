// The database component on the private PostgreSQL cluster: connecting from the settings
// section, dialect rules from SYS_SQLTRANSFORMATION, and the catalog caches.
#include "dac/DACDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "dac/DialectRules.h"
#include "dac/ODBCStatement.h"
#include "tests/dac/DACSupport.h"
#include "tests/dac/PgSupport.h"

namespace imp {
namespace {

using pgtest::RunSQL;
using pgtest::TPgDatabase;

// Runs the statement and returns the first column of its first row; Columns() is indexed from 1.
std::string Scalar(TODBCConnection& connection, const std::string& sql) {
  TODBCStatement statement;
  statement.SetConnection(&connection);
  statement.SetSQL(sql);
  statement.Execute();
  return statement.Cursor().Columns()[1].AsString();
}

// A database of its own, so that its SYS_SQLTRANSFORMATION reaches no other test.
class TScratchDatabase {
 public:
  // client_min_messages is raised to warning so that the notice PostgreSQL issues when the
  // database to drop does not exist is not reported; the name goes into the SQL unquoted.
  TScratchDatabase(const testenv::PgAddress& pg, std::string name)
      : admin_(pgtest::PgConnect(pg)), name_(std::move(name)) {
    RunSQL(*admin_, "set client_min_messages to warning");
    RunSQL(*admin_, "drop database if exists " + name_);
    RunSQL(*admin_, "create database " + name_);
  }
  // A destructor must not throw, since an exception leaving it during unwinding would end the
  // program.
  ~TScratchDatabase() {
    try {
      RunSQL(*admin_, "drop database if exists " + name_);
    } catch (const std::exception&) {
      // a leftover scratch database goes with the cluster
    }
  }
  const std::string& Name() const { return name_; }

 private:
  std::unique_ptr<TODBCConnection> admin_;
  std::string name_;
};

// Counts the PostgreSQL entries with exactly this source in the process-wide rule list; a count of
// 1 after a reconnect shows that a rule was not registered twice.
int CountRules(std::string_view source) {
  const SQLTransfItems rules = DialectRules();
  return static_cast<int>(std::count_if(rules.begin(), rules.end(), [&](const SQLTransfItem& r) {
    return r.driver == drvtPostgreSQL && r.Source == source;
  }));
}

// The one-row table's query as the database's rules send it.
std::string RewriteOneRowTable(TDACDatabase& db) {
  TODBCStatement statement;
  statement.SetConnection(&db);
  statement.SetSQL("select 1 from rdb$database");
  statement.Prepare();
  return statement.ProcessedSQL();
}

TEST(DACDatabase, ConnectsFromItsSectionAndRewritesTheOneRowTable) {
  IMP_REQUIRE_PG(pg);
  TPgDatabase db(pg);
  // Before Open the kind comes from the params; after it, from the name the server reports.
  EXPECT_EQ(db->DBType(), DBPostgreSQL);  // from the "Driver" line
  db->Open();
  EXPECT_EQ(db->DBType(), DBPostgreSQL);  // from the DBMS name
  EXPECT_EQ(db->DefaultDriver(), drvtPostgreSQL);
  EXPECT_GT(db->DriverVersion(), std::int64_t{1} << 32);
  EXPECT_EQ(db->ServerName, pg.host);
  EXPECT_FALSE(db->InTransaction());

  TODBCStatement statement;
  statement.SetConnection(&*db);
  statement.SetSQL("select 1 as one from rdb$database");
  statement.Execute();
  // The built-in PostgreSQL rule turns the one-row table into pg_ts_parser.
  EXPECT_EQ(statement.ProcessedSQL(), "select 1 as one from pg_ts_parser");
  EXPECT_EQ(statement.Cursor().Columns()[1].AsInteger(), 1);
  statement.Cursor().Next();
  EXPECT_TRUE(statement.Cursor().Eof());

  // Close resets the default driver and empties the cached table list.
  db->Close();
  EXPECT_EQ(db->DefaultDriver(), drvtUnspecified);
  EXPECT_TRUE(db->TableList().empty());
}

// No server is needed: the kind check fails before any connect, and the params are kept unchanged.
TEST(DACDatabase, UnspecifiedDriverIsRefusedBeforeConnecting) {
  TDACDatabase db;
  db.LoginPrompt = false;
  db.SetParams({"Driver=SQLite3", "Database=x"});
  try {
    db.Open();
    FAIL() << "connected";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Unspecified odbc driver \"SQLite3\".");
  }
  EXPECT_FALSE(db.Connected());
  EXPECT_EQ(db.Params(), (std::vector<std::string>{"Driver=SQLite3", "Database=x"}));
}

TEST(DACDatabase, TableRulesApplyOnceAndABrokenTableFailsTheConnect) {
  IMP_REQUIRE_PG(pg);
  const TScratchDatabase scratch(pg, "imp_dacdb_rules");
  {
    TPgDatabase setup(pg);
    setup->DatabaseName = scratch.Name();
    setup->Open();
    // Rules are read at Open from two columns, pattern and replacement, in row order.
    RunSQL(*setup, "create table SYS_SQLTRANSFORMATION (pattern varchar(80), dest varchar(80))");
    RunSQL(*setup, "insert into SYS_SQLTRANSFORMATION values ('imp_dacdb_alias', 'imp_real')");
    RunSQL(*setup, "insert into SYS_SQLTRANSFORMATION values ('imp_dacdb_gone', null)");
    RunSQL(*setup, "create table imp_real (x int)");
    RunSQL(*setup, "insert into imp_real values (42)");
  }
  TPgDatabase db(pg);
  db->DatabaseName = scratch.Name();
  db->Open();
  // imp_dacdb_alias is rewritten to imp_real, which holds 42.
  EXPECT_EQ(Scalar(*db, "select x from imp_dacdb_alias"), "42");
  // "select 7 imp_dacdb_gone" loses its last word and runs as "select 7".
  EXPECT_EQ(Scalar(*db, "select 7 imp_dacdb_gone"), "7");  // NULL replacement deletes
  db->Close();
  db->Open();
  EXPECT_EQ(CountRules("imp_dacdb_alias"), 1);
  EXPECT_EQ(CountRules(R"re((rdb\$database))re"), 1);

  // A table with one column cannot give a replacement: the connect fails and is undone.
  RunSQL(*db, "drop table SYS_SQLTRANSFORMATION");
  RunSQL(*db, "create table SYS_SQLTRANSFORMATION (pattern varchar(80))");
  RunSQL(*db, "insert into SYS_SQLTRANSFORMATION values ('x')");
  db->Close();
  try {
    db->Open();
    FAIL() << "connected";
  } catch (const EListError& e) {
    // The replacement is read as the row's second column, which a one-column table does not have.
    EXPECT_STREQ(e.what(), "List index out of bounds (2)");
  }
  EXPECT_FALSE(db->Connected());
  // The failed Open is undone: the component is not connected and has no default driver.
  EXPECT_EQ(db->DefaultDriver(), drvtUnspecified);
}

TEST(DACDatabase, BadRuleRowFailsTheConnectUntilTheRowIsFixed) {
  IMP_REQUIRE_PG(pg);
  const TScratchDatabase scratch(pg, "imp_dacdb_badrule");
  {
    TPgDatabase setup(pg);
    setup->DatabaseName = scratch.Name();
    setup->Open();
    RunSQL(*setup, "create table SYS_SQLTRANSFORMATION (pattern varchar(80), dest varchar(80))");
    RunSQL(*setup, "insert into SYS_SQLTRANSFORMATION values ('imp_badrule_alias', '42')");
    RunSQL(*setup, "insert into SYS_SQLTRANSFORMATION values ('', 'x')");
  }
  TPgDatabase db(pg);
  db->DatabaseName = scratch.Name();
  try {
    db->Open();
    FAIL() << "connected";
  } catch (const ERegExpr& e) {
    // Rows are counted from 1; the empty pattern is the second row.
    EXPECT_STREQ(e.what(),
                 "Dialect rule 2 of SYS_SQLTRANSFORMATION is invalid: Invalid regular "
                 "expression \"\": the pattern is empty");
  }
  EXPECT_FALSE(db->Connected());
  {
    testenv::PgAddress plain = pg;  // a bare connection reads no rules
    plain.database = scratch.Name();
    // Fixed through a bare connection because the component itself cannot connect while the bad
    // row is there.
    RunSQL(*pgtest::PgConnect(plain),
           "update SYS_SQLTRANSFORMATION set pattern = 'imp_badrule_other' where pattern = ''");
  }
  db->Open();
  EXPECT_EQ(Scalar(*db, "select imp_badrule_alias"), "42");
  RunSQL(*db, "delete from SYS_SQLTRANSFORMATION");
  db->Close();
  db->Open();
  // After the rows are deleted and the component reconnects, the table's rule no longer exists.
  EXPECT_EQ(CountRules("imp_badrule_alias"), 0);
}

// A reconnect keeps each table rule's place among the built-in ones, so a statement is
// rewritten alike after every connect; a changed row takes its old place.
TEST(DACDatabase, TableRulesKeepTheirPlaceOverAReconnect) {
  IMP_REQUIRE_PG(pg);
  const TScratchDatabase scratch(pg, "imp_dacdb_order");
  {
    testenv::PgAddress plain = pg;  // a bare connection registers no rules
    plain.database = scratch.Name();
    const auto setup = pgtest::PgConnect(plain);
    RunSQL(*setup, "create table SYS_SQLTRANSFORMATION (pattern varchar(80), dest varchar(80))");
    RunSQL(*setup, "insert into SYS_SQLTRANSFORMATION values ('pg_ts_parser', '(select 1 as x)')");
    RunSQL(*setup, "insert into SYS_SQLTRANSFORMATION values ('imp_order_a', 'imp_order_b')");
  }
  // Whether an earlier test in this process already registered the built-in rule; it decides which
  // rule comes first, so the first rewrite is checked only when it did not, and the later checks
  // compare with that first result.
  const bool builtInFirst = CountRules(R"re((rdb\$database))re") == 1;
  // The rule's index in the process-wide list, or the list's size when it is absent.
  const auto place = [](std::string_view source) {
    const SQLTransfItems rules = DialectRules();
    return std::find_if(rules.begin(), rules.end(),
                        [&](const SQLTransfItem& r) {
                          return r.driver == drvtPostgreSQL && r.Source == source;
                        }) -
           rules.begin();
  };
  TPgDatabase db(pg);
  db->DatabaseName = scratch.Name();
  db->Open();
  const std::string first = RewriteOneRowTable(*db);
  if (!builtInFirst) {
    EXPECT_EQ(first, "select 1 from pg_ts_parser");
  }
  const auto placeA = place("imp_order_a");
  db->Close();
  db->Open();
  EXPECT_EQ(RewriteOneRowTable(*db), first);
  EXPECT_EQ(place("imp_order_a"), placeA);

  RunSQL(*db,
         "update SYS_SQLTRANSFORMATION set pattern = 'imp_order_c' where pattern = 'imp_order_a'");
  db->Close();
  db->Open();
  // The renamed row takes the index of the row it replaced, and the old pattern is gone.
  EXPECT_EQ(place("imp_order_c"), placeA);
  EXPECT_EQ(CountRules("imp_order_a"), 0);

  // The rules leave with the rows, so that no later test sees them.
  RunSQL(*db, "delete from SYS_SQLTRANSFORMATION");
  db->Close();
  db->Open();
  EXPECT_EQ(CountRules("pg_ts_parser"), 0);
  EXPECT_EQ(CountRules("imp_order_c"), 0);
}

// A row with the built-in pattern and the built-in rule are one rule: when the row goes,
// the built-in rule keeps its place, and the one-row table is rewritten as on the first
// connect.
TEST(DACDatabase, ABuiltInRuleKeepsItsPlaceWhenATableRowWithItsPatternGoes) {
  IMP_REQUIRE_PG(pg);
  const TScratchDatabase scratch(pg, "imp_dacdb_builtin");
  {
    testenv::PgAddress plain = pg;  // a bare connection registers no rules
    plain.database = scratch.Name();
    const auto setup = pgtest::PgConnect(plain);
    RunSQL(*setup, "create table SYS_SQLTRANSFORMATION (pattern varchar(80), dest varchar(80))");
    RunSQL(*setup, R"(insert into SYS_SQLTRANSFORMATION values ('(rdb\$database)', 'x'))");
    RunSQL(*setup, "insert into SYS_SQLTRANSFORMATION values ('pg_ts_parser', '(select 2 as x)')");
  }
  {
    TPgDatabase other(pg);  // the built-in rule is registered before the table's rows
    other->Open();
  }
  TPgDatabase db(pg);
  db->DatabaseName = scratch.Name();
  db->Open();
  // The row's 'x' does not show: the one-row table becomes pg_ts_parser, and the second row turns
  // that into (select 2 as x).
  EXPECT_EQ(RewriteOneRowTable(*db), "select 1 from (select 2 as x)");
  RunSQL(*db, R"(delete from SYS_SQLTRANSFORMATION where pattern = '(rdb\$database)')");
  db->Close();
  db->Open();
  EXPECT_EQ(RewriteOneRowTable(*db), "select 1 from (select 2 as x)");
  EXPECT_EQ(CountRules(R"re((rdb\$database))re"), 1);

  RunSQL(*db, "delete from SYS_SQLTRANSFORMATION");
  db->Close();
  db->Open();
  // With no rows left only the built-in rule applies.
  EXPECT_EQ(RewriteOneRowTable(*db), "select 1 from pg_ts_parser");
}

// Rules stay in force whichever database runs: a database built where an earlier one was
// and connected where no rule table is takes none of the earlier one's rules away.
TEST(DACDatabase, ANewDatabaseAtAnOldOnesAddressLeavesItsRulesInForce) {
  IMP_REQUIRE_PG(pg);
  const TScratchDatabase scratch(pg, "imp_dacdb_origin");
  {
    testenv::PgAddress plain = pg;
    plain.database = scratch.Name();
    const auto setup = pgtest::PgConnect(plain);
    RunSQL(*setup, "create table SYS_SQLTRANSFORMATION (pattern varchar(80), dest varchar(80))");
    RunSQL(*setup, "insert into SYS_SQLTRANSFORMATION values ('imp_origin_alias', '42')");
  }
  const TPgDatabase settings(pg);
  std::optional<TDACDatabase> db;
  // Each call rebuilds the database in place inside the optional, so the new one can take the old
  // one's address.
  const auto connect = [&](const std::string& database) {
    db.emplace();
    db->LoginPrompt = false;
    db->SetParams(settings->Params());
    db->ServerName = pg.host;
    db->DatabaseName = database;
    db->UserName = pg.user;
    db->Open();
  };
  connect(scratch.Name());
  const TDACDatabase* const first = &*db;
  EXPECT_EQ(Scalar(*db, "select imp_origin_alias"), "42");
  db.reset();
  connect(pg.database);
  // Checks that the new database really occupies the old one's storage, so the rules are not tied
  // to an address.
  ASSERT_EQ(&*db, first);
  EXPECT_EQ(CountRules("imp_origin_alias"), 1);
  EXPECT_EQ(Scalar(*db, "select imp_origin_alias"), "42");
}

TEST(DACDatabase, FieldListsComeFromTheCatalogWithTheirKeys) {
  IMP_REQUIRE_PG(pg);
  TPgDatabase db(pg);
  db->Open();
  RunSQL(*db, "drop table if exists imp_dacdb_keys, imp_dacdbxkeys, imp_dacdb_late");
  RunSQL(*db, "create table imp_dacdb_keys (a int, b varchar(10), c text, primary key (b, a))");
  // In a catalog pattern "_" matches any one character, so SQLColumns for imp_dacdb_keys also sees
  // this table; its column z must not appear among the three fields.
  RunSQL(*db, "create table imp_dacdbxkeys (z int)");  // matches imp_dacdb_keys as a pattern
  db->ClearCache();

  const std::vector<TFieldInfo> fields = db->GetFieldNames("IMP_DACDB_KEYS");
  ASSERT_EQ(fields.size(), 3u);
  const struct {
    const char* name;
    TFieldType type;
    const char* typeName;
    bool key;
    int order;
  } expected[] = {{"a", ftInteger, "int4", true, 2},
                  {"b", ftString, "varchar", true, 1},
                  {"c", ftMemo, "text", false, 0}};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(fields[i].FieldName, expected[i].name);
    EXPECT_EQ(fields[i].DataType, expected[i].type);
    EXPECT_EQ(fields[i].DataTypeName, expected[i].typeName);
    EXPECT_EQ(fields[i].PrimaryKey, expected[i].key);
    EXPECT_EQ(fields[i].PKOrder, expected[i].order);
    EXPECT_FALSE(fields[i].Nullable);
  }
  // The key names come back in field order, not key order.
  EXPECT_EQ(db->GetPrimaryKeys("imp_dacdb_keys"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(db->GetPrimaryKeys("").empty());
  // The table name is matched without regard to case.
  EXPECT_TRUE(db->TableExist("Imp_DacDb_Keys", false));

  RunSQL(*db, "create table imp_dacdb_late (y int)");
  // The table list is cached, so a table created after it was read is not found until ClearCache.
  try {
    db->GetFieldNames("imp_dacdb_late");
    FAIL() << "found before the cache was cleared";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Table imp_dacdb_late not found.");
  }
  db->ClearCache();
  EXPECT_EQ(db->GetFieldNames("imp_dacdb_late").size(), 1u);
  RunSQL(*db, "drop table imp_dacdb_keys, imp_dacdbxkeys, imp_dacdb_late");
}

TEST(DACDatabase, RelationsAndSessionVariablesBelongToOtherKinds) {
  IMP_REQUIRE_PG(pg);
  TPgDatabase db(pg);
  db->Open();
  EXPECT_TRUE(db->RelationList().empty());
  EXPECT_EQ(db->GetErrorInfo(2627).ErrorType, tpUknown);
  try {
    db->SetDBVariable("A", "1");
    FAIL() << "set on PostgreSQL";
  } catch (const EDatabaseError& e) {
    // SetDBVariable has no PostgreSQL form and raises the unspecified-driver error, naming the
    // driver from the params.
    EXPECT_STREQ(e.what(), "Unspecified odbc driver \"PostgreSQL ANSI\".");
  }
}

}  // namespace
}  // namespace imp
