// TExportScript: run options, group query, the passes over days and group rows, writers, the
// programs started after files and script, and the run log.
#include "export/ExportScript.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "common/Helpers.h"
#include "common/Settings.h"
#include "common/TagSections.h"
#include "dac/DACComponentsQuery.h"
#include "dac/DACDatabase.h"
#include "dac/DACTransaction.h"
#include "dac/DBType.h"
#include "export/BaseExporter.h"
#include "export/DBExporter.h"
#include "export/Shell.h"
#include "export/TextExporters.h"
#include "export/XMLExporter.h"
#include "rtl/AsciiCase.h"
#include "rtl/Exception.h"
#include "rtl/StrUtils.h"
#include "rtl/data/Field.h"
#include "script/ReportDataModuleEx.h"
#include "script/Script.h"
#include "script/UAppUtils.h"
#include "script/UDBCommon.h"

namespace imp {
namespace {

// A run parameter handed to a marker of the group query or to its script blocks: its exact
// value, Null as the empty text.
void HandOn(TODBCParam& target, const TODBCParam& source) {
  if (source.IsNull())
    target.SetValue(Variant(std::string()));
  else
    target.AssignValue(source);
}

// The text type of the group query's casts for a value of that many bytes. Past the longest
// varchar a server takes, its own type for long texts: SQL Server refuses varchar(n) above
// 8000 bytes, PostgreSQL above 10485760 characters.
std::string TextType(std::size_t length, TDBType kind) {
  if (kind == DBMsSqlServer && length > 8000) return "varchar(max)";
  if (kind == DBPostgreSQL && length > 10485760) return "text";
  return "varchar(" + std::to_string(length) + ")";
}

// The kind of the script's database; none without one.
TDBType KindOf(TDACDatabase* database) {
  return database != nullptr ? database->DBType() : DBUnspecified;
}

// A run parameter as text in the group query: 250 characters, or as many as its value holds,
// so that the cast never cuts a longer value (a database may cut it without a word).
std::string TextCast(const TODBCParam& param, TDBType kind) {
  const std::size_t length =
      std::max<std::size_t>(250, param.IsNull() ? 0 : param.AsString().size());
  return "cast(:" + param.Name() + " as " + TextType(length, kind) + ")";
}

}  // namespace

// What one Execute accumulates for the log table.
struct TExportScript::TRunState {
  std::string log;
  // The day of the pass that ran last: 0 before any pass, 1 for the single pass.
  int day = 0;
};

TExportScript::TExportScript(TComponent* owner, TScriptRunProfile profile)
    : TComponent(owner),
      FProfile(std::move(profile)),
      FTransaction(new TDACTransaction(this)),
      FRDM(new TReportDataModuleEx(this)) {
  FTransaction->SetName("Transaction");
  FTransaction->SetDefaultAction(TACommit);
}

TExportScript::~TExportScript() = default;

void TExportScript::SetScriptName(const std::string& path) {
  if (!std::filesystem::exists(path)) throw Exception("File \"" + path + "\" not found.");
  FRDM->DataSets().SetText(ReplaceAll(LoadScriptFile(path), "<\\", "</"));
  FScriptName = path;
}

void TExportScript::SetDatabase(TDACDatabase* database) {
  FTransaction->SetActive(false);
  FTransaction->SetDefaultDatabase(database);
  FDatabase = database;
}

void TExportScript::AddParam(TFieldType fieldType, std::string_view name, const Variant& value) {
  if (const TDACParam* old = FParams.FindParam(name)) FParams.Delete(FParams.IndexOf(old));
  auto created = std::make_unique<TInternalParam>();
  created->SetName(std::string(name));
  created->ParamType = ptInput;
  // Typed after joining the collection: the data type follows its driver kind.
  TDACParam& param = FParams.Add(std::move(created));
  param.SetDataType(fieldType);
  param.SetValue(value);
}

void TExportScript::ReadConfiguration() {
  FExportType = "xml";
  FFileByDay = false;
  Flogtodb.clear();
  const std::string text = FRDM->DataSets().Text();
  if (!TagExists(text, "CONFIG")) return;
  const std::string config = GetSectionPos(text, "CONFIG").Section;
  if (TagExists(config, "OUTPUTYPE")) {
    FExportType = AsciiLower(GetSectionText(config, "OUTPUTYPE"));
    if (FExportType.empty()) FExportType = "xml";
  }
  if (TagExists(config, "SEPARATE_BY_DAY"))
    FFileByDay = AsciiLower(GetSectionText(config, "SEPARATE_BY_DAY")) == "true";
  // The program path keeps its letter case: file names are case-sensitive here.
  if (TagExists(config, "EXECUTE")) FExecuteAfterFile = GetSectionText(config, "EXECUTE");
  if (TagExists(config, "SEPARATE_BY_SQL")) {
    FGroupSQLText = TBaseExporter::ReadTag(config, "SEPARATE_BY_SQL");
  } else if (TagExists(config, "SEPARATE_BY_STORE") &&
             AsciiLower(GetSectionText(config, "SEPARATE_BY_STORE")) == "true") {
    FGroupSQLText = StoreGroupSQL();
  } else {
    FGroupSQLText = DefaultGroupSQL();
  }
  if (TagExists(config, "LOG_DB_TABLE")) Flogtodb = GetSectionText(config, "LOG_DB_TABLE");
}

std::string TExportScript::DefaultGroupSQL() const {
  const TDBType kind = KindOf(FDatabase);
  std::string sql = "select cast(:DATAINI as date) DATAINI , cast(:DATAFIM as date) DATAFIM ";
  for (int i = 0; i < FParams.Count(); ++i) {
    const std::string& name = FParams[i].Name();
    sql += ",  " + TextCast(FParams[i], kind) + " ";
    sql += FProfile.QuoteGroupColumns ? "\"" + name + "\"" : name;
  }
  return sql + " from RDB$DATABASE";
}

std::string TExportScript::StoreGroupSQL() const {
  const TDBType kind = KindOf(FDatabase);
  std::string sql = " select cast(:DATAINI as date) DATAINI , cast(:DATAFIM as date) DATAFIM, ";
  for (int i = 0; i < FParams.Count(); ++i) {
    sql += " " + TextCast(FParams[i], kind) + " " + FParams[i].Name() + ", ";
  }
  sql += GetTableSelectFields("STORE");
  sql += " FROM STORE ";
  sql +=
      " \t<SCRIPT> "
      " \t\tprogram InternalStoreSelection; "
      " \t \tbegin "
      " \t\t  if( not GetParamIsNull('SELECTED_STORES') ) then "
      " \t\t\t  writeln(' WHERE CODE in ('+GetParam('SELECTED_STORES').Value+')  ' )"
      " \t\t end. "
      " \t</SCRIPT> ";
  return sql;
}

std::string TExportScript::ExpandSQLScripts(std::string_view text) {
  TDACParams copied;
  for (int i = 0; i < FParams.Count(); ++i) {
    const TDACParam& param = FParams[i];
    TDACParam& copy = copied.Add(AsciiUpper(param.Name()), ptInput);
    HandOn(copy, param);
  }
  script::TScript host;
  host.Database = FDatabase;
  return host.ExecuteScripts(text, "SCRIPT", &copied);
}

void TExportScript::HandParamsToRDM() { FRDM->SetAppParams(FParams); }

void TExportScript::LogToFile(std::string_view text) const {
  if (FLogType == 1 || FLogType == 3) WriteLog(text);
}

void TExportScript::LogToDB(std::string_view message, int scriptDate) const {
  if (FLogType == 2 || FLogType == 3) WriteScriptLog(FScriptName, Flogtodb, message, scriptDate);
}

std::unique_ptr<TBaseExporter> TExportScript::CreateExporter(std::string_view exportType) {
  if (exportType == "fixed") return std::make_unique<TFixedExporter>();
  if (exportType == "csv") return std::make_unique<TSepExporter>();
  if (exportType == "database") return std::make_unique<TDBExporter>();
  return std::make_unique<TXMLExporter>();
}

void TExportScript::Execute() {
  TRunState state;
  try {
    ReadConfiguration();
    auto groupTransaction = std::make_unique<TDACTransaction>();
    groupTransaction->SetDefaultDatabase(FDatabase);
    auto groupQuery = std::make_unique<TDACQuery>();
    groupQuery->Setup(FDatabase, groupTransaction.get(), "");
    try {
      RunPasses(*groupQuery, state);
    } catch (...) {
      groupQuery.reset();
      groupTransaction.reset();
      LogToDB(state.log, state.day);
      throw;
    }
    groupQuery.reset();
    groupTransaction.reset();
    LogToDB(state.log, state.day);
  } catch (const std::exception& e) {
    LogToDB(std::string("ERROR : ") + e.what(), state.day);
    throw;
  }
}

void TExportScript::RunPasses(TDACQuery& groupQuery, TRunState& state) {
  int firstDay = 1;
  int lastDay = 1;
  if (FFileByDay) {
    firstDay = static_cast<int>(std::trunc(FParams.ParamByName("DATAINI").AsDateTime()));
    lastDay = static_cast<int>(std::trunc(FParams.ParamByName("DATAFIM").AsDateTime()));
  }
  FRDM->SetDataBase(FDatabase);
  FRDM->SetTransaction(FTransaction);
  // The text writers walk each dataset once, forward: their rows need not stay in memory.
  FRDM->Unidirectional = FExportType == "fixed" || FExportType == "csv";
  HandParamsToRDM();
  for (int day = firstDay; day <= lastDay; ++day) {
    state.day = day;
    if (FFileByDay) {
      FParams.ParamByName("DATAINI").SetAsDate(day);
      FParams.ParamByName("DATAFIM").SetAsDate(day);
      HandParamsToRDM();
    }
    if (FProfile.CopyDriverKind) FParams.ODBCDrvType = groupQuery.Params().ODBCDrvType;
    groupQuery.SetSQL(ExpandSQLScripts(FGroupSQLText));
    TODBCParams& groupParams = groupQuery.Params();
    for (int i = 0; i < groupParams.Count(); ++i) {
      if (const TDACParam* own = FParams.FindParam(groupParams[i].Name()))
        HandOn(groupParams[i], *own);
    }
    groupQuery.Open();
    for (int i = 0; i < groupQuery.FieldCount(); ++i) {
      const TField& field = *groupQuery.Fields()[i];
      if (FParams.FindParam(field.FieldName()) == nullptr)
        AddParam(field.DataType(), field.FieldName(), field.Value());
    }
    HandParamsToRDM();
    while (!groupQuery.Eof()) {
      RunRow(groupQuery, state);
      groupQuery.Next();
    }
    groupQuery.Close();
  }
  LogToFile(" EXECUTE: " + FExecuteAfterScript);
  state.log += "\r EXECUTE: " + FExecuteAfterScript;
  if (!FExecuteAfterScript.empty()) Shell().Open(FExecuteAfterScript, "");
}

namespace {

// The default group query hands every parameter back as text; a date parameter reads the
// database's ISO text ("2026-03-01 00:00:00") as a date, which the short date format would
// read as day 0.
Variant GroupRowValue(const TDACParam& param, const TField& field) {
  const Variant value = field.Value();
  const TFieldType type = param.DataType();
  if ((type != ftDate && type != ftTime && type != ftDateTime) || !value.IsString()) return value;
  std::string text = value.AsString();
  if (text.size() > 10 && text[10] == ' ') text[10] = 'T';
  return IsISODateTime(text) ? Variant::FromDate(ISOToDateTime(text)) : value;
}

}  // namespace

void TExportScript::RunRow(TDACQuery& groupQuery, TRunState& state) {
  LogToFile(" EXPORT");
  std::string rowText = "   Params:";
  for (int i = 0; i < groupQuery.FieldCount(); ++i) {
    const TField& field = *groupQuery.Fields()[i];
    rowText += "\r\n   " + field.FieldName() + "  : " + field.AsString();
    TDACParam& param = FParams.ParamByName(field.FieldName());
    param.SetValue(GroupRowValue(param, field));
  }
  HandParamsToRDM();
  LogToFile(rowText);
  state.log += " EXPORT\r" + rowText;

  const std::string typeLine = "   Type       : " + FExportType;
  const std::string nameLine = "   Script Name: " + FScriptName;
  try {
    FRDM->Execute(true);
  } catch (const std::exception& e) {
    if (FTransaction->Active()) FTransaction->Rollback();
    const std::string errorLine = std::string("   ERROR: ") + e.what();
    LogToFile(typeLine);
    LogToFile(nameLine);
    LogToFile(errorLine);
    state.log += "\r" + typeLine + "\r" + nameLine + "\r" + errorLine;
    throw;
  }
  LogToFile(typeLine);
  LogToFile(nameLine);
  state.log += "\r" + typeLine + "\r" + nameLine;

  const std::unique_ptr<TBaseExporter> writer = CreateExporter(FExportType);
  writer->SetGroupDataSet(&groupQuery);
  writer->SetScriptName(FScriptName);
  writer->SetRepDataSets(FRDM);
  writer->SetOutputDir(FOutputDir);
  writer->SetHttpServer(FHttpServer);
  writer->SetHttpUsername(FHttpUsername);
  writer->SetHttpPassword(FHttpPassword);
  writer->SetHttpQuery(FHttpQuery);
  writer->SetHttpMethod(FHttpMethod);
  writer->SetHasEncryption(FHasEncryption);
  writer->SetEncryptionPassword(FEncryptionPassword);
  writer->Execute();
  StartAfterFilePrograms(*writer);
  // What the build wrote (work tables) is committed now, and a failed commit is raised; a
  // new transaction is started for the next build.
  FTransaction->CommitRetaining();
}

void TExportScript::StartAfterFilePrograms(const TBaseExporter& writer) const {
  if (FExecuteAfterFile.empty()) return;
  const TStringList& names = writer.FileNames();
  const std::string folder = AddTrailingBackslash(FOutputDir);
  if (writer.FileByDataSet()) {
    for (int i = 1; i < names.Count(); i += 2)
      Shell().Open(FExecuteAfterFile, folder + Trim(names[i]));
  } else if (names.Count() == 1) {
    Shell().Open(FExecuteAfterFile, folder + Trim(names[0]));
  }
}

}  // namespace imp
