#pragma once
// TScript of unit Script: runs the Pascal Script blocks of conversion scripts with the
// vocabulary of script functions over a database. Runs in the process are serialised by one
// re-entrant lock; a host is made by its caller for one text or block list, one thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "rtl/StringList.h"
#include "rtl/Variant.h"

namespace imp {

class TDACDatabase;
class TDACParams;
class TDACQuery;
class TDACTransaction;
class TODBCQuery;
class TPascalScript;
class TZulDictionary;

// Lets the window handle its pending messages during long work; set at start-up.
void SetProcessMessagesHook(std::function<void()> hook);

// The next temporary-table number: "GET_GEN_ID" with NAME "TMPTABLE_ID" and INC 1, in a
// transaction of its own ("read_committed,rec_version,nowait") that is committed.
std::int64_t GetTempTableID(TDACDatabase& database);

namespace script {

struct TScriptResult {
  // 0 success, 9999 output beginning "ERROR:", 1..127 run-time error, 65536 - n for n
  // compiler messages (1 when there are none).
  std::uint16_t ResultCode = 0;
  std::string ResultString;
};

struct TErrorPosition {
  std::int32_t Line = 0;
  std::int32_t Position = 0;
};

struct TFieldResult {
  std::string AsString;
  std::int32_t AsInteger = 0;
  double AsFloat = 0;
  double AsDate = 0;
  std::int64_t AsLargeInt = 0;
  // A whole number beyond the Integer range: the error that reading AsInteger raises.
  std::string AsIntegerError;
};

struct TScriptParam {
  Variant Name, IsNull, Value, AsString;
};

// A script made a temporary table: the name it asked for and the table's real name.
using TScriptCreateTmpTable =
    std::function<void(const std::string& oldName, const std::string& newName)>;

// Line and column (from 1) of the character after the first pos characters; 1,1 when pos
// reaches the end of the text.
TErrorPosition GetErrorPosition(std::string_view script, int pos);

class TScript {
 public:
  TScript();
  ~TScript();
  TScript(const TScript&) = delete;
  TScript& operator=(const TScript&) = delete;

  // One run of a block; script errors come back as the result code and text. params (not
  // owned, may be nullptr) are the run's parameters; constants, when given, replace the
  // Name=Value lines made into string constants.
  TScriptResult ExecuteScript(std::string_view scriptCode, TDACParams* params,
                              const TStringList* constants = nullptr);
  // Replaces every tag section of str by the output of its block; a failing block raises
  // Exception with its result text.
  std::string ExecuteScripts(std::string_view str, std::string_view scriptTag, TDACParams* params,
                             const TStringList* constants = nullptr);

  // The script functions. Handles are those DS_Execute returned in the current run; any
  // other raises Exception "Invalid data set handle: n".
  std::string ExecuteQuery(std::string_view sql);
  int DS_Execute(std::string_view sql);
  void DS_Free(int handle);
  bool DS_EOF(int handle);
  bool DS_BOF(int handle);
  void DS_Next(int handle);
  // A whole-number field fills AsInteger and AsLargeInt; beyond the Integer range AsInteger
  // holds no value and AsIntegerError "<value> of field '<name>' is outside the Integer
  // range ...", which the script meets when it reads AsInteger.
  TFieldResult DS_GetFieldByName(int handle, std::string_view fieldName);
  bool GetParamIsNull(std::string_view name) const;
  std::string GetParamValue(std::string_view name) const;
  void SetParamValue(std::string_view name, const Variant& value);
  // Exception 'Param "NAME" not found.' when missing.
  TScriptParam GetParam(std::string_view name) const;
  bool FindParam(std::string_view name) const;
  std::string GetSelectedStores(int user);
  // Exception "Diferent table and alias items count." for lists of unequal length.
  std::string GetTableFields(std::string_view tableName, std::string_view alias);
  std::string CreateTempTable(std::string_view tableName, std::string_view field,
                              std::string_view values);
  static std::string StrReplace(std::string_view s, std::string_view oldPattern,
                                std::string_view newPattern, bool replaceAll, bool ignoreCase);
  void ShowMessage_(std::string_view text);
  // The whole count: the script's Integer result raises when the count is beyond it.
  std::int64_t RowsAffected() const;
  std::int64_t GenID(std::string_view name, int increment);
  // Frees every data set that DS_Execute made.
  void ClearList();

  // Not owned: database and transaction of every statement the script runs, the query the
  // script belongs to (for RowsAffected) and a dictionary kept for the callers.
  TDACDatabase* Database = nullptr;
  TDACTransaction* Transaction = nullptr;
  TODBCQuery* Query = nullptr;
  TZulDictionary* ScriptDic = nullptr;
  TScriptCreateTmpTable OnCreateTmpTable;
  // Name=Value lines made into string constants of every run.
  TStringList Constants;

 private:
  // Constants, types, then the 28 functions in their fixed order.
  void RegisterScriptVocabulary(TPascalScript& engine);
  void RegisterFunctions(TPascalScript& engine);
  TDACQuery& DataSet(int handle);
  TDACDatabase& RequireDatabase() const;

  std::string ResultVar;
  TDACParams* ScripTDACParams = nullptr;
  std::map<int, std::unique_ptr<TDACQuery>> QueryList;
  int lastHandle_ = 0;
};

}  // namespace script
}  // namespace imp
