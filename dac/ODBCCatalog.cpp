#include "dac/ODBCCatalog.h"

#include <string>

#include "dac/ODBCFunctions.h"

namespace imp {
namespace {

TODBCStatement* NewCatalogStatement(TComponent* owner) { return new TODBCCatalogStatement(owner); }

// A name argument: null (no restriction) when empty, else the text null-terminated.
class TName {
 public:
  explicit TName(std::string_view text) : text_(text) {}
  SQLCHAR* Ptr() { return text_.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(text_.data()); }
  SQLSMALLINT Length() const { return text_.empty() ? 0 : SQL_NTS; }
  // The length in bytes, as SQLColumns takes it.
  SQLSMALLINT Bytes() const { return static_cast<SQLSMALLINT>(text_.size()); }

 private:
  std::string text_;
};

// The text with the driver's search-pattern escape before each '_' and '%', so that a
// pattern argument matches that name only.
std::string EscapePattern(std::string_view text, std::string_view escape) {
  if (escape.empty()) return std::string(text);
  std::string result;
  for (const char c : text) {
    if (c == '_' || c == '%' || escape == std::string_view(&c, 1)) result += escape;
    result += c;
  }
  return result;
}

}  // namespace

void TODBCCatalogStatement::InternalPrepare() {
  void* const connection = GetConnectionHandle();
  if (connection == nullptr) throw EDatabaseError("Connection property not assigned");
  if (Handle() == nullptr) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    Check(ODBC().SQLAllocHandle(SQL_HANDLE_STMT, connection, &stmt), SQL_HANDLE_DBC, connection);
    SetHandle(stmt);
  }
  SetPreparedState(true);
}

template <typename Call>
void TODBCCatalogStatement::Run(Call call) {
  Close();
  if (!Prepared()) Prepare();
  SQLHSTMT const stmt = Handle();
  Check(call(stmt), SQL_HANDLE_STMT, stmt);
  Cursor().Init(stmt);
  if (Cursor().ColumnCount() > 0) Cursor().Open();
}

void TODBCCatalogStatement::SQLTables(std::string_view catalogName, std::string_view schemaName,
                                      std::string_view tableName, std::string_view tableType) {
  TName c(catalogName), s(schemaName), t(tableName), y(tableType);
  Run([&](SQLHSTMT h) {
    return ODBC().SQLTables(h, c.Ptr(), c.Length(), s.Ptr(), s.Length(), t.Ptr(), t.Length(),
                            y.Ptr(), y.Length());
  });
}

void TODBCCatalogStatement::SQLColumns(std::string_view catalogName, std::string_view schemaName,
                                       std::string_view tableName, std::string_view columnName) {
  // The table name is a pattern to the driver: escaped, it names that one table.
  std::string escape;
  if (!tableName.empty()) {
    char text[8] = {};
    std::int16_t length = 0;
    if (TODBCConnection* const connection = Connection())
      connection->GetInfo(SQL_SEARCH_PATTERN_ESCAPE, text, sizeof text, &length);
    escape = text;
  }
  TName c(catalogName), s(schemaName), t(EscapePattern(tableName, escape)), n(columnName);
  Run([&](SQLHSTMT h) {
    return ODBC().SQLColumns(h, c.Ptr(), c.Bytes(), s.Ptr(), s.Bytes(), t.Ptr(), t.Bytes(), n.Ptr(),
                             n.Bytes());
  });
}

void TODBCCatalogStatement::SQLStatistics(std::string_view catalogName, std::string_view schemaName,
                                          std::string_view tableName, std::uint16_t unique,
                                          std::uint16_t reserved) {
  TName c(catalogName), s(schemaName), t(tableName);
  Run([&](SQLHSTMT h) {
    return ODBC().SQLStatistics(h, c.Ptr(), c.Length(), s.Ptr(), s.Length(), t.Ptr(), t.Length(),
                                unique, reserved);
  });
}

