#pragma once
// TDACDatabase: the connection component of the system. Adds the database kind, the mapping
// of the name properties onto connection keys, dialect-rule registration after connecting,
// catalog caches, and the pool and transaction registry. The connection lock of the base
// guards connect, disconnect, the caches and the registry (Lock/Unlock expose it).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dac/DACDatabaseKind.h"
#include "dac/ODBCConnection.h"
#include "rtl/AsciiCase.h"
#include "rtl/FieldType.h"

namespace imp {

class TDACConnectionPool;
class TDACTransaction;

struct TFieldInfo {
  std::string FieldName;
  TFieldType DataType = ftUnknown;
  std::string DataTypeName;
  std::string Description;
  bool AutoInc = false;
  std::int32_t Size = 0;
  bool ReadOnly = false;
  bool Nullable = false;
  bool PrimaryKey = false;
  std::int32_t PKOrder = 0;
};

struct TRelationInfo {
  std::string RELATION_NAME, CONSTRAINT_NAME, CONSTRAINT_TYPE, CONST_NAME_UQ, UPDATE_RULE,
      DELETE_RULE, FK_TABLE, INDEX_NAME, FK_FIELD, ONFIELD;
};
using TRelationInfoArray = std::vector<TRelationInfo>;

using TNewODBCConnection = std::function<void(TODBCConnection& connection)>;

struct TAsciiLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return AsciiCompareText(a, b) < 0;
  }
};

class TDACDatabase : public TODBCConnection {
 public:
  explicit TDACDatabase(TComponent* owner = nullptr);
  ~TDACDatabase() override;

  // Plain stored values; DoConnect maps them onto Params.
  std::string DatabaseName;
  std::string ServerName;
  std::string UserName;
  std::string Password;
  std::string Role;
  // Raised for each new pooled connection.
  TNewODBCConnection OnNewConnection;

  // Before connecting from the "Driver" parameter, after it from the DBMS name.
  TDBType DBType();
  TODBCDrvType DefaultDriver() const { return driver_; }
  std::int64_t DriverVersion() const { return driverVersion_; }

  // The cached table names (refreshed when empty or asked to); list receives a copy.
  void GetTableNames(std::vector<std::string>* list, bool systemTables, bool refresh);
  std::vector<std::string> TableList() const;
  bool TableExist(std::string_view tableName, bool refresh);
  // The table's columns in catalog order; EDatabaseError "Table %s not found.".
  std::vector<TFieldInfo> GetFieldNames(std::string_view tableName);
  // Primary-key columns in column order; empty for an empty name.
  std::vector<std::string> GetPrimaryKeys(std::string_view tableName);
  // Foreign-key relations (Firebird and SQL Server), loaded on first read.
  const TRelationInfoArray& RelationList();
  void ClearCache();
  TErrorInfo GetErrorInfo(std::int32_t code) { return ClassifyNativeError(DBType(), code); }
  // Firebird session variable; other kinds raise UnspecifiedDriverText.
  void SetDBVariable(std::string_view name, std::string_view value);

  void Lock() { ConnectionLock().lock(); }
  void Unlock() { ConnectionLock().unlock(); }
  TDACConnectionPool& Pool() { return *pool_; }

  // Registry of the transactions whose DefaultDatabase this is.
  void AddTransaction(TDACTransaction* transaction);
  // Ends an active transaction by its DefaultAction, then removes it.
  void RemoveTransaction(TDACTransaction* transaction);
  int TransactionCount() const;

 protected:
  void DoConnect() override;
  // Every transaction gives its connection back first, its work ended by DefaultAction or
  // else rolled back without events; then the pool is emptied.
  void DoDisconnect() override;

 private:
  struct TTableEntry {
    std::string name;
    std::unique_ptr<std::vector<TFieldInfo>> fields;
  };
  void RegisterDialectRules();
  void ClearTableCache() { tables_.clear(); }
  TTableEntry* FindTable(std::string_view name);
  std::vector<TFieldInfo> ReadColumns(const std::string& tableName);
  void MarkPrimaryKeys(const std::string& tableName, std::vector<TFieldInfo>& fields);
  const TFieldInfo* ColumnInfo(const std::string& table, const std::string& column);
  void LoadColumnInfo();
  void LoadRelations();

  std::unique_ptr<TDACConnectionPool> pool_;
  std::vector<TDACTransaction*> transactions_;
  std::vector<TTableEntry> tables_;
  TRelationInfoArray relations_;
  // Per-column flags of SQL Server and Firebird, keyed "table;column"; kept across
  // connects.
  std::map<std::string, TFieldInfo, TAsciiLess> columnInfoCache_;
  TODBCDrvType driver_ = drvtUnspecified;
  std::int64_t driverVersion_ = 0;
  // Marks the rules of this database's rule table; never handed to another database.
  const std::uint64_t dialectOrigin_;
};

}  // namespace imp
