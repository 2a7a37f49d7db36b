#pragma once
// TDACTransaction: a transaction on a pooled connection of its DefaultDatabase, with
// isolation words, events around start and end, a default way to end and savepoints.
// Its own re-entrant lock guards connection, savepoints and DefaultAction; operations nest
// it, then the database's connection lock, then the pool lock.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Component.h"

namespace imp {

class EODBCError;
class TDACDatabase;
class TODBCConnection;

// The error says the server session is gone (SQLSTATE class 08, or 57P01).
bool IsConnectionLoss(const EODBCError& error);

enum TDACTransactionAction : std::uint8_t { TACommit, TARollback };

struct TTransactionStatistics {
  std::int64_t RecordsInserted = 0;
  std::int64_t RecordsUpdated = 0;
  std::int64_t RecordsDeleted = 0;
};

class TDACTransaction : public TComponent {
 public:
  using TNotifyEvent = std::function<void(TDACTransaction& sender)>;

  explicit TDACTransaction(TComponent* owner = nullptr);
  ~TDACTransaction() override;

  // Owned by the database's owner (the caller deletes it when the database has none);
  // params is comma text. A nil database fails an assertion.
  static TDACTransaction* CreateNewTransaction(TDACDatabase* database, std::string_view params);

  const std::vector<std::string>& Params() const { return params_; }
  // A change returns a held connection to the pool (ending an active transaction first).
  void SetParams(std::vector<std::string> params);
  TDACDatabase* DefaultDatabase() const { return database_; }
  void SetDefaultDatabase(TDACDatabase* database);
  TDACTransactionAction DefaultAction() const;
  void SetDefaultAction(TDACTransactionAction value);
  bool Active();
  bool InTransaction() { return Active(); }
  void SetActive(bool value);

  // Starts on a pooled connection; EDatabaseError "Default Database not set".
  void StartTransaction();
  void Commit();
  void Rollback();
  void CommitRetaining();
  void RollbackRetaining();
  // Names must be identifiers; an empty one becomes "SAVEPOINT_<n>". EDatabaseError
  // "Not in transaction", "Invalid savepoint name: %s", "Savepoint not found!".
  void SetSavepoint(std::string_view name);
  void RollbackToSavepoint(std::string_view name);
  const std::vector<std::string>& Savepoints() const { return savepoints_; }

  // Starts the transaction when no connection is held, then hands the connection out.
  TODBCConnection* GetConnection();
  void CloseStatements();
  int CountActiveStatements();
  // Returns the connection to the pool and forgets it.
  void ResetConnection();
  // Firebird only, else 0.
  std::int64_t GetTransactionID();
  TTransactionStatistics Statistics();

  // While set (reading a stored form), writes of Active are ignored.
  bool Loading = false;

  TNotifyEvent AfterTransactionEnd, OnBeforeCommit, OnAfterCommit, OnBeforeRollback,
      OnAfterRollback, OnBeforeStartTransaction, OnAfterStartTransaction;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TDACDatabase;
  // The database is going away: forget it and its pooled connection.
  void DatabaseDestroyed();
  // The database disconnects: a held connection goes back to the pool and this transaction
  // unregisters; work that cannot end by DefaultAction is rolled back without events.
  void DatabaseDisconnecting();
  void GiveBackConnection();
  // Ends active work by DefaultAction (else abandons it), then returns the connection.
  void EndAndGiveBack();
  // Ending by DefaultAction failed: rolls back without events, else retires the connection.
  void AbandonWork();
  // Takes the held connection out of the pool for good and forgets it.
  void RetireConnection();
  // Retires a held connection whose server session the driver knows to be gone, unless a
  // transaction was running on it.
  void RetireIfDead();
  // Runs call on the held connection; a lost connection is retired before the error passes.
  template <class TCall>
  void OnConnection(TCall call);
  void ExecuteOnConnection(const std::string& sql);
  void Fire(const TNotifyEvent& event) {
    if (event) event(*this);
  }
  void EndTransaction(bool commit, bool retaining);

  mutable std::recursive_mutex lock_;
  std::vector<std::string> params_{"read_committed", "nowait"};
  TDACDatabase* database_ = nullptr;
  TODBCConnection* connection_ = nullptr;
  TDACTransactionAction defaultAction_ = TACommit;
  std::vector<std::string> savepoints_;
};

}  // namespace imp
