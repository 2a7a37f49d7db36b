// TDACConnectionPool and its slots: lending by isolation level, returning, trimming by age.
#include "dac/DACPool.h"

#include <algorithm>
#include <cmath>

#include "dac/DACTransaction.h"
#include "dac/ODBCFunctions.h"
#include "dac/ODBCStatement.h"
#include "rtl/AsciiCase.h"
#include "rtl/Clock.h"
#include "rtl/Paths.h"

namespace imp {

TConnectionInfo::TConnectionInfo(std::unique_ptr<TODBCConnection> connection)
    : connection_(std::move(connection)),
      creationTime_(static_cast<std::uint32_t>(GetTickCount())) {}

TConnectionInfo::~TConnectionInfo() {
  try {
    // Retired slots skip the commit because their session is gone or their work could not be
    // ended; a failing commit is swallowed so that destroying a slot never throws.
    if (!Retired && connection_->Connected() && connection_->InTransaction()) {
      connection_->Commit();
    }
  } catch (const std::exception&) {
    // the connection is closed with the slot all the same
  }
}

std::int32_t IsolationOf(const std::vector<std::string>* transactionParams, TDBType kind,
                         std::int64_t driverVersion) {
  // Old Firebird drivers get 1 before any words are read, whatever the transaction says.
  if (kind == DBFirebird && driverVersion < (std::int64_t{2} << 32) + 150) return 1;
  // With no transaction the result is 2, the same as when no line matches.
  if (transactionParams == nullptr) return 2;
  static const std::pair<std::string_view, std::int32_t> words[] = {
      {"read_committed", 2}, {"read_uncommitted", 1}, {"concurrency", 4}, {"serializable", 8}};
  // Each line is compared whole, ignoring ASCII case, so "isolation=serializable" matches nothing.
  // With {"nowait", "concurrency"} the first line matches nothing and the second gives 4. The
  // values are the ODBC SQL_TXN_* isolation masks.
  for (const std::string& line : *transactionParams) {
    for (const auto& [word, isolation] : words) {
      if (AsciiSameText(line, word)) return isolation;
    }
  }
  return 2;
}

bool ConnectionDead(TODBCConnection& connection) {
  // A closed connection is not reported dead, so GetConnection reopens it instead of retiring it.
  if (!connection.Connected()) return false;
  SQLUINTEGER dead = SQL_CD_FALSE;
  try {
    connection.GetAttribute(SQL_ATTR_CONNECTION_DEAD, &dead, SQL_IS_UINTEGER, nullptr);
  } catch (const std::exception&) {
    // A driver that rejects the attribute counts as alive.
    return false;
  }
  return dead == SQL_CD_TRUE;
}

TODBCConnection* TDACConnectionPool::GetConnection(TDACTransaction* transaction) {
  const std::lock_guard guard(lock_);
  const std::int32_t isolation =
      IsolationOf(transaction != nullptr ? &transaction->Params() : nullptr, database_.DBType(),
                  database_.DriverVersion());
  // i advances only past skipped slots. Retiring erases slot i, so the same index then holds the
  // next slot.
  for (std::size_t i = 0; i < slots_.size();) {
    const auto& slot = slots_[i];
    // Only free slots opened with the same isolation qualify, because each connection keeps the
    // isolation it was given when it opened.
    if (slot->Used || slot->Isolation != isolation) {
      ++i;
      continue;
    }
    if (ConnectionDead(*slot->Connection())) {
      // RetireConnection takes lock_ again, which the recursive mutex allows.
      RetireConnection(slot->Connection());
      continue;
    }
    if (!slot->Connection()->Connected()) slot->Connection()->Open();
    slot->Used = true;
    // A lent slot no longer counts as free.
    --freeCount_;
    return slot->Connection();
  }
  // With no match a new slot is opened already marked used, so freeCount_ stays as it was.
  return OpenNew(isolation, transaction);
}

TODBCConnection* TDACConnectionPool::OpenNew(std::int32_t isolation,
                                             const TDACTransaction* transaction) {
  Assert(database_.Connected(), "Owner database not connected.");
  std::string joined;
  for (const std::string& line : database_.Params()) joined += line;
  // Params made only of blanks and line breaks count as empty.
  Assert(joined.find_first_not_of(" \t\r\n") != std::string::npos, "Empty connection params.");
  const TDBType kind = database_.DBType();
  auto slot = std::make_unique<TConnectionInfo>(std::make_unique<TODBCConnection>());
  TODBCConnection& connection = *slot->Connection();
  connection.SetKeepConnection(false);
  connection.SetEnvironment(database_.Environment());
  std::vector<std::string> params = database_.Params();
  // For SQL Server an empty APP value is filled with the program's file name. For Firebird every
  // connection gets NoWait Y, turned to N when any transaction line is "wait" (whole line, any
  // ASCII case), and SAFETHREAD Y.
  if (kind == DBMsSqlServer && ParamValue(params, "APP").empty()) {
    SetParamValue(params, "APP", ProgramPath().filename().string());
  } else if (kind == DBFirebird) {
    SetParamValue(params, "NoWait", "Y");
    if (transaction != nullptr) {
      for (const std::string& line : transaction->Params()) {
        if (AsciiSameText(line, "wait")) SetParamValue(params, "NoWait", "N");
      }
    }
    SetParamValue(params, "SAFETHREAD", "Y");
  }
  connection.SetParams(std::move(params));
  connection.LoginPrompt = false;
  slot->Isolation = isolation;
  // If Open throws, the slot is destroyed here and never joins the pool.
  connection.Open();
  if (kind != DBMsAccess) {
    // The isolation is passed as an integer value inside the pointer argument, the usual ODBC form
    // for integer attributes.
    connection.SetAttribute(SQL_ATTR_TXN_ISOLATION,
                            reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(isolation)),
                            SQL_IS_INTEGER);
  }
  slot->Used = true;
  // The slot joins before the event so the handler finds it in the pool; if the handler throws,
  // the slot is removed and destroyed, leaving the pool as it was before the call.
  slots_.push_back(std::move(slot));
  try {
    if (OnNewConnection) OnNewConnection(connection);
  } catch (...) {
    slots_.pop_back();
    throw;
  }
  return &connection;
}

