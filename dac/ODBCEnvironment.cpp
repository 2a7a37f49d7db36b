// TODBCEnvironment: the ODBC environment handle, its connections and the driver manager's
// lists of data sources and drivers; the process-wide "Default" environment.
#include <algorithm>
#include <memory>

#include "dac/ODBCConnection.h"
#include "dac/ODBCFunctions.h"

namespace imp {
namespace {

// One item of a comma text: quoted when it holds a blank, comma or quote.
std::string CommaItem(const std::string& item) {
  if (item.find_first_of(" ,\"") == std::string::npos && !item.empty()) return item;
  std::string out = "\"";
  for (const char c : item) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

}  // namespace

TODBCEnvironment::TODBCEnvironment(TComponent* owner) : TComponent(owner) { CheckODBCLoaded(); }

TODBCEnvironment::~TODBCEnvironment() {
  BeginDestroy();
  // Each connection gets its own try: one that cannot disconnect (the server is gone)
  // neither stops the others nor leaves the destructor.
  for (TODBCConnection* c : std::vector(connections_)) {
    try {
      c->Close();
    } catch (const std::exception&) {
      // its handle is given up with this environment
    }
  }
  if (handle_ != nullptr) ODBC().SQLFreeHandle(SQL_HANDLE_ENV, handle_);
  handle_ = nullptr;
  for (TODBCConnection* c : connections_) c->environment_ = nullptr;
  connections_.clear();
}

void TODBCEnvironment::SetActive(bool value) {
  const std::lock_guard guard(lock_);
  if (value == Active()) return;
  if (value) {
    SQLHENV env = SQL_NULL_HENV;
    Check(ODBC().SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env), SQL_HANDLE_ENV,
          SQL_NULL_HANDLE);
    const SQLRETURN rc = ODBC().SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION,
                                              reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQLSucceeded(rc)) {
      const EODBCError error(SQL_HANDLE_ENV, env, rc);
      ODBC().SQLFreeHandle(SQL_HANDLE_ENV, env);
      throw error;
    }
    handle_ = env;
    return;
  }
  for (auto it = connections_.rbegin(); it != connections_.rend(); ++it) {
    if ((*it)->Connected()) (*it)->SetConnected(false);
  }
  Check(ODBC().SQLFreeHandle(SQL_HANDLE_ENV, handle_), SQL_HANDLE_ENV, handle_);
  handle_ = nullptr;
}

int TODBCEnvironment::ConnectionCount() const {
  const std::lock_guard guard(lock_);
  return static_cast<int>(connections_.size());
}

TODBCConnection* TODBCEnvironment::Connections(int index) const {
  const std::lock_guard guard(lock_);
  return connections_.at(static_cast<std::size_t>(index));
}

void TODBCEnvironment::GetAttribute(std::int32_t attribute, void* value, std::int32_t bufferLength,
                                    std::int32_t* stringLength) const {
  if (!Active()) throw EDatabaseError("Cannot perform this operation on an inactive environment");
  Check(ODBC().SQLGetEnvAttr(handle_, attribute, value, bufferLength, stringLength), SQL_HANDLE_ENV,
        handle_);
}

void TODBCEnvironment::SetAttribute(std::int32_t attribute, void* value,
                                    std::int32_t stringLength) {
  if (!Active()) throw EDatabaseError("Cannot perform this operation on an inactive environment");
  const std::lock_guard guard(lock_);
  if (std::any_of(connections_.begin(), connections_.end(),
                  [](const TODBCConnection* c) { return c->Connected(); })) {
    throw EDatabaseError("Cannot perform this operation while at least one connection is active");
  }
  Check(ODBC().SQLSetEnvAttr(handle_, attribute, value, stringLength), SQL_HANDLE_ENV, handle_);
}

void TODBCEnvironment::CloseConnections() {
  const std::lock_guard guard(lock_);
  for (TODBCConnection* c : std::vector(connections_)) {
    if (c->Connected()) c->Close();
  }
}

std::vector<std::string> TODBCEnvironment::GetDataSourceNames(TODBCDataSourceType type) const {
  const std::lock_guard guard(lock_);
  std::vector<std::string> list;
  if (type == dsFile || !Active()) return list;
  SQLUSMALLINT direction = type == dsUser     ? SQL_FETCH_FIRST_USER
                           : type == dsSystem ? SQL_FETCH_FIRST_SYSTEM
                                              : SQL_FETCH_FIRST;
  for (;;) {
    SQLCHAR name[128] = {}, description[1024] = {};
    SQLSMALLINT nameLength = 0, descriptionLength = 0;
    const SQLRETURN rc = ODBC().SQLDataSources(handle_, direction, name, sizeof name, &nameLength,
                                               description, sizeof description, &descriptionLength);
    if (!SQLSucceeded(rc)) break;
    list.push_back(CommaItem(reinterpret_cast<char*>(name)) + "," +
                   CommaItem(reinterpret_cast<char*>(description)));
    direction = SQL_FETCH_NEXT;
  }
  return list;
}

std::vector<std::string> TODBCEnvironment::GetDriverNames() const {
  const std::lock_guard guard(lock_);
  std::vector<std::string> list;
  if (!Active()) return list;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  for (;;) {
    SQLCHAR description[1024] = {};
    SQLSMALLINT length = 0, attributesLength = 0;
    const SQLRETURN rc = ODBC().SQLDrivers(handle_, direction, description, sizeof description,
                                           &length, nullptr, 0, &attributesLength);
    if (!SQLSucceeded(rc)) break;
    list.emplace_back(reinterpret_cast<char*>(description));
    direction = SQL_FETCH_NEXT;
  }
  return list;
}

void TODBCEnvironment::Join(TODBCConnection* connection) {
  const std::lock_guard guard(lock_);
  connections_.push_back(connection);
}

void TODBCEnvironment::Leave(TODBCConnection* connection) {
  const std::lock_guard guard(lock_);
  std::erase(connections_, connection);
}

TODBCEnvironment& DefaultODBCEnvironment() {
  static const std::unique_ptr<TODBCEnvironment> environment = [] {
    auto env = std::make_unique<TODBCEnvironment>();
    env->SetName("Default");
    env->Open();
    return env;
  }();
  return *environment;
}

}  // namespace imp
