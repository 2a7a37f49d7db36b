#pragma once
// Pure rules of the database component: the kind from the "Driver" text, the mapping of the
// name properties onto each kind's connection keys, the packed driver version and the
// classification of native error codes. No driver is called here.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dac/DBType.h"
#include "dac/ODBCUtils.h"

namespace imp {

// One text per TDBType, in order: the kind's own name.
extern const std::array<std::string_view, 22> DBTypeNames;

// The kind from the "Driver" connection value: the first of FIREBIRD, SQL NATIVE CLIENT,
// SQL SERVER NATIVE CLIENT, SQL SERVER, FREETDS, TDSODBC, MSODBCSQL, IBM DB2 ODBC, ORACLE,
// ACCESS, POSTGRESQL found in the upper-cased text.
TDBType DBTypeFromDriverText(std::string_view driver);

// The five name properties of a database.
struct TConnectionNames {
  std::string ServerName;
  std::string DatabaseName;
  std::string UserName;
  std::string Password;
  std::string Role;
};

// "Unspecified odbc driver." naming the params' Driver when they give one:
// Unspecified odbc driver "SQLite3".
std::string UnspecifiedDriverText(const std::vector<std::string>& params);

// Completes params for the kind from the names (SQL Server and Firebird also write
// ServerName and DatabaseName back). fileExists tells whether a Firebird "DbName" names a
// local file. DBUnspecified raises EDatabaseError UnspecifiedDriverText and changes
// nothing. A password goes in braces when it holds ';', '{' or '}'.
void MapConnectionParams(TDBType kind, TConnectionNames& names, std::vector<std::string>& params,
                         const std::function<bool(const std::string&)>& fileExists);

// SQL_DRIVER_VER "aa.bb.cccc": at most four parts, each decimal (0 when not), the last in
// the low 16 bits, each earlier one 16 bits higher.
std::int64_t PackDriverVersion(std::string_view version);

enum TErrorType : std::uint8_t {
  tpUknown,
  tpPrimaryKeyViolation,
  tpForeignKeyViolation,
  tpInvalidDataBaseUser,
  tpInvalidFieldValue,
  tpDeadLock,
  tpUniqueIndexViolation,
  tpCircularReference,
  tpServerLinkFailure
};

struct TErrorInfo {
  TErrorType ErrorType = tpUknown;
  std::string ErrorDesc;
};

// Firebird and SQL Server codes; every other kind gives tpUknown.
TErrorInfo ClassifyNativeError(TDBType kind, std::int32_t code);

}  // namespace imp
