// TDACQuery on the private PostgreSQL cluster: opening on the database's own connection,
// then on a transaction's pooled connection once a transaction is set.
#include "dac/DACComponentsQuery.h"

#include <gtest/gtest.h>

#include "dac/DACTransaction.h"
#include "rtl/data/Field.h"
#include "tests/dac/DACSupport.h"

namespace imp {
namespace {

using pgtest::TPgDatabase;

TEST(DACQuery, OpensOnTheDatabaseThenOnTheTransactionsConnection) {
  IMP_REQUIRE_PG(pg);
  TPgDatabase db(pg);
  db->Open();
  TDACQuery query;
  query.Setup(&*db, nullptr, "  select pg_backend_pid() as pid where :p = 1");
  EXPECT_EQ(query.StatementType(), SQLSelect);
  query.ParamByName("P").SetAsInteger(1);
  query.Open();
  EXPECT_EQ(query.Connection(), &*db);
  const int ownPid = query.FieldByName("pid")->AsInteger();
  query.Close();

  TDACTransaction transaction;
  transaction.SetDefaultDatabase(&*db);
  query.SetTransaction(&transaction);
  query.Open();
  EXPECT_TRUE(transaction.Active());
  EXPECT_EQ(query.Connection(), transaction.GetConnection());
  EXPECT_NE(query.FieldByName("pid")->AsInteger(), ownPid);
  query.Close();

  query.ParamByName("p").SetAsInteger(2);
  query.Open();
  EXPECT_TRUE(query.IsEmpty());
}

TEST(DACQuery, WithoutDatabaseOrTransactionThereIsNoConnection) {
  TDACQuery query;
  query.SetSQL("select 1");
  try {
    query.Open();
    FAIL() << "opened";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Connection property not assigned");
  }
}

TEST(DACQuery, ParamCountCountsWithoutConnecting) {
  IMP_REQUIRE_PG(pg);
  TPgDatabase db(pg);
  TDACQuery query;
  query.Setup(&*db, nullptr, "select 1");
  query.Open();
  query.Close();
  db->Close();
  query.SetSQL("select :a, :b, ':c' where :a = 1");
  EXPECT_EQ(query.ParamCount(), 3);
  EXPECT_FALSE(db->Connected());
}

}  // namespace
}  // namespace imp
