#include "script/TemporaryColumns.h"

#include "dac/ODBCStatement.h"
#include "rtl/Exception.h"

namespace imp {

namespace {

// ODBC SQL type codes.
enum : std::int16_t {
  kChar = 1,
  kNumeric = 2,
  kDecimal = 3,
  kInteger = 4,
  kSmallint = 5,
  kFloat = 6,
  kReal = 7,
  kDouble = 8,
  kVarchar = 12,
  kDate = 91,
  kTime = 92,
  kTimestamp = 93,
  kLongVarchar = -1,
  kLongVarbinary = -4,
  kBigint = -5,
  kWChar = -8,
  kWVarchar = -9,
  kWLongVarchar = -10
};

// psqlODBC describes a numeric without declared precision as 28,6, exactly as a declared
// numeric(28,6). Plain NUMERIC holds the values of either unrounded and is described as 28,6
// again. A size the driver does not give (0), or one beyond PostgreSQL's 1000 digits, is
// plain NUMERIC too.
std::string PostgreSQLNumericType(std::uint32_t columnSize, std::int16_t decimalDigits) {
  constexpr std::uint32_t kUndeclaredSize = 28;
  constexpr std::int16_t kUndeclaredScale = 6;
  constexpr std::uint32_t kMaxPrecision = 1000;
  if (columnSize == 0 || columnSize > kMaxPrecision ||
      (columnSize == kUndeclaredSize && decimalDigits == kUndeclaredScale))
    return "NUMERIC ";
  return "NUMERIC(" + std::to_string(columnSize) + "," + std::to_string(decimalDigits) + ") ";
}

std::string LongColumnType(std::int16_t sqlType, TDBType kind) {
  const bool text = sqlType != kLongVarbinary;
  switch (kind) {
    case DBMsSqlServer: return "Text";
    case DBFirebird: return "BLOB sub_type 1 segment size 30";
    case DBPostgreSQL: return text ? "TEXT " : "BYTEA ";
    default: throw Exception("Blob no handled for this database driver");
  }
}

}  // namespace

std::string TemporaryColumnType(std::int16_t sqlType, std::uint32_t columnSize,
                                std::int16_t decimalDigits, std::string_view columnName,
                                TDBType kind) {
  switch (sqlType) {
    case kChar:
    case kWChar: return "CHAR(" + std::to_string(columnSize) + ") ";
    case kVarchar:
    case kWVarchar: return "VARCHAR(" + std::to_string(columnSize) + ") ";
    case kNumeric:
    case kDecimal:
      // PostgreSQL keeps exact values; elsewhere they become floating point.
      if (kind == DBPostgreSQL) return PostgreSQLNumericType(columnSize, decimalDigits);
      return "DOUBLE PRECISION ";
    case kReal:
    case kDouble: return "DOUBLE PRECISION ";
    case kInteger: return "INTEGER ";
    case kSmallint: return "SMALLINT ";
    case kFloat: return "FLOAT ";
    case kBigint: return "BIGINT ";
    case kDate: return "DATE ";
    case kTime: return "TIME ";
    case kTimestamp: return kind == DBFirebird || kind == DBPostgreSQL ? "TIMESTAMP " : "DATETIME ";
    case kWLongVarchar:
      if (kind != DBPostgreSQL) break;
      return LongColumnType(sqlType, kind);
    case kLongVarchar:
    case kLongVarbinary: return LongColumnType(sqlType, kind);
    default: break;
  }
  throw Exception("ODBC type not defined for code " + std::to_string(sqlType) +
                  " on Field : " + std::string(columnName));
}

std::string CreateTemporaryTableSQL(std::string_view tableName, const TODBCColumns& columns,
                                    TDBType kind) {
  const bool firebird = kind == DBFirebird;
  std::string sql = (firebird ? "CREATE GLOBAL TEMPORARY TABLE " : "CREATE TABLE ") +
                    std::string(tableName) + " ( ";
  // Column 0 is the bookmark column.
  for (int i = 1; i < columns.Count(); ++i) {
    const TODBCColumn& column = columns[i];
    std::string name = column.Name();
    if (name.empty() || name == "?column?") name = "FLD_" + std::to_string(i - 1);
    if (i > 1) sql += ",";
    sql += " " + name + " " +
           TemporaryColumnType(column.SQLType, column.ColumnSize, column.DecimalDigits, name, kind);
  }
  sql += ")";
  if (firebird) sql += " ON COMMIT PRESERVE ROWS ";
  return sql;
}

}  // namespace imp
