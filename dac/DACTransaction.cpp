// TDACTransaction: pooled connection, start and end with their events, savepoints and the
// Firebird transaction number and statistics.
#include "dac/DACTransaction.h"

#include <algorithm>
#include <utility>

#include "dac/DACDatabase.h"
#include "dac/DACPool.h"
#include "dac/ODBCApi.h"
#include "dac/ODBCStatement.h"
#include "rtl/AsciiCase.h"
#include "rtl/StringList.h"

namespace imp {

TDACTransaction::TDACTransaction(TComponent* owner) : TComponent(owner) {}

TDACTransaction::~TDACTransaction() {
  BeginDestroy();
  const std::lock_guard guard(lock_);
  // Without a database nothing was registered or lent, so there is nothing to undo.
  if (database_ == nullptr) return;
  // Work is ended and the connection returned before unregistering from the database.
  EndAndGiveBack();
  // The database must not keep a link to this object, also when it is closed.
  database_->RemoveTransaction(this);
  RemoveFreeNotification(database_);
}

void TDACTransaction::DatabaseDisconnecting() {
  const std::lock_guard guard(lock_);
  // Only a transaction holding a connection has work to end; it then unregisters so the database
  // stops tracking it.
  if (connection_ == nullptr) return;
  EndAndGiveBack();
  database_->RemoveTransaction(this);
}

void TDACTransaction::EndAndGiveBack() {
  // Work is ended only while the database still has its handle. SetActive(false) commits or rolls
  // back by DefaultAction, and any failure falls back to AbandonWork.
  if (database_->Handle() != nullptr) {
    try {
      if (Active()) SetActive(false);
    } catch (const std::exception&) {
      AbandonWork();
    }
  }
  // Forgotten first, so that unregistering asks nothing more of it.
  TODBCConnection* const held = std::exchange(connection_, nullptr);
  try {
    // If AbandonWork retired the connection, held is null, and CloseConnection returns at once
    // without trimming.
    database_->Pool().CloseConnection(held);
  } catch (const std::exception&) {
    // a lost link fails closing the cursors; the slot is free all the same
  }
}

void TDACTransaction::AbandonWork() {
  if (connection_ == nullptr) return;
  try {
    // Without events: the pool must not lend the connection inside unfinished work.
    connection_->Rollback();
  } catch (const std::exception&) {
    // If even the rollback fails, the connection leaves the pool for good, so no one else gets it
    // in the middle of a transaction.
    RetireConnection();
  }
}

void TDACTransaction::RetireConnection() {
  // The pool destroys the slot and marks it retired, so nothing is committed on it.
  if (database_ != nullptr && connection_ != nullptr)
    database_->Pool().RetireConnection(connection_);
  connection_ = nullptr;
}

void TDACTransaction::RetireIfDead() {
  // Exists is checked before the dead probe, so a connection the pool has already freed is never
  // touched.
  if (connection_ == nullptr || database_ == nullptr || !database_->Pool().Exists(connection_) ||
      !ConnectionDead(*connection_)) {
    return;
  }
  // Work begun on it is lost with the session: until the transaction is ended its
  // statements keep failing, instead of the rest going on in a new transaction.
  bool working = false;
  try {
    working = connection_->InTransaction();
  } catch (const std::exception&) {
    // a driver that cannot tell has nothing running for us either
  }
  // With a transaction running, the connection is kept; its statements fail until Commit or
  // Rollback ends it.
  if (!working) RetireConnection();
}

bool IsConnectionLoss(const EODBCError& error) {
  // A single matching diagnostic record among several is enough.
  return std::any_of(error.DiagRecs().begin(), error.DiagRecs().end(), [](const TDiagRec& rec) {
    return rec.SQLState().starts_with("08") || rec.SQLState() == "57P01";
  });
}

template <class TCall>
void TDACTransaction::OnConnection(TCall call) {
  try {
    // Only EODBCError is examined; other exceptions pass untouched. The original error is rethrown
    // after any retirement.
    call(*connection_);
  } catch (const EODBCError& error) {
    // A session the server ended cannot serve a later transaction either.
    if (IsConnectionLoss(error)) RetireConnection();
    throw;
  }
}

TDACTransaction* TDACTransaction::CreateNewTransaction(TDACDatabase* database,
                                                       std::string_view params) {
  Assert(database != nullptr, "Database not assigned");
  auto* transaction = new TDACTransaction(database->Owner());
  // The database is set first; with no connection held yet, SetParams then just replaces the
  // words.
  transaction->SetDefaultDatabase(database);
  TStringList lines;
  // Comma text splits into lines, so "read_committed,wait" becomes two parameter lines.
  lines.SetCommaText(params);
  std::vector<std::string> words;
  for (int i = 0; i < lines.Count(); ++i) words.push_back(lines[i]);
  transaction->SetParams(std::move(words));
  return transaction;
}

void TDACTransaction::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Only the removal of the linked database matters here.
  if (operation == opRemove && database_ != nullptr &&
      component == static_cast<TComponent*>(database_)) {
    DatabaseDestroyed();
  }
}