void TODBCCatalogStatement::SQLSpecialColumns(std::uint16_t identifierType,
                                              std::string_view catalogName,
                                              std::string_view schemaName,
                                              std::string_view tableName, std::uint16_t scope,
                                              std::uint16_t nullable) {
  TName c(catalogName), s(schemaName), t(tableName);
  Run([&](SQLHSTMT h) {
    return ODBC().SQLSpecialColumns(h, identifierType, c.Ptr(), c.Length(), s.Ptr(), s.Length(),
                                    t.Ptr(), t.Length(), scope, nullable);
  });
}

void TODBCCatalogStatement::SQLPrimaryKeys(std::string_view catalogName,
                                           std::string_view schemaName,
                                           std::string_view tableName) {
  TName c(catalogName), s(schemaName), t(tableName);
  Run([&](SQLHSTMT h) {
    return ODBC().SQLPrimaryKeys(h, c.Ptr(), c.Length(), s.Ptr(), s.Length(), t.Ptr(), t.Length());
  });
}

void TODBCCatalogStatement::SQLForeignKeys(
    std::string_view pkCatalogName, std::string_view pkSchemaName, std::string_view pkTableName,
    std::string_view fkCatalogName, std::string_view fkSchemaName, std::string_view fkTableName) {
  TName pc(pkCatalogName), ps(pkSchemaName), pt(pkTableName), fc(fkCatalogName), fs(fkSchemaName),
      ft(fkTableName);
  Run([&](SQLHSTMT h) {
    return ODBC().SQLForeignKeys(h, pc.Ptr(), pc.Length(), ps.Ptr(), ps.Length(), pt.Ptr(),
                                 pt.Length(), fc.Ptr(), fc.Length(), fs.Ptr(), fs.Length(),
                                 ft.Ptr(), ft.Length());
  });
}

void TODBCCatalogStatement::SQLTablePrivileges(std::string_view catalogName,
                                               std::string_view schemaName,
                                               std::string_view tableName) {
  TName c(catalogName), s(schemaName), t(tableName);
  Run([&](SQLHSTMT h) {
    return ODBC().SQLTablePrivileges(h, c.Ptr(), c.Length(), s.Ptr(), s.Length(), t.Ptr(),
                                     t.Length());
  });
}

void TODBCCatalogStatement::SQLColumnPrivileges(std::string_view catalogName,
                                                std::string_view schemaName,
                                                std::string_view tableName,
                                                std::string_view columnName) {
  TName c(catalogName), s(schemaName), t(tableName), n(columnName);
  Run([&](SQLHSTMT h) {
    return ODBC().SQLColumnPrivileges(h, c.Ptr(), c.Length(), s.Ptr(), s.Length(), t.Ptr(),
                                      t.Length(), n.Ptr(), n.Length());
  });
}

void TODBCCatalogStatement::SQLProcedures(std::string_view catalogName, std::string_view schemaName,
                                          std::string_view procName) {
  TName c(catalogName), s(schemaName), p(procName);
  Run([&](SQLHSTMT h) {
    return ODBC().SQLProcedures(h, c.Ptr(), c.Length(), s.Ptr(), s.Length(), p.Ptr(), p.Length());
  });
}

void TODBCCatalogStatement::SQLProcedureColumns(std::string_view catalogName,
                                                std::string_view schemaName,
                                                std::string_view procName,
                                                std::string_view columnName) {
  TName c(catalogName), s(schemaName), p(procName), n(columnName);
  Run([&](SQLHSTMT h) {
    return ODBC().SQLProcedureColumns(h, c.Ptr(), c.Length(), s.Ptr(), s.Length(), p.Ptr(),
                                      p.Length(), n.Ptr(), n.Length());
  });
}

void TODBCCatalogStatement::SQLGetTypeInfo(std::int16_t dataType) {
  Run([&](SQLHSTMT h) { return ODBC().SQLGetTypeInfo(h, dataType); });
}

// ---- TODBCCatalogFunc ----

TODBCCatalogFunc::TODBCCatalogFunc(TComponent* owner)
    : TODBCCustomDataSetEx(owner, &NewCatalogStatement) {}

