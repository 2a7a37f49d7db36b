#include "dac/ODBCUtils.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "dac/ODBCFunctions.h"
#include "rtl/AsciiCase.h"
#include "rtl/Format.h"
#include "rtl/ResFmt.h"
#include "rtl/StrUtils.h"

namespace imp {
namespace {
int IndexOfKey(const std::vector<std::string>& lines, std::string_view key) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto eq = lines[i].find('=');
    if (eq != std::string::npos && AsciiSameText(Trim(lines[i].substr(0, eq)), key)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool IsIntervalType(std::int16_t t) { return t >= 101 && t <= 113; }

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool StartsWithAny(std::string_view name, std::initializer_list<std::string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [&](std::string_view p) { return name.starts_with(p); });
}

TODBCDrvType DriverTypeFromUpperName(std::string_view n, const std::function<TDBType()>& dbms) {
  const auto ntl = [&](char sixth) {
    return n.starts_with("NTL") && n.size() > 5 && n[5] == sixth;
  };
  if (n.starts_with("ODBCFB")) return drvtInterbase;
  if (StartsWithAny(n, {"C2GUP", "IVGUP"})) return drvtGupta;
  if (StartsWithAny(n, {"SQLSRV", "IVSS", "SQLNCLI", "IVMSSS", "TDSODBC", "MSODBCSQL"}) ||
      ntl('M')) {
    return drvtMsSqlServer;
  }
  if (StartsWithAny(n, {"DB2CLI", "LIBDB2"})) return drvtIbmDb2;
  if (n.starts_with("ODBCJT")) return drvtMsJet;
  if (n.starts_with("MYODBC3")) return drvtMySql3;
  if (n.starts_with("MYODBC")) return drvtMySql;
  if (StartsWithAny(n, {"ICLI", "IVINF", "IVIFCL", "PDINF"}) || ntl('I')) return drvtInformix;
  if (n.starts_with("SYODASE")) return drvtSybase;
  if (StartsWithAny(n, {"SQLITEODBC", "SQLITE3ODBC"})) return drvtSQLLite;
  if (StartsWithAny(n, {"IB6ODBC", "ODBCJDBC", "IB6XTG"})) return drvtInterbase;
  if (n.starts_with("THINKSQL")) return drvtThinkSQL;
  if (StartsWithAny(n, {"SQORA", "MSORCL", "IVOR", "IVORA"})) return drvtOracle;
  if (n.starts_with("INOLE")) return drvtMerantOle;
  if (StartsWithAny(n, {"W3ODBCCI", "W3ODBCEI"})) return drvtPervasive;
  if (n.starts_with("NXODBCDRIVER")) return drvtNexusDbFlashFiler;
  if (n.starts_with("PSQLODBC")) return drvtPostgreSQL;
  if (n.starts_with("CACHEODBC")) return drvtInterSystemCache;
  if (n.starts_with("IVDBF")) return drvtMerantDBASE;
  if (n.starts_with("SQLOD") && dbms && dbms() == DBSapDb) return drvtSAPDB;
  return drvtUnspecified;
}

std::string GetInfoText(void* handle, SQLUSMALLINT info) {
  SQLCHAR buffer[129] = {};
  SQLSMALLINT length = 0;
  Check(ODBC().SQLGetInfo(handle, info, buffer, sizeof buffer, &length), SQL_HANDLE_DBC, handle);
  return reinterpret_cast<const char*>(buffer);
}

// A value already written as "{...}" with every inner '}' doubled.
bool IsBraced(std::string_view v) {
  if (v.size() < 2 || v.front() != '{' || v.back() != '}') return false;
  const std::string_view inner = v.substr(1, v.size() - 2);
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] != '}') continue;
    if (i + 1 >= inner.size() || inner[i + 1] != '}') return false;
    ++i;
  }
  return true;
}

std::string QuoteConnectValue(std::string_view value) {
  return IsBraced(value) ? std::string(value) : BraceConnectValue(value);
}

