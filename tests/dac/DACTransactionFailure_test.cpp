// Transactions whose ending fails or whose server session dies, on the private PostgreSQL
// cluster: what stays registered, what the pool keeps and what the next transaction gets.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dac/DACComponents.h"
#include "dac/DACPool.h"
#include "dac/DACTransaction.h"
#include "dac/ODBCApi.h"
#include "tests/dac/DACSupport.h"
#include "tests/dac/PgSupport.h"

namespace imp {
namespace {

using pgtest::RunSQL;
using pgtest::Scalar;
using pgtest::TPgDatabase;

void Terminate(TDACDatabase& db, const std::string& pid) {
  EXPECT_EQ(Scalar(db, nullptr, "select pg_terminate_backend(" + pid + ")"), "1");
}

void Refuse(TDACTransaction&) { throw EDatabaseError("refused"); }

TEST(DACTransactionFailure, DestroyedWhileItsEndFailsLeavesNoLinkBehind) {
  IMP_REQUIRE_PG(pg);
  TPgDatabase db(pg);
  db->Open();
  RunSQL(*db, "drop table if exists imp_dactr_fail");
  RunSQL(*db, "create table imp_dactr_fail (x int)");
  const struct {
    const char* name;
    // Makes the ending of the started transaction fail.
    std::function<void(TDACTransaction&, const std::string& pid)> spoil;
  } cases[] = {
      {"OnBeforeCommit throws",
       [](TDACTransaction& t, const std::string&) { t.OnBeforeCommit = Refuse; }},
      {"server session ended",
       [&](TDACTransaction&, const std::string& pid) { Terminate(*db, pid); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* transaction = new TDACTransaction;
    transaction->SetDefaultDatabase(&*db);
    const std::string pid = Scalar(*db, transaction, "select pg_backend_pid()");
    RunSQL(*transaction->GetConnection(), "insert into imp_dactr_fail values (1)");
    c.spoil(*transaction, pid);
    delete transaction;
    EXPECT_EQ(db->TransactionCount(), 0);
    EXPECT_EQ(db->Pool().CountFree(), db->Pool().Count());
    // The work was not committed, and the next transaction starts clean.
    TDACTransaction next;
    next.SetDefaultDatabase(&*db);
    EXPECT_EQ(Scalar(*db, &next, "select count(*) from imp_dactr_fail"), "0");
    next.Commit();
  }
  db->Close();  // reads every transaction still registered
  EXPECT_EQ(db->Pool().Count(), 0);
  db->Open();
  RunSQL(*db, "drop table imp_dactr_fail");
}

TEST(DACTransactionFailure, DisconnectRollsBackWhatItCannotEndAndKeepsNoConnection) {
  IMP_REQUIRE_PG(pg);
  TPgDatabase db(pg);
  db->Open();
  RunSQL(*db, "drop table if exists imp_dactr_close");
  RunSQL(*db, "create table imp_dactr_close (x int unique deferrable initially deferred)");
  const std::string count = "select count(*) from imp_dactr_close";
  const struct {
    const char* name;
    TDACTransactionAction action;
    // Inserts into imp_dactr_close so that ending the work by the action fails.
    std::function<void(TDACTransaction&)> spoil;
  } cases[] = {
      {"commit fails on a deferred unique constraint", TACommit,
       [](TDACTransaction& t) {
         RunSQL(*t.GetConnection(), "insert into imp_dactr_close values (1), (1)");
       }},
      {"OnBeforeCommit raises", TACommit,
       [](TDACTransaction& t) {
         RunSQL(*t.GetConnection(), "insert into imp_dactr_close values (1)");
         t.OnBeforeCommit = Refuse;
       }},
      {"OnBeforeRollback raises", TARollback,
       [](TDACTransaction& t) {
         RunSQL(*t.GetConnection(), "insert into imp_dactr_close values (1)");
         t.OnBeforeRollback = Refuse;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto first = std::make_unique<TDACTransaction>();
    first->SetDefaultDatabase(&*db);
    first->SetDefaultAction(c.action);
    std::vector<std::string> events;
    first->OnAfterCommit = [&](TDACTransaction&) { events.emplace_back("after commit"); };
    first->OnAfterRollback = [&](TDACTransaction&) { events.emplace_back("after rollback"); };
    c.spoil(*first);
    db->Close();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(db->TransactionCount(), 0);
    EXPECT_FALSE(first->Active());
    first->Rollback();  // holds nothing: only the end event
    db->Open();
    EXPECT_EQ(Scalar(*db, nullptr, count), "0");

    // The next connection lent after the reconnect belongs to second alone.
    TDACTransaction second;
    second.SetDefaultDatabase(&*db);
    RunSQL(*second.GetConnection(), "insert into imp_dactr_close values (2)");
    first->Commit();
    first.reset();
    EXPECT_TRUE(second.Active());
    second.Rollback();
    EXPECT_EQ(Scalar(*db, nullptr, count), "0");
    EXPECT_EQ(db->Pool().Countconnected(), 1);  // second's
  }
  RunSQL(*db, "drop table imp_dactr_close");
}

TEST(DACTransactionFailure, ALostSessionIsNotLentAgain) {
  IMP_REQUIRE_PG(pg);
  TPgDatabase db(pg);
  db->Open();
  TDACTransaction transaction;
  transaction.SetDefaultDatabase(&*db);
  const std::string first = Scalar(*db, &transaction, "select pg_backend_pid()");
  Terminate(*db, first);
  EXPECT_THROW(Scalar(*db, &transaction, "select 1"), EODBCError);
  // Its work is gone with the session: no new transaction takes over until this one ends.
  EXPECT_THROW(Scalar(*db, &transaction, "select 1"), EODBCError);
  try {
    transaction.Rollback();
  } catch (const EODBCError&) {
    // the server is gone: the ending may say so
  }
  const std::string second = Scalar(*db, &transaction, "select pg_backend_pid()");
  EXPECT_NE(second, first);
  transaction.Commit();

  // A session that ends while its connection waits in the pool.
  transaction.ResetConnection();
  ASSERT_EQ(db->Pool().CountFree(), 1);
  Terminate(*db, second);
  TDACTransaction other;
  other.SetDefaultDatabase(&*db);
  try {
    Scalar(*db, &other, "select 1");  // the first use may find out
    other.Commit();
  } catch (const EODBCError&) {
    try {
      other.Rollback();
    } catch (const EODBCError&) {
      // as above
    }
  }
  const std::string third = Scalar(*db, &other, "select pg_backend_pid()");
  EXPECT_NE(third, second);
  other.Commit();
  TDACTransaction later;
  later.SetDefaultDatabase(&*db);
  EXPECT_NE(Scalar(*db, &later, "select pg_backend_pid()"), second);
}

TEST(DACTransactionFailure, ParamsKeepTheirWordsWhileTheOldConnectionStays) {
  IMP_REQUIRE_PG(pg);
  TPgDatabase db(pg);
  db->Open();
  TDACTransaction transaction;
  transaction.SetDefaultDatabase(&*db);
  transaction.StartTransaction();
  TODBCConnection* held = transaction.GetConnection();
  transaction.OnBeforeCommit = Refuse;
  try {
    transaction.SetParams({"serializable"});
    FAIL() << "the ending did not fail";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "refused");
  }
  EXPECT_EQ(transaction.Params(), (std::vector<std::string>{"read_committed", "nowait"}));
  EXPECT_TRUE(transaction.Active());
  EXPECT_EQ(transaction.GetConnection(), held);
  EXPECT_EQ(Scalar(*db, &transaction, "select current_setting('transaction_isolation')"),
            "read committed");

  transaction.OnBeforeCommit = nullptr;
  transaction.SetParams({"serializable"});
  EXPECT_EQ(transaction.Params(), std::vector<std::string>{"serializable"});
  EXPECT_FALSE(transaction.Active());
  EXPECT_EQ(Scalar(*db, &transaction, "select current_setting('transaction_isolation')"),
            "serializable");
}

}  // namespace
}  // namespace imp
