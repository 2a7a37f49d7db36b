// The script functions that reach tables and generators: stores, temporary tables, field
// lists and GET_GEN_ID, with the temporary-table number shared by the query with SQL blocks.
#include <memory>
#include <utility>

#include "dac/DACComponents.h"
#include "dac/DACDatabase.h"
#include "dac/DACStoredProc.h"
#include "dac/DACTransaction.h"
#include "rtl/Clock.h"
#include "rtl/Exception.h"
#include "rtl/ResFmt.h"
#include "rtl/StringList.h"
#include "rtl/data/Field.h"
#include "script/HostText.h"
#include "script/Script.h"

namespace imp {

namespace {

// Inserts slower than this let the window handle its pending messages.
constexpr std::uint64_t kSlowInsertMs = 300;

std::function<void()>& ProcessMessagesHook() {
  static std::function<void()> hook;
  return hook;
}

bool IsBlobOrMemo(TFieldType type) {
  switch (type) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
    case ftWideMemo: return true;
    default: return false;
  }
}

// A parameter of the procedure by name; SQL Server's driver names them "@" + name.
TODBCParam* ProcParam(TODBCStoredProc& proc, std::string_view name) {
  if (TODBCParam* param = proc.Params().FindParam(name)) return param;
  return proc.Params().FindParam("@" + std::string(name));
}

// The procedure's return value: RETURN_VALUE, or the unnamed result that psqlODBC reports
// for a function's return value.
TODBCParam* ReturnValue(TODBCStoredProc& proc) {
  TODBCParams& params = proc.Params();
  if (TODBCParam* named = ProcParam(proc, "RETURN_VALUE")) return named;
  for (int i = 0; i < params.Count(); ++i) {
    if (params[i].ParamType == ptResult && params[i].Name().empty()) return &params[i];
  }
  return nullptr;
}

// GET_GEN_ID on the database within the transaction, its inputs set; the caller runs it.
void PrepareGenerator(TDACStoredProc& proc, TDACDatabase& database, TDACTransaction& transaction,
                      std::string_view name, int increment) {
  proc.SetDatabase(&database);
  proc.SetTransaction(&transaction);
  proc.SetStoredProcName("GET_GEN_ID");
  proc.ParamByName("NAME").SetAsString(name);
  proc.ParamByName("INC").SetAsInteger(increment);
}

}  // namespace

void SetProcessMessagesHook(std::function<void()> hook) { ProcessMessagesHook() = std::move(hook); }

std::int64_t GetTempTableID(TDACDatabase& database) {
  const std::unique_ptr<TDACTransaction> transaction(
      TDACTransaction::CreateNewTransaction(&database, "read_committed,rec_version,nowait"));
  std::int64_t value = 0;
  {
    TDACStoredProc proc;
    PrepareGenerator(proc, database, *transaction, "TMPTABLE_ID", 1);
    const TODBCParam* result = ReturnValue(proc);
    if (result != nullptr && result->ParamType == ptResult) {
      proc.ExecProc();
      const TODBCParam* genValue = ProcParam(proc, "GEN_VALUE");
      value = genValue != nullptr ? genValue->AsLargeInt() : ReturnValue(proc)->AsInteger();
    } else {
      proc.Open();
      value = proc.FieldByName("RETURN_VALUE")->AsLargeInt();
    }
  }
  transaction->Commit();
  return value;
}

