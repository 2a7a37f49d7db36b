// Execution of a statement, its reports to the monitor and the values report of a failure;
// TODBCStatement's link to its connection.
#include <cxxabi.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <optional>
#include <typeinfo>
#include <vector>

#include "dac/ODBCFunctions.h"
#include "dac/ODBCStatement.h"
#include "dac/ParamMarkers.h"
#include "dac/SQLMonitor.h"
#include "rtl/Format.h"

namespace imp {
namespace {

// The class name users see: the C++ type without its namespaces.
std::string ClassNameOf(const TComponent& component) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(component).name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled != nullptr ? demangled : typeid(component).name();
  std::free(demangled);
  const auto colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::string SafeAsString(const TODBCSQLVAR& value) {
  try {
    return value.AsString();
  } catch (const Exception&) {
    return "";  // a value without text form must not hide the failure being reported
  }
}

// Counts the driver does not know (-1) add nothing, unless no count is known.
std::int64_t AddRowCount(const std::optional<std::int64_t> total, const std::int64_t rows) {
  if (!total || *total < 0) return rows;
  return rows < 0 ? *total : *total + rows;
}

}  // namespace

std::string TODBCCustomStatement::OwnerText() const {
  if (Owner() == nullptr) return "";
  return "Name : " + Owner()->Name() + " (" + ClassNameOf(*Owner()) + ")   ";
}

void TODBCCustomStatement::ReportExecute(const std::string& text) const {
  SQLMonitor().LogSQL(const_cast<TODBCCustomStatement*>(this), mExecute, text, processedSQL_);
}

void TODBCCustomStatement::Execute() {
  const auto started = std::chrono::steady_clock::now();
  try {
    if (IsCursorOpen()) throw EDatabaseError("Cannot perform this operation on an open cursor");
    if (!prepared_) Prepare();
    if (params_.Count() > 0) {
      ShareRepeatedParams();
      BindParams();
    }
    commandRows_.reset();
    resultRows_.clear();
    resultsPending_ = false;
    const SQLRETURN rc = ODBC().SQLExecute(handle_);
    bool noRows = rc == SQL_NO_DATA;
    if (rc == SQL_NEED_DATA) {
      noRows = PutBlobData();
    } else if (!noRows) {
      Check(rc, SQL_HANDLE_STMT, handle_);
    }
    // When no result set follows, the handle holds no result to describe.
    if (SkipCommandResults(noRows)) {
      cursor_->Clear();
    } else {
      cursor_->Init(handle_);
      if (cursor_->ColumnCount() > 0) cursor_->Open();
    }
  } catch (EODBCError& error) {
    if (SQLMonitor().HooksRegistered() > 0) {
      const std::string owner = OwnerText();
      ReportExecute((owner.empty() ? "" : owner + "\n\r") + "Error message :" + error.Message() +
                    "\n" + "\n" + sql_);
    }
    if (error.RetCode() == SQL_NO_DATA) return;
    error.OriginalSQL = SplitSQLLines(sql_);
    error.ProcessedSQL = SplitSQLLines(processedSQL_);
    error.AdditionalInfo = SplitSQLLines(ValuesReport());
    throw;
  }
  if (SQLMonitor().HooksRegistered() > 0) {
    const auto elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
    std::string text =
        OwnerText() + "Execution Time : " + IntToStr(Round(elapsed.count())) + " ms\n";
    const std::int64_t rows = RowsAffected();
    if (rows >= 0) text += "RowsAffected : " + IntToStr(rows) + "\n";
    ReportExecute(text + "\n" + sql_);
  }
}

bool TODBCCustomStatement::SkipCommandResults(bool noRows) {
  for (;;) {
    // After SQL_NO_DATA the driver manager holds no result set, even where the driver reports
    // columns (psqlODBC: an UPDATE ... RETURNING that changed no row): describing or fetching
    // them is a function sequence error, and the count is all there is.
    if (!noRows) {
      SQLSMALLINT columns = 0;
      Check(ODBC().SQLNumResultCols(handle_, &columns), SQL_HANDLE_STMT, handle_);
      if (columns > 0) {
        resultsPending_ = true;
        return false;
      }
    }
    noRows = false;
    // The count must be read now: once the driver has moved on it answers for no command.
    const std::int64_t rows = CurrentRowCount();
    commandRows_ = AddRowCount(commandRows_, rows);
    resultRows_.push_back(rows);
    const SQLRETURN next = ODBC().SQLMoreResults(handle_);
    if (next == SQL_NO_DATA) return true;
    Check(next, SQL_HANDLE_STMT, handle_);
  }
}

std::int64_t TODBCCustomStatement::CurrentRowCount() const {
  SQLLEN rows = 0;
  if (!SQLSucceeded(ODBC().SQLRowCount(handle_, &rows))) return 0;
  return rows;
}

std::vector<std::int64_t> TODBCCustomStatement::ReadResultRowCounts() {
  if (!resultsPending_) return resultRows_;
  resultsPending_ = false;
  resultRows_.push_back(CurrentRowCount());
  // RowsAffected keeps answering for the result set the execution stood on.
  if (!commandRows_) commandRows_ = resultRows_.back();
  // SQLMoreResults drops the rows; closing the cursor would drop the later results too.
  cursor_->MarkClosed();
  const SQLRETURN unbind = ODBC().SQLFreeStmt(handle_, SQL_UNBIND);
  cursor_->Clear();
  Check(unbind, SQL_HANDLE_STMT, handle_);
  for (;;) {
    const SQLRETURN next = ODBC().SQLMoreResults(handle_);
    if (next == SQL_NO_DATA) return resultRows_;
    Check(next, SQL_HANDLE_STMT, handle_);
    resultRows_.push_back(CurrentRowCount());
  }
}

void TODBCCustomStatement::ExecuteImediate() {
  if (handle_ == nullptr) {
    void* connection = GetConnectionHandle();
    if (connection == nullptr) throw EDatabaseError("Connection property not assigned");
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    Check(ODBC().SQLAllocHandle(SQL_HANDLE_STMT, connection, &stmt), SQL_HANDLE_DBC, connection);
    handle_ = stmt;
  }
  commandRows_.reset();
  resultRows_.clear();
  resultsPending_ = false;
  std::string text = TextForDriver(sql_, GetDriver());
  const SQLRETURN rc =
      ODBC().SQLExecDirect(handle_, SQLText(text), static_cast<SQLINTEGER>(text.size()));
  if (rc != SQL_NO_DATA) Check(rc, SQL_HANDLE_STMT, handle_);
}

void TODBCCustomStatement::Close() {
  resultsPending_ = false;  // closing drops the results that have not been read
  if (cursor_->Active()) {
    // The driver still holds the addresses of the bound buffers: close and unbind first,
    // and free them only then, also when closing fails.
    std::exception_ptr failure;
    try {
      cursor_->Close();
    } catch (const EODBCError&) {
      failure = std::current_exception();
    }
    const SQLRETURN unbind = ODBC().SQLFreeStmt(handle_, SQL_UNBIND);
    cursor_->Clear();
    if (failure) std::rethrow_exception(failure);
    Check(unbind, SQL_HANDLE_STMT, handle_);
  } else if (handle_ != nullptr) {
    cursor_->Clear();
    Check(ODBC().SQLFreeStmt(handle_, SQL_UNBIND), SQL_HANDLE_STMT, handle_);
    Check(ODBC().SQLFreeStmt(handle_, SQL_CLOSE), SQL_HANDLE_STMT, handle_);
  }
}

std::int64_t TODBCCustomStatement::RowsAffected() const {
  if (handle_ == nullptr) return 0;
  if (commandRows_) return *commandRows_;
  return CurrentRowCount();
}

void TODBCCustomStatement::GetAttribute(std::int32_t attribute, void* value,
                                        std::int32_t bufferLength, std::int32_t* stringLength) {
  if (!prepared_) throw EDatabaseError("Cannot perform this operation on unprepared statement");
  Check(ODBC().SQLGetStmtAttr(handle_, attribute, value, bufferLength, stringLength),
        SQL_HANDLE_STMT, handle_);
}

void TODBCCustomStatement::SetAttribute(std::int32_t attribute, void* value,
                                        std::int32_t stringLength) {
  if (!prepared_) throw EDatabaseError("Cannot perform this operation on unprepared statement");
  Check(ODBC().SQLSetStmtAttr(handle_, attribute, value, stringLength), SQL_HANDLE_STMT, handle_);
}

std::string TODBCCustomStatement::ValuesReport() const {
  std::string report = "\n";
  if (params_.Count() > 0) {
    report += "Params : \n";
    for (int i = 0; i < params_.Count(); ++i)
      report += params_[i].Name() + "=" + SafeAsString(params_[i]) + "\n";
  }
  TODBCColumns& columns = cursor_->Columns();
  if (columns.Count() > 0) {
    report += "Fields : \n";
    for (int i = 0; i < columns.Count(); ++i)
      report += columns[i].Name() + "=" + SafeAsString(columns[i]) + "\n";
  }
  return report;
}

// ---- TODBCStatement ----

TODBCStatement::~TODBCStatement() {
  BeginDestroy();
  try {
    Close();
    UnPrepare();
  } catch (const std::exception&) {
    // the statement handle is freed by the base destructor
  }
  if (connection_ != nullptr) connection_->UnRegisterClient(this);
}

void TODBCStatement::SetConnection(TODBCConnection* connection) {
  if (IsCursorOpen()) throw EDatabaseError("Cannot perform this operation on an open cursor");
  if (connection == connection_) return;
  if (connection_ != nullptr) {
    UnPrepare();
    connection_->UnRegisterClient(this);
  }
  connection_ = connection;
  ForgetDriver();
  if (connection_ == nullptr) return;
  connection_->RegisterClient(this);
  SetParamsDriver(Cursor().GetDriver());
}

void* TODBCStatement::GetConnectionHandle() {
  if (connection_ == nullptr) return nullptr;
  if (!connection_->Connected()) connection_->Open();
  return connection_->Handle();
}

void TODBCStatement::ConnectionChanged(bool connected) {
  if (connected) return;
  Close();
  UnPrepare();
}

}  // namespace imp
