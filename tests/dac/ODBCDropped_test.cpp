// Connections whose server fails part-way, through the scripted driver manager: what is
// ended and freed, and that no failure escapes a destructor.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dac/ODBCStatement.h"

#include "dac/ODBCConnection.h"
#include "tests/dac/FakeODBC.h"

namespace imp {
namespace {

int g_disconnects = 0;
bool g_inTransaction = false;

SQLRETURN CountedDisconnect(SQLHDBC) {
  ++g_disconnects;
  return SQL_SUCCESS;
}
SQLRETURN FailedDisconnect(SQLHDBC) {
  ++g_disconnects;
  return SQL_ERROR;
}
SQLRETURN FailedGetInfo(SQLHDBC, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*) {
  return SQL_ERROR;
}
SQLRETURN TransactionState(SQLHDBC, SQLINTEGER, SQLPOINTER value, SQLINTEGER, SQLINTEGER*) {
  *static_cast<SQLUINTEGER*>(value) = g_inTransaction ? SQL_AUTOCOMMIT_OFF : SQL_AUTOCOMMIT_ON;
  return SQL_SUCCESS;
}
SQLRETURN LostEndTran(SQLSMALLINT, SQLHANDLE, SQLSMALLINT) { return SQL_ERROR; }
SQLRETURN LostCloseCursor(SQLHSTMT) { return SQL_ERROR; }
std::vector<SQLUSMALLINT> g_freeStmt;
SQLRETURN RecordedFreeStmt(SQLHSTMT, SQLUSMALLINT option) {
  g_freeStmt.push_back(option);
  return SQL_SUCCESS;
}

class ODBCDropped : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    fake::State().diags = {{"08S01", 0, "server closed the connection unexpectedly"}};
    g_disconnects = 0;
    g_inTransaction = false;
    g_freeStmt.clear();
  }
};

TEST_F(ODBCDropped, AStepFailingAfterTheConnectEndsTheServerSession) {
  TODBCFunctions table = fake::FakeODBCTable();
  table.SQLDisconnect = CountedDisconnect;
  table.SQLGetInfo = FailedGetInfo;
  const fake::TFakeODBCOverride override(table);
  TODBCConnection connection;
  connection.LoginPrompt = false;
  connection.SetParams({"DSN=fake"});
  EXPECT_THROW(connection.Open(), EODBCError);
  EXPECT_FALSE(connection.Connected());
  EXPECT_EQ(g_disconnects, 1);
}

TEST_F(ODBCDropped, EnvironmentOutlivesAConnectionThatCannotDisconnect) {
  TODBCFunctions table = fake::FakeODBCTable();
  table.SQLDisconnect = FailedDisconnect;
  table.SQLGetConnectAttr = TransactionState;
  table.SQLEndTran = LostEndTran;
  const fake::TFakeODBCOverride override(table);
  auto environment = std::make_unique<TODBCEnvironment>();
  auto* inside = new TODBCConnection(environment.get());
  TODBCConnection outside;
  for (TODBCConnection* c : {inside, &outside}) {
    c->SetEnvironment(environment.get());
    c->LoginPrompt = false;
    c->SetParams({"DSN=fake"});
    c->Open();
  }
  g_inTransaction = true;  // the server goes away mid-transaction
  EXPECT_NO_THROW(environment.reset());
  EXPECT_EQ(outside.Environment(), nullptr);
}

TEST_F(ODBCDropped, AFailedCursorCloseStillUnbindsAndLeavesTheCursorClosed) {
  TODBCFunctions table = fake::FakeODBCTable();
  table.SQLCloseCursor = LostCloseCursor;
  table.SQLFreeStmt = RecordedFreeStmt;
  const fake::TFakeODBCOverride override(table);
  fake::State().columns = {{"n", SQL_INTEGER, 10}};
  fake::State().rows = {{std::string(4, '\0')}, {std::string(4, '\0')}};
  TODBCConnection connection;
  connection.LoginPrompt = false;
  connection.SetParams({"DSN=fake"});
  TODBCStatement statement;
  statement.SetConnection(&connection);
  statement.SetSQL("select n from t");
  statement.Execute();
  ASSERT_TRUE(statement.Cursor().Active());
  EXPECT_THROW(statement.Close(), EODBCError);
  EXPECT_EQ(g_freeStmt, std::vector<SQLUSMALLINT>{SQL_UNBIND});
  EXPECT_FALSE(statement.Cursor().Active());
  EXPECT_EQ(statement.Cursor().Columns().Count(), 0);
  EXPECT_THROW(statement.Cursor().Next(), EDatabaseError);
}

}  // namespace
}  // namespace imp
