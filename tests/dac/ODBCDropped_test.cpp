// Connections whose server fails part-way, through the scripted driver manager: what is
// ended and freed, and that no failure escapes a destructor.
#include <gtest/gtest.h>

#include <memory>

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

class ODBCDropped : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    fake::State().diags = {{"08S01", 0, "server closed the connection unexpectedly"}};
    g_disconnects = 0;
    g_inTransaction = false;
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

}  // namespace
}  // namespace imp