TODBCCatalogFunc::~TODBCCatalogFunc() {
  CloseForDestroy();
  try {
    SetConnection(nullptr);
  } catch (const std::exception&) {
    // The statement leaves the connection in its own destructor.
  }
}

TODBCCatalogStatement& TODBCCatalogFunc::CatalogStatement() const {
  return static_cast<TODBCCatalogStatement&>(Statement());
}

void TODBCCatalogFunc::SQLTables(std::string_view catalogName, std::string_view schemaName,
                                 std::string_view tableName, std::string_view tableType) {
  if (Active()) return;
  CatalogStatement().SQLTables(catalogName, schemaName, tableName, tableType);
  Open();
}

void TODBCCatalogFunc::SQLColumns(std::string_view catalogName, std::string_view schemaName,
                                  std::string_view tableName, std::string_view columnName) {
  if (Active()) return;
  CatalogStatement().SQLColumns(catalogName, schemaName, tableName, columnName);
  Open();
}

void TODBCCatalogFunc::SQLStatistics(std::string_view catalogName, std::string_view schemaName,
                                     std::string_view tableName, std::uint16_t unique,
                                     std::uint16_t reserved) {
  if (Active()) return;
  CatalogStatement().SQLStatistics(catalogName, schemaName, tableName, unique, reserved);
  Open();
}

void TODBCCatalogFunc::SQLSpecialColumns(std::uint16_t identifierType, std::string_view catalogName,
                                         std::string_view schemaName, std::string_view tableName,
                                         std::uint16_t scope, std::uint16_t nullable) {
  if (Active()) return;
  CatalogStatement().SQLSpecialColumns(identifierType, catalogName, schemaName, tableName, scope,
                                       nullable);
  Open();
}

void TODBCCatalogFunc::SQLPrimaryKeys(std::string_view catalogName, std::string_view schemaName,
                                      std::string_view tableName) {
  if (Active()) return;
  CatalogStatement().SQLPrimaryKeys(catalogName, schemaName, tableName);
  Open();
}

void TODBCCatalogFunc::SQLForeignKeys(std::string_view pkCatalogName, std::string_view pkSchemaName,
                                      std::string_view pkTableName, std::string_view fkCatalogName,
                                      std::string_view fkSchemaName, std::string_view fkTableName) {
  if (Active()) return;
  CatalogStatement().SQLForeignKeys(pkCatalogName, pkSchemaName, pkTableName, fkCatalogName,
                                    fkSchemaName, fkTableName);
  Open();
}

void TODBCCatalogFunc::SQLTablePrivileges(std::string_view catalogName, std::string_view schemaName,
                                          std::string_view tableName) {
  if (Active()) return;
  CatalogStatement().SQLTablePrivileges(catalogName, schemaName, tableName);
  Open();
}

void TODBCCatalogFunc::SQLColumnPrivileges(std::string_view catalogName,
                                           std::string_view schemaName, std::string_view tableName,
                                           std::string_view columnName) {
  if (Active()) return;
  CatalogStatement().SQLColumnPrivileges(catalogName, schemaName, tableName, columnName);
  Open();
}

void TODBCCatalogFunc::SQLProcedures(std::string_view catalogName, std::string_view schemaName,
                                     std::string_view procName) {
  if (Active()) return;
  CatalogStatement().SQLProcedures(catalogName, schemaName, procName);
  Open();
}

void TODBCCatalogFunc::SQLProcedureColumns(std::string_view catalogName,
                                           std::string_view schemaName, std::string_view procName,
                                           std::string_view columnName) {
  if (Active()) return;
  CatalogStatement().SQLProcedureColumns(catalogName, schemaName, procName, columnName);
  Open();
}

void TODBCCatalogFunc::SQLGetTypeInfo(std::int16_t dataType) {
  if (Active()) return;
  CatalogStatement().SQLGetTypeInfo(dataType);
  Open();
}

}  // namespace imp
