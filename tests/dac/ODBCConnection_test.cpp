// Connection, environment and transactions against the private PostgreSQL cluster.
#include "dac/ODBCConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "dac/ODBCApi.h"
#include "tests/dac/PgSupport.h"

namespace imp {
namespace {

using pgtest::PgConnect;
using pgtest::PgParams;
using pgtest::RunSQL;

int CountRows(TODBCConnection& connection, const std::string& sql) {
  TODBCStatement statement;
  statement.SetConnection(&connection);
  statement.SetSQL(sql);
  statement.Execute();
  return statement.Cursor().Columns()[1].AsInteger();
}

// A server that takes the connection and never answers: the kernel accepts into the
// listen queue without the program ever calling accept.
class TSilentServer {
 public:
  TSilentServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(fd_, 4) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("no listening socket");
    }
    port_ = ntohs(address.sin_port);
  }
  ~TSilentServer() { close(fd_); }
  TSilentServer(const TSilentServer&) = delete;
  TSilentServer& operator=(const TSilentServer&) = delete;
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST(ODBCConnection, ASilentServerEndsInAnErrorAfterTheLoginTimeOut) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  const TSilentServer server;
  TODBCConnection connection;
  connection.LoginPrompt = false;
  connection.SetParams({"Driver=PostgreSQL ANSI", "Servername=127.0.0.1",
                        "Port=" + std::to_string(server.Port()), "Database=none",
                        "Username=none"});
  connection.SetLoginTimeOut(1);
  try {
    connection.Open();
    FAIL() << "connected";
  } catch (const EODBCError& e) {
    EXPECT_NE(std::string(e.what()).find("timeout"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(connection.Connected());
}

TEST(ODBCConnection, ConnectsFromParameterLinesAndTakesTheCompletedString) {
  IMP_REQUIRE_PG(pg);
  std::setlocale(LC_CTYPE, "C.UTF-8");
  // Before the connection: its destructor still reports the disconnect.
  std::vector<std::string> events;
  TODBCConnection connection;
  connection.LoginPrompt = false;
  std::vector<std::string> lines = PgParams(pg);
  lines[1] = "  " + lines[1] + "  ";  // sent trimmed
  connection.SetParams(lines);
  connection.BeforeConnect = [&](TODBCConnection& c) {
    events.push_back(c.Connected() ? "B+" : "B-");
  };
  connection.AfterConnect = [&](TODBCConnection& c) {
    events.push_back(c.Connected() ? "A+" : "A-");
  };
  connection.AfterDisconnect = [&](TODBCConnection& c) {
    events.push_back(c.Connected() ? "D+" : "D-");
  };

  connection.Open();
  ASSERT_TRUE(connection.Connected());
  EXPECT_NE(connection.Handle(), nullptr);
  EXPECT_EQ(connection.Environment(), &DefaultODBCEnvironment());
  EXPECT_EQ(DefaultODBCEnvironment().Name(), "Default");
  EXPECT_EQ(connection.DBMSName(), "PostgreSQL");
  EXPECT_EQ(connection.DriverLib(), "psqlodbca.so");
  EXPECT_EQ(connection.QuoteChar(), '"');
  EXPECT_EQ(connection.CatalogName(), pg.database);
  const auto& completed = connection.Params();
  EXPECT_GT(completed.size(), lines.size());
  EXPECT_TRUE(std::any_of(completed.begin(), completed.end(),
                          [&](const std::string& l) { return l == "DATABASE=" + pg.database; }));

  connection.Close();
  EXPECT_FALSE(connection.Connected());
  EXPECT_EQ(connection.Handle(), nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"B-", "A+", "D-"}));
  // The completed string connects again.
  connection.Open();
  EXPECT_TRUE(connection.Connected());
}

TEST(ODBCConnection, FailedConnectLeavesItClosedWithItsParams) {
  IMP_REQUIRE_PG(pg);
  std::setlocale(LC_CTYPE, "C.UTF-8");
  TODBCConnection connection;
  connection.LoginPrompt = false;
  std::vector<std::string> lines = PgParams(pg);
  lines[4] = "Database=no_such_database";
  connection.SetParams(lines);
  try {
    connection.Open();
    FAIL() << "connected";
  } catch (const EODBCError& e) {
    EXPECT_EQ(e.RetCode(), -1);
    ASSERT_GE(e.Count(), 1);
    EXPECT_NE(std::string(e.what()).find("SQLSTATE : " + e.DiagRecs()[0].SQLState()),
              std::string::npos);
  }
  EXPECT_FALSE(connection.Connected());
  EXPECT_EQ(connection.Handle(), nullptr);
  EXPECT_EQ(connection.Params(), lines);
}

TEST(ODBCConnection, GuardsOperationsByConnectionState) {
  IMP_REQUIRE_PG(pg);
  TODBCConnection closed;
  try {
    closed.StartTransaction();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Cannot perform this operation on a closed connection");
  }
  auto open = PgConnect(pg);
  try {
    open->SetParams({});
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Cannot perform this operation on an open connection");
  }
  TODBCEnvironment inactive;
  int value = 0;
  try {
    inactive.GetAttribute(200, &value, 0, nullptr);
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Cannot perform this operation on an inactive environment");
  }
  EXPECT_TRUE(inactive.GetDataSourceNames(dsFile).empty());
}

TEST(ODBCConnection, RunsTransactionsBySwitchingAutocommit) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  RunSQL(*connection, "create temporary table tx (id integer)");
  EXPECT_FALSE(connection->InTransaction());

