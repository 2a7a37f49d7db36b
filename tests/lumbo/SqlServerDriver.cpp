// The statement-aware driver manager of SqlServerDriver.h.
#include "tests/lumbo/SqlServerDriver.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace imp::lumbotest {
namespace {

// A column binding as SQLBindCol gave it: the C type to convert to, the caller's buffer and its
// length, and where each Fetch writes the length or NULL indicator.
struct TBound {
  SQLSMALLINT cType;
  SQLPOINTER buffer;
  SQLLEN length;
  SQLLEN* indicator;
};

// Per-handle state: the last text set, the result chosen for it, whether a cursor is open, and the
// index of the next row to fetch. It also holds bindings by 1-based column number and the
// diagnostics GetDiagRec reports for this handle.
struct TStatement {
  std::string sql;
  TResult result;
  bool open = false;
  std::size_t row = 0;
  std::map<SQLUSMALLINT, TBound> bound;
  std::vector<fake::Diag> diags;
};

// Set by the constructor and cleared by the destructor. The handlers reach Answers, Sent and the
// other settings only through it, so one instance serves at a time.
TSqlServerDriver* g_driver = nullptr;
// Keyed by handle address; only statement handles have an entry.
std::map<SQLHANDLE, std::unique_ptr<TStatement>> g_statements;
// One distinct allocation per handle gives each handle a unique address. Neither FreeHandle nor
// the destructor releases these, so no address is reused for a later handle.
std::vector<std::unique_ptr<char>> g_handles;
// Diagnostics for every handle that is not a live statement, filled by a failed connect.
std::vector<fake::Diag> g_connectDiags;

// at() throws for a handle that is not a live statement, for example one already freed.
TStatement& Stmt(SQLHANDLE handle) { return *g_statements.at(handle); }

// Environment, connection and statement handles all get a fresh address; only a statement handle
// also gets a TStatement.
SQLRETURN AllocHandle(SQLSMALLINT type, SQLHANDLE, SQLHANDLE* out) {
  g_handles.push_back(std::make_unique<char>());
  *out = g_handles.back().get();
  if (type == SQL_HANDLE_STMT) g_statements[*out] = std::make_unique<TStatement>();
  return SQL_SUCCESS;
}
// Erasing does nothing for handles that are not statements.
SQLRETURN FreeHandle(SQLSMALLINT, SQLHANDLE handle) {
  g_statements.erase(handle);
  return SQL_SUCCESS;
}
SQLRETURN SetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }
// Records the connection string, read as NUL-terminated whatever length was passed. It then fails
// with ConnectFailure when that is set, and otherwise returns an empty completed string.
SQLRETURN DriverConnect(SQLHDBC, SQLHWND, SQLCHAR* in, SQLSMALLINT, SQLCHAR* out, SQLSMALLINT,
                        SQLSMALLINT* len, SQLUSMALLINT) {
  g_driver->ConnectStrings.emplace_back(reinterpret_cast<const char*>(in));
  if (g_driver->ConnectFailure) {
    // Replaces earlier connect diagnostics, so GetDiagRec reports only this failure.
    g_connectDiags = {*g_driver->ConnectFailure};
    return SQL_ERROR;
  }
  out[0] = 0;
  if (len != nullptr) *len = 0;
  return SQL_SUCCESS;
}
SQLRETURN Disconnect(SQLHDBC) { return SQL_SUCCESS; }
// SQL_DRIVER_NAME answers with DriverName, and three other info types answer with fixed text.
// Every other type gets an empty string.
SQLRETURN GetInfo(SQLHDBC, SQLUSMALLINT info, SQLPOINTER value, SQLSMALLINT, SQLSMALLINT* length) {
  const std::string text = info == SQL_DRIVER_NAME             ? g_driver->DriverName
                           : info == SQL_DBMS_NAME             ? "Microsoft SQL Server"
                           : info == SQL_DRIVER_VER            ? "01.04.0000"
                           : info == SQL_SEARCH_PATTERN_ESCAPE ? "\\"
                                                               : "";
  std::strcpy(static_cast<char*>(value), text.c_str());
  if (length != nullptr) *length = static_cast<SQLSMALLINT>(text.size());
  return SQL_SUCCESS;
}
// Autocommit on is reported for whichever attribute is asked.
SQLRETURN GetConnectAttr(SQLHDBC, SQLINTEGER, SQLPOINTER value, SQLINTEGER, SQLINTEGER*) {
  *static_cast<SQLUINTEGER*>(value) = SQL_AUTOCOMMIT_ON;
  return SQL_SUCCESS;
}
SQLRETURN SetConnectAttr(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }
SQLRETURN EndTran(SQLSMALLINT, SQLHANDLE, SQLSMALLINT) { return SQL_SUCCESS; }
// A live statement handle uses its own records; any other handle, including the connection, uses
// g_connectDiags. n is 1-based: with one record, n=1 returns it and n=2 returns SQL_NO_DATA,
// ending the caller's loop.
SQLRETURN GetDiagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT n, SQLCHAR* state,
                     SQLINTEGER* native, SQLCHAR* text, SQLSMALLINT, SQLSMALLINT* length) {
  const std::vector<fake::Diag>& diags = type == SQL_HANDLE_STMT && g_statements.count(handle) != 0
                                             ? Stmt(handle).diags
                                             : g_connectDiags;
  if (n < 1 || static_cast<std::size_t>(n) > diags.size()) return SQL_NO_DATA;
  const fake::Diag& d = diags[static_cast<std::size_t>(n - 1)];
  std::strcpy(reinterpret_cast<char*>(state), d.state.c_str());
  *native = d.native;
  std::strcpy(reinterpret_cast<char*>(text), d.text.c_str());
  if (length != nullptr) *length = static_cast<SQLSMALLINT>(d.text.size());
  return SQL_SUCCESS;
}

