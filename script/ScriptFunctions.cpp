// The script functions of TScript: their registration from the declaration texts, data set
// handles, run parameters, output and the small helpers.
#include <utility>

#include "common/Dictionary.h"
#include "common/MessageUi.h"
#include "dac/DACComponentsQuery.h"
#include "dac/DACDatabase.h"
#include "dac/DACDatabaseKind.h"
#include "dac/ODBCNumbers.h"
#include "pascal/PascalScript.h"
#include "rtl/AsciiCase.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/data/Field.h"
#include "script/Script.h"

namespace imp::script {

namespace {

// The run's values for the statement's parameters of the same names.
void CopyParamValues(TODBCParams& target, const TDACParams* source) {
  if (source == nullptr) return;
  for (int i = 0; i < target.Count(); ++i) {
    if (const TODBCParam* known = source->FindParam(target[i].Name()))
      target[i].AssignValue(*known);
  }
}

bool IsStringValue(const TODBCParam& p) { return p.AsVariant().IsString(); }

}  // namespace

TDACDatabase& TScript::RequireDatabase() const {
  if (Database == nullptr) throw Exception("The script has no database.");
  return *Database;
}

TDACQuery& TScript::DataSet(int handle) {
  const auto found = QueryList.find(handle);
  if (found == QueryList.end())
    throw Exception("Invalid data set handle: " + std::to_string(handle));
  return *found->second;
}

std::string TScript::ExecuteQuery(std::string_view sql) {
  TDACSQL statement;
  statement.Setup(&RequireDatabase(), Transaction, sql);
  CopyParamValues(statement.Params(), ScripTDACParams);
  statement.ExecQuery();
  if (statement.FieldCount() == 0 || statement.Eof()) return {};
  return statement.GetField(0).AsString();
}

int TScript::DS_Execute(std::string_view sql) {
  auto query = std::make_unique<TDACQuery>();
  query->Setup(&RequireDatabase(), Transaction, sql);
  CopyParamValues(query->Params(), ScripTDACParams);
  // Runs once; the data set holds the result set the driver gives, and stays closed when the
  // statement gives none.
  query->Open();
  QueryList.emplace(++lastHandle_, std::move(query));
  return lastHandle_;
}

void TScript::DS_Free(int handle) {
  DataSet(handle);
  QueryList.erase(handle);
}

bool TScript::DS_EOF(int handle) { return DataSet(handle).Eof(); }

bool TScript::DS_BOF(int handle) { return DataSet(handle).Bof(); }

void TScript::DS_Next(int handle) { DataSet(handle).Next(); }

TFieldResult TScript::DS_GetFieldByName(int handle, std::string_view fieldName) {
  const TField* field = DataSet(handle).FieldByName(fieldName);
  TFieldResult result;
  result.AsString = field->AsString();
  switch (field->DataType()) {
    // Every whole-number field; AsInteger of one beyond the Integer range is an error.
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftShortint:
    case ftByte:
    case ftLongWord:
    case ftLargeint: {
      const std::int64_t value = field->AsLargeInt();
      result.AsLargeInt = value;
      if (InRange(value, kIntegerRange))
        result.AsInteger = static_cast<std::int32_t>(value);
      else
        result.AsIntegerError =
            OutsideRangeMessage(IntToStr(value), "field", field->DisplayName(), kIntegerRange);
      break;
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: result.AsFloat = field->AsFloat(); break;
    default: break;
  }
  return result;
}

bool TScript::GetParamIsNull(std::string_view name) const {
  const TODBCParam* p = ScripTDACParams ? ScripTDACParams->FindParam(name) : nullptr;
  return p == nullptr || p->IsNull();
}

std::string TScript::GetParamValue(std::string_view name) const {
  const TODBCParam* p = ScripTDACParams ? ScripTDACParams->FindParam(name) : nullptr;
  if (p == nullptr) return {};
  const Variant value = p->AsVariant();
  if (value.VarType() == varBoolean) return value.AsBoolean() ? "true" : "false";
  return p->AsString();
}

void TScript::SetParamValue(std::string_view name, const Variant& value) {
  if (ScripTDACParams == nullptr) return;
  TODBCParam* p = ScripTDACParams->FindParam(name);
  if (p == nullptr) p = &ScripTDACParams->CreateParam(ftString, name, ptInputOutput);
  p->SetAsVariant(value);
}

TScriptParam TScript::GetParam(std::string_view name) const {
  const TODBCParam* p = ScripTDACParams ? ScripTDACParams->FindParam(name) : nullptr;
  if (p == nullptr) throw Exception("Param \"" + std::string(name) + "\" not found.");
  const Variant value = p->AsVariant();
  const bool empty = value.IsNull() || (value.IsString() && value.AsString().empty());
  return {Variant(p->Name()), Variant(empty), value, Variant(p->AsString())};
}

bool TScript::FindParam(std::string_view name) const {
  const TODBCParam* p = ScripTDACParams ? ScripTDACParams->FindParam(name) : nullptr;
  return p != nullptr && !p->IsNull() && !(IsStringValue(*p) && p->AsString().empty());
}

std::string TScript::StrReplace(std::string_view s, std::string_view oldPattern,
                                std::string_view newPattern, bool replaceAll, bool ignoreCase) {
  if (oldPattern.empty()) return std::string(s);
  // Folding a..z keeps byte offsets, so the search runs on folded copies.
  const std::string haystack = ignoreCase ? AsciiUpper(s) : std::string(s);
  const std::string needle = ignoreCase ? AsciiUpper(oldPattern) : std::string(oldPattern);
  std::string result;
  std::size_t from = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, from)) {
    result.append(s.substr(from, at - from)).append(newPattern);
    from = at + needle.size();
    if (!replaceAll) break;
  }
  return result.append(s.substr(from));
}