  connection->StartTransaction();
  EXPECT_TRUE(connection->InTransaction());
  RunSQL(*connection, "insert into tx values (1)");
  connection->Rollback();
  EXPECT_FALSE(connection->InTransaction());
  EXPECT_EQ(CountRows(*connection, "select count(*) from tx"), 0);

  connection->StartTransaction();
  RunSQL(*connection, "insert into tx values (2)");
  connection->Commit();
  EXPECT_FALSE(connection->InTransaction());
  EXPECT_EQ(CountRows(*connection, "select count(*) from tx"), 1);

  // A disconnect inside a transaction rolls it back.
  RunSQL(*connection, "create table tx_keep (id integer)");
  connection->StartTransaction();
  RunSQL(*connection, "insert into tx_keep values (3)");
  connection->Close();
  connection->Open();
  EXPECT_EQ(CountRows(*connection, "select count(*) from tx_keep"), 0);
  RunSQL(*connection, "drop table tx_keep");
}

TEST(ODBCConnection, ListsTablesAndStatementsOfTheConnection) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  RunSQL(*connection, "create table list_me (id integer)");
  const auto tables = connection->GetTableNames(ttTable, "public");
  EXPECT_NE(std::find(tables.begin(), tables.end(), "list_me"), tables.end());
  RunSQL(*connection, "drop table list_me");

  {
    TODBCStatement statement;
    statement.SetConnection(connection.get());
    EXPECT_EQ(connection->StatementCount(), 1);
    EXPECT_EQ(connection->Statements(0), &statement);
  }
  EXPECT_EQ(connection->StatementCount(), 0);
}

TEST(ODBCConnection, DestroyingTheConnectionDetachesItsStatements) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  TODBCStatement statement;
  statement.SetConnection(connection.get());
  statement.SetSQL("select 1");
  statement.Execute();
  connection.reset();
  EXPECT_EQ(statement.Connection(), nullptr);
  EXPECT_FALSE(statement.Prepared());
}

// A registered client that counts as a data set.
class TDataSetClient : public TODBCConnectionClient {
 public:
  void ConnectionChanged(bool) override {}
  void ConnectionDestroyed() override {}
  bool IsDataSetClient() const override { return true; }
};

TEST(ODBCConnection, ClientListsRefuseAnIndexOutOfBoundsWithThatIndex) {
  TODBCConnection connection;
  TDataSetClient first, second;
  connection.RegisterClient(&first);
  connection.RegisterClient(&second);
  EXPECT_EQ(connection.DataSets(1), &second);
  struct Case {
    const char* name;
    std::function<void()> read;
    const char* message;
  };
  const Case cases[] = {
      {"data set past the end", [&] { connection.DataSets(5); }, "List index out of bounds (5)"},
      {"negative data set", [&] { connection.DataSets(-1); }, "List index out of bounds (-1)"},
      {"statement past the end", [&] { connection.Statements(0); }, "List index out of bounds (0)"},
      {"negative statement", [&] { connection.Statements(-2); }, "List index out of bounds (-2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.read();
      ADD_FAILURE() << "no exception";
    } catch (const EListError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  connection.UnRegisterClient(&first);
  connection.UnRegisterClient(&second);
}

}  // namespace
}  // namespace imp
