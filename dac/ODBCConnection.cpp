/*
 * Implements the ODBC connection: opening it through its environment's handle with an optional
 * login step, tracking the statements and data sets registered as clients, transactions by
 * switching autocommit, and information and catalog queries on the open handle. SetConnected is
 * the single path for opening and closing; it runs DoConnect or DoDisconnect under the re-entrant
 * connection lock and tells clients the new state. The queries call RequireOpen first and pass
 * each return code to Check with the handle whose diagnostics describe it. Params changes only on
 * a closed connection, or when a connect succeeds and the driver's completed string fits its
 * buffer.
 */
#include "dac/ODBCConnection.h"

#include <algorithm>
#include <memory>

#include "dac/ODBCFunctions.h"
#include "dac/ODBCStatement.h"
#include "rtl/AsciiCase.h"
#include "rtl/ResFmt.h"
#include "rtl/StrUtils.h"

namespace imp {
namespace {

// A function-local static, so the dialog object exists from its first use; SetLoginDialog replaces
// it, and an empty one makes DoConnect skip the dialog.
TLoginDialog& LoginDialog() {
  static TLoginDialog dialog;
  return dialog;
}

// Index of the line "key=..." (key compared a..z case-insensitively after trimming), or -1.

// A statement handle freed when it goes out of scope.
class TStatementHandle {
 public:
  // A failed allocation is checked against the connection handle, because no statement handle
  // exists yet to carry diagnostics.
  explicit TStatementHandle(SQLHDBC connection) {
    Check(ODBC().SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle_), SQL_HANDLE_DBC, connection);
  }
  ~TStatementHandle() { ODBC().SQLFreeHandle(SQL_HANDLE_STMT, handle_); }
  // Not copyable: two copies would free the same handle twice.
  TStatementHandle(const TStatementHandle&) = delete;
  TStatementHandle& operator=(const TStatementHandle&) = delete;
  SQLHSTMT get() const { return handle_; }

 private:
  SQLHSTMT handle_ = SQL_NULL_HSTMT;
};

}  // namespace

void SetLoginDialog(TLoginDialog dialog) { LoginDialog() = std::move(dialog); }

// ---- TODBCConnection ----

TODBCConnection::TODBCConnection(TComponent* owner) : TComponent(owner) {
  // A connection created with an environment as owner joins that environment; any other owner, or
  // none, gives the default environment.
  auto* environment = dynamic_cast<TODBCEnvironment*>(owner);
  SetEnvironment(environment != nullptr ? environment : &DefaultODBCEnvironment());
}

TODBCConnection::~TODBCConnection() {
  // Close errors are swallowed so that destruction always goes on to detach clients and leave the
  // environment.
  BeginDestroy();
  try {
    Close();
  } catch (const std::exception&) {
    // the handle is given up with the object
  }
  {
    const std::lock_guard guard(lock_);
    while (!clients_.empty()) {
      TODBCConnectionClient* client = clients_.front();
      client->ConnectionDestroyed();
      // Erased here even when ConnectionDestroyed also unregisters, so the loop ends after each
      // client has been told once.
      std::erase(clients_, client);
      std::erase(statements_, dynamic_cast<TODBCStatement*>(client));
    }
  }
  if (environment_ != nullptr) environment_->Leave(this);
}

void TODBCConnection::RequireOpen() const {
  if (!Connected()) throw EDatabaseError("Cannot perform this operation on a closed connection");
}

void TODBCConnection::RequireClosed() const {
  if (Connected()) throw EDatabaseError("Cannot perform this operation on an open connection");
}