// A number in exponent form ("-1.5E-20") in fixed notation; other texts unchanged.
std::string FixedNotation(const std::string& text, char separator) {
  const auto e = text.find_first_of("eE");
  if (e == std::string::npos) return text;
  const bool negative = text.starts_with('-');
  std::string digits = text.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
  const auto point = digits.find(separator);
  const long wholeDigits =
      point == std::string::npos ? static_cast<long>(digits.size()) : static_cast<long>(point);
  if (point != std::string::npos) digits.erase(point, 1);
  const long newPoint = wholeDigits + StrToIntDef(text.substr(e + 1), 0);
  const long size = static_cast<long>(digits.size());
  std::string fixed;
  if (newPoint <= 0) {
    fixed = std::string("0") + separator + std::string(static_cast<std::size_t>(-newPoint), '0') +
            digits;
  } else if (newPoint >= size) {
    fixed = digits + std::string(static_cast<std::size_t>(newPoint - size), '0');
  } else {
    fixed = digits.substr(0, static_cast<std::size_t>(newPoint)) + separator +
            digits.substr(static_cast<std::size_t>(newPoint));
  }
  return negative ? "-" + fixed : fixed;
}

}  // namespace

std::string BraceConnectValue(std::string_view value) {
  if (value.find_first_of(";{}") == std::string_view::npos) return std::string(value);
  std::string out = "{";
  for (const char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

TFieldType SQLTypeToFieldType(std::int16_t sqlType, std::uint32_t columnSize) {
  switch (sqlType) {
    case SQL_CHAR: return ftFixedChar;
    case SQL_NUMERIC:
    case SQL_DECIMAL: return ftFMTBcd;
    case SQL_INTEGER: return ftInteger;
    case SQL_SMALLINT:
    case SQL_TINYINT: return ftSmallint;
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE: return ftFloat;
    case SQL_INTERVAL:
    case SQL_VARCHAR: return ftString;
    case SQL_TYPE_DATE: return ftDate;
    case SQL_TYPE_TIME:
    case kSQL_SS_TIME2: return ftTime;
    case SQL_TYPE_TIMESTAMP: return ftDateTime;
    case SQL_LONGVARCHAR: return ftMemo;
    case SQL_BINARY: return ftBytes;
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return ftBlob;
    case SQL_BIGINT: return ftLargeint;
    case SQL_BIT: return ftBoolean;
    case SQL_WCHAR: return ftWideString;
    case SQL_WVARCHAR: return columnSize != 0 ? ftWideString : ftWideMemo;
    case SQL_WLONGVARCHAR: return ftWideMemo;
    case SQL_GUID: return ftGuid;
    default: return IsIntervalType(sqlType) ? ftString : ftUnknown;
  }
}

std::int16_t DefaultCType(std::int16_t sqlType) {
  switch (sqlType) {
    case SQL_CHAR:
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_INTERVAL:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR: return SQL_C_CHAR;
    case SQL_INTEGER: return SQL_C_SLONG;
    case SQL_SMALLINT:
    case SQL_TINYINT: return SQL_C_SSHORT;
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE: return SQL_C_DOUBLE;
    case SQL_DATETIME:
    case SQL_TYPE_TIMESTAMP: return SQL_C_TYPE_TIMESTAMP;
    case SQL_TYPE_DATE: return SQL_C_TYPE_DATE;
    case SQL_TYPE_TIME: return SQL_C_TYPE_TIME;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
    case kSQL_SS_TIME2: return SQL_C_BINARY;
    case SQL_BIGINT: return SQL_C_SBIGINT;
    case SQL_BIT: return SQL_C_BIT;
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR: return SQL_C_WCHAR;
    case SQL_GUID: return SQL_C_GUID;
    default: return IsIntervalType(sqlType) ? SQL_C_CHAR : 0;
  }
}

std::int32_t SQLTypeBufferSize(std::int16_t sqlType, std::uint32_t columnSize) {
  const auto n = static_cast<std::int64_t>(columnSize);
  const auto clamp = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(v, INT32_MAX));
  };
  switch (sqlType) {
    case SQL_CHAR:
    case SQL_INTERVAL:
    case SQL_VARCHAR: return clamp(4 * n + 1);
    // A numeric's text: sign, point and terminator beyond its digits.
    case SQL_NUMERIC:
    case SQL_DECIMAL: return clamp(std::max<std::int64_t>(34, n + 3));
    case SQL_INTEGER: return 4;
    case SQL_SMALLINT:
    case SQL_TINYINT: return 2;
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
    case SQL_BIGINT: return 8;
    case SQL_DATETIME:
    case SQL_TYPE_TIMESTAMP:
    case SQL_GUID:
    case kSQL_SS_TIME2: return 16;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME: return 6;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_BIT: return 1;
    case SQL_WCHAR:
    case SQL_WVARCHAR: return clamp(3 * n + 2);
    default: return IsIntervalType(sqlType) ? clamp(4 * n + 1) : 0;
  }
}

