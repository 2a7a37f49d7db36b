// The connection pool through the scripted driver manager: Firebird connection keys and
// isolation, trimming by age with an injected clock, and a failing new connection.
#include "dac/DACPool.h"

#include <gtest/gtest.h>

#include <cstring>

#include "dac/DACTransaction.h"
#include "dac/ODBCStatement.h"
#include "rtl/Clock.h"
#include "tests/dac/FakeODBC.h"

namespace imp {
namespace {

struct TDriverLog {
  std::string driverVersion = "02.01.0150";
  std::vector<std::string> connectStrings;
  std::vector<std::pair<SQLINTEGER, SQLLEN>> attributes;
  bool failConnect = false;
  bool autoCommit = true;  // one state for all: the fake hands out one connection handle
  std::vector<SQLSMALLINT> endings;
  bool lostLink = false;  // SQLEndTran fails; the driver cannot tell the link is dead
  bool refuseRollback = false;
};
TDriverLog& Log() {
  static TDriverLog log;
  return log;
}

SQLRETURN DriverConnect(SQLHDBC, SQLHWND, SQLCHAR* in, SQLSMALLINT, SQLCHAR* out, SQLSMALLINT size,
                        SQLSMALLINT* length, SQLUSMALLINT) {
  if (Log().failConnect) return SQL_ERROR;
  const std::string text = reinterpret_cast<const char*>(in);
  Log().connectStrings.push_back(text);
  std::strncpy(reinterpret_cast<char*>(out), text.c_str(), static_cast<std::size_t>(size));
  *length = static_cast<SQLSMALLINT>(text.size());
  return SQL_SUCCESS;
}
SQLRETURN GetInfo(SQLHDBC, SQLUSMALLINT info, SQLPOINTER value, SQLSMALLINT, SQLSMALLINT*) {
  const std::string text = info == SQL_DRIVER_NAME  ? "OdbcFb.dll"
                           : info == SQL_DBMS_NAME  ? "Firebird 2.5"
                           : info == SQL_DRIVER_VER ? Log().driverVersion
                                                    : "";
  std::strcpy(static_cast<char*>(value), text.c_str());
  return SQL_SUCCESS;
}
SQLRETURN SetConnectAttr(SQLHDBC, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER) {
  Log().attributes.emplace_back(attribute, reinterpret_cast<SQLLEN>(value));
  if (attribute == SQL_ATTR_AUTOCOMMIT)
    Log().autoCommit = reinterpret_cast<SQLULEN>(value) == SQL_AUTOCOMMIT_ON;
  return SQL_SUCCESS;
}
SQLRETURN GetConnectAttr(SQLHDBC, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER, SQLINTEGER*) {
  if (attribute == SQL_ATTR_CONNECTION_DEAD) return SQL_ERROR;
  *static_cast<SQLUINTEGER*>(value) = Log().autoCommit ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
  return SQL_SUCCESS;
}
SQLRETURN EndTran(SQLSMALLINT, SQLHANDLE, SQLSMALLINT completion) {
  if (Log().lostLink || (Log().refuseRollback && completion == SQL_ROLLBACK)) return SQL_ERROR;
  Log().endings.push_back(completion);
  return SQL_SUCCESS;
}
SQLRETURN CloseCursor(SQLHSTMT) { return Log().lostLink ? SQL_ERROR : SQL_SUCCESS; }
SQLRETURN Tables(SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT,
                 SQLCHAR*, SQLSMALLINT) {
  return SQL_SUCCESS;
}

// A connected Firebird database on the scripted driver manager.
class DACPool : public ::testing::Test {
 protected:
  DACPool() {
    fake::Reset();
    Log() = TDriverLog{};
    db.LoginPrompt = false;
    db.SetParams({"Driver=Firebird"});
    db.DatabaseName = "/db/shop.fdb";
  }
  static TODBCFunctions Table() {
    TODBCFunctions t = fake::FakeODBCTable();
    t.SQLDriverConnect = DriverConnect;
    t.SQLGetInfo = GetInfo;
    t.SQLSetConnectAttr = SetConnectAttr;
    t.SQLGetConnectAttr = GetConnectAttr;
    t.SQLEndTran = EndTran;
    t.SQLCloseCursor = CloseCursor;
    t.SQLTables = Tables;
    return t;
  }
  std::int32_t LastIsolation() const {
    for (auto it = Log().attributes.rbegin(); it != Log().attributes.rend(); ++it) {
      if (it->first == SQL_ATTR_TXN_ISOLATION) return static_cast<std::int32_t>(it->second);
    }
    return -1;
  }

