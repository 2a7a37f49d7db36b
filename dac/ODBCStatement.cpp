// TODBCCustomStatement and TODBCStatement: SQL processing, prepare, parameter description
// and binding, execution with data at execution, and the monitor texts.
#include "dac/ODBCStatement.h"

#include <algorithm>

#include "dac/ODBCFunctions.h"
#include "dac/ParamMarkers.h"
#include "dac/SQLMonitor.h"
#include "rtl/AsciiCase.h"
#include "rtl/Format.h"

namespace imp {
namespace {

// Pieces sent by SQLPutData.
constexpr std::int32_t kPutDataPiece = 32768;

// True when every byte is a space or a control byte (at most ' '), so an empty text is blank too;
// InternalPrepare refuses such a statement before any handle is allocated.
bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

}  // namespace

TODBCCustomStatement::TODBCCustomStatement(TComponent* owner)
    : TComponent(owner), cursor_(std::make_unique<TODBCCursor>(this)) {}

// BeginDestroy runs first, then the statement handle is freed if one was ever allocated, and only
// then is the cursor released.
TODBCCustomStatement::~TODBCCustomStatement() {
  BeginDestroy();
  if (handle_ != nullptr) ODBC().SQLFreeHandle(SQL_HANDLE_STMT, handle_);
  cursor_.reset();
}

// Setting the same text changes nothing, so an unchanged SQL keeps its preparation and parameter
// values; a new text closes the statement and unprepares it while keeping the parameters.
void TODBCCustomStatement::SetSQL(std::string_view sql) {
  if (sql == sql_) return;
  sql_ = std::string(sql);
  sqlChanged_ = true;
  Close();
  if (prepared_) UnPrepareForNewSQL();
  prepared_ = false;
}

// InternalUnPrepare clears params_, so the items are parked in a holder for the duration and moved
// back both after success and before rethrowing a failure; parameter values therefore survive a
// change of SQL.
void TODBCCustomStatement::UnPrepareForNewSQL() {
  TODBCParams held(this);
  held.TakeItems(params_);
  try {
    UnPrepare();
  } catch (...) {
    params_.TakeItems(held);
    throw;
  }
  params_.TakeItems(held);
}

// Parameters are learnt by preparing lazily once there is SQL and a connection; if preparing
// fails, ProcessSQL still parses the marker names so the caller gets the list without types.
TODBCParams& TODBCCustomStatement::Params() {
  if (!sql_.empty() && !prepared_ && GetConnectionHandle() != nullptr) {
    try {
      Prepare();
    } catch (const Exception&) {
      // Preparing is only a way to learn the parameter types; Execute reports the failure.
      ProcessSQL();
    }
  } else if (sqlChanged_) {
    ProcessSQL();
  }
  return params_;
}

// With changed SQL and ParamCheck on, the markers are counted from the raw text without touching
// params_, so the count is right before any reparse.
int TODBCCustomStatement::ParamCount() const {
  if (!sqlChanged_ || !ParamCheck) return params_.Count();
  return static_cast<int>(ConvertParamMarkers(sql_, params_.ODBCDrvType, false).names.size());
}

// The driver type is cached only once a connection handle exists; without one it is looked up
// again on every call.
TODBCDrvType TODBCCustomStatement::GetDriver() {
  if (!driverKnown_) {
    void* connection = GetConnectionHandle();
    driver_ = GetODBCDriverType(connection);
    driverKnown_ = connection != nullptr;
  }
  return driver_;
}

// The cached driver is dropped in three places at once (here, the cursor and the parameter list)
// so none of them keeps a stale type.
void TODBCCustomStatement::ForgetDriver() {
  driverKnown_ = false;
  driver_ = drvtUnspecified;
  cursor_->ResetDriver();
  params_.ODBCDrvType = drvtUnspecified;
}

void TODBCCustomStatement::Prepare() {
  SetPrepared(true);
  // Logged only after SetPrepared returns; a failed prepare throws first and logs nothing.
  if (SQLMonitor().HooksRegistered() > 0) SQLMonitor().LogSQL(this, mPrepare, sql_, processedSQL_);
}

void TODBCCustomStatement::SetPrepared(bool value) {
  Close();
  // Close may leave the cursor open; preparing or unpreparing under an open cursor is refused
  // rather than freeing its handle.
  if (IsCursorOpen()) throw EDatabaseError("Cannot perform this operation on an open cursor");
  if (value == prepared_) return;
  if (value) {
    InternalPrepare();
  } else {
    InternalUnPrepare();
  }
}

void TODBCCustomStatement::ProcessSQL() {
  if (prepared_) UnPrepareForNewSQL();
  Close();
  if (ParamCheck) {
    TODBCParams fresh(this);
    // The fresh list is parsed from the SQL, then given the old values by matching parameters
    // before it replaces the old items, so values set before a reparse carry over.
    processedSQL_ = fresh.ParseSQL(sql_, true);
    fresh.AssignValues(params_);
    params_.TakeItems(fresh);
  } else {
    processedSQL_ = sql_;
  }
  sqlChanged_ = false;
}

void TODBCCustomStatement::InternalPrepare() {
  try {
    paramsBinded_ = false;
    ProcessSQL();
    // Checked after ProcessSQL, since ParamCheck can turn the SQL into processedSQL_ and only the
    // processed text is sent.
    if (IsBlank(processedSQL_)) throw EDatabaseError("There are not statements to run");
    if (processedSQL_ == "SQL_NO_UNIQUE_KEY") {
      throw EDatabaseError("Insufficient key column information for updating or refreshing");
    }
    void* connection = GetConnectionHandle();
    if (connection == nullptr) throw EDatabaseError("Connection property not assigned");
    // The handle is allocated once and reused by later prepares; InternalUnPrepare frees it unless
    // a cursor is still open.
    if (handle_ == nullptr) {
      SQLHSTMT stmt = SQL_NULL_HSTMT;
      Check(ODBC().SQLAllocHandle(SQL_HANDLE_STMT, connection, &stmt), SQL_HANDLE_DBC, connection);
      handle_ = stmt;
    }
    std::string text = TextForDriver(processedSQL_, GetDriver());
    Check(ODBC().SQLPrepare(handle_, SQLText(text), SQL_NTS), SQL_HANDLE_STMT, handle_);
    // Set before DescribeParams because describing needs a prepared handle; if describing throws,
    // the statement stays marked prepared.
    prepared_ = true;
    DescribeParams();
  } catch (EODBCError& error) {
    error.OriginalSQL = SplitSQLLines(sql_);
    error.ProcessedSQL = SplitSQLLines(processedSQL_);
    throw;
  }
}

void TODBCCustomStatement::InternalUnPrepare() {
  commandRows_.reset();
  resultRows_.clear();
  resultsPending_ = false;
  if (handle_ != nullptr) {
    ODBC().SQLFreeStmt(handle_, SQL_RESET_PARAMS);
    paramsBinded_ = false;
    params_.Clear();
    // An open cursor still uses the handle, so it is kept and only its parameters are reset;
    // sqlChanged_ makes the next Params() or ParamCount() reparse.
    if (!IsCursorOpen()) {
      ODBC().SQLFreeHandle(SQL_HANDLE_STMT, handle_);
      handle_ = nullptr;
    }
  }
  prepared_ = false;
  sqlChanged_ = true;
}

void TODBCCustomStatement::DescribeParams() {
  if (!ParamCheck || handle_ == nullptr || GetConnectionHandle() == nullptr) return;
  SQLSMALLINT count = 0;
  Check(ODBC().SQLNumParams(handle_, &count), SQL_HANDLE_STMT, handle_);
  const bool hooked = SQLMonitor().HooksRegistered() > 0;
  // A count that differs from the parsed parameters is only logged; parameters past the driver's
  // count are treated below as failed descriptions.
  if (count != params_.Count() && hooked) {
    SQLMonitor().LogSQL(this, mWarning, "SQLDescribeParam error : Invalid param count." + sql_,
                        sql_);
  }
  const TODBCDrvType driver = GetDriver();
  for (int i = 0; i < params_.Count(); ++i) {
    TODBCParam& param = params_[i];
    const TODBCParam::TConversion conversion(param);
    if (param.IsNull()) param.Clear();
    param.ODBCDrvType = driver;
    SQLSMALLINT sqlType = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    // Positions beyond the driver's count are not described at all; SQL_ERROR stands in so they
    // take the failure path.
    const SQLRETURN rc = i < count
                             ? ODBC().SQLDescribeParam(handle_, static_cast<SQLUSMALLINT>(i + 1),
                                                       &sqlType, &size, &digits, &nullable)
                             : SQL_ERROR;
    // Only SQL_SUCCESS counts: SQL_SUCCESS_WITH_INFO also leaves the parameter's type and value
    // untouched.
    if (rc != SQL_SUCCESS) {
      if (hooked) {
        SQLMonitor().LogSQL(this, mWarning,
                            "SQLDescribeParam error on param n\xC2\xBA " + std::to_string(i + 1) +
                                " ( " + param.Name() + ") \n\r" +
                                ODBCErrorText(SQL_HANDLE_STMT, handle_, rc) + "\n\rSQL:\n\r" + sql_,
                            sql_);
      }
      continue;
    }
    // The described size is capped to 32 bits, e.g. a long type reported above 4294967295 becomes
    // UINT32_MAX.
    const auto columnSize = static_cast<std::uint32_t>(std::min<SQLULEN>(size, UINT32_MAX));
    AdjustDriverSQLType(driver, sqlType, columnSize);
    // A value set before the description is kept, converted to the described type; numeric
    // text keeps its digits wherever the type can hold them.
    const bool hadValue = !param.IsNull();
    // The value is captured before SetDataType and SetDataLength reset the buffer, then restored
    // through the setters so it is converted to the described type.
    const bool numericText = hadValue && param.IsNumericText();
    const std::string text = numericText ? param.AsString() : std::string();
    const Variant held = hadValue && !numericText ? param.AsVariant() : Variant();
    param.SetDataType(SQLTypeToFieldType(sqlType, columnSize));
    // A real stays one: bound as a double, 0.3 would be no real 0.3 to the database.
    if (IsSingleFloatSQLType(sqlType)) param.SQLType = sqlType;
    param.ColumnSize = columnSize;
    param.DecimalDigits = digits;
    param.SetDataLength(SQLTypeBufferSize(sqlType, columnSize));
    param.SetDynamicLength(false);
    // Null until the captured value, if any, is written back below.
    param.StrLen_Or_Ind = kNullData;
    if (numericText) {
      param.SetAsDecimalText(text);
    } else if (hadValue) {
      param.SetAsVariant(held);
    }
  }
  // Every parameter, including ones whose description failed, ends as input-only.
  for (int i = 0; i < params_.Count(); ++i) params_[i].ParamType = ptInput;
}

// Every later use of a name takes the value the first one was given, converted as a single
// use of its own type would convert it; only a value given in no known way is copied from
// the first use as it holds it.
void TODBCCustomStatement::ShareRepeatedParams() {
  for (int i = 0; i < params_.Count(); ++i) {
    const TODBCParam& first = params_[i];
    // Only the first parameter of each name starts a pass, so each later duplicate is written
    // once, from that first use.
    if (params_.FindParam(first.Name()) != &first) continue;
    for (int j = i + 1; j < params_.Count(); ++j) {
      TODBCParam& later = params_[j];
      if (!AsciiSameText(first.Name(), later.Name())) continue;
      if (first.GivenWrite()) {
        first.GivenWrite()(later);
        continue;
      }
      // A null first use passes on its type, so the later markers bind with that type and not as
      // unknown.
      if (first.IsNull() && first.DataType() != ftUnknown) later.SetDataType(first.DataType());
      later.AssignValue(first);
    }
  }
}

void TODBCCustomStatement::BindParams() {
  // Marked bound before the loop, so the flag stays set even when a bind below throws.
  paramsBinded_ = true;
  const TODBCDrvType driver = GetDriver();
  for (int i = 0; i < params_.Count(); ++i) {
    TODBCParam& p = params_[i];
    const SQLSMALLINT io = ParamTypeToODBC(p.ParamType);
    // The driver writes the value of an output parameter into its buffer.
    if (p.ParamType != ptInput) p.ForgetGivenWrite();
    SQLULEN columnSize = p.ColumnSize;
    SQLPOINTER value = p.Data();
    // Sent in pieces at execution: the pointer is a token naming the parameter.
    if (IsLongSQLType(p.SQLType) && p.StrLen_Or_Ind == kDataAtExec) {
      columnSize = static_cast<SQLULEN>(p.DataLength());
      // PutBlobData turns this token back into index i; the column size is the whole length sent
      // in pieces.
      value = reinterpret_cast<SQLPOINTER>(static_cast<std::intptr_t>(i + 1));
    } else {
      const bool timeLike = p.SQLType == SQL_TYPE_TIME || p.SQLType == SQL_TYPE_TIMESTAMP ||
                            p.SQLType == 106 || p.SQLType == 110 || p.SQLType == 112 ||
                            p.SQLType == 113;
      // datetime's scale for values of whole milliseconds (datetime holds no more), datetime2's
      // full scale for a timestamp with a finer fraction, which a scale of 3 would refuse.
      if (driver == drvtMsSqlServer && timeLike) {
        // E.g. a timestamp at 12:00:00.123 binds as 23 and 3; the same moment with 500 further
        // nanoseconds binds as 27 and 7.
        const bool fine = p.SQLType == SQL_TYPE_TIMESTAMP && p.SubMsNanos() != 0;
        p.ColumnSize = fine ? 27 : 23;
        p.DecimalDigits = fine ? 7 : 3;
      } else if (driver == drvtMsSqlServer && p.SQLType == kSQL_SS_TIME2) {
        p.ColumnSize = 16;
        p.DecimalDigits = 7;
      }
      if (p.ColumnSize == 0) {
        // A size still 0 is derived from the type's buffer size for the data length, and a
        // negative result becomes 0; it is stored in the parameter, so later binds reuse it.
        p.ColumnSize = static_cast<std::uint32_t>(
            std::max(0, SQLTypeBufferSize(p.SQLType, static_cast<std::uint32_t>(p.DataLength()))));
      }
      columnSize = p.ColumnSize;
    }
    // A null with no size is bound with size 1, since this driver is given no zero column size for
    // it.
    if (driver == drvtMsSqlServer && p.IsNull() && columnSize == 0) columnSize = 1;
    const SQLRETURN rc = ODBC().SQLBindParameter(
        handle_, static_cast<SQLUSMALLINT>(i + 1), io, p.CType, p.SQLType, columnSize,
        p.DecimalDigits, value, p.DataLength(), reinterpret_cast<SQLLEN*>(&p.StrLen_Or_Ind));
    if (SQLSucceeded(rc)) continue;
    EODBCError error(SQL_HANDLE_STMT, handle_, rc);
    error.OriginalSQL = SplitSQLLines(sql_);
    error.ProcessedSQL = SplitSQLLines(processedSQL_);
    // The bind arguments are appended to the message so the failing parameter can be identified.
    error.SetMessage(error.Message() + "\n\r on Param : " + p.Name() +
                     " , CType : " + std::to_string(p.CType) +
                     " , SQLType : " + std::to_string(p.SQLType) + ", ColDef " +
                     std::to_string(columnSize) + ", Scale : " + std::to_string(p.DecimalDigits) +
                     ", ValueMax : " + std::to_string(p.DataLength()) + " ");
    throw error;
  }
}

// Answers each SQL_NEED_DATA until the driver stops asking: true on SQL_NO_DATA, false for any
// other success code, and Check throws on an error.
bool TODBCCustomStatement::PutBlobData() {
  for (;;) {
    SQLPOINTER token = nullptr;
    const SQLRETURN rc = ODBC().SQLParamData(handle_, &token);
    if (rc != SQL_NEED_DATA) {
      if (rc != SQL_NO_DATA) Check(rc, SQL_HANDLE_STMT, handle_);
      return rc == SQL_NO_DATA;
    }
    const auto index = reinterpret_cast<std::intptr_t>(token) - 1;
    // A token within 1..Count names a parameter by position; any other token is looked up as a
    // data pointer.
    TODBCParam* param =
        index >= 0 && index < params_.Count() ? &params_[static_cast<int>(index)] : nullptr;
    for (int i = 0; param == nullptr && i < params_.Count(); ++i) {
      if (params_[i].Data() == token) param = &params_[i];
    }
    if (param == nullptr) throw Exception("Error Setting data for blob");
    const std::int32_t total = param->DataLength();
    std::int32_t sent = 0;
    do {
      // Pieces of at most 32768 bytes: 70000 bytes go as 32768, 32768 and 4464; a zero-length
      // value still gets one call with length 0.
      const std::int32_t piece = std::min(kPutDataPiece, total - sent);
      Check(ODBC().SQLPutData(handle_, param->Data() != nullptr ? param->Data() + sent : nullptr,
                              piece),
            SQL_HANDLE_STMT, handle_);
      sent += piece;
    } while (sent < total);
  }
}

}  // namespace imp
