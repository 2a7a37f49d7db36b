#pragma once
// Pure mappings between ODBC SQL types, ODBC C types and field types; BCD packing;
// connection-string lines; driver and DBMS kind detection. SQL and C types are the ODBC
// codes as 16-bit integers so that no ODBC header is needed here.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dac/DBType.h"
#include "dac/ODBCDrvType.h"
#include "rtl/Exception.h"
#include "rtl/FieldType.h"
#include "rtl/data/Params.h"

namespace imp {

enum TODBCTableType : std::uint8_t {
  ttTable,
  ttView,
  ttSystemTable,
  ttGlobalTemporary,
  ttLocalTemporary,
  ttAlias,
  ttSynonym,
  ttAny
};

// SQL Server's own SQL types.
inline constexpr std::int16_t kSQL_SS_VARIANT = -150;
inline constexpr std::int16_t kSQL_SS_TIME2 = -154;

TFieldType SQLTypeToFieldType(std::int16_t sqlType, std::uint32_t columnSize);
std::int16_t DefaultCType(std::int16_t sqlType);
// Bytes of a bound buffer; character types hold four UTF-8 bytes per character.
std::int32_t SQLTypeBufferSize(std::int16_t sqlType, std::uint32_t columnSize);
std::int16_t FieldTypeToSQLType(TFieldType fieldType, TODBCDrvType driver);
std::int16_t FieldTypeToCType(TFieldType fieldType, TODBCDrvType driver);
// Types sent and read in pieces.
bool IsLongSQLType(std::int16_t sqlType);
std::int16_t ParamTypeToODBC(TParamType paramType);
TParamType ODBCToParamType(std::int16_t columnType);
std::string TableTypeText(TODBCTableType tableType);

// Lines "KEY=value" to "KEY=value;KEY=value"; a value holding ';', '{' or '}' is written in
// braces with '}' doubled, unless it is already so braced.
std::string ParamsToConnectString(const std::vector<std::string>& lines);
// A typed value (a password) as a connection-string value: in braces with '}' doubled when
// it holds ';', '{' or '}', also when it only looks braced, so "{abc}" stays "{abc}".
std::string BraceConnectValue(std::string_view value);
// Splits at every ';' outside a braced value.
std::vector<std::string> ConnectStringToParams(std::string_view text);
// Connection-parameter lines "key=value": the value of a key (a..z case ignored, blanks
// around it trimmed), "" when missing; setting replaces the key's line, else appends one.
std::string ParamValue(const std::vector<std::string>& lines, std::string_view key);
void SetParamValue(std::vector<std::string>& lines, std::string_view key, std::string_view value);
// The text in the quote character with embedded quotes doubled; unchanged for '\0' or ' '.
std::string QuoteName(std::string_view text, char quote);

// The VCL's BCD record.
struct TBcd {
  std::uint8_t Precision = 0;
  std::uint8_t SignSpecialPlaces = 0;  // bit 7 sign, bits 0..5 decimal places
  std::array<std::uint8_t, 32> Fraction{};
};

class EBcdException : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EBcdException"; }
};

// Packs a decimal text ('-', digits, the separator); false when it holds anything else or
// more than 64 digits or 63 places.
bool TryStrToBcd(std::string_view text, char decimalSeparator, TBcd& out);
// Decimal text of a BCD value ("0" for zero).
std::string BcdToStr(const TBcd& bcd, char decimalSeparator);
// 15 significant digits in fixed notation; EBcdException "%s is not a valid BCD value" when
// the BCD cannot hold them.
TBcd FloatToBcd(double value);

// Driver kind from the driver's file name (SQL_DRIVER_NAME); a leading "lib" is ignored;
// dbmsType is asked only for "SQLOD" names.
TODBCDrvType DriverTypeFromName(std::string_view driverName,
                                const std::function<TDBType()>& dbmsType);
TDBType DBMSTypeFromName(std::string_view dbmsName);
// Both ask the driver (SQLGetInfo) and raise EODBCError on the connection handle.
TODBCDrvType GetODBCDriverType(void* connectionHandle);
TDBType GetDBMSType(void* connectionHandle);
// Per-driver corrections of a described SQL type.
void AdjustDriverSQLType(TODBCDrvType driver, std::int16_t& sqlType, std::uint32_t columnSize);
// Whole-number SQL types, whose sign a driver reports (SQL_DESC_UNSIGNED).
bool IsIntegerSQLType(std::int16_t sqlType);
// The single-precision float type (SQL_REAL), read as a double like the other floats.
bool IsSingleFloatSQLType(std::int16_t sqlType);
// An unsigned whole-number column as the signed type that holds every value of it: SMALLINT
// as INTEGER, INTEGER as BIGINT, BIGINT as DECIMAL of 20 digits; TINYINT fits as it is.
void WidenUnsignedSQLType(std::int16_t& sqlType, std::uint32_t& columnSize);

}  // namespace imp
