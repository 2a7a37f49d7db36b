/*
 * Works out a database kind from the ODBC "Driver" text and fills each kind's connection keys from
 * the five name properties. It also packs a dotted driver version into one integer and maps native
 * error codes to an error type and text. Everything works on strings and parameter lists. The only
 * outside dependency is the fileExists callback used for Firebird.
 */
#include "dac/DACDatabaseKind.h"

#include <algorithm>
#include <utility>

#include "rtl/AsciiCase.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace imp {

// Indexed by TDBType value, so the order has to follow the enumeration.
const std::array<std::string_view, 22> DBTypeNames = {
    "DBUnspecified", "DBGupta",           "DBMsSqlServer", "DBIbmDb2",       "DBMySql",
    "DBMySqlMax",    "DBMsAccess",        "DBExcel",       "DBText",         "DBDBase",
    "DBParadox",     "DBOracle",          "DBFirebird",    "DBInformix",     "DBSybase",
    "DBSQLLite",     "DBThinkSQL",        "DBSapDb",       "DBPervasiveSQL", "DBFlashFiler",
    "DBPostgreSQL",  "DBInterSystemCache"};

namespace {

// Folder part with its trailing separator; Access paths may use either separator.
std::string FolderOf(std::string_view path) {
  // "C:\data\x.mdb" gives "C:\data\". A bare file name gives an empty folder.
  const auto slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? "" : std::string(path.substr(0, slash + 1));
}

void MapSqlServer(TConnectionNames& n, std::vector<std::string>& params) {
  // Server and database names are written only when they are given and differ. Afterwards they are
  // read back, so with an empty ServerName and SERVER=db1 in params, ServerName becomes "db1".
  if (!n.ServerName.empty() && n.ServerName != ParamValue(params, "SERVER")) {
    SetParamValue(params, "SERVER", n.ServerName);
  }
  if (!n.DatabaseName.empty() && n.DatabaseName != ParamValue(params, "DATABASE")) {
    SetParamValue(params, "DATABASE", n.DatabaseName);
  }
  if (!n.UserName.empty()) SetParamValue(params, "UID", n.UserName);
  // UID and PWD are overwritten whenever a name is given. The password is braced by
  // BraceConnectValue.
  if (!n.Password.empty()) SetParamValue(params, "PWD", BraceConnectValue(n.Password));
  n.ServerName = ParamValue(params, "SERVER");
  n.DatabaseName = ParamValue(params, "DATABASE");
}

void MapFirebird(TConnectionNames& n, std::vector<std::string>& params,
                 const std::function<bool(const std::string&)>& fileExists) {
  // An existing DbName wins over the properties and is split at its first colon.
  // "host/3050:C:\x.fdb" gives ServerName "host/3050" and DatabaseName "C:\x.fdb", and "C:\x.fdb"
  // stays whole when fileExists reports it.
  const std::string dbName = ParamValue(params, "DbName");
  if (!dbName.empty()) {
    const auto colon = dbName.find(':');
    if (colon == std::string::npos || fileExists(dbName)) {
      n.ServerName.clear();
      n.DatabaseName = dbName;
    } else {
      n.ServerName = dbName.substr(0, colon);
      n.DatabaseName = dbName.substr(colon + 1);
    }
  } else {
    // Without DbName, it is built as "server:database", or as the database alone when ServerName
    // is empty.
    SetParamValue(params, "DbName",
                  n.ServerName.empty() ? n.DatabaseName : n.ServerName + ":" + n.DatabaseName);
  }
  if (!n.UserName.empty()) SetParamValue(params, "UID", n.UserName);
  if (!n.Password.empty()) SetParamValue(params, "PWD", BraceConnectValue(n.Password));
  if (!n.Role.empty()) SetParamValue(params, "Role", n.Role);
}

// Sets key := value when the entry is empty and the value is not.
void FillEmpty(std::vector<std::string>& params, std::string_view key, const std::string& value) {
  if (ParamValue(params, key).empty() && !value.empty()) SetParamValue(params, key, value);
}

}  // namespace

TDBType DBTypeFromDriverText(std::string_view driver) {
  // The first substring found decides the kind, so the order matters. "{ODBC Driver 17 for SQL
  // Server}" maps to DBMsSqlServer through "SQL SERVER", and text matching no entry gives
  // DBUnspecified.
  static const std::pair<std::string_view, TDBType> kinds[] = {
      {"FIREBIRD", DBFirebird},
      {"SQL NATIVE CLIENT", DBMsSqlServer},
      {"SQL SERVER NATIVE CLIENT", DBMsSqlServer},
      {"SQL SERVER", DBMsSqlServer},
      {"FREETDS", DBMsSqlServer},
      // A Linux driver named by its library path: FreeTDS or Microsoft's driver.
      {"TDSODBC", DBMsSqlServer},
      {"MSODBCSQL", DBMsSqlServer},
      {"IBM DB2 ODBC", DBIbmDb2},
      {"ORACLE", DBOracle},
      {"ACCESS", DBMsAccess},
      {"POSTGRESQL", DBPostgreSQL}};
  const std::string upper = AsciiUpper(driver);
  for (const auto& [text, kind] : kinds) {
    if (upper.find(text) != std::string::npos) return kind;
  }
  return DBUnspecified;
}