// The markers of a text that the driver would count: "?" outside apostrophes.
SQLSMALLINT CountMarkers(const std::string& sql) {
  // A doubled apostrophe toggles twice, so 'it''s ?' still hides its marker. "values (?, '?')"
  // counts 1.
  SQLSMALLINT count = 0;
  bool quoted = false;
  for (const char c : sql) {
    if (c == '\'') quoted = !quoted;
    if (c == '?' && !quoted) ++count;
  }
  return count;
}

// Only stores the text; it reaches Sent when Run executes it. SQL_NTS means the text is
// NUL-terminated.
SQLRETURN Prepare(SQLHSTMT handle, SQLCHAR* text, SQLINTEGER length) {
  TStatement& s = Stmt(handle);
  s.sql = length == SQL_NTS
              ? std::string(reinterpret_cast<const char*>(text))
              : std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
  return SQL_SUCCESS;
}
// The count is taken from the stored text on every call.
SQLRETURN NumParams(SQLHSTMT handle, SQLSMALLINT* count) {
  *count = CountMarkers(Stmt(handle).sql);
  return SQL_SUCCESS;
}
// Every parameter is described as a nullable varchar of 250.
SQLRETURN DescribeParam(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT* type, SQLULEN* size,
                        SQLSMALLINT* digits, SQLSMALLINT* nullable) {
  *type = SQL_VARCHAR;
  *size = 250;
  *digits = 0;
  *nullable = SQL_NULLABLE;
  return SQL_SUCCESS;
}
// Parameters are accepted and ignored, so no bound value appears in the recorded text.
SQLRETURN BindParameter(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN,
                        SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*) {
  return SQL_SUCCESS;
}
// The first varchar(n) of a text with n beyond the 8000 bytes SQL Server takes, or 0.
long OversizedVarchar(const std::string& sql) {
  // atol reads the digits after "varchar(", so "varchar(max)" gives 0 and is never counted.
  // "varchar(9000)" returns 9000, while "varchar(8000)" passes.
  const std::string type = "varchar(";
  for (std::size_t at = sql.find(type); at != std::string::npos; at = sql.find(type, at + 1)) {
    const long n = std::atol(sql.c_str() + at + type.size());
    if (n > 8000) return n;
  }
  return 0;
}