void TDACTransaction::DatabaseDestroyed() {
  const std::lock_guard guard(lock_);
  database_ = nullptr;
  // The connection is only forgotten, not returned, because its pool goes away with the database.
  connection_ = nullptr;
}

void TDACTransaction::SetParams(std::vector<std::string> params) {
  {
    const std::lock_guard guard(lock_);
    // Equal words change nothing. With no connection held, there is no isolation to give up.
    if (params == params_) return;
    if (connection_ == nullptr) {
      params_ = std::move(params);
      return;
    }
  }
  // The old words stay while the old connection does: a failed ending keeps both.
  GiveBackConnection();
  // The new words take effect with the next lend, since GetConnection reads the isolation from
  // them.
  const std::lock_guard guard(lock_);
  params_ = std::move(params);
}

void TDACTransaction::GiveBackConnection() {
  const std::lock_guard guard(lock_);
  // Without a database there is no pool to return to, so the pointer is just dropped.
  if (database_ == nullptr) {
    connection_ = nullptr;
    return;
  }
  // Unregisters even when no connection is held; StartTransaction registers again.
  database_->RemoveTransaction(this);
  // The slot becomes free for any other transaction of the same isolation.
  if (connection_ != nullptr) database_->Pool().CloseConnection(connection_);
  connection_ = nullptr;
}

void TDACTransaction::SetDefaultDatabase(TDACDatabase* database) {
  const std::lock_guard guard(lock_);
  // Setting the same database keeps the held connection.
  if (database == database_) return;
  if (database_ != nullptr) {
    // A held connection goes back to its own pool instead of staying lent for ever.
    GiveBackConnection();
    RemoveFreeNotification(database_);
  }
  database_ = database;
  connection_ = nullptr;
  if (database_ == nullptr) return;
  // The free notification lets Notification see the database's removal, and registering lets the
  // database's disconnect reach DatabaseDisconnecting.
  FreeNotification(database_);
  database_->AddTransaction(this);
}

TDACTransactionAction TDACTransaction::DefaultAction() const {
  const std::lock_guard guard(lock_);
  return defaultAction_;
}

void TDACTransaction::SetDefaultAction(TDACTransactionAction value) {
  const std::lock_guard guard(lock_);
  defaultAction_ = value;
}

bool TDACTransaction::Active() {
  const std::lock_guard guard(lock_);
  // A connection no longer in the pool was freed with it: never touch it.
  if (connection_ == nullptr || database_ == nullptr || !database_->Pool().Exists(connection_)) {
    return false;
  }
  // Active needs an open handle and a running transaction; a connection merely held between
  // transactions is not active.
  return connection_->Handle() != nullptr && connection_->InTransaction();
}

void TDACTransaction::SetActive(bool value) {
  // While Loading, every write is dropped, true or false.
  if (Loading) return;
  const std::lock_guard guard(lock_);
  if (value && !Active()) {
    StartTransaction();
  } else if (!value && Active()) {
    // Any action other than TARollback commits.
    if (defaultAction_ == TARollback) {
      Rollback();
    } else {
      Commit();
    }
  }
}

void TDACTransaction::StartTransaction() {
  const std::lock_guard guard(lock_);
  if (Active()) return;
  if (database_ == nullptr) throw EDatabaseError("Default Database not set");
  // A held connection whose session is dead is dropped here, so a fresh one is taken below.
  RetireIfDead();
  // A held connection still in the pool is reused; otherwise the pool lends a free one with the
  // isolation of Params, or opens a new one.
  if (connection_ == nullptr || !database_->Pool().Exists(connection_)) {
    connection_ = database_->Pool().GetConnection(this);
  }
  // Registered while holding a connection, so that the database's disconnect resets it.
  database_->AddTransaction(this);
  // On a connection that is not open, the start stops quietly: no events fire and Active stays
  // false.
  if (!connection_->Connected()) return;
  Fire(OnBeforeStartTransaction);
  // If the start fails, OnAfterStartTransaction does not fire and the savepoints stay as they
  // were.
  OnConnection([](TODBCConnection& c) { c.StartTransaction(); });
  savepoints_.clear();
  Fire(OnAfterStartTransaction);
}

