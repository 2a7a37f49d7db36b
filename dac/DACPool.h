#pragma once
// TDACConnectionPool: the connections a database lends to its transactions, one isolation
// level per connection, kept open for reuse and trimmed by age. Owned by TDACDatabase; its
// own re-entrant lock guards the slots and the free count.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "dac/DACDatabase.h"

namespace imp {

// One pooled connection. Freeing it commits an open manual transaction first, unless the
// slot was retired (its session is gone or its work could not be ended).
class TConnectionInfo {
 public:
  explicit TConnectionInfo(std::unique_ptr<TODBCConnection> connection);
  ~TConnectionInfo();
  TConnectionInfo(const TConnectionInfo&) = delete;
  TConnectionInfo& operator=(const TConnectionInfo&) = delete;

  TODBCConnection* Connection() const { return connection_.get(); }
  // Milliseconds of GetTickCount at creation, cut to 32 bits.
  std::uint32_t CreationTime() const { return creationTime_; }
  bool Used = false;
  bool Retired = false;
  std::int32_t Isolation = 0;

 private:
  std::unique_ptr<TODBCConnection> connection_;
  std::uint32_t creationTime_;
};

// ODBC isolation of a transaction's words (first matching line wins; 2 without one); old
// Firebird drivers (below 2.0.150) always get 1.
std::int32_t IsolationOf(const std::vector<std::string>* transactionParams, TDBType kind,
                         std::int64_t driverVersion);

// The driver knows the connection's server session is gone (SQL_ATTR_CONNECTION_DEAD); a
// driver that cannot tell counts as alive.
bool ConnectionDead(TODBCConnection& connection);

class TDACConnectionPool {
 public:
  explicit TDACConnectionPool(TDACDatabase& database) : database_(database) {}
  ~TDACConnectionPool() { ClearPool(); }
  TDACConnectionPool(const TDACConnectionPool&) = delete;
  TDACConnectionPool& operator=(const TDACConnectionPool&) = delete;

  // A free connection of the transaction's isolation (a dead one is retired on the way),
  // else a new one. Assertions "Owner
  // database not connected." and "Empty connection params."; a failed new connection
  // leaves the pool as it was.
  TODBCConnection* GetConnection(TDACTransaction* transaction);
  // Marks the slot free, detaches the connection's statements and data sets, then trims.
  void CloseConnection(TODBCConnection* connection);
  // Frees the slot whose server session is gone (or that cannot end its work), so that the
  // next lend opens a new connection; its statements and data sets are detached first.
  void RetireConnection(TODBCConnection* connection);
  // Frees about 40% of the free slots, oldest first, when more than MinFreeConnections and
  // more than 70% of all are free; every free slot with allUnused (or MinFreeConnections 0).
  void AdjustPool(bool allUnused);
  int CountFree() const;
  int Countconnected() const;
  int Count() const;
  bool Exists(const TODBCConnection* connection) const;
  void ClearPool();

  std::int32_t MinFreeConnections = 2;
  TNewODBCConnection OnNewConnection;

 private:
  TODBCConnection* OpenNew(std::int32_t isolation, const TDACTransaction* transaction);
  static void DetachClients(TODBCConnection& connection);

  mutable std::recursive_mutex lock_;
  TDACDatabase& database_;
  int freeCount_ = 0;
  std::vector<std::unique_ptr<TConnectionInfo>> slots_;
};

}  // namespace imp
