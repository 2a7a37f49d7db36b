#include "dac/ODBCApi.h"

#include <dlfcn.h>

#include <cstring>

#include "dac/ODBCFunctions.h"
#include "rtl/ResFmt.h"

namespace imp {
namespace {

void* g_library = nullptr;
TODBCFunctions g_libraryTable;
const TODBCFunctions* g_override = nullptr;

// Diagnostic buffers: 256 characters of up to four UTF-8 bytes each.
constexpr SQLSMALLINT kDiagTextBytes = 1024;

void* GetODBCProc(void* library, const char* name) {
  dlerror();
  void* address = dlsym(library, name);
  if (address == nullptr) {
    const char* reason = dlerror();
    throw EOSError(reason != nullptr ? reason : std::string("Entry point ") + name + " not found");
  }
  return address;
}

void BindEntryPoints(void* library) {
#define IMP_ODBC_BIND(name) \
  g_libraryTable.name = reinterpret_cast<decltype(&::name)>(GetODBCProc(library, #name));
  IMP_ODBC_FUNCTIONS(IMP_ODBC_BIND)
#undef IMP_ODBC_BIND
}

// Appends one record in the layout of the exception message.
void AppendRecord(std::string& message, const char* state, SQLINTEGER native, const char* text) {
  message += text;
  message += "\r\nSQLSTATE : ";
  message += state;
  message += "\r\nNative error code: ";
  message += std::to_string(native);
  message += "\r\n";
}

struct TRawDiag {
  SQLRETURN rc;
  SQLCHAR state[8];
  SQLINTEGER native;
  SQLCHAR text[kDiagTextBytes];
};

TRawDiag ReadDiag(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT number) {
  TRawDiag d{};
  if (ODBC().SQLGetDiagRec == nullptr) {
    d.rc = SQL_NO_DATA;
    return d;
  }
  d.rc = ODBC().SQLGetDiagRec(handleType, handle, number, d.state, &d.native, d.text,
                              kDiagTextBytes, nullptr);
  d.state[sizeof d.state - 1] = 0;
  d.text[kDiagTextBytes - 1] = 0;
  return d;
}

// The message of a return code that carries no records; empty for SQL_SUCCESS_WITH_INFO
// and SQL_ERROR.
std::string ReturnCodeText(SQLRETURN rc) {
  switch (rc) {
    case SQL_SUCCESS_WITH_INFO:
    case SQL_ERROR: return "";
    case SQL_STILL_EXECUTING: return "Still executing";
    case SQL_NEED_DATA: return "Need data";
    case SQL_NO_DATA: return "No data found";
    case SQL_INVALID_HANDLE: return "Invalid handle";
    default: return "Unknown return code: " + std::to_string(rc);
  }
}

std::string NoDiagnosticsText(SQLRETURN rc) {
  return "ODBC Return Code: " + std::to_string(rc) + "\r\nNo ODBC diagnostic info available";
}

const char* AsText(const SQLCHAR* bytes) { return reinterpret_cast<const char*>(bytes); }

}  // namespace

const TODBCFunctions& ODBC() { return g_override != nullptr ? *g_override : g_libraryTable; }

void LoadODBCFrom(const std::vector<std::string>& names) {
  if (g_library != nullptr) return;
  for (const auto& name : names) {
    void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) continue;
    try {
      BindEntryPoints(library);
    } catch (...) {
      g_libraryTable = TODBCFunctions{};
      dlclose(library);
      throw;
    }
    g_library = library;
    return;
  }
  throw CreateResFmt<EDatabaseError>("ODBC library %s not found in the path",
                                     {names.empty() ? std::string() : names.front()});
}

bool ODBCLoaded() {
  if (g_override != nullptr || g_library != nullptr) return true;
  try {
    LoadODBCFrom({kODBCLibraryName, "libodbc.so"});
  } catch (const EDatabaseError&) {
    return false;
  }
  return true;
}

void CheckODBCLoaded() {
  if (!ODBCLoaded()) {
    throw CreateResFmt<EDatabaseError>("ODBC library %s not found in the path", {kODBCLibraryName});
  }
}

void UnloadODBC() {
  if (g_library == nullptr) return;
  g_libraryTable = TODBCFunctions{};
  dlclose(g_library);
  g_library = nullptr;
}

TODBCFunctionsOverride::TODBCFunctionsOverride(const TODBCFunctions& functions)
    : previous_(g_override), table_(functions) {
  g_override = &table_;
}

TODBCFunctionsOverride::~TODBCFunctionsOverride() { g_override = previous_; }

EODBCError::EODBCError(std::int16_t handleType, void* handle, std::int16_t retCode)
    : EDatabaseError(""), retCode_(retCode) {
  std::string message = ReturnCodeText(retCode);
  if (retCode == SQL_SUCCESS_WITH_INFO || retCode == SQL_ERROR) {
    for (SQLSMALLINT n = 1;; ++n) {
      const TRawDiag d = ReadDiag(handleType, handle, n);
      if (!SQLSucceeded(d.rc)) break;
      diagRecs_.emplace_back(AsText(d.state), d.native, AsText(d.text));
      AppendRecord(message, AsText(d.state), d.native, AsText(d.text));
    }
  }
  if (message.empty()) message = NoDiagnosticsText(retCode);
  SetMessage(message);
}

void RaiseODBCError(std::int16_t handleType, void* handle, std::int16_t retCode) {
  throw EODBCError(handleType, handle, retCode);
}

std::string ODBCErrorText(std::int16_t handleType, void* handle, std::int16_t retCode) {
  std::string message = ReturnCodeText(retCode);
  if (retCode == SQL_SUCCESS_WITH_INFO || retCode == SQL_ERROR) {
    for (SQLSMALLINT n = 1;; ++n) {
      const TRawDiag d = ReadDiag(handleType, handle, n);
      if (n == 1 && d.rc == SQL_INVALID_HANDLE) throw Exception("Invalid handleType");
      if (d.rc != SQL_SUCCESS) break;
      AppendRecord(message, AsText(d.state), d.native, AsText(d.text));
    }
  }
  if (message.empty()) message = NoDiagnosticsText(retCode);
  return message;
}

}  // namespace imp