TODBCConnection* TDACTransaction::GetConnection() {
  const std::lock_guard guard(lock_);
  RetireIfDead();
  // A held connection is returned as it is, even when no transaction runs on it.
  if (connection_ == nullptr) StartTransaction();
  return connection_;
}

void TDACTransaction::Commit() {
  const std::lock_guard guard(lock_);
  if (connection_ != nullptr && connection_->Connected()) {
    // Commit fires OnBeforeCommit before closing statements, while Rollback and the retaining
    // forms close them first, so only a commit handler still sees open cursors.
    Fire(OnBeforeCommit);
    OnConnection([this](TODBCConnection&) { CloseStatements(); });
    OnConnection([](TODBCConnection& c) { c.Commit(); });
    savepoints_.clear();
    Fire(OnAfterCommit);
  }
  // AfterTransactionEnd fires even without a connection. A failing step throws past it and past
  // the after events.
  Fire(AfterTransactionEnd);
}

void TDACTransaction::Rollback() {
  const std::lock_guard guard(lock_);
  if (connection_ != nullptr && connection_->Connected()) {
    OnConnection([this](TODBCConnection&) { CloseStatements(); });
    Fire(OnBeforeRollback);
    OnConnection([](TODBCConnection& c) { c.Rollback(); });
    savepoints_.clear();
    Fire(OnAfterRollback);
  }
  Fire(AfterTransactionEnd);
}

void TDACTransaction::CommitRetaining() {
  const std::lock_guard guard(lock_);
  if (connection_ != nullptr && connection_->Connected()) {
    OnConnection([this](TODBCConnection&) { CloseStatements(); });
    Fire(OnBeforeCommit);
    // Commit and restart run in one call, so a lost connection in either step retires it.
    OnConnection([](TODBCConnection& c) {
      c.Commit();
      c.StartTransaction();
    });
    savepoints_.clear();
    Fire(OnAfterCommit);
  }
  Fire(AfterTransactionEnd);
}

void TDACTransaction::RollbackRetaining() {
  const std::lock_guard guard(lock_);
  if (connection_ != nullptr && connection_->Connected()) {
    OnConnection([this](TODBCConnection&) { CloseStatements(); });
    Fire(OnBeforeRollback);
    OnConnection([](TODBCConnection& c) {
      c.Rollback();
      c.StartTransaction();
    });
    savepoints_.clear();
    Fire(OnAfterRollback);
  }
  Fire(AfterTransactionEnd);
}

void TDACTransaction::ExecuteOnConnection(const std::string& sql) {
  TODBCStatement statement;
  // The held connection is used unchecked; the savepoint methods call this only after Active has
  // passed.
  statement.SetConnection(connection_);
  statement.SetSQL(sql);
  statement.ExecuteImediate();
}

void TDACTransaction::SetSavepoint(std::string_view name) {
  const std::lock_guard guard(lock_);
  if (!Active()) throw EDatabaseError("Not in transaction");
  // Example: with two savepoints held, an empty name gives "SAVEPOINT_3"; the number counts every
  // held savepoint, named ones too.
  const std::string savepoint =
      name.empty() ? "SAVEPOINT_" + std::to_string(savepoints_.size() + 1) : std::string(name);
  // The name becomes part of the SQL text.
  if (!IsValidIdent(savepoint)) throw EDatabaseError("Invalid savepoint name: " + savepoint);
  ExecuteOnConnection("SAVEPOINT " + savepoint);
  // The name is recorded only after the server has accepted it.
  savepoints_.push_back(savepoint);
}