std::string UnspecifiedDriverText(const std::vector<std::string>& params) {
  std::string driver = Trim(ParamValue(params, "DRIVER"));
  // A completed connection string gives it braced: {PostgreSQL ANSI}.
  if (driver.size() >= 2 && driver.front() == '{' && driver.back() == '}') {
    // Only one outer pair of braces is removed, after trimming.
    driver = driver.substr(1, driver.size() - 2);
  }
  if (driver.empty()) return "Unspecified odbc driver.";
  return "Unspecified odbc driver \"" + driver + "\".";
}

void MapConnectionParams(TDBType kind, TConnectionNames& names, std::vector<std::string>& params,
                         const std::function<bool(const std::string&)>& fileExists) {
  // DB2, Access and PostgreSQL fill only keys that are empty, so explicit params win. PostgreSQL
  // still overwrites UID and PWD. Kinds not listed leave params unchanged.
  switch (kind) {
    case DBUnspecified: throw EDatabaseError(UnspecifiedDriverText(params));
    case DBMsSqlServer: MapSqlServer(names, params); break;
    case DBIbmDb2:
      FillEmpty(params, "HOSTNAME", names.ServerName);
      FillEmpty(params, "DATABASE", names.DatabaseName);
      break;
    case DBMsAccess:
      FillEmpty(params, "DBQ", names.DatabaseName);
      if (!names.DatabaseName.empty()) {
        FillEmpty(params, "DefaultDir", FolderOf(names.DatabaseName));
      }
      break;
    case DBFirebird: MapFirebird(names, params, fileExists); break;
    case DBPostgreSQL:
      FillEmpty(params, "SERVER", names.ServerName);
      FillEmpty(params, "DATABASE", names.DatabaseName);
      if (!names.UserName.empty()) SetParamValue(params, "UID", names.UserName);
      if (!names.Password.empty()) SetParamValue(params, "PWD", BraceConnectValue(names.Password));
      break;
    default: break;
  }
}

std::int64_t PackDriverVersion(std::string_view version) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // More than four parts are ignored. "1.2.3.4.5" keeps "1", "2", "3" and "4".
  while (parts.size() < 4) {
    const auto dot = version.find('.', start);
    // When no dot follows, substr with npos takes the rest of the text.
    parts.push_back(version.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  const std::size_t k = parts.size() - 1;
  std::uint64_t packed = 0;
  for (std::size_t i = 0; i <= k; ++i) {
    const auto part =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(StrToIntDef(parts[i], 0)));
    // The last part lands in the low 16 bits. "03.80.0001" packs as 3<<32 | 80<<16 | 1 =
    // 12890144769, while "3.80" packs as 3<<16 | 80.
    packed |= part << (16 * (k - i));
  }
  return static_cast<std::int64_t>(packed);
}

TErrorInfo ClassifyNativeError(TDBType kind, std::int32_t code) {
  struct TCode {
    TDBType kind;
    std::int32_t code;
    TErrorType type;
  };
  static const TCode codes[] = {
      {DBFirebird, 335544665, tpPrimaryKeyViolation},
      {DBFirebird, -803, tpPrimaryKeyViolation},
      {DBFirebird, 335544466, tpForeignKeyViolation},
      {DBFirebird, -530, tpForeignKeyViolation},
      {DBFirebird, 86599292, tpInvalidDataBaseUser},
      {DBFirebird, 335544347, tpInvalidFieldValue},
      {DBFirebird, 335544336, tpDeadLock},
      {DBFirebird, 335544345, tpDeadLock},
      {DBFirebird, -901, tpDeadLock},
      {DBFirebird, 335544349, tpUniqueIndexViolation},
      {DBFirebird, 335544663, tpCircularReference},
      {DBFirebird, -693, tpCircularReference},
      {DBFirebird, -923, tpServerLinkFailure},
      {DBFirebird, -902, tpServerLinkFailure},
      {DBMsSqlServer, 2627, tpPrimaryKeyViolation},
      {DBMsSqlServer, 547, tpForeignKeyViolation},
      {DBMsSqlServer, 1222, tpDeadLock},
      {DBMsSqlServer, 217, tpCircularReference},
      {DBMsSqlServer, 64, tpServerLinkFailure},
      {DBMsSqlServer, 10054, tpServerLinkFailure},
      {DBMsSqlServer, -2147467259, tpServerLinkFailure},
  };
  TErrorType type = tpUknown;
  // Linear scan over the table; a kind and code found nowhere stays tpUknown. Firebird is listed
  // with both its long status codes and its negative SQLCODE values.
  for (const TCode& c : codes) {
    if (c.kind == kind && c.code == code) type = c.type;
  }
  static const char* const texts[] = {
      "Unknown database error!",
      "Violation of primary key!",
      "Violation of foreign key!",
      "Unknown database error!",
      "Invalid field value!",
      "Update conflicts with concurrent update!",
      "Attempt to store duplicate value in unique index.",
      "A circular reference occured, or too many executions of the same execution.",
      "Communication with database server has failed!"};
  // texts is indexed by TErrorType and must follow its order. tpInvalidDataBaseUser shares
  // "Unknown database error!". For example, (DBMsSqlServer, 2627) gives "Violation of primary
  // key!".
  return {type, texts[type]};
}

}  // namespace imp
