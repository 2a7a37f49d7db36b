// TDACDatabase's catalog caches: table list, per-table field lists with primary keys, the
// SQL Server and Firebird column lookups, foreign-key relations and the Firebird session
// variable.
#include <optional>

#include "dac/DACDatabase.h"
#include "dac/ODBCFunctions.h"
#include "dac/ODBCStatement.h"
#include "rtl/Format.h"
#include "rtl/ResFmt.h"
#include "rtl/StrUtils.h"

namespace imp {
namespace {

using TRow = std::vector<std::optional<std::string>>;

// Out-of-range columns and NULL cells both come back as an empty string, so callers cannot tell a
// NULL from an empty value.
std::string Text(const TRow& row, std::size_t column) {
  return column < row.size() && row[column] ? *row[column] : "";
}

// One catalog call on a fresh statement handle; every column of every row read as text.
template <typename Call>
std::vector<TRow> CatalogRows(void* connection, Call call) {
  // Allocation errors are checked against the connection handle, because no statement handle
  // exists yet. From then on, the statement is freed on both the normal and the throwing path.
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  Check(ODBC().SQLAllocHandle(SQL_HANDLE_STMT, connection, &stmt), SQL_HANDLE_DBC, connection);
  std::vector<TRow> rows;
  try {
    Check(call(stmt), SQL_HANDLE_STMT, stmt);
    SQLSMALLINT columns = 0;
    Check(ODBC().SQLNumResultCols(stmt, &columns), SQL_HANDLE_STMT, stmt);
    for (;;) {
      const SQLRETURN rc = ODBC().SQLFetch(stmt);
      // SQL_NO_DATA from SQLFetch ends the result set normally. Every other code goes through
      // Check.
      if (rc == SQL_NO_DATA) break;
      Check(rc, SQL_HANDLE_STMT, stmt);
      TRow row;
      for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
        std::string value;
        bool isNull = false;
        for (;;) {
          char buffer[512] = {};
          SQLLEN indicator = 0;
          // Each cell is read as SQL_C_CHAR in 512-byte chunks. SQL_SUCCESS_WITH_INFO means the
          // text was truncated, so the loop appends and asks again. For example, a 1000-character
          // value arrives as 511 characters and then 489, ending on SQL_SUCCESS.
          const SQLRETURN got =
              ODBC().SQLGetData(stmt, c, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
          // SQL_NO_DATA here means the cell was already read to its end, so the value gathered so
          // far is kept.
          if (got == SQL_NO_DATA) break;
          Check(got, SQL_HANDLE_STMT, stmt);
          if (indicator == SQL_NULL_DATA) {
            isNull = true;
            break;
          }
          value += buffer;
          if (got == SQL_SUCCESS) break;
        }
        // TRow is 0-based in result-column order. For SQLColumns, index 2 is TABLE_NAME, 3
        // COLUMN_NAME, 4 DATA_TYPE, 5 TYPE_NAME and 6 COLUMN_SIZE; for SQLPrimaryKeys, index 3 is
        // COLUMN_NAME and 4 KEY_SEQ.
        row.push_back(isNull ? std::nullopt : std::optional<std::string>(value));
      }
      rows.push_back(std::move(row));
    }
  } catch (...) {
    ODBC().SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    throw;
  }
  ODBC().SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  return rows;
}

// Its result columns are read by position in LoadColumnInfo: 1 table, 2 column, 3 computed flag, 4
// nullable flag. The join with sys.tables limits it to columns of user tables.
const char* const kSqlServerColumns =
    "select\n"
    "  OBJECT_NAME(Col.OBJECT_ID) TABLE_NAME,\n"
    "  Col.name COLUMN_NAME,\n"
    "  Col.is_computed READONLY,\n"
    "  Col.is_nullable NULLABLE\n"
    "FROM sys.columns AS Col WITH(NOLOCK)\n"
    "\t left Join SysComments Comments WITH(NOLOCK) ON\tCol.object_id = Comments.id And "
    "Col.column_id = Comments.number\n"
    "\t join sys.tables WITH(NOLOCK) on OBJECT_NAME(Col.OBJECT_ID) = sys.tables.name";

// Its result columns are read by position in LoadColumnInfo: 1 table, 2 column, 3 field source
// (kept as DataTypeName), 4 description, 5 read-only (1 when computed), 6 nullable (1 when no null
// flag).
const char* const kFirebirdColumns =
    "SELECT\n"
    "  RDB$relation_fields.rdb$relation_name,\n"
    "  RDB$relation_fields.rdb$field_name,\n"
    "  RDB$relation_fields.RDB$FIELD_SOURCE,\n"
    "  RDB$relation_fields.RDB$DESCRIPTION,\n"
    "  case when RDB$FIELDS.RDB$COMPUTED_SOURCE is not null then 1 else 0 end READ_ONLY,\n"
    "  case when RDB$relation_fields.RDB$NULL_FLAG is null then 1 else 0 end NULLABLE\n"
    "FROM RDB$relation_fields left join RDB$FIELDS on\n"
    "  RDB$relation_fields.RDB$FIELD_SOURCE = RDB$FIELDS.RDB$FIELD_NAME";

// Gives one row per column pair of each foreign key, pairing source and target segments by field
// position. LoadRelations reads the columns by name.
const char* const kFirebirdRelations =
    "SELECT\n"
    "   SRCTABLE.RDB$RELATION_NAME,\n"
    "   SRCTABLE.RDB$CONSTRAINT_NAME,\n"
    "   SRCTABLE.RDB$CONSTRAINT_TYPE,\n"
    "   FKINFO.RDB$CONST_NAME_UQ,\n"
    "   FKINFO.RDB$UPDATE_RULE,\n"
    "   FKINFO.RDB$DELETE_RULE,\n"
    "   FKTABLE.RDB$RELATION_NAME as FK_Table,\n"
    "   SRCTABLE.RDB$INDEX_NAME,\n"
    "   FKFIELD.RDB$FIELD_NAME as FK_Field,\n"
    "   SRCFIELD.RDB$FIELD_NAME as OnField\n"
    "from\n"
    "    RDB$RELATION_CONSTRAINTS SRCTABLE\n"
    "    join RDB$REF_CONSTRAINTS FKINFO on SRCTABLE.RDB$CONSTRAINT_NAME = "
    "FKINFO.RDB$CONSTRAINT_NAME\n"
    "    join RDB$RELATION_CONSTRAINTS FKTABLE on  FKINFO.RDB$CONST_NAME_UQ = "
    "FKTABLE.RDB$CONSTRAINT_NAME\n"
    "    join RDB$INDEX_SEGMENTS FKFIELD on FKTABLE.RDB$INDEX_NAME = FKFIELD.RDB$INDEX_NAME\n"
    "    join RDB$INDEX_SEGMENTS SRCFIELD on SRCTABLE.RDB$INDEX_NAME = SRCFIELD.RDB$INDEX_NAME "
    "and\n"
    "          FKFIELD.RDB$FIELD_POSITION = SRCFIELD.RDB$FIELD_POSITION\n"
    "where\n"
    "    SRCTABLE.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'\n"
    "order by SRCTABLE.RDB$RELATION_NAME, SRCTABLE.RDB$CONSTRAINT_NAME, "
    "FKFIELD.RDB$FIELD_POSITION, SRCFIELD.RDB$FIELD_POSITION";

// Gives one row per column of each foreign key. LoadRelations fills CONSTRAINT_TYPE itself and
// leaves CONST_NAME_UQ and INDEX_NAME empty.
const char* const kSqlServerRelations =
    " SELECT f.name AS ForeignKey,\n"
    " OBJECT_NAME(f.parent_object_id) AS TableName,\n"
    " COL_NAME(fc.parent_object_id, fc.parent_column_id) AS ColumnName,\n"
    " OBJECT_NAME (f.referenced_object_id) AS ReferenceTableName,\n"
    " COL_NAME(fc.referenced_object_id, fc.referenced_column_id) AS ReferenceColumnName,\n"
    " f.delete_referential_action_desc ,\n"
    " f.update_referential_action_desc\n"
    " FROM sys.foreign_keys AS f INNER JOIN sys.foreign_key_columns AS fc ON f.OBJECT_ID = "
    "fc.constraint_object_id\n"
    " order by TableName , ForeignKey";

// Runs sql on the connection and hands each row's columns (1-based, 0 the bookmark) on.
template <typename OnRow>
void ForEachRow(TODBCConnection& connection, const std::string& sql, OnRow onRow) {
  TODBCStatement statement;
  statement.SetConnection(&connection);
  statement.Cursor().GoToFirstRecord = true;
  statement.SetSQL(sql);
  statement.Execute();
  TODBCCursor& cursor = statement.Cursor();
  // A statement that leaves no active cursor hands no rows on.
  while (cursor.Active() && !cursor.Eof()) {
    onRow(cursor.Columns());
    cursor.Next();
  }
}

}  // namespace

std::vector<std::string> TDACDatabase::TableList() const {
  // Returns a copy of the names, so the caller holds nothing that points into tables_.
  const std::lock_guard guard(ConnectionLock());
  std::vector<std::string> names;
  for (const TTableEntry& entry : tables_) names.push_back(entry.name);
  return names;
}

void TDACDatabase::GetTableNames(std::vector<std::string>* list, bool systemTables, bool refresh) {
  const std::lock_guard guard(ConnectionLock());
  // A reload drops every entry together with its cached field list. systemTables only takes effect
  // on a reload, so a list first built without system tables stays that way until refresh is asked
  // for.
  if (refresh || tables_.empty()) {
    ClearTableCache();
    std::vector<std::string> names;
    if (DBType() == DBMsSqlServer) {
      // On SQL Server the names come from sys.tables rather than from the driver's table catalog,
      // and systemTables is not consulted.
      ForEachRow(*this, "select name from sys.tables WITH(NOLOCK) ORDER BY name",
                 [&](TODBCColumns& columns) { names.push_back(Trim(columns[1].AsString())); });
    } else {
      names = TODBCConnection::GetTableNames(ttTable, "");
      if (systemTables) {
        for (std::string& name : TODBCConnection::GetTableNames(ttSystemTable, "")) {
          names.push_back(std::move(name));
        }
      }
    }
    for (std::string& name : names) tables_.push_back({std::move(name), nullptr});
  }
  if (list != nullptr) *list = TableList();
}

bool TDACDatabase::TableExist(std::string_view tableName, bool refresh) {
  const std::lock_guard guard(ConnectionLock());
  // Loads the table list only when it is empty or refresh is set. The lookup is ASCII
  // case-insensitive.
  GetTableNames(nullptr, false, refresh);
  return FindTable(tableName) != nullptr;
}

// Linear search that returns the first case-insensitive match. The returned pointer points into
// tables_ and is only good until that vector is cleared or grown. Callers hold the connection
// lock.
TDACDatabase::TTableEntry* TDACDatabase::FindTable(std::string_view name) {
  for (TTableEntry& entry : tables_) {
    if (AsciiSameText(entry.name, name)) return &entry;
  }
  return nullptr;
}

std::vector<TFieldInfo> TDACDatabase::GetFieldNames(std::string_view tableName) {
  const std::lock_guard guard(ConnectionLock());
  TTableEntry* entry = FindTable(tableName);
  // A miss reloads only an empty list. A table created after the list was filled stays "not found"
  // until the cache is refreshed.
  if (entry == nullptr) {
    GetTableNames(nullptr, false, false);
    entry = FindTable(tableName);
  }
  if (entry == nullptr) throw CreateResFmt<EDatabaseError>("Table %s not found.", {tableName});
  if (entry->fields == nullptr) {
    // The name is copied so that it outlives the catalog calls below.
    const std::string name = entry->name;
    std::vector<TFieldInfo> fields = ReadColumns(name);
    MarkPrimaryKeys(name, fields);
    // The entry is found again by name instead of reusing the pointer taken before ReadColumns and
    // MarkPrimaryKeys ran.
    entry = FindTable(name);
    entry->fields = std::make_unique<std::vector<TFieldInfo>>(std::move(fields));
  }
  // Callers get a copy, and the cached list stays owned by the entry.
  return *entry->fields;
}

std::vector<TFieldInfo> TDACDatabase::ReadColumns(const std::string& tableName) {
  // Opens the connection if needed, because the catalog calls below use Handle().
  if (!Connected()) Open();
  std::string name = tableName;
  const auto rows = CatalogRows(Handle(), [&](SQLHSTMT stmt) {
    return ODBC().SQLColumns(stmt, nullptr, 0, nullptr, 0, SQLText(name),
                             static_cast<SQLSMALLINT>(name.size()), nullptr, 0);
  });
  const TDBType kind = DBType();
  std::vector<TFieldInfo> fields;
  for (const TRow& row : rows) {
    // The table name is a pattern ('_' matches any character): keep the table itself.
    if (Text(row, 2) != tableName) continue;
    TFieldInfo field;
    field.FieldName = Text(row, 3);
    // COLUMN_SIZE becomes 0 when it is missing or not numeric. A negative size is passed on as 0
    // to the type mapping.
    field.Size = StrToIntDef(Text(row, 6), 0);
    field.DataType = SQLTypeToFieldType(static_cast<std::int16_t>(StrToIntDef(Text(row, 4), 0)),
                                        static_cast<std::uint32_t>(std::max(0, field.Size)));
    const std::string typeName = Text(row, 5);
    // The source of ReadOnly and Nullable depends on the kind. SQL Server and Firebird take them
    // from the column cache. Other kinds leave them false and keep the driver's TYPE_NAME.
    if (kind == DBMsSqlServer) {
      if (const TFieldInfo* info = ColumnInfo(tableName, field.FieldName)) {
        field.ReadOnly = info->ReadOnly;
        field.Nullable = info->Nullable;
      }
      // The type name decides this, so a TYPE_NAME such as "int identity" marks the column
      // auto-incrementing.
      field.AutoInc = typeName.find("identity") != std::string::npos;
    } else if (kind == DBFirebird) {
      const TFieldInfo* info = ColumnInfo(tableName, field.FieldName);
      field.DataTypeName = info != nullptr ? info->DataTypeName : "";
      field.ReadOnly = info != nullptr && info->ReadOnly;
      // A Firebird column missing from the cache counts as nullable and not read-only.
      field.Nullable = info == nullptr || info->Nullable;
    } else {
      field.DataTypeName = typeName;
    }
    fields.push_back(std::move(field));
  }
  return fields;
}

void TDACDatabase::MarkPrimaryKeys(const std::string& tableName, std::vector<TFieldInfo>& fields) {
  std::string name = tableName;
  // Every key column the driver returns is matched case-insensitively against the field list.
  // PKOrder takes KEY_SEQ, or 0 when it is not numeric.
  const auto rows = CatalogRows(Handle(), [&](SQLHSTMT stmt) {
    return ODBC().SQLPrimaryKeys(stmt, nullptr, 0, nullptr, 0, SQLText(name), SQL_NTS);
  });
  for (const TRow& row : rows) {
    for (TFieldInfo& field : fields) {
      if (AsciiSameText(field.FieldName, Text(row, 3))) {
        field.PrimaryKey = true;
        field.PKOrder = StrToIntDef(Text(row, 4), 0);
      }
    }
  }
}

std::vector<std::string> TDACDatabase::GetPrimaryKeys(std::string_view tableName) {
  std::vector<std::string> keys;
  // An empty name returns at once. Any other unknown name raises through GetFieldNames.
  if (tableName.empty()) return keys;
  for (const TFieldInfo& field : GetFieldNames(tableName)) {
    // Keys come out in column order, not PKOrder order. Key columns at positions 3 and 1 with
    // KEY_SEQ 1 and 2 come out as position 1 first.
    if (field.PrimaryKey) keys.push_back(field.FieldName);
  }
  return keys;
}

const TFieldInfo* TDACDatabase::ColumnInfo(const std::string& table, const std::string& column) {
  // Loaded once, on the first lookup. If the load yields no rows, every later lookup queries
  // again.
  if (columnInfoCache_.empty()) LoadColumnInfo();
  // Both parts are trimmed and joined with ';'. A padded "ORDERS  " and "ID" therefore look up
  // "ORDERS;ID", compared ASCII case-insensitively.
  const auto it = columnInfoCache_.find(Trim(table) + ";" + Trim(column));
  return it == columnInfoCache_.end() ? nullptr : &it->second;
}

void TDACDatabase::LoadColumnInfo() {
  // Every kind except Firebird runs the SQL Server query. ReadColumns only asks for this on SQL
  // Server and Firebird.
  const bool firebird = DBType() == DBFirebird;
  ForEachRow(*this, firebird ? kFirebirdColumns : kSqlServerColumns, [&](TODBCColumns& c) {
    TFieldInfo info;
    info.FieldName = Trim(c[2].AsString());
    if (firebird) {
      info.DataTypeName = Trim(c[3].AsString());
      info.Description = Trim(c[4].AsString());
    }
    info.ReadOnly = c[firebird ? 5 : 3].AsInteger() == 1;
    info.Nullable = c[firebird ? 6 : 4].AsInteger() == 1;
    // A repeated table and column pair overwrites the earlier entry.
    columnInfoCache_[Trim(c[1].AsString()) + ";" + info.FieldName] = std::move(info);
  });
}

void TDACDatabase::ClearCache() {
  // The column-info cache is kept, so flag changes show only after a fresh process or instance.
  const std::lock_guard guard(ConnectionLock());
  ClearTableCache();
  relations_.clear();
}

const TRelationInfoArray& TDACDatabase::RelationList() {
  // No lock is taken here. An empty result queries again on every call.
  if (relations_.empty()) LoadRelations();
  return relations_;
}

void TDACDatabase::LoadRelations() {
  const auto text = [](TODBCColumns& c, std::string_view name) {
    return Trim(c.ColumnByName(name).AsString());
  };
  // The query is chosen by the detected driver, not by DBType. Every other driver leaves the list
  // empty.
  if (driver_ == drvtInterbase) {
    ForEachRow(*this, kFirebirdRelations, [&](TODBCColumns& c) {
      relations_.push_back({text(c, "RDB$RELATION_NAME"), text(c, "RDB$CONSTRAINT_NAME"),
                            text(c, "RDB$CONSTRAINT_TYPE"), text(c, "RDB$CONST_NAME_UQ"),
                            text(c, "RDB$UPDATE_RULE"), text(c, "RDB$DELETE_RULE"),
                            text(c, "FK_TABLE"), text(c, "RDB$INDEX_NAME"), text(c, "FK_FIELD"),
                            text(c, "ONFIELD")});
    });
  } else if (driver_ == drvtMsSqlServer) {
    ForEachRow(*this, kSqlServerRelations, [&](TODBCColumns& c) {
      // SQL Server rows put the foreign-key name in CONSTRAINT_NAME and the action description
      // texts in the rule fields.
      relations_.push_back({text(c, "TableName"), text(c, "ForeignKey"), "FOREIGN KEY", "",
                            text(c, "update_referential_action_desc"),
                            text(c, "delete_referential_action_desc"),
                            text(c, "ReferenceTableName"), "", text(c, "ReferenceColumnName"),
                            text(c, "ColumnName")});
    });
  }
}

void TDACDatabase::SetDBVariable(std::string_view name, std::string_view value) {
  // Only Firebird has rdb$set_context. Any other kind raises with the Driver text from Params.
  if (DBType() != DBFirebird) throw EDatabaseError(UnspecifiedDriverText(Params()));
  TODBCStatement statement;
  statement.SetConnection(this);
  statement.SetSQL("select rdb$set_context('USER_SESSION', :NAME , :VALUE) from rdb$database");
  // Name and value are bound as parameters, not pasted into the SQL text. The variable lives in
  // this connection's USER_SESSION context.
  statement.Params().ParamByName("NAME").SetAsString(name);
  statement.Params().ParamByName("VALUE").SetAsString(value);
  statement.Execute();
}

}  // namespace imp
