// TDACDatabase: construction, kind, connect and disconnect, the transaction registry and
// dialect-rule registration. The catalog caches are in DACDatabaseCatalog.cpp.
#include "dac/DACDatabase.h"

#include <algorithm>
#include <filesystem>

#include "dac/DACPool.h"
#include "dac/DACTransaction.h"
#include "dac/DialectRules.h"
#include "dac/ODBCFunctions.h"
#include "dac/ODBCStatement.h"

namespace imp {

TDACDatabase::TDACDatabase(TComponent* owner)
    : TODBCConnection(owner),
      pool_(std::make_unique<TDACConnectionPool>(*this)),
      dialectOrigin_(NewDialectRuleOrigin()) {
  pool_->OnNewConnection = [this](TODBCConnection& connection) {
    if (OnNewConnection) OnNewConnection(connection);
  };
}

TDACDatabase::~TDACDatabase() {
  BeginDestroy();
  try {
    Close();
  } catch (const std::exception&) {
    // the handle is given up with the object
  }
  // Transactions still registered hear of the end through their free notification.
}

TDBType TDACDatabase::DBType() {
  if (Handle() == nullptr) return DBTypeFromDriverText(ParamValue(Params(), "Driver"));
  return GetDBMSType(Handle());
}

void TDACDatabase::DoConnect() {
  const std::lock_guard guard(ConnectionLock());
  std::vector<std::string> params = Params();
  TConnectionNames names{ServerName, DatabaseName, UserName, Password, Role};
  MapConnectionParams(DBType(), names, params, [](const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
  });
  SetParams(std::move(params));
  ServerName = names.ServerName;
  DatabaseName = names.DatabaseName;
  ClearTableCache();
  TODBCConnection::DoConnect();
  try {
    SetAttribute(SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                 SQL_IS_UINTEGER);
    SetAttribute(SQL_ATTR_TXN_ISOLATION,
                 reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(SQL_TXN_READ_COMMITTED)),
                 SQL_IS_INTEGER);
    driver_ = GetODBCDriverType(Handle());
    SQLCHAR version[129] = {};
    GetInfo(SQL_DRIVER_VER, version, sizeof version, nullptr);
    driverVersion_ = PackDriverVersion(reinterpret_cast<const char*>(version));
    RegisterDialectRules();
  } catch (...) {
    // A connection without its dialect rules would run statements unrewritten.
    try {
      TODBCConnection::DoDisconnect();
    } catch (const std::exception&) {
      // the first failure is the one reported
    }
    driver_ = drvtUnspecified;
    ClearTableCache();
    throw;
  }
}

void TDACDatabase::DoDisconnect() {
  const std::lock_guard guard(ConnectionLock());
  const std::vector<TDACTransaction*> transactions = transactions_;
  // No transaction may keep a connection that the pool frees below.
  for (auto it = transactions.rbegin(); it != transactions.rend(); ++it) {
    (*it)->DatabaseDisconnecting();
  }
  pool_->ClearPool();
  TODBCConnection::DoDisconnect();
  driver_ = drvtUnspecified;
  ClearTableCache();
  ClearCache();
}

void TDACDatabase::AddTransaction(TDACTransaction* transaction) {
  Assert(transaction != nullptr, "Transaction not assigned");
  const std::lock_guard guard(ConnectionLock());
  if (std::find(transactions_.begin(), transactions_.end(), transaction) == transactions_.end()) {
    transactions_.push_back(transaction);
  }
}

void TDACDatabase::RemoveTransaction(TDACTransaction* transaction) {
  Assert(transaction != nullptr, "Transaction not assigned");
  const std::lock_guard guard(ConnectionLock());
  if (transaction->Active()) transaction->SetActive(false);
  std::erase(transactions_, transaction);
}

int TDACDatabase::TransactionCount() const {
  const std::lock_guard guard(ConnectionLock());
  return static_cast<int>(transactions_.size());
}

void TDACDatabase::RegisterDialectRules() {
  // The table's rows replace what this database registered at its last connect, so a
  // corrected row takes effect on reconnect; a bad row fails the connect, naming it.
  std::vector<TDialectRow> rows;
  if (TableExist("SYS_SQLTRANSFORMATION", false)) {
    TODBCStatement statement;
    statement.SetConnection(this);
    statement.Cursor().GoToFirstRecord = true;
    statement.SetSQL("SELECT * FROM SYS_SQLTRANSFORMATION");
    statement.Execute();
    TODBCCursor& cursor = statement.Cursor();
    while (cursor.Active() && !cursor.Eof()) {
      // Column 0 is the bookmark column: the pattern is 1, the replacement 2.
      if (cursor.Columns().Count() < 3) throw EListError("List index out of bounds (2)");
      rows.push_back({cursor.Columns()[1].AsString(), cursor.Columns()[2].AsString()});
      cursor.Next();
    }
  }
  ReplaceTableDialectRules(driver_, dialectOrigin_, "SYS_SQLTRANSFORMATION", rows);
  for (const TBuiltInDialectRule& rule : BuiltInDialectRules(driver_)) {
    AddDialectRule(driver_, rule.Source, rule.Dest, rule.count);
  }
}

}  // namespace imp