void TODBCConnection::SetConnected(bool value) {
  const std::lock_guard guard(lock_);
  if (value == Connected()) return;
  // Iterates a copy, because a client's ConnectionChanged may register or unregister clients.
  const std::vector<TODBCConnectionClient*> clients = clients_;
  if (value) {
    if (BeforeConnect) BeforeConnect(*this);
    DoConnect();
    // On connect, clients hear of it after the handle exists; on disconnect they hear of it before
    // the handle goes, so they can close their statements while it is still valid.
    for (auto* c : clients) c->ConnectionChanged(true);
    if (AfterConnect) AfterConnect(*this);
  } else {
    if (BeforeDisconnect) BeforeDisconnect(*this);
    for (auto* c : clients) c->ConnectionChanged(false);
    DoDisconnect();
    if (AfterDisconnect) AfterDisconnect(*this);
  }
}

void TODBCConnection::SetEnvironment(TODBCEnvironment* environment) {
  const std::lock_guard guard(lock_);
  RequireClosed();
  if (environment == environment_) return;
  if (environment_ != nullptr) environment_->Leave(this);
  environment_ = environment;
  if (environment_ != nullptr) environment_->Join(this);
}

void TODBCConnection::SetParams(std::vector<std::string> params) {
  const std::lock_guard guard(lock_);
  RequireClosed();
  params_ = std::move(params);
}

void TODBCConnection::SetKeepConnection(bool value) {
  const std::lock_guard guard(lock_);
  if (value == keepConnection_) return;
  keepConnection_ = value;
  // Turning the setting off closes an open connection at once, unless a transaction is running or
  // some data set client is still active.
  if (value || !Connected() || InTransaction()) return;
  const bool busy = std::any_of(
      clients_.begin(), clients_.end(),
      [](const TODBCConnectionClient* c) { return c->IsDataSetClient() && c->ClientActive(); });
  if (!busy) Close();
}

std::uint32_t TODBCConnection::LoginTimeOut() {
  // Reads the driver's current value, which can differ from the value kept for the next connect.
  RequireOpen();
  SQLUINTEGER value = 0;
  GetAttribute(SQL_ATTR_LOGIN_TIMEOUT, &value, sizeof value, nullptr);
  return value;
}

void TODBCConnection::SetLoginTimeOut(std::uint32_t value) {
  const std::lock_guard guard(lock_);
  RequireClosed();
  loginTimeOut_ = value;
}