// Records the text, then clears the previous result and cursor. It then either refuses an
// oversized varchar with error 131 or takes the result of the first matching answer.
SQLRETURN Run(TStatement& s) {
  g_driver->Sent.push_back(s.sql);
  // Cleared before the size check, so a refused statement leaves no cursor from an earlier
  // execution.
  s.result = {};
  s.open = false;
  // As the server refuses it (error 131).
  if (const long n = OversizedVarchar(s.sql)) {
    s.diags = {{"42000", 131,
                "[FreeTDS][SQL Server]The size (" + std::to_string(n) +
                    ") given to the type 'varchar' exceeds the maximum allowed for any data "
                    "type (8000)."}};
    return SQL_ERROR;
  }
  // The order of Answers matters: the first match wins, and an empty contains matches every
  // statement.
  for (const TAnswer& answer : g_driver->Answers) {
    if (s.sql.find(answer.contains) != std::string::npos) {
      s.result = answer.result;
      break;
    }
  }
  // A matched answer without columns, like no match at all, opens no cursor, so NumResultCols
  // reports 0.
  s.open = !s.result.columns.empty();
  s.row = 0;
  return SQL_SUCCESS;
}
SQLRETURN Execute(SQLHSTMT handle) { return Run(Stmt(handle)); }
// Prepare and Run together; the text is recorded once, by Run.
SQLRETURN ExecDirect(SQLHSTMT handle, SQLCHAR* text, SQLINTEGER length) {
  Prepare(handle, text, length);
  return Run(Stmt(handle));
}
SQLRETURN ParamData(SQLHSTMT, SQLPOINTER*) { return SQL_SUCCESS; }
SQLRETURN PutData(SQLHSTMT, SQLPOINTER, SQLLEN) { return SQL_SUCCESS; }
SQLRETURN NumResultCols(SQLHSTMT handle, SQLSMALLINT* count) {
  const TStatement& s = Stmt(handle);
  *count = s.open ? static_cast<SQLSMALLINT>(s.result.columns.size()) : 0;
  return SQL_SUCCESS;
}
// Closes the cursor and reports that no further result set follows.
SQLRETURN MoreResults(SQLHSTMT handle) {
  Stmt(handle).open = false;
  return SQL_NO_DATA;
}
SQLRETURN DescribeCol(SQLHSTMT handle, SQLUSMALLINT n, SQLCHAR* name, SQLSMALLINT,
                      SQLSMALLINT* nameLength, SQLSMALLINT* type, SQLULEN* size,
                      SQLSMALLINT* digits, SQLSMALLINT* nullable) {
  // n is 1-based, and at() throws for a column beyond the result. Every column is reported as
  // nullable.
  const TColumn& c = Stmt(handle).result.columns.at(n - 1u);
  std::strcpy(reinterpret_cast<char*>(name), c.name.c_str());
  if (nameLength != nullptr) *nameLength = static_cast<SQLSMALLINT>(c.name.size());
  *type = c.type;
  *size = c.size;
  *digits = c.digits;
  *nullable = SQL_NULLABLE;
  return SQL_SUCCESS;
}
SQLRETURN ColAttribute(SQLHSTMT, SQLUSMALLINT, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*,
                       SQLLEN* numeric) {
  *numeric = 0;
  return SQL_SUCCESS;
}
SQLRETURN BindCol(SQLHSTMT handle, SQLUSMALLINT n, SQLSMALLINT cType, SQLPOINTER buffer,
                  SQLLEN length, SQLLEN* indicator) {
  // Binding a column again replaces the earlier binding. Bindings persist across executions until
  // FreeStmt with SQL_UNBIND.
  Stmt(handle).bound[n] = {cType, buffer, length, indicator};
  return SQL_SUCCESS;
}