void TDACTransaction::RollbackToSavepoint(std::string_view name) {
  const std::lock_guard guard(lock_);
  // An empty name means the latest savepoint. With none held, the search below finds nothing and
  // "Savepoint not found!" is raised.
  const std::string wanted = !name.empty()         ? std::string(name)
                             : savepoints_.empty() ? ""
                                                   : savepoints_.back();
  if (!Active()) throw EDatabaseError("Not in transaction");
  // ASCII case is ignored and the first match wins.
  const auto it = std::find_if(savepoints_.begin(), savepoints_.end(),
                               [&](const std::string& s) { return AsciiSameText(s, wanted); });
  if (it == savepoints_.end()) throw EDatabaseError("Savepoint not found!");
  ExecuteOnConnection("ROLLBACK TO SAVEPOINT " + *it);
  // The target stays, since it is still valid after rolling back to it; later ones go. Example:
  // [A, B, C] rolled back to B leaves [A, B].
  savepoints_.erase(it + 1, savepoints_.end());
}

void TDACTransaction::CloseStatements() {
  const std::lock_guard guard(lock_);
  if (connection_ == nullptr) return;
  // Statements stay registered and only their cursors close; data sets then close through the
  // connection.
  for (int i = 0; i < connection_->StatementCount(); ++i) {
    TODBCStatement* statement = connection_->Statements(i);
    if (statement->IsCursorOpen()) statement->Close();
  }
  connection_->CloseDataSets();
}

int TDACTransaction::CountActiveStatements() {
  const std::lock_guard guard(lock_);
  if (connection_ == nullptr) return 0;
  int count = 0;
  // Open statement cursors and active data sets are counted together.
  for (int i = 0; i < connection_->StatementCount(); ++i) {
    if (connection_->Statements(i)->IsCursorOpen()) ++count;
  }
  for (int i = 0; i < connection_->DataSetCount(); ++i) {
    if (connection_->DataSets(i)->ClientActive()) ++count;
  }
  return count;
}

void TDACTransaction::ResetConnection() {
  const std::lock_guard guard(lock_);
  if (connection_ != nullptr) GiveBackConnection();
  connection_ = nullptr;
}

std::int64_t TDACTransaction::GetTransactionID() {
  const std::lock_guard guard(lock_);
  // Active is checked first, so database_ is known to be non-null when DBType is read.
  if (!Active() || database_->DBType() != DBFirebird) return 0;
  TODBCStatement statement;
  statement.SetConnection(connection_);
  // Reads Firebird's CURRENT_TRANSACTION context variable through the one-row RDB$DATABASE table.
  statement.SetSQL("select CURRENT_TRANSACTION from RDB$DATABASE");
  statement.Execute();
  return statement.Cursor().Columns().ColumnByName("CURRENT_TRANSACTION").AsInteger();
}

TTransactionStatistics TDACTransaction::Statistics() {
  const std::lock_guard guard(lock_);
  TTransactionStatistics statistics;
  if (database_ == nullptr || database_->DBType() != DBFirebird) return statistics;
  // When the transaction is not active, id is 0.
  const std::int64_t id = GetTransactionID();
  TDACConnectionPool& pool = database_->Pool();
  // The held connection is marked used, so the pool lends a different free slot of the same
  // isolation or opens a new one.
  TODBCConnection* second = pool.GetConnection(this);
  try {
    second->StartTransaction();
    {
      // The statement lives in its own block, so it is destroyed before the commit.
      TODBCStatement statement;
      statement.SetConnection(second);
      statement.SetSQL(
          "SELECT ST.*\nfrom MON$TRANSACTIONS TR join MON$RECORD_STATS ST on\n"
          "TR.MON$STAT_ID = ST.MON$STAT_ID\nwhere TR.MON$TRANSACTION_ID = " +
          std::to_string(id));
      statement.Execute();
      TODBCColumns& columns = statement.Cursor().Columns();
      statistics.RecordsInserted = columns.ColumnByName("MON$RECORD_INSERTS").AsLargeInt();
      statistics.RecordsUpdated = columns.ColumnByName("MON$RECORD_UPDATES").AsLargeInt();
      statistics.RecordsDeleted = columns.ColumnByName("MON$RECORD_DELETES").AsLargeInt();
    }
    second->Commit();
  } catch (...) {
    // The connection goes back to the pool, so it must not keep the transaction open.
    try {
      // Rolled back before being given back, so the next borrower does not inherit the open
      // transaction.
      if (second->Connected() && second->InTransaction()) second->Rollback();
    } catch (const std::exception&) {
      // the failure that brought us here is the one reported
    }
    // The slot is returned before the error is rethrown, so a failure does not keep it lent.
    pool.CloseConnection(second);
    throw;
  }
  pool.CloseConnection(second);
  return statistics;
}

}  // namespace imp