void TODBCConnection::DoConnect() {
  if (environment_ == nullptr)
    throw EDatabaseError("Environment property required for this operation");
  if (!environment_->Active()) environment_->Open();
  // Login edits go into a copy, so Params keeps the caller's lines unless the driver returns a
  // completed string.
  std::vector<std::string> params = params_;
  if (LoginPrompt) {
    // The dialog caption is the DSN; failing that, the FILEDSN file name without its directory,
    // e.g. "FILEDSN=/etc/odbc/sales.dsn" gives "sales.dsn".
    std::string source = Trim(ParamValue(params, "DSN"));
    if (source.empty()) {
      const std::string file = Trim(ParamValue(params, "FILEDSN"));
      source =
          file.substr(file.find_last_of('/') == std::string::npos ? 0 : file.find_last_of('/') + 1);
    }
    std::string user = ParamValue(params, "UID"), password = ParamValue(params, "PWD");
    // OnLogin takes precedence over the dialog and only receives user and password; the parameters
    // sent to the driver stay as they were.
    if (OnLogin) {
      OnLogin(*this, user, password);
    } else if (LoginDialog()) {
      if (!LoginDialog()(source, user, password)) {
        throw EDatabaseError("Operation cancelled at user's request");
      }
      SetParamValue(params, "UID", user);
      // A typed password is literal text; one left as the parameters gave it stays as is.
      if (password != ParamValue(params, "PWD")) {
        SetParamValue(params, "PWD", BraceConnectValue(password));
      }
    }
  }
  SQLHDBC dbc = SQL_NULL_HDBC;
  Check(ODBC().SQLAllocHandle(SQL_HANDLE_DBC, environment_->Handle(), &dbc), SQL_HANDLE_ENV,
        environment_->Handle());
  // Set only after SQLDriverConnect succeeds, so the cleanup below calls SQLDisconnect only on a
  // handle that holds a session.
  bool connected = false;
  try {
    // A server that takes the connection and never answers must not hang the program.
    Check(ODBC().SQLSetConnectAttr(
              dbc, SQL_ATTR_LOGIN_TIMEOUT,
              reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeOut_)), SQL_IS_UINTEGER),
          SQL_HANDLE_DBC, dbc);
    std::string text = ParamsToConnectString(params);
    // Room for the completed string; a longer one is not split into Params.
    std::vector<SQLCHAR> completed(4096, 0);
    SQLSMALLINT completedLength = 0;
    Check(ODBC().SQLDriverConnect(dbc, nullptr, SQLText(text), SQL_NTS, completed.data(),
                                  static_cast<SQLSMALLINT>(completed.size()), &completedLength,
                                  static_cast<SQLUSMALLINT>(DriverCompletion)),
          SQL_HANDLE_DBC, dbc);
    connected = true;
    const TODBCDrvType driver = GetODBCDriverType(dbc);
    // Sets a connection attribute to 1, failing the connect when the driver refuses it.
    const auto setAttr = [dbc](SQLINTEGER attribute) {
      Check(ODBC().SQLSetConnectAttr(dbc, attribute, reinterpret_cast<SQLPOINTER>(1),
                                     SQL_IS_UINTEGER),
            SQL_HANDLE_DBC, dbc);
    };
    if (driver == drvtIbmDb2) setAttr(1253);
    if (driver == drvtInformix) {
      setAttr(2262);
      setAttr(2253);
    }
    // Stored before the completed string is parsed; the catch block resets it if that step throws.
    handle_ = dbc;
    // A length that reaches the buffer size means the string was cut, so Params then keeps its
    // previous lines.
    if (completedLength > 0 && static_cast<std::size_t>(completedLength) < completed.size()) {
      params_ = ConnectStringToParams(reinterpret_cast<const char*>(completed.data()));
    }
  } catch (...) {
    // A step after the connect failed: end the server session before the handle goes.
    if (connected) ODBC().SQLDisconnect(dbc);
    ODBC().SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    handle_ = nullptr;
    throw;
  }
}

void TODBCConnection::DoDisconnect() {
  // An open transaction is rolled back before the data sets are closed and the session ends, so no
  // pending work is committed by the disconnect.
  if (InTransaction()) Rollback();
  CloseDataSets();
  Check(ODBC().SQLDisconnect(handle_), SQL_HANDLE_DBC, handle_);
  Check(ODBC().SQLFreeHandle(SQL_HANDLE_DBC, handle_), SQL_HANDLE_DBC, handle_);
  handle_ = nullptr;
}

void TODBCConnection::GetInfo(std::uint16_t infoType, void* value, std::int16_t bufferLength,
                              std::int16_t* stringLength) {
  RequireOpen();
  Check(ODBC().SQLGetInfo(handle_, infoType, value, bufferLength, stringLength), SQL_HANDLE_DBC,
        handle_);
}

std::string TODBCConnection::InfoText(std::uint16_t infoType) {
  // Zero-filled, so the result is terminated even when the driver writes nothing.
  SQLCHAR buffer[520] = {};
  GetInfo(infoType, buffer, sizeof buffer, nullptr);
  return reinterpret_cast<const char*>(buffer);
}

bool TODBCConnection::SQLDescribeParamSupported() {
  // The driver answers "Y" or "N"; any reply not starting with "Y" counts as unsupported.
  return InfoText(SQL_DESCRIBE_PARAMETER).starts_with("Y");
}

void TODBCConnection::GetAttribute(std::int32_t attribute, void* value, std::int32_t bufferLength,
                                   std::int32_t* stringLength) {
  RequireOpen();
  Check(ODBC().SQLGetConnectAttr(handle_, attribute, value, bufferLength, stringLength),
        SQL_HANDLE_DBC, handle_);
}