// Reads fixed offsets of "YYYY-MM-DD hh:mm:ss.fff". The milliseconds become the ODBC fraction in
// nanoseconds, so ".250" gives 250000000.
SQL_TIMESTAMP_STRUCT ParseTimestamp(const std::string& text) {
  SQL_TIMESTAMP_STRUCT ts{};
  const auto part = [&](std::size_t at, std::size_t n) {
    return std::atoi(text.substr(at, n).c_str());
  };
  ts.year = static_cast<SQLSMALLINT>(part(0, 4));
  ts.month = static_cast<SQLUSMALLINT>(part(5, 2));
  ts.day = static_cast<SQLUSMALLINT>(part(8, 2));
  ts.hour = static_cast<SQLUSMALLINT>(part(11, 2));
  ts.minute = static_cast<SQLUSMALLINT>(part(14, 2));
  ts.second = static_cast<SQLUSMALLINT>(part(17, 2));
  ts.fraction = static_cast<SQLUINTEGER>(part(20, 3)) * 1000000u;
  return ts;
}

// Converts one value into a buffer of the asked C type; false when text was cut.
bool Convert(const std::string& value, SQLSMALLINT cType, SQLPOINTER buffer, SQLLEN length,
             SQLLEN* indicator) {
  // The numeric and timestamp types parse the text and set the indicator to the C type's size;
  // they never report a cut.
  switch (cType) {
    case SQL_C_SLONG:
      *static_cast<SQLINTEGER*>(buffer) = static_cast<SQLINTEGER>(std::atol(value.c_str()));
      *indicator = sizeof(SQLINTEGER);
      return true;
    case SQL_C_SSHORT:
      *static_cast<SQLSMALLINT*>(buffer) = static_cast<SQLSMALLINT>(std::atoi(value.c_str()));
      *indicator = sizeof(SQLSMALLINT);
      return true;
    case SQL_C_DOUBLE:
      *static_cast<double*>(buffer) = std::strtod(value.c_str(), nullptr);
      *indicator = sizeof(double);
      return true;
    case SQL_C_TYPE_TIMESTAMP:
      *static_cast<SQL_TIMESTAMP_STRUCT*>(buffer) = ParseTimestamp(value);
      *indicator = sizeof(SQL_TIMESTAMP_STRUCT);
      return true;
    // Any other C type is treated as character data. Up to length-1 bytes are copied and
    // NUL-terminated, and the indicator gets the full text length. Example: "abcdef" into length 4
    // writes "abc", sets the indicator to 6 and returns false.
    default: {
      // A length of 0 copies nothing, so a non-empty value reports a cut.
      const std::size_t room = length > 0 ? static_cast<std::size_t>(length) - 1 : 0;
      const std::size_t copy = std::min(room, value.size());
      if (length > 0) {
        std::memcpy(buffer, value.data(), copy);
        static_cast<char*>(buffer)[copy] = 0;
      }
      *indicator = static_cast<SQLLEN>(value.size());
      return copy == value.size();
    }
  }
}