std::int16_t FieldTypeToSQLType(TFieldType fieldType, TODBCDrvType driver) {
  switch (fieldType) {
    case ftString: return SQL_VARCHAR;
    case ftSmallint:
    case ftWord: return SQL_SMALLINT;
    case ftInteger:
    case ftAutoInc: return SQL_INTEGER;
    case ftBoolean: return SQL_BIT;
    case ftFloat: return SQL_DOUBLE;
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return SQL_DECIMAL;
    case ftDate: return SQL_TYPE_DATE;
    case ftTime: return driver == drvtMsSqlServer ? kSQL_SS_TIME2 : SQL_TYPE_TIME;
    case ftDateTime: return SQL_TYPE_TIMESTAMP;
    case ftBytes: return SQL_BINARY;
    case ftVarBytes: return SQL_VARBINARY;
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftCursor:
    case ftADT:
    case ftOraBlob: return SQL_LONGVARBINARY;
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob: return SQL_LONGVARCHAR;
    case ftFixedChar: return SQL_CHAR;
    case ftWideString: return SQL_WVARCHAR;
    case ftLargeint: return SQL_BIGINT;
    case ftGuid: return SQL_GUID;
    case ftWideMemo: return SQL_WLONGVARCHAR;
    default: return 0;
  }
}

std::int16_t FieldTypeToCType(TFieldType fieldType, TODBCDrvType driver) {
  switch (fieldType) {
    case ftSmallint: return SQL_C_SSHORT;
    case ftInteger: return SQL_C_SLONG;
    case ftWord: return SQL_C_USHORT;
    case ftBoolean: return SQL_C_BIT;
    case ftFloat:
    case ftCurrency: return SQL_C_DOUBLE;
    case ftDate: return driver == drvtMsSqlServer ? SQL_C_DATE : SQL_C_TYPE_DATE;
    case ftTime: return driver == drvtMsSqlServer ? SQL_C_BINARY : SQL_C_TYPE_TIME;
    case ftDateTime: return SQL_C_TYPE_TIMESTAMP;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftCursor:
    case ftADT:
    case ftOraBlob:
    case ftOraClob: return SQL_C_BINARY;
    case ftAutoInc: return SQL_C_ULONG;
    case ftWideString:
    case ftWideMemo: return SQL_C_WCHAR;
    case ftLargeint: return SQL_C_SBIGINT;
    case ftGuid: return SQL_C_GUID;
    default: return SQL_C_CHAR;
  }
}

bool IsLongSQLType(std::int16_t sqlType) {
  return sqlType == SQL_LONGVARCHAR || sqlType == SQL_BINARY || sqlType == SQL_VARBINARY ||
         sqlType == SQL_LONGVARBINARY || sqlType == SQL_WLONGVARCHAR;
}

std::int16_t ParamTypeToODBC(TParamType paramType) {
  switch (paramType) {
    case ptInput: return SQL_PARAM_INPUT;
    case ptInputOutput: return SQL_PARAM_INPUT_OUTPUT;
    case ptOutput:
    case ptResult: return SQL_PARAM_OUTPUT;
    default: return 0;
  }
}

TParamType ODBCToParamType(std::int16_t columnType) {
  switch (columnType) {
    case 1: return ptInput;
    case 2: return ptInputOutput;
    case 4: return ptOutput;
    case 5: return ptResult;
    default: return ptUnknown;
  }
}

std::string TableTypeText(TODBCTableType tableType) {
  switch (tableType) {
    case ttTable: return "TABLE";
    case ttView: return "VIEW";
    case ttSystemTable: return "SYSTEM TABLE";
    case ttGlobalTemporary: return "GLOBAL TEMPORARY";
    case ttLocalTemporary: return "LOCAL TEMPORARY";
    case ttAlias: return "ALIAS";
    case ttSynonym: return "SYNONYM";
    default: return "TABLE,VIEW,SYSTEM TABLE,GLOBAL TEMPORARY,LOCAL TEMPORARY,ALIAS,SYNONYM";
  }
}

std::string ParamsToConnectString(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) {
    std::string piece = Trim(line);
    const auto eq = piece.find('=');
    if (eq != std::string::npos) {
      piece = piece.substr(0, eq + 1) + QuoteConnectValue(piece.substr(eq + 1));
    }
    if (!out.empty()) out += ';';
    out += piece;
  }
  return out;
}