void TDACConnectionPool::DetachClients(TODBCConnection& connection) {
  // Each round takes index 0 and stops only once unregistering has emptied the list. Open cursors
  // and active data sets are closed and told the connection is going before they are unregistered.
  while (connection.StatementCount() > 0) {
    TODBCStatement* statement = connection.Statements(0);
    if (statement->IsCursorOpen()) statement->Close();
    statement->ConnectionDestroyed();
    connection.UnRegisterClient(statement);
  }
  while (connection.DataSetCount() > 0) {
    TODBCConnectionClient* dataSet = connection.DataSets(0);
    if (dataSet->ClientActive()) dataSet->CloseClient();
    dataSet->ConnectionDestroyed();
    connection.UnRegisterClient(dataSet);
  }
}

void TDACConnectionPool::CloseConnection(TODBCConnection* connection) {
  const std::lock_guard guard(lock_);
  if (connection == nullptr) return;
  // The search runs newest first. An unknown pointer detaches nothing, but the pool is still
  // trimmed.
  for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) {
    if ((*it)->Connection() != connection) continue;
    // A slot returned twice is counted free only once.
    if ((*it)->Used) {
      (*it)->Used = false;
      ++freeCount_;
    }
    DetachClients(*connection);
    break;
  }
  AdjustPool(false);
}

void TDACConnectionPool::RetireConnection(TODBCConnection* connection) {
  const std::lock_guard guard(lock_);
  const auto it = std::find_if(slots_.begin(), slots_.end(), [connection](const auto& slot) {
    return slot->Connection() == connection;
  });
  if (it == slots_.end()) return;
  try {
    DetachClients(*connection);
  } catch (const std::exception&) {
    // a lost link fails closing the cursors; the slot goes all the same
  }
  // Only a free slot is counted in freeCount_; a lent one was already out of it.
  if (!(*it)->Used) --freeCount_;
  (*it)->Retired = true;
  // Erasing destroys the slot and its connection; the Retired flag set just above keeps the
  // destructor from committing.
  slots_.erase(it);
}

void TDACConnectionPool::AdjustPool(bool allUnused) {
  const std::lock_guard guard(lock_);
  if (MinFreeConnections == 0) allUnused = true;
  const int total = static_cast<int>(slots_.size());
  // Example: with 10 slots, 8 free and MinFreeConnections 2, 8 > 2 and 8 > 7, so trimming goes on
  // and 0.4 * 8 = 3.2 gives 3 slots to free. With 7 free, 7 <= 7 stops it.
  if (!allUnused && (freeCount_ <= MinFreeConnections || freeCount_ <= 0.7 * total)) return;
  // Round half to even, the default rounding mode.
  const auto toFree = static_cast<int>(std::nearbyint(0.4 * freeCount_));
  // Newest first, so the walk from the back below meets the oldest slots first; the stable sort
  // keeps the order of slots created in the same tick.
  std::stable_sort(slots_.begin(), slots_.end(), [](const auto& a, const auto& b) {
    return a->CreationTime() > b->CreationTime();
  });
  int freed = 0;
  // Walking back to front keeps the indexes still to visit valid after each erase. Used slots are
  // passed over and never freed.
  for (auto i = slots_.size(); i-- > 0;) {
    if (!allUnused && freed >= toFree) break;
    if (slots_[i]->Used) continue;
    slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(i));
    --freeCount_;
    ++freed;
  }
}

int TDACConnectionPool::CountFree() const {
  const std::lock_guard guard(lock_);
  return freeCount_;
}

int TDACConnectionPool::Countconnected() const {
  const std::lock_guard guard(lock_);
  // Lent slots are all slots minus the free ones.
  return static_cast<int>(slots_.size()) - freeCount_;
}

int TDACConnectionPool::Count() const {
  const std::lock_guard guard(lock_);
  return static_cast<int>(slots_.size());
}

bool TDACConnectionPool::Exists(const TODBCConnection* connection) const {
  const std::lock_guard guard(lock_);
  return std::any_of(slots_.begin(), slots_.end(),
                     [connection](const auto& slot) { return slot->Connection() == connection; });
}

void TDACConnectionPool::ClearPool() {
  const std::lock_guard guard(lock_);
  // Destroying the slots closes their connections, and every slot that is not retired commits an
  // open transaction first.
  slots_.clear();
  freeCount_ = 0;
}

}  // namespace imp