void TODBCConnection::SetAttribute(std::int32_t attribute, void* value, std::int32_t stringLength) {
  RequireOpen();
  Check(ODBC().SQLSetConnectAttr(handle_, attribute, value, stringLength), SQL_HANDLE_DBC, handle_);
}

std::string TODBCConnection::DriverLib() { return InfoText(SQL_DRIVER_NAME); }
std::string TODBCConnection::DBMSName() { return InfoText(SQL_DBMS_NAME); }

std::string TODBCConnection::CatalogName() {
  SQLCHAR buffer[520] = {};
  GetAttribute(SQL_ATTR_CURRENT_CATALOG, buffer, sizeof buffer, nullptr);
  return reinterpret_cast<const char*>(buffer);
}

std::string TODBCConnection::SchemaName() {
  // An empty schema term means the driver has no schemas, so no schema name is given.
  if (InfoText(SQL_SCHEMA_TERM).empty()) return "";
  const std::string user = InfoText(SQL_USER_NAME);
  return GetODBCDriverType(handle_) == drvtOracle ? AsciiUpper(user) : user;
}

// An empty reply yields the string's terminating '\0'.
char TODBCConnection::QuoteChar() { return InfoText(SQL_IDENTIFIER_QUOTE_CHAR)[0]; }

bool TODBCConnection::InTransaction() {
  SQLUINTEGER autoCommit = SQL_AUTOCOMMIT_ON;
  GetAttribute(SQL_ATTR_AUTOCOMMIT, &autoCommit, sizeof autoCommit, nullptr);
  // Autocommit off is the only sign of a transaction: StartTransaction turns it off, and Commit
  // and Rollback end the transaction and turn it back on.
  return autoCommit == SQL_AUTOCOMMIT_OFF;
}

void TODBCConnection::SetAutoCommit(bool on) {
  SetAttribute(SQL_ATTR_AUTOCOMMIT,
               reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF),
               SQL_IS_UINTEGER);
}

void TODBCConnection::StartTransaction() {
  RequireOpen();
  SetAutoCommit(false);
}

void TODBCConnection::Commit() {
  RequireOpen();
  Check(ODBC().SQLEndTran(SQL_HANDLE_DBC, handle_, SQL_COMMIT), SQL_HANDLE_DBC, handle_);
  SetAutoCommit(true);
}

void TODBCConnection::Rollback() {
  RequireOpen();
  Check(ODBC().SQLEndTran(SQL_HANDLE_DBC, handle_, SQL_ROLLBACK), SQL_HANDLE_DBC, handle_);
  SetAutoCommit(true);
}

std::vector<std::string> TODBCConnection::CatalogList(bool procedures, std::string_view schema,
                                                      const std::string& tableTypes) {
  RequireOpen();
  // The statement handle is freed on every exit, including when a Check below throws.
  const TStatementHandle stmt(handle_);
  std::string schemaText(schema), types = tableTypes;
  // An empty schema is passed as a null pointer, which means no restriction on the schema.
  SQLCHAR* schemaArg = schemaText.empty() ? nullptr : SQLText(schemaText);
  const auto schemaLength = static_cast<SQLSMALLINT>(schemaText.size());
  if (procedures) {
    Check(ODBC().SQLProcedures(stmt.get(), nullptr, 0, schemaArg, schemaLength, nullptr, 0),
          SQL_HANDLE_STMT, stmt.get());
  } else {
    Check(ODBC().SQLTables(stmt.get(), nullptr, 0, schemaArg, schemaLength, nullptr, 0,
                           SQLText(types), SQL_NTS),
          SQL_HANDLE_STMT, stmt.get());
  }
  SQLCHAR schemaColumn[520] = {}, nameColumn[520] = {};
  SQLLEN schemaInd = 0, nameInd = 0;
  // In the SQLTables and SQLProcedures result sets, column 2 holds the schema and column 3 the
  // name.
  Check(ODBC().SQLBindCol(stmt.get(), 2, SQL_C_CHAR, schemaColumn, sizeof schemaColumn, &schemaInd),
        SQL_HANDLE_STMT, stmt.get());
  Check(ODBC().SQLBindCol(stmt.get(), 3, SQL_C_CHAR, nameColumn, sizeof nameColumn, &nameInd),
        SQL_HANDLE_STMT, stmt.get());
  std::vector<std::string> list;
  for (;;) {
    const SQLRETURN rc = ODBC().SQLFetch(stmt.get());
    if (rc == SQL_NO_DATA) break;
    Check(rc, SQL_HANDLE_STMT, stmt.get());
    const std::string owner =
        schemaInd == SQL_NULL_DATA ? "" : reinterpret_cast<char*>(schemaColumn);
    const std::string name = nameInd == SQL_NULL_DATA ? "" : reinterpret_cast<char*>(nameColumn);
    // Procedures are qualified by their schema, e.g. schema "dbo" and name "GetOrders" give
    // "dbo.GetOrders"; tables always give the bare name.
    list.push_back(procedures && !owner.empty() ? owner + "." + name : name);
  }
  return list;
}