std::vector<std::string> ConnectStringToParams(std::string_view text) {
  std::vector<std::string> lines;
  std::string current;
  bool inBraces = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inBraces) {
      if (c == '}' && i + 1 < text.size() && text[i + 1] == '}') {
        current += "}}";
        ++i;
        continue;
      }
      if (c == '}') inBraces = false;
    } else if (c == '{' && !current.empty() && current.back() == '=') {
      inBraces = true;
    } else if (c == ';') {
      lines.push_back(std::move(current));
      current.clear();
      continue;
    }
    current += c;
  }
  if (!current.empty()) lines.push_back(std::move(current));
  return lines;
}

std::string QuoteName(std::string_view text, char quote) {
  if (quote == '\0' || quote == ' ') return std::string(text);
  std::string out(1, quote);
  for (const char c : text) {
    out += c;
    if (c == quote) out += quote;
  }
  return out + quote;
}

bool TryStrToBcd(std::string_view text, char decimalSeparator, TBcd& out) {
  out = TBcd{};
  if (text.find_first_not_of(std::string("-0123456789") + decimalSeparator) != text.npos ||
      std::count(text.begin(), text.end(), decimalSeparator) > 1) {
    return false;
  }
  if (text.empty() || text == "0") {
    out.Precision = 8;
    out.SignSpecialPlaces = 2;
    return true;
  }
  const auto sep = text.find(decimalSeparator);
  std::size_t p = sep == text.npos ? 0 : sep + 1;
  std::size_t i = 0;
  const auto skip = [&] {
    ++i;
    if (p > 0) --p;
  };
  while (i < text.size() && text[i] == '0') skip();
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    skip();
    if (i < text.size() && text[i] == '0') skip();
  }
  const std::string_view rest = text.substr(i);
  if (rest.find('-') != rest.npos) return false;
  std::size_t digits = 0;
  for (const char c : rest) {
    if (c == decimalSeparator) continue;
    if (digits >= 64) return false;
    const auto nibble = static_cast<std::uint8_t>(c - '0');
    out.Fraction[digits / 2] |= digits % 2 == 0 ? static_cast<std::uint8_t>(nibble << 4) : nibble;
    ++digits;
  }
  const std::size_t remaining = rest.size();
  // The places field has six bits.
  if (p > 0 && remaining - p > 63) return false;
  if (p > 0) {
    out.Precision = static_cast<std::uint8_t>(remaining - 1);
    out.SignSpecialPlaces = static_cast<std::uint8_t>(remaining - p);
  } else {
    out.Precision = static_cast<std::uint8_t>(remaining);
  }
  if (negative) out.SignSpecialPlaces |= 0x80;
  return true;
}

std::string BcdToStr(const TBcd& bcd, char decimalSeparator) {
  const int places = bcd.SignSpecialPlaces & 0x3F;
  const int precision = bcd.Precision;
  std::string digits;
  for (int d = 0; d < precision && d < 64; ++d) {
    const std::uint8_t byte = bcd.Fraction[static_cast<std::size_t>(d / 2)];
    digits += static_cast<char>('0' + (d % 2 == 0 ? byte >> 4 : byte & 0x0F));
  }
  const int intDigits = std::max(0, precision - places);
  std::string whole = digits.substr(0, static_cast<std::size_t>(intDigits));
  std::string fraction =
      std::string(static_cast<std::size_t>(std::max(0, places - precision)), '0') +
      digits.substr(static_cast<std::size_t>(intDigits));
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (whole.empty()) whole = "0";
  std::string out = whole;
  if (!fraction.empty()) out += decimalSeparator + fraction;
  if ((bcd.SignSpecialPlaces & 0x80) != 0 && out != "0") out = "-" + out;
  return out;
}

TBcd FloatToBcd(double value) {
  const TFormatSettings& fs = FormatSettings();
  // 15 significant digits: every digit a double holds.
  const std::string first = FloatToStrF(value, TFloatFormat::ffGeneral, 15, 0, fs);
  TBcd bcd;
  if (!TryStrToBcd(FixedNotation(first, fs.DecimalSeparator), fs.DecimalSeparator, bcd)) {
    throw CreateResFmt<EBcdException>("%s is not a valid BCD value", {first});
  }
  return bcd;
}

TODBCDrvType DriverTypeFromName(std::string_view driverName,
                                const std::function<TDBType()>& dbmsType) {
  const std::string upper = UpperAscii(driverName);
  const TODBCDrvType kind = DriverTypeFromUpperName(upper, dbmsType);
  if (kind != drvtUnspecified || !std::string_view(upper).starts_with("LIB")) return kind;
  return DriverTypeFromUpperName(std::string_view(upper).substr(3), dbmsType);
}

