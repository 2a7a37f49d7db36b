#pragma once
// The ODBC catalog functions as data sets: TODBCCatalogStatement runs one catalog call on
// its own statement handle; TODBCCatalogFunc opens a data set over the rows it returns.
// Empty name arguments mean "no restriction"; others are patterns or names as ODBC says,
// except that SQLColumns matches the given table name exactly.
#include <cstdint>
#include <string_view>

#include "dac/ODBCDataSet.h"

namespace imp {

class TODBCCatalogStatement : public TODBCStatement {
 public:
  explicit TODBCCatalogStatement(TComponent* owner = nullptr) : TODBCStatement(owner) {}

  void SQLTables(std::string_view catalogName, std::string_view schemaName,
                 std::string_view tableName, std::string_view tableType);
  void SQLColumns(std::string_view catalogName, std::string_view schemaName,
                  std::string_view tableName, std::string_view columnName);
  void SQLStatistics(std::string_view catalogName, std::string_view schemaName,
                     std::string_view tableName, std::uint16_t unique, std::uint16_t reserved);
  void SQLSpecialColumns(std::uint16_t identifierType, std::string_view catalogName,
                         std::string_view schemaName, std::string_view tableName,
                         std::uint16_t scope, std::uint16_t nullable);
  void SQLPrimaryKeys(std::string_view catalogName, std::string_view schemaName,
                      std::string_view tableName);
  void SQLForeignKeys(std::string_view pkCatalogName, std::string_view pkSchemaName,
                      std::string_view pkTableName, std::string_view fkCatalogName,
                      std::string_view fkSchemaName, std::string_view fkTableName);
  void SQLTablePrivileges(std::string_view catalogName, std::string_view schemaName,
                          std::string_view tableName);
  void SQLColumnPrivileges(std::string_view catalogName, std::string_view schemaName,
                           std::string_view tableName, std::string_view columnName);
  void SQLProcedures(std::string_view catalogName, std::string_view schemaName,
                     std::string_view procName);
  void SQLProcedureColumns(std::string_view catalogName, std::string_view schemaName,
                           std::string_view procName, std::string_view columnName);
  void SQLGetTypeInfo(std::int16_t dataType);

 protected:
  // Allocates the statement handle on the connection; no SQL text is prepared.
  void InternalPrepare() override;

 private:
  // Prepares, runs call on the handle and opens the cursor over its result.
  template <typename Call>
  void Run(Call call);
};

class TODBCCatalogFunc : public TODBCCustomDataSetEx {
 public:
  explicit TODBCCatalogFunc(TComponent* owner = nullptr);
  ~TODBCCatalogFunc() override;

  TODBCCatalogStatement& CatalogStatement() const;

  // Each runs the catalog call, then opens the data set over its rows; on an open data set
  // nothing happens: the rows shown stay and the statement is not run again.
  void SQLTables(std::string_view catalogName, std::string_view schemaName,
                 std::string_view tableName, std::string_view tableType);
  void SQLColumns(std::string_view catalogName, std::string_view schemaName,
                  std::string_view tableName, std::string_view columnName);
  void SQLStatistics(std::string_view catalogName, std::string_view schemaName,
                     std::string_view tableName, std::uint16_t unique, std::uint16_t reserved);
  void SQLSpecialColumns(std::uint16_t identifierType, std::string_view catalogName,
                         std::string_view schemaName, std::string_view tableName,
                         std::uint16_t scope, std::uint16_t nullable);
  void SQLPrimaryKeys(std::string_view catalogName, std::string_view schemaName,
                      std::string_view tableName);
  void SQLForeignKeys(std::string_view pkCatalogName, std::string_view pkSchemaName,
                      std::string_view pkTableName, std::string_view fkCatalogName,
                      std::string_view fkSchemaName, std::string_view fkTableName);
  void SQLTablePrivileges(std::string_view catalogName, std::string_view schemaName,
                          std::string_view tableName);
  void SQLColumnPrivileges(std::string_view catalogName, std::string_view schemaName,
                           std::string_view tableName, std::string_view columnName);
  void SQLProcedures(std::string_view catalogName, std::string_view schemaName,
                     std::string_view procName);
  void SQLProcedureColumns(std::string_view catalogName, std::string_view schemaName,
                           std::string_view procName, std::string_view columnName);
  void SQLGetTypeInfo(std::int16_t dataType);

 protected:
  // The catalog call has produced the result already.
  void InternalExecute() override {}
};

}  // namespace imp
