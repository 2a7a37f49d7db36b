// Connection paths on the private PostgreSQL cluster: KeepConnection, the environment's
// driver list and CloseConnections, and the stored procedure names.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dac/ODBCConnection.h"
#include "dac/ODBCQuery.h"
#include "tests/dac/PgSupport.h"

namespace imp {
namespace {

using pgtest::PgConnect;
using pgtest::PgParams;
using pgtest::RunSQL;

TEST(ODBCConnectionPaths, KeepConnectionOffClosesOnlyAnIdleConnection) {
  IMP_REQUIRE_PG(pg);
  const struct {
    const char* name;
    std::function<void(TODBCConnection&, TODBCQuery&)> busy;
    bool stays;
  } cases[] = {
      {"idle", [](TODBCConnection&, TODBCQuery&) {}, false},
      {"in a transaction", [](TODBCConnection& c, TODBCQuery&) { c.StartTransaction(); }, true},
      {"with an open data set", [](TODBCConnection&, TODBCQuery& q) { q.Open(); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto connection = PgConnect(pg);
    TODBCQuery query;
    query.SetConnection(connection.get());
    query.SetSQL("select 1");
    c.busy(*connection, query);
    connection->SetKeepConnection(false);
    EXPECT_FALSE(connection->KeepConnection());
    EXPECT_EQ(connection->Connected(), c.stays);
    query.Close();
  }
}

TEST(ODBCConnectionPaths, TheEnvironmentListsDriversAndClosesItsConnections) {
  IMP_REQUIRE_PG(pg);
  TODBCEnvironment environment;
  environment.Open();
  const std::vector<std::string> drivers = environment.GetDriverNames();
  EXPECT_NE(std::find(drivers.begin(), drivers.end(), "PostgreSQL ANSI"), drivers.end());
  TODBCConnection first(&environment), second(&environment), closed(&environment);
  for (TODBCConnection* c : {&first, &second}) {
    c->LoginPrompt = false;
    c->SetParams(PgParams(pg));
    c->Open();
  }
  EXPECT_EQ(environment.ConnectionCount(), 3);
  environment.CloseConnections();
  EXPECT_FALSE(first.Connected());
  EXPECT_FALSE(second.Connected());
  EXPECT_EQ(environment.ConnectionCount(), 3);
  first.Open();  // still usable
  EXPECT_TRUE(first.Connected());
}

TEST(ODBCConnectionPaths, StoredProcNamesCarryTheirSchema) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  RunSQL(*connection,
         "create or replace function imp_paths_proc(a integer) returns integer as "
         "'select a + 1' language sql");
  const std::vector<std::string> names = connection->GetStoredProcNames("public");
  EXPECT_NE(std::find(names.begin(), names.end(), "public.imp_paths_proc"), names.end());
  RunSQL(*connection, "drop function imp_paths_proc(integer)");
}

}  // namespace
}  // namespace imp
