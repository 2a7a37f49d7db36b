// The count of a text's UPDATE statement on SQL Server, through the scripted driver: there the
// results come one per count, those of the statements a trigger runs (without SET NOCOUNT ON)
// ahead of the statement's own, and not one per statement of the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "SettingsSandbox.h"
#include "dac/DACComponents.h"
#include "dac/DACDatabase.h"
#include "dac/ODBCApi.h"
#include "rtl/Exception.h"
#include "script/UAppUtils.h"
#include "script/UDBCommon.h"
#include "script/UpdateRowCount.h"
#include "tests/dac/FakeODBC.h"

namespace imp {
namespace {

using fake::Result;

// Builds a fake result that carries only a row count. `more` tells the fake driver whether another
// result follows, so a list of results ends with false on the statement's last count.
Result Count(SQLLEN rows, bool more) {
  Result result;
  result.rowCount = rows;
  result.more = more;
  return result;
}

// What an UPDATE answers and the rows it changed itself.
struct TAnswer {
  // Names the case for SCOPED_TRACE, so a failure shows which answer broke.
  const char* name;
  // The counts the fake driver hands back, in order. Those from a trigger come first and the
  // UPDATE's own count comes last.
  std::vector<Result> results;
  // The count Read must return, which is always the last entry of results. For example, {1 more,
  // 0} gives 0, because the trigger's row is not the UPDATE's.
  std::int64_t rows;
};

// Each case changes one row in all, once by the trigger and once by the UPDATE itself. Only the
// place of the 1 in the list tells them apart.
const TAnswer kAnswers[] = {
    {"its own count alone", {Count(1, false)}, 1},
    {"a trigger changed a row, the UPDATE none", {Count(1, true), Count(0, false)}, 0},
    {"the UPDATE changed a row, its trigger none", {Count(0, true), Count(1, false)}, 1},
};

class UpdateRowCountSqlServer : public ::testing::Test {
 protected:
  // Runs before each test. The driver and DBMS names make the connection read as SQL Server, and
  // the single result, one varchar column called name with no rows, answers what Open sends.
  void SetUp() override {
    fake::Reset();
    fake::State().driverName = "sqlncli10.dll";
    fake::State().dbmsName = "Microsoft SQL Server";
    fake::State().results = {Result{{{"name", SQL_VARCHAR, 128}}, {}}};
    db_.LoginPrompt = false;
    db_.SetParams({"Driver=SQL Server Native Client 10.0", "SERVER=srv", "DATABASE=shop"});
    db_.Open();
  }

  // Starts from the fake ODBC table and swaps in an SQLEndTran that returns SQL_SUCCESS for every
  // handle and completion type.
  static TODBCFunctions Table() {
    TODBCFunctions table = fake::FakeODBCTable();
    table.SQLEndTran = [](SQLSMALLINT, SQLHANDLE, SQLSMALLINT) -> SQLRETURN { return SQL_SUCCESS; };
    return table;
  }

  // Declared before db_, so it is built first and destroyed last. db_ is therefore opened and
  // closed while the fake functions are in place.
  fake::TFakeODBCOverride override_{Table()};
  TDACDatabase db_;
};

// Each answer runs on a fresh statement prepared from the same one-statement text.
TEST_F(UpdateRowCountSqlServer, IsTheLastCountOfTheStatement) {
  for (const TAnswer& answer : kAnswers) {
    SCOPED_TRACE(answer.name);
    TDACSQL statement;
    statement.SetDatabase(&db_);
    statement.SetSQL("update stock set qty = 1 where code = 'A1'");
    statement.Prepare();
    // Made after Prepare and before the results are set. Only ExecQuery consumes the scripted
    // counts.
    const TUpdateRowCount rows(statement, "UPDATE statement of STOCK");
    fake::State().results = answer.results;
    statement.ExecQuery();
    EXPECT_EQ(rows.Read(), answer.rows);
  }
}

// A text holding two statements is refused when TUpdateRowCount is constructed, before anything
// runs. The message gives the statement count, 2 here.
TEST_F(UpdateRowCountSqlServer, RefusesATextOfSeveralStatements) {
  TDACSQL statement;
  statement.SetDatabase(&db_);
  statement.SetSQL("set nocount off; update stock set qty = 1 where code = 'A1'");
  statement.Prepare();
  try {
    const TUpdateRowCount rows(statement, "UPDATE statement of STOCK");
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(),
                 "The UPDATE statement of STOCK holds 2 statements: the database's driver does not "
                 "tell their row counts apart.");
  }
}

using ScriptLogSqlServer = UpdateRowCountSqlServer;

// Points the application's database at the test's one for a scope. It resets it to nullptr on
// destruction even when an ASSERT leaves the test early, and copying is deleted so the reset
// happens once.
class TAppDatabaseGuard {
 public:
  explicit TAppDatabaseGuard(TDACDatabase* database) { SetAppDatabase(database); }
  ~TAppDatabaseGuard() { SetAppDatabase(nullptr); }
  TAppDatabaseGuard(const TAppDatabaseGuard&) = delete;
  TAppDatabaseGuard& operator=(const TAppDatabaseGuard&) = delete;
};

// The log table's row is inserted exactly when the UPDATE itself changed none.
TEST_F(ScriptLogSqlServer, InsertsWhenTheUpdateItselfChangedNoRow) {
  // Keeps settings and files inside a sandbox folder, which the last check looks into.
  const test::TSettingsSandbox sandbox;
  const TAppDatabaseGuard app(&db_);
  for (const TAnswer& answer : kAnswers) {
    SCOPED_TRACE(answer.name);
    // Clears the sent log so front() is this run's first statement.
    fake::State().sent.clear();
    fake::State().results = answer.results;
    // The log statement must send the Update of script_log first and an Insert only when the last
    // count is 0. For "a trigger changed a row, the UPDATE none", the counts 1 then 0 give rows 0,
    // so exactly one Insert is expected.
    WriteScriptLog("run.txt", "script_log;NAME;false", "m", 1);
    const auto& sent = fake::State().sent;
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(sent.front().starts_with(" Update script_log")) << sent.front();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const std::string& sql) {
                              return sql.starts_with(" Insert Into script_log");
                            }),
              answer.rows == 0 ? 1 : 0);
  }
  // Checks that no log.txt was written in the sandbox while the log went to the table.
  EXPECT_FALSE(std::filesystem::exists(sandbox.Folder() + "log.txt"));
}

}  // namespace
}  // namespace imp
