// Transactions on pooled connections of the private PostgreSQL cluster: isolation words,
// connection reuse, visibility, savepoints, events and the database's disconnect.
#include "dac/DACTransaction.h"

#include <gtest/gtest.h>

#include "dac/DACComponents.h"
#include "dac/DACPool.h"
#include "dac/ODBCQuery.h"
#include "tests/dac/DACSupport.h"
#include "tests/dac/PgSupport.h"

namespace imp {
namespace {

using pgtest::RunSQL;
using pgtest::Scalar;
using pgtest::TPgDatabase;

TEST(DACTransaction, IsolationComesFromTheFirstKnownWord) {
  using Lines = std::vector<std::string>;
  const std::int64_t current = (std::int64_t{2} << 32) + 150;
  const struct {
    const char* name;
    Lines words;
    TDBType kind;
    std::int64_t version;
    std::int32_t isolation;
  } cases[] = {
      {"serializable after nowait", {"nowait", "serializable"}, DBPostgreSQL, 0, 8},
      {"first match wins", {"concurrency", "read_committed"}, DBPostgreSQL, 0, 4},
      {"case ignored", {"READ_UNCOMMITTED"}, DBPostgreSQL, 0, 1},
      {"no word", {"nowait"}, DBPostgreSQL, 0, 2},
      {"new firebird follows the words", {"serializable"}, DBFirebird, current, 8},
      {"old firebird always 1", {"serializable"}, DBFirebird, current - 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsolationOf(&c.words, c.kind, c.version), c.isolation);
  }
  EXPECT_EQ(IsolationOf(nullptr, DBPostgreSQL, 0), 2);
}

TEST(DACTransaction, IsolationLevelsGetTheirOwnConnectionsAndRestartsKeepThem) {
  IMP_REQUIRE_PG(pg);
  TPgDatabase db(pg);
  db->Open();
  TDACTransaction committed, serial;
  committed.SetDefaultDatabase(&*db);
  serial.SetDefaultDatabase(&*db);
  serial.SetParams({"serializable"});
  const std::string ownPid = Scalar(*db, nullptr, "select pg_backend_pid()");
  const std::string pid1 = Scalar(*db, &committed, "select pg_backend_pid()");
  const std::string pid2 = Scalar(*db, &serial, "select pg_backend_pid()");
  EXPECT_NE(pid1, pid2);
  EXPECT_NE(pid1, ownPid);
  EXPECT_TRUE(committed.Active());
  EXPECT_EQ(Scalar(*db, &committed, "select current_setting('transaction_isolation')"),
            "read committed");
  EXPECT_EQ(Scalar(*db, &serial, "select current_setting('transaction_isolation')"),
            "serializable");

  TODBCConnection* held = committed.GetConnection();
  committed.Commit();
  EXPECT_FALSE(committed.Active());
  committed.StartTransaction();
  EXPECT_EQ(committed.GetConnection(), held);
  EXPECT_EQ(Scalar(*db, &committed, "select pg_backend_pid()"), pid1);

  // A returned connection is lent again to the next transaction of its level.
  committed.ResetConnection();
  EXPECT_EQ(db->Pool().CountFree(), 1);
  TDACTransaction next;
  next.SetDefaultDatabase(&*db);
  EXPECT_EQ(Scalar(*db, &next, "select pg_backend_pid()"), pid1);
  EXPECT_EQ(db->Pool().Count(), 2);
}

TEST(DACTransaction, WorkIsInvisibleToTheDatabaseUntilCommit) {
  IMP_REQUIRE_PG(pg);
  TPgDatabase db(pg);
  db->Open();
  RunSQL(*db, "drop table if exists imp_dactr_vis");
  RunSQL(*db, "create table imp_dactr_vis (x int)");
  TDACTransaction transaction;
  transaction.SetDefaultDatabase(&*db);
  TDACSQL insert;
  insert.Setup(&*db, &transaction, "insert into imp_dactr_vis values (1)");
  insert.ExecQuery();
  const std::string count = "select count(*) from imp_dactr_vis";
  EXPECT_EQ(Scalar(*db, nullptr, count), "0");
  transaction.Commit();
  EXPECT_EQ(Scalar(*db, nullptr, count), "1");

  transaction.StartTransaction();
  insert.ExecQuery();
  transaction.Rollback();
  EXPECT_EQ(Scalar(*db, nullptr, count), "1");

  // Disconnecting the database ends open work by DefaultAction and empties the pool.
  transaction.StartTransaction();
  insert.ExecQuery();
  db->Close();
  EXPECT_FALSE(transaction.Active());
  EXPECT_EQ(db->Pool().Count(), 0);
  db->Open();
  EXPECT_EQ(Scalar(*db, nullptr, count), "2");
  RunSQL(*db, "drop table imp_dactr_vis");
}

TEST(DACTransaction, SavepointsRollBackAndCheckTheirNames) {
  IMP_REQUIRE_PG(pg);
  TPgDatabase db(pg);
  db->Open();
  RunSQL(*db, "drop table if exists imp_dactr_sp");
  RunSQL(*db, "create table imp_dactr_sp (x int)");
  TDACTransaction transaction;
  transaction.SetDefaultDatabase(&*db);
  const auto expectError = [&](const std::function<void()>& call, const char* message) {
    try {
      call();
      ADD_FAILURE() << "no error for " << message;
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), message);
    }
  };
  expectError([&] { transaction.SetSavepoint("a"); }, "Not in transaction");
  transaction.StartTransaction();
  const auto insert = [&](int x) {
    TDACSQL statement;
    statement.Setup(&*db, &transaction,
                    "insert into imp_dactr_sp values (" + std::to_string(x) + ")");
    statement.ExecQuery();
  };
  insert(1);
  transaction.SetSavepoint("");
  insert(2);
  transaction.SetSavepoint("");
  insert(3);
  transaction.SetSavepoint("");
  insert(4);
  EXPECT_EQ(transaction.Savepoints(),
            (std::vector<std::string>{"SAVEPOINT_1", "SAVEPOINT_2", "SAVEPOINT_3"}));
  transaction.RollbackToSavepoint("savepoint_2");
  EXPECT_EQ(transaction.Savepoints(), (std::vector<std::string>{"SAVEPOINT_1", "SAVEPOINT_2"}));
  EXPECT_EQ(Scalar(*db, &transaction, "select sum(x) from imp_dactr_sp"), "3");
  insert(5);
  transaction.RollbackToSavepoint("");  // the last one, kept
  EXPECT_EQ(transaction.Savepoints().size(), 2u);
  EXPECT_EQ(Scalar(*db, &transaction, "select sum(x) from imp_dactr_sp"), "3");