TDBType DBMSTypeFromName(std::string_view dbmsName) {
  const std::string n = UpperAscii(dbmsName);
  const std::string_view v = n;
  if (v == "SQLBASE") return DBGupta;
  if (v == "MICROSOFT SQL SERVER") return DBMsSqlServer;
  if (v == "IBMDB2") return DBIbmDb2;
  if (v.starts_with("MYSQL")) return DBMySql;
  if (v == "ACCESS") return DBMsAccess;
  if (v == "EXCEL") return DBExcel;
  if (v == "TEXT") return DBText;
  if (v.starts_with("DBASE")) return DBDBase;
  if (v == "PARADOX") return DBParadox;
  if (v == "ORACLE") return DBOracle;
  if (v == "INFORMIX") return DBInformix;
  if (v == "INTERBASE" || v.starts_with("FIREBIRD")) return DBFirebird;
  if (v == "SYBASE") return DBSybase;
  if (v == "SQLITE") return DBSQLLite;
  if (v.starts_with("THINKSQL")) return DBThinkSQL;
  if (v == "SAP DB") return DBSapDb;
  if (v == "PERVASIVE.SQL") return DBPervasiveSQL;
  if (v == "TURBOPOWER FLASHFILER 2") return DBFlashFiler;
  if (v.starts_with("POSTGRESQL")) return DBPostgreSQL;
  if (v == "INTERSYSTEMS CACHE") return DBInterSystemCache;
  return DBUnspecified;
}

TODBCDrvType GetODBCDriverType(void* connectionHandle) {
  if (connectionHandle == nullptr) return drvtUnspecified;
  return DriverTypeFromName(GetInfoText(connectionHandle, SQL_DRIVER_NAME),
                            [connectionHandle] { return GetDBMSType(connectionHandle); });
}

TDBType GetDBMSType(void* connectionHandle) {
  return DBMSTypeFromName(GetInfoText(connectionHandle, SQL_DBMS_NAME));
}

void AdjustDriverSQLType(TODBCDrvType driver, std::int16_t& sqlType, std::uint32_t columnSize) {
  switch (driver) {
    case drvtMsSqlServer:
      if (sqlType == kSQL_SS_VARIANT) sqlType = SQL_BINARY;
      if (sqlType == SQL_WVARCHAR && columnSize == 0) sqlType = SQL_WLONGVARCHAR;
      break;
    case drvtInterbase:
      if (sqlType == SQL_LONGVARCHAR) sqlType = SQL_WLONGVARCHAR;
      break;
    case drvtInformix:
      if (sqlType >= -109 && sqlType <= -100) {
        sqlType = sqlType == -102 ? SQL_LONGVARBINARY : SQL_LONGVARCHAR;
      }
      break;
    default: break;
  }
}

bool IsIntegerSQLType(std::int16_t sqlType) {
  return sqlType == SQL_TINYINT || sqlType == SQL_SMALLINT || sqlType == SQL_INTEGER ||
         sqlType == SQL_BIGINT;
}

bool IsSingleFloatSQLType(std::int16_t sqlType) { return sqlType == SQL_REAL; }

void WidenUnsignedSQLType(std::int16_t& sqlType, std::uint32_t& columnSize) {
  switch (sqlType) {
    case SQL_SMALLINT: sqlType = SQL_INTEGER; break;
    case SQL_INTEGER: sqlType = SQL_BIGINT; break;
    case SQL_BIGINT:
      sqlType = SQL_DECIMAL;
      columnSize = std::max<std::uint32_t>(columnSize, 20);  // 18446744073709551615
      break;
    default: break;
  }
}

std::string ParamValue(const std::vector<std::string>& lines, std::string_view key) {
  const int i = IndexOfKey(lines, key);
  if (i < 0) return "";
  const std::string& line = lines[static_cast<std::size_t>(i)];
  return line.substr(line.find('=') + 1);
}

void SetParamValue(std::vector<std::string>& lines, std::string_view key, std::string_view value) {
  const int i = IndexOfKey(lines, key);
  std::string line = std::string(key) + "=" + std::string(value);
  if (i < 0) {
    lines.push_back(std::move(line));
  } else {
    lines[static_cast<std::size_t>(i)] = std::move(line);
  }
}

}  // namespace imp
