// The monitor's warning texts and the text of a failed execute, through the scripted driver
// manager: a driver that counts fewer parameters than the SQL names and refuses to run it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dac/ODBCConnection.h"
#include "dac/ODBCStatement.h"
#include "dac/SQLMonitor.h"
#include "tests/dac/FakeODBC.h"

namespace imp {
namespace {

struct TEvent {
  TSQLMonitorAction action;
  std::string sql, processed;
};
std::vector<TEvent>& Events() {
  static std::vector<TEvent> events;
  return events;
}
void Record(TComponent*, TSQLMonitorAction action, const std::string& sql,
            const std::string& processed) {
  Events().push_back({action, sql, processed});
}
SQLRETURN RefusedExecute(SQLHSTMT) { return SQL_ERROR; }

TEST(SQLMonitorTexts, WarningsAndAFailedExecuteAreReportedInFull) {
  fake::Reset();
  TODBCFunctions table = fake::FakeODBCTable();
  table.SQLExecute = RefusedExecute;
  const fake::TFakeODBCOverride override(table);
  fake::State().params = {{SQL_INTEGER, 10, 0}};  // the driver sees one marker of two
  fake::State().diags = {{"HY000", 7, "refused"}};
  const std::string diag = "refused\r\nSQLSTATE : HY000\r\nNative error code: 7\r\n";
  TODBCConnection connection;
  connection.LoginPrompt = false;
  connection.SetParams({"DSN=fake"});
  TComponent owner;
  owner.SetName("Q1");
  auto* statement = new TODBCStatement(&owner);
  statement->SetConnection(&connection);
  const std::string sql = "update t set a = :a where b = :b";
  statement->SetSQL(sql);
  Events().clear();
  SQLMonitor().RegisterMonitor(Record, MonitorActions({mWarning, mExecute}));
  EXPECT_THROW(statement->Execute(), EODBCError);
  SQLMonitor().UnregisterMonitor(Record);

  ASSERT_EQ(Events().size(), 3u);
  EXPECT_EQ(Events()[0].action, mWarning);
  EXPECT_EQ(Events()[0].sql, "SQLDescribeParam error : Invalid param count." + sql);
  EXPECT_EQ(Events()[0].processed, sql);
  EXPECT_EQ(Events()[1].action, mWarning);
  EXPECT_EQ(Events()[1].sql,
            "SQLDescribeParam error on param n\xC2\xBA 2 ( b) \n\r" + diag + "\n\rSQL:\n\r" + sql);
  EXPECT_EQ(Events()[2].action, mExecute);
  EXPECT_EQ(Events()[2].sql, "Name : Q1 (TComponent)   \n\rError message :" + diag + "\n\n" + sql);
  EXPECT_EQ(Events()[2].processed, "update t set a = ? where b = ?");
}

}  // namespace
}  // namespace imp