  expectError([&] { transaction.RollbackToSavepoint("nope"); }, "Savepoint not found!");
  expectError([&] { transaction.SetSavepoint("x; commit"); }, "Invalid savepoint name: x; commit");
  EXPECT_EQ(transaction.Savepoints().size(), 2u);
  transaction.Commit();
  EXPECT_TRUE(transaction.Savepoints().empty());
  EXPECT_EQ(Scalar(*db, nullptr, "select sum(x) from imp_dactr_sp"), "3");
  RunSQL(*db, "drop table imp_dactr_sp");
}

TEST(DACTransaction, RaisesItsEventsInOrder) {
  IMP_REQUIRE_PG(pg);
  TPgDatabase db(pg);
  db->Open();
  TDACTransaction transaction;
  std::vector<std::string> events;
  const auto record = [&](const char* name) {
    return [&events, name](TDACTransaction&) { events.emplace_back(name); };
  };
  transaction.AfterTransactionEnd = record("end");
  transaction.OnBeforeCommit = record("before commit");
  transaction.OnAfterCommit = record("after commit");
  transaction.OnBeforeRollback = record("before rollback");
  transaction.OnAfterRollback = record("after rollback");
  transaction.OnBeforeStartTransaction = record("before start");
  transaction.OnAfterStartTransaction = record("after start");
  try {
    transaction.StartTransaction();
    ADD_FAILURE() << "started without a database";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Default Database not set");
  }
  transaction.Commit();  // no connection: only the end
  EXPECT_EQ(events, std::vector<std::string>{"end"});

  events.clear();
  transaction.SetDefaultDatabase(&*db);
  transaction.SetActive(true);
  transaction.CommitRetaining();
  EXPECT_TRUE(transaction.Active());
  transaction.SetDefaultAction(TARollback);
  transaction.SetActive(false);
  EXPECT_EQ(events, (std::vector<std::string>{"before start", "after start", "before commit",
                                              "after commit", "end", "before rollback",
                                              "after rollback", "end"}));
}