namespace script {

std::int64_t TScript::GenID(std::string_view name, int increment) {
  auto transaction = std::make_unique<TDACTransaction>();
  transaction->SetDefaultDatabase(&RequireDatabase());
  std::int64_t value = 0;
  {
    TDACStoredProc proc;
    PrepareGenerator(proc, RequireDatabase(), *transaction, name, increment);
    const TODBCParam* result = ReturnValue(proc);
    if (result != nullptr && result->ParamType == ptOutput) {
      proc.Open();
      value = proc.FieldByName("RETURN_VALUE")->AsLargeInt();
    } else {
      proc.ExecProc();
      const TODBCParam* after = ReturnValue(proc);
      if (after == nullptr)
        throw CreateResFmt<EDatabaseError>("Parameter '%s' not found", {"RETURN_VALUE"});
      value = after->AsLargeInt();
    }
  }
  transaction->Commit();
  return value;
}

std::string TScript::GetSelectedStores(int user) {
  TDACSQL statement;
  statement.Setup(&RequireDatabase(), Transaction,
                  "select store_code from store_checked where user_id = :USER_ID and checked = 1");
  statement.ParamByName("USER_ID").SetAsInteger(user);
  statement.ExecQuery();
  std::string stores;
  for (; !statement.Eof(); statement.Next()) {
    if (!stores.empty()) stores += ",";
    stores += statement.GetField(0).AsString();
  }
  return stores;
}

std::string TScript::CreateTempTable(std::string_view tableName, std::string_view field,
                                     std::string_view values) {
  const std::string table = hosttext::Trim(tableName);
  TDACDatabase& database = RequireDatabase();
  // Without values no table is made: one would be reported to nobody and never dropped.
  if (hosttext::Trim(values).empty()) return {};
  const std::string name = "TMP_" + std::to_string(GetTempTableID(database));
  const std::string fieldText(field);
  TDACSQL statement;
  statement.Setup(&database, Transaction,
                  database.DBType() == DBFirebird
                      ? "CREATE GLOBAL TEMPORARY TABLE " + name + " ( " + fieldText +
                            " ) ON COMMIT PRESERVE ROWS"
                      : "CREATE TABLE " + name + "  (" + fieldText + ")");
  statement.ExecQuery();
  // Reported as soon as it exists, so that its owner drops it whatever fails from here on.
  if (OnCreateTmpTable) OnCreateTmpTable(table, name);
  if (Transaction != nullptr) Transaction->CommitRetaining();
  const std::string column = hosttext::Trim(fieldText.substr(0, fieldText.find(' ')));

  std::string list(values);
  if (!list.ends_with(',')) list += ',';
  statement.SetSQL("INSERT INTO " + name + " (" + column + ") values (:" + column + ")");
  for (std::size_t from = 0, comma = list.find(','); comma != std::string::npos;
       from = comma + 1, comma = list.find(',', from)) {
    const std::string item = hosttext::Trim(std::string_view(list).substr(from, comma - from));
    if (item.empty()) continue;
    statement.ParamByName(column).SetAsString(item);
    const std::uint64_t started = GetTickCount();
    statement.ExecQuery();
    if (GetTickCount() - started > kSlowInsertMs && ProcessMessagesHook()) ProcessMessagesHook()();
  }
  statement.SetSQL("CREATE INDEX " + name + "_IDX ON " + name + " (" + column + ")");
  statement.ExecQuery();
  if (Transaction != nullptr) Transaction->CommitRetaining();
  database.ClearCache();
  return name;
}

std::string TScript::GetTableFields(std::string_view tableName, std::string_view alias) {
  TStringList tables, aliases;
  tables.SetCommaText(tableName);
  aliases.SetCommaText(alias.empty() ? tableName : alias);
  if (tables.Count() != aliases.Count()) throw Exception("Diferent table and alias items count.");
  TDACDatabase& database = RequireDatabase();
  database.ClearCache();
  std::string result;
  // Plain fields of every table first, then the blob and memo fields.
  for (const bool blobs : {false, true}) {
    for (int i = 0; i < tables.Count(); ++i) {
      const std::string& a = aliases[i];
      const std::string prefix = a != tables[i] ? a + "_" : std::string();
      for (const TFieldInfo& f : database.GetFieldNames(tables[i])) {
        if (IsBlobOrMemo(f.DataType) != blobs) continue;
        result += " " + a + "." + f.FieldName + " " + prefix + f.FieldName + ",";
      }
    }
  }
  if (!result.empty()) result.back() = ' ';
  return result;
}

}  // namespace script
}  // namespace imp