// Fills every bound column from the next row. It returns SQL_NO_DATA when no cursor is open or the
// rows are used up.
SQLRETURN Fetch(SQLHSTMT handle) {
  TStatement& s = Stmt(handle);
  if (!s.open || s.row >= s.result.rows.size()) return SQL_NO_DATA;
  const TRow& row = s.result.rows[s.row++];
  bool whole = true;
  for (const auto& [n, b] : s.bound) {
    const auto& value = row.at(n - 1u);
    // NULL sets SQL_NULL_DATA and leaves the buffer as it was.
    if (!value) {
      *b.indicator = SQL_NULL_DATA;
      continue;
    }
    // Convert comes first in the condition, so every column is still converted after an earlier
    // one was cut.
    whole = Convert(*value, b.cType, b.buffer, b.length, b.indicator) && whole;
  }
  if (whole) return SQL_SUCCESS;
  // A cut gives the 01004 record and SQL_SUCCESS_WITH_INFO; the row still counts as fetched.
  s.diags = {{"01004", 0, "[FreeTDS][SQL Server]String data, right truncated"}};
  return SQL_SUCCESS_WITH_INFO;
}
SQLRETURN GetData(SQLHSTMT handle, SQLUSMALLINT n, SQLSMALLINT cType, SQLPOINTER buffer,
                  SQLLEN length, SQLLEN* indicator) {
  const TStatement& s = Stmt(handle);
  // Reads the row last fetched, so it must follow a successful Fetch. Unlike Fetch, it sets no
  // diagnostics on a cut.
  const auto& value = s.result.rows.at(s.row - 1).at(n - 1u);
  if (!value) {
    *indicator = SQL_NULL_DATA;
    return SQL_SUCCESS;
  }
  return Convert(*value, cType, buffer, length, indicator) ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
}
SQLRETURN FreeStmt(SQLHSTMT handle, SQLUSMALLINT option) {
  // Options other than SQL_UNBIND and SQL_CLOSE, such as SQL_DROP, change nothing here.
  if (option == SQL_UNBIND) Stmt(handle).bound.clear();
  if (option == SQL_CLOSE) Stmt(handle).open = false;
  return SQL_SUCCESS;
}
SQLRETURN CloseCursor(SQLHSTMT handle) {
  Stmt(handle).open = false;
  return SQL_SUCCESS;
}
SQLRETURN RowCount(SQLHSTMT handle, SQLLEN* rows) {
  *rows = Stmt(handle).open ? -1 : 0;
  return SQL_SUCCESS;
}
SQLRETURN StmtAttr(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }

TODBCFunctions Table() {
  // Fills the function table with the handlers above. Entries not assigned keep the defaults of
  // TODBCFunctions.
  TODBCFunctions t;
  t.SQLAllocHandle = AllocHandle;
  t.SQLFreeHandle = FreeHandle;
  t.SQLSetEnvAttr = SetEnvAttr;
  t.SQLDriverConnect = DriverConnect;
  t.SQLDisconnect = Disconnect;
  t.SQLGetInfo = GetInfo;
  t.SQLGetConnectAttr = GetConnectAttr;
  t.SQLSetConnectAttr = SetConnectAttr;
  t.SQLEndTran = EndTran;
  t.SQLGetDiagRec = GetDiagRec;
  t.SQLPrepare = Prepare;
  t.SQLNumParams = NumParams;
  t.SQLDescribeParam = DescribeParam;
  t.SQLBindParameter = BindParameter;
  t.SQLExecute = Execute;
  t.SQLExecDirect = ExecDirect;
  t.SQLParamData = ParamData;
  t.SQLPutData = PutData;
  t.SQLNumResultCols = NumResultCols;
  t.SQLMoreResults = MoreResults;
  t.SQLDescribeCol = DescribeCol;
  t.SQLColAttribute = ColAttribute;
  t.SQLBindCol = BindCol;
  t.SQLFetch = Fetch;
  t.SQLGetData = GetData;
  t.SQLFreeStmt = FreeStmt;
  t.SQLCloseCursor = CloseCursor;
  t.SQLRowCount = RowCount;
  t.SQLSetStmtAttr = StmtAttr;
  return t;
}

}  // namespace

// override_ receives the handler table, and g_driver lets those handlers reach this instance's
// settings and records.
TSqlServerDriver::TSqlServerDriver() : override_(Table()) { g_driver = this; }

TSqlServerDriver::~TSqlServerDriver() {
  // Drops every statement and connect diagnostic so the next driver starts empty; the handle
  // allocations are kept.
  g_driver = nullptr;
  g_statements.clear();
  g_connectDiags.clear();
}

}  // namespace imp::lumbotest