TEST(DACTransaction, ParamChangesAndDestructionGiveTheConnectionBack) {
  IMP_REQUIRE_PG(pg);
  TPgDatabase db(pg);
  db->Open();
  auto* transaction =
      TDACTransaction::CreateNewTransaction(&*db, "read_committed,rec_version,nowait");
  const std::unique_ptr<TDACTransaction> owned(transaction);
  EXPECT_EQ(transaction->Params(),
            (std::vector<std::string>{"read_committed", "rec_version", "nowait"}));
  EXPECT_EQ(db->TransactionCount(), 1);
  transaction->StartTransaction();
  transaction->SetParams({"serializable"});
  EXPECT_FALSE(transaction->Active());
  EXPECT_EQ(db->Pool().CountFree(), 1);
  transaction->StartTransaction();  // a new level: a second connection
  EXPECT_EQ(db->Pool().Count(), 2);
  EXPECT_EQ(db->TransactionCount(), 1);

  {
    TDACTransaction shortLived;
    shortLived.SetDefaultDatabase(&*db);
    shortLived.StartTransaction();
    EXPECT_EQ(db->TransactionCount(), 2);
  }
  EXPECT_EQ(db->TransactionCount(), 1);

  // The database may go first: the transaction forgets it.
  db.db.reset();
  EXPECT_EQ(transaction->DefaultDatabase(), nullptr);
  EXPECT_FALSE(transaction->Active());
}

TEST(DACTransaction, RetainingEndsCloseTheStatementsAndStartAgain) {
  IMP_REQUIRE_PG(pg);
  TPgDatabase db(pg);
  db->Open();
  RunSQL(*db, "drop table if exists imp_dactr_ret");
  RunSQL(*db, "create table imp_dactr_ret (x int)");
  RunSQL(*db, "insert into imp_dactr_ret values (1), (2)");
  TDACTransaction transaction;
  transaction.SetDefaultDatabase(&*db);
  EXPECT_EQ(transaction.CountActiveStatements(), 0);  // no connection yet
  TODBCConnection* connection = transaction.GetConnection();
  TODBCStatement statement;
  statement.SetConnection(connection);
  statement.SetSQL("select x from imp_dactr_ret");
  TODBCQuery query;
  query.SetConnection(connection);
  query.SetSQL("select x from imp_dactr_ret");
  const auto openBoth = [&] {
    statement.Execute();
    query.Open();
    EXPECT_EQ(transaction.CountActiveStatements(), 2);
  };
  const std::string count = "select count(*) from imp_dactr_ret";
  const struct {
    const char* name;
    void (TDACTransaction::*end)();
    const char* seen;
  } cases[] = {{"RollbackRetaining", &TDACTransaction::RollbackRetaining, "2"},
               {"CommitRetaining", &TDACTransaction::CommitRetaining, "3"},
               {"CloseStatements", &TDACTransaction::CloseStatements, "3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    openBoth();
    RunSQL(*connection, "insert into imp_dactr_ret values (3)");
    (transaction.*c.end)();
    EXPECT_EQ(transaction.CountActiveStatements(), 0);
    EXPECT_FALSE(query.Active());
    EXPECT_TRUE(transaction.Active());
    EXPECT_EQ(transaction.GetConnection(), connection);
    if (c.end == &TDACTransaction::CloseStatements) {
      transaction.Rollback();  // the insert of this round goes
      transaction.StartTransaction();
    }
    EXPECT_EQ(Scalar(*db, nullptr, count), c.seen);
  }
  transaction.Commit();
  RunSQL(*db, "drop table imp_dactr_ret");
}

}  // namespace
}  // namespace imp