void TScript::ShowMessage_(std::string_view text) {
  ShowCVMessage(TMsgType::mtInfo, TranslateText("Script Message"), text, text);
}

std::int64_t TScript::RowsAffected() const { return Query == nullptr ? 0 : Query->RowsAffected(); }

void TScript::RegisterFunctions(TPascalScript& engine) {
  using TCall = TScriptCall;
  std::pair<const char*, THostRoutine> functions[] = {
      {"function ExecuteQuery(SQL : String): String",
       [this](TCall& c) { c.SetResult(ExecuteQuery(c.Arg(0).AsString())); }},
      {"procedure DS_Free(Handle : Integer)", [this](TCall& c) { DS_Free(c.Arg(0).AsInteger()); }},
      {"function DS_Execute(Str : String): Integer",
       [this](TCall& c) { c.SetResult(DS_Execute(c.Arg(0).AsString())); }},
      {"procedure ShowMessage(Str : String)",
       [this](TCall& c) { ShowMessage_(c.Arg(0).AsString()); }},
      {"function DS_EOF(Handle : Integer):Boolean",
       [this](TCall& c) { c.SetResult(DS_EOF(c.Arg(0).AsInteger())); }},
      {"Procedure DS_Next(Handle : Integer)", [this](TCall& c) { DS_Next(c.Arg(0).AsInteger()); }},
      {"function GetParamIsNull(Name : String) : boolean; ",
       [this](TCall& c) { c.SetResult(GetParamIsNull(c.Arg(0).AsString())); }},
      {"function GetParamAsString(Name : String) : string; ",
       [this](TCall& c) { c.SetResult(GetParamValue(c.Arg(0).AsString())); }},
      {"function GetParamValue(Name : String) : string; ",
       [this](TCall& c) { c.SetResult(GetParamValue(c.Arg(0).AsString())); }},
      {"procedure SetParamValue(Name : String; Value : Variant) ",
       [this](TCall& c) { SetParamValue(c.Arg(0).AsString(), c.Arg(1)); }},
      {"function GetParam(Name : String) : TScriptParam; ",
       [this](TCall& c) {
         const TScriptParam p = GetParam(c.Arg(0).AsString());
         TScriptRecord& r = c.ResultRecord();
         r["Name"] = p.Name;
         r["IsNull"] = p.IsNull;
         r["Value"] = p.Value;
         r["AsString"] = p.AsString;
       }},
      {"function FindParam(Name : String) : Boolean; ",
       [this](TCall& c) { c.SetResult(FindParam(c.Arg(0).AsString())); }},
      {"function DS_BOF(Handle : Integer):Boolean",
       [this](TCall& c) { c.SetResult(DS_BOF(c.Arg(0).AsInteger())); }},
      {"function DS_GetFieldByName(Handle : Integer;FieldName : String) : TFieldResult",
       [this](TCall& c) {
         const TFieldResult f = DS_GetFieldByName(c.Arg(0).AsInteger(), c.Arg(1).AsString());
         TScriptRecord& r = c.ResultRecord();
         r["AsString"] = Variant(f.AsString);
         r["AsInteger"] = Variant(f.AsInteger);
         r["AsFloat"] = Variant(f.AsFloat);
         r["AsDate"] = Variant(f.AsDate);
         r["AsLargeInt"] = Variant(f.AsLargeInt);
         if (!f.AsIntegerError.empty()) r.SetFault("AsInteger", f.AsIntegerError);
       }},
      {"function GetSelectedStores(USER : Integer) : String",
       [this](TCall& c) { c.SetResult(GetSelectedStores(c.Arg(0).AsInteger())); }},
      {"function CreateTempTable(TableName : String ; Field : String; Values : String) : string",
       [this](TCall& c) {
         c.SetResult(
             CreateTempTable(c.Arg(0).AsString(), c.Arg(1).AsString(), c.Arg(2).AsString()));
       }},
      {"function StrReplace(S: string; OldPattern: string; NewPattern: string; ReplaceAll: "
       "boolean; IgnoreCase: boolean): string",
       [](TCall& c) {
         c.SetResult(StrReplace(c.Arg(0).AsString(), c.Arg(1).AsString(), c.Arg(2).AsString(),
                                c.Arg(3).AsBoolean(), c.Arg(4).AsBoolean()));
       }},
      {"function GetTableFields(TableName : String;Alias :String): string",
       [this](TCall& c) { c.SetResult(GetTableFields(c.Arg(0).AsString(), c.Arg(1).AsString())); }},
      {"function Application : string;", [](TCall& c) { c.SetResult(Variant(std::string())); }},
      {"function DataBaseType : string;",
       [this](TCall& c) { c.SetResult(Variant(DBTypeNames.at(RequireDatabase().DBType()))); }},
      {"procedure Write(Str : String);", [this](TCall& c) { ResultVar += c.Arg(0).AsString(); }},
      {"procedure WriteLn(Str : String);",
       [this](TCall& c) { ResultVar += c.Arg(0).AsString() + "\n\r"; }},
      {"function GetResult : String;", [this](TCall& c) { c.SetResult(ResultVar); }},
      {"function RowsAffected :Integer;", [this](TCall& c) { c.SetResult(RowsAffected()); }},
      {"function crc(Value : string): cardinal",
       [](TCall& c) { c.SetResult(Variant::FromLongWord(0)); }},
      {"function GEN_ID(Name : String; Increment : Integer) : Int64",
       [this](TCall& c) { c.SetResult(GenID(c.Arg(0).AsString(), c.Arg(1).AsInteger())); }},
      {"function Translate(TheString: String): string",
       [](TCall& c) { c.SetResult(TranslateText(c.Arg(0).AsString())); }},
      {"function TableExist(name: String): boolean",
       [this](TCall& c) { c.SetResult(RequireDatabase().TableExist(c.Arg(0).AsString(), false)); }},
  };
  for (auto& [declaration, routine] : functions) engine.AddRoutine(declaration, std::move(routine));
}

}  // namespace imp::script