  fake::TFakeODBCOverride override_{Table()};
  TDACDatabase db;
};

TEST_F(DACPool, FirebirdConnectionsTakeWaitWordsAndOldDriversReadUncommitted) {
  const struct {
    const char* name;
    const char* version;
    std::vector<std::string> words;
    const char* noWait;
    std::int32_t isolation;
  } cases[] = {
      {"defaults", "02.01.0150", {"read_committed", "nowait"}, "NoWait=Y", 2},
      {"wait and serializable", "02.01.0150", {"wait", "serializable"}, "NoWait=N", 8},
      {"old driver", "02.00.0149", {"serializable"}, "NoWait=Y", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Log().driverVersion = c.version;
    db.Open();
    EXPECT_EQ(db.Params()[0], "Driver=Firebird");
    EXPECT_EQ(db.Params()[1], "DbName=/db/shop.fdb");
    TDACTransaction transaction;
    transaction.SetDefaultDatabase(&db);
    transaction.SetParams(c.words);
    db.Pool().GetConnection(&transaction);
    const std::string& text = Log().connectStrings.back();
    EXPECT_NE(text.find(c.noWait), std::string::npos) << text;
    EXPECT_NE(text.find("SAFETHREAD=Y"), std::string::npos) << text;
    EXPECT_EQ(LastIsolation(), c.isolation);
    db.Close();
    EXPECT_EQ(db.Pool().Count(), 0);
  }
}

TEST_F(DACPool, TrimsAboutFortyPercentOfTheFreeSlotsOldestFirst) {
  db.Open();
  std::uint64_t now = 1000;
  const TClockGuard clock = SetTickCountForTesting([&] { return now; });
  const struct {
    const char* name;
    int slots;
    int returned;
    int left;
  } cases[] = {
      {"3 free of 4 frees 1", 4, 3, 3},
      {"5 free of 6 frees 2", 6, 5, 4},
      {"3 free of 5 frees none", 5, 3, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDACConnectionPool& pool = db.Pool();
    std::vector<TODBCConnection*> lent;
    for (int i = 0; i < c.slots; ++i) {
      now += 10;
      lent.push_back(pool.GetConnection(nullptr));
    }
    // Returned newest first, so the trimming must pick the oldest by creation time.
    for (int i = c.returned - 1; i >= 0; --i)
      pool.CloseConnection(lent[static_cast<std::size_t>(i)]);
    EXPECT_EQ(pool.Count(), c.left);
    EXPECT_FALSE(c.left < c.slots && pool.Exists(lent[0]));
    pool.ClearPool();
  }
}

TEST_F(DACPool, WithoutMinimumEveryFreeSlotGoesAndFailedConnectsLeaveNoSlot) {
  db.Open();
  TDACConnectionPool& pool = db.Pool();
  TODBCConnection* first = pool.GetConnection(nullptr);
  pool.GetConnection(nullptr);
  EXPECT_EQ(pool.Countconnected(), 2);
  pool.MinFreeConnections = 0;
  pool.CloseConnection(first);
  EXPECT_EQ(pool.Count(), 1);
  EXPECT_EQ(pool.CountFree(), 0);

  Log().failConnect = true;
  EXPECT_THROW(pool.GetConnection(nullptr), EODBCError);
  EXPECT_EQ(pool.Count(), 1);
  EXPECT_EQ(pool.Countconnected(), 1);
}

TEST_F(DACPool, NewConnectionsNeedAConnectedOwner) {
  try {
    db.Pool().GetConnection(nullptr);
    FAIL() << "lent a connection";
  } catch (const EAssertionFailed& e) {
    EXPECT_STREQ(e.what(), "Owner database not connected.");
  }
  int events = 0;
  db.OnNewConnection = [&](TODBCConnection&) { ++events; };
  db.Open();
  db.Pool().CloseConnection(db.Pool().GetConnection(nullptr));
  db.Pool().GetConnection(nullptr);  // reused: no new connection
  EXPECT_EQ(events, 1);
}

TEST_F(DACPool, AThrowingNewConnectionHandlerFreesItsSlot) {
  db.OnNewConnection = [](TODBCConnection&) { throw EDatabaseError("refused"); };
  db.Open();
  EXPECT_THROW(db.Pool().GetConnection(nullptr), EDatabaseError);
  EXPECT_EQ(db.Pool().Count(), 0);
  db.OnNewConnection = nullptr;
  db.Pool().GetConnection(nullptr);
  EXPECT_EQ(db.Pool().Count(), 1);
}

TEST_F(DACPool, FailedStatisticsRollBackTheSecondConnectionBeforeItGoesBack) {
  db.Open();
  TDACTransaction transaction;
  transaction.SetDefaultDatabase(&db);
  transaction.StartTransaction();
  // The monitoring columns are missing from the scripted result: reading them fails.
  fake::State().columns = {{"CURRENT_TRANSACTION", SQL_INTEGER, 10}};
  fake::State().rows = {{std::string(4, '\0')}};
  Log().endings.clear();
  EXPECT_THROW(transaction.Statistics(), EDatabaseError);
  EXPECT_EQ(Log().endings, std::vector<SQLSMALLINT>{SQL_ROLLBACK});
}

TEST_F(DACPool, AnEndingThatFindsTheLinkLostRetiresTheConnection) {
  db.Open();
  TDACTransaction transaction;
  transaction.SetDefaultDatabase(&db);
  transaction.StartTransaction();
  auto* doomed = new TDACTransaction;
  doomed->SetDefaultDatabase(&db);
  doomed->SetParams({"serializable"});
  doomed->StartTransaction();
  ASSERT_EQ(db.Pool().Count(), 2);
  ASSERT_EQ(db.TransactionCount(), 2);
  // Closing the open cursor finds the link lost before the commit does.
  fake::State().columns = {{"n", SQL_INTEGER, 10}};
  fake::State().rows = {{std::string(4, '\0')}, {std::string(4, '\0')}};
  TODBCStatement statement;
  statement.SetConnection(transaction.GetConnection());
  statement.SetSQL("select n from t");
  statement.Execute();
  ASSERT_TRUE(statement.IsCursorOpen());
  Log().lostLink = true;
  fake::State().diags = {{"08S01", 0, "server closed the connection unexpectedly"}};
  Log().endings.clear();
  EXPECT_THROW(transaction.Commit(), EODBCError);
  EXPECT_TRUE(Log().endings.empty());
  EXPECT_EQ(db.Pool().Count(), 1);
  EXPECT_FALSE(transaction.Active());
  // Destroyed while the link stays lost: it leaves the database and the pool all the same.
  delete doomed;
  EXPECT_EQ(db.TransactionCount(), 1);
  EXPECT_EQ(db.Pool().Count(), 0);

  Log().lostLink = false;
  fake::State().diags.clear();
  transaction.StartTransaction();  // a new connection
  EXPECT_TRUE(transaction.Active());
  EXPECT_EQ(db.Pool().Count(), 1);
  db.Close();
}

TEST_F(DACPool, WorkThatCannotBeRolledBackIsNotCommittedWhenItsSlotGoes) {
  db.Open();
  auto* transaction = new TDACTransaction;
  transaction->SetDefaultDatabase(&db);
  transaction->SetDefaultAction(TARollback);
  transaction->StartTransaction();
  Log().refuseRollback = true;
  fake::State().diags = {{"HY000", 0, "rollback refused"}};
  Log().endings.clear();
  delete transaction;
  EXPECT_EQ(db.Pool().Count(), 0);
  EXPECT_TRUE(Log().endings.empty());

  Log().refuseRollback = false;
  Log().autoCommit = true;
  fake::State().diags.clear();
  db.Close();
}

}  // namespace
}  // namespace imp