std::vector<std::string> TODBCConnection::GetStoredProcNames(std::string_view schema) {
  return CatalogList(true, schema, "");
}

std::vector<std::string> TODBCConnection::GetTableNames(TODBCTableType tableType,
                                                        std::string_view schema) {
  return CatalogList(false, schema, TableTypeText(tableType));
}

void TODBCConnection::RegisterClient(TODBCConnectionClient* client) {
  const std::lock_guard guard(lock_);
  // Registering a client twice has no effect.
  if (std::find(clients_.begin(), clients_.end(), client) != clients_.end()) return;
  clients_.push_back(client);
  if (auto* statement = dynamic_cast<TODBCStatement*>(client)) {
    const auto* owner = dynamic_cast<const TODBCConnectionClient*>(statement->Owner());
    // A statement whose owner is a data set client is counted with its data set, not in
    // statements_.
    if (owner == nullptr || !owner->IsDataSetClient()) statements_.push_back(statement);
  }
}

void TODBCConnection::UnRegisterClient(TODBCConnectionClient* client) {
  const std::lock_guard guard(lock_);
  std::erase(clients_, client);
  std::erase(statements_, dynamic_cast<TODBCStatement*>(client));
}

int TODBCConnection::DataSetCount() const {
  const std::lock_guard guard(lock_);
  return static_cast<int>(std::count_if(clients_.begin(), clients_.end(),
                                        [](const auto* c) { return c->IsDataSetClient(); }));
}

TODBCConnectionClient* TODBCConnection::DataSets(int index) const {
  const std::lock_guard guard(lock_);
  int seen = 0;
  for (auto* c : clients_) {
    // Index counts data set clients only; a negative or too large index matches none and throws.
    if (c->IsDataSetClient() && seen++ == index) return c;
  }
  throw CreateResFmt<EListError>("List index out of bounds (%d)", {index});
}

int TODBCConnection::StatementCount() const {
  const std::lock_guard guard(lock_);
  return static_cast<int>(statements_.size());
}

TODBCStatement* TODBCConnection::Statements(int index) const {
  const std::lock_guard guard(lock_);
  if (index < 0 || static_cast<std::size_t>(index) >= statements_.size()) {
    throw CreateResFmt<EListError>("List index out of bounds (%d)", {index});
  }
  return statements_[static_cast<std::size_t>(index)];
}

void TODBCConnection::CloseDataSets() {
  const std::lock_guard guard(lock_);
  // Iterates a copy, because closing a client may unregister it.
  for (auto* c : std::vector(clients_)) {
    if (c->IsDataSetClient() && c->ClientActive()) c->CloseClient();
  }
}

}  // namespace imp
