// TScriptList: source connection, the parameters of each script and the run of the list.
#include "export/ScriptList.h"

#include <cmath>
#include <filesystem>

#include "common/DeploymentDefaults.h"
#include "common/Helpers.h"
#include "common/IniFile.h"
#include "common/Settings.h"
#include "dac/DACDatabase.h"
#include "dac/DACDatabaseKind.h"
#include "dac/ODBCUtils.h"
#include "dac/ZULMemTable.h"
#include "export/ExportScript.h"
#include "export/ParamPrompt.h"
#include "rtl/AsciiCase.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "script/DACParamsDatabase.h"
#include "script/ReportDataModuleEx.h"
#include "script/SQLParser.h"
#include "script/UAppUtils.h"
#include "script/UDBCommon.h"

namespace imp {
namespace {

// The entry's file-name part: the text after its last '\', '/' or ':' (for a script text,
// its tail); it names the entry's switch in SCRIPTS and its rounding section.
std::string EntryKey(std::string_view entry) {
  const std::size_t at = entry.find_last_of("\\/:");
  return std::string(at == std::string_view::npos ? entry : entry.substr(at + 1));
}

std::vector<std::string> Lines(std::string_view text) {
  TStringList list;
  list.SetText(text);
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

}  // namespace

void WriteDefaultConnectionSections(const std::vector<std::string>& sections,
                                    std::string_view variant) {
  const TIniFile& defaults = DeploymentDefaults();
  // One write for all missing sections: a stop half-way never leaves a partial section,
  // which a later start would take as present.
  UpdateIniFile("", [&](TIniFile& ini) {
    bool changed = false;
    for (const std::string& section : sections) {
      if (ini.SectionExists(section)) continue;
      const std::string override = section + "." + std::string(variant);
      for (const std::string& key : defaults.ReadSection(section)) {
        std::string value = defaults.ReadString(section, key, "");
        if (!variant.empty()) value = defaults.ReadString(override, key, value);
        ini.WriteString(section, key, value);
        changed = true;
      }
    }
    return changed;
  });
}

TScriptList::TScriptList(TScriptRunProfile profile)
    : FProfile(std::move(profile)),
      FDatabase(std::make_unique<TDACDatabase>()),
      FStores(std::make_unique<TZULMemTable>()) {
  FDatabase->LoginPrompt = false;
  Load();
  FStores->FieldDefs().Add("CODE", ftString, 100);
  FStores->FieldDefs().Add("DESCRIPTION", ftString, 100);
  FStores->FieldDefs().Add("CHECKED", ftBoolean);
  FStores->Open();
}

TScriptList::~TScriptList() {
  if (AppDatabase() == FDatabase.get()) SetAppDatabase(nullptr);
  FStores.reset();
  try {
    FDatabase->Close();
  } catch (const std::exception& e) {
    WriteLog(std::string("Disconnect failed: ") + e.what());
  }
}

void TScriptList::SetOutputDir(const std::string& value) {
  FOutputDir = value;
  WriteIniValue(TIniValueKind::String, "DIRECTORY", "OUTPUT", "", Variant(value));
}

void TScriptList::SetDataIni(TDateTime value) { FDataINI = DateOf(value); }

void TScriptList::SetDataFim(TDateTime value) { FDataFim = DateOf(value); }

void TScriptList::Load() {
  FileList.Clear();
  GetFileList(ScriptsDir, "*.etl", FileList);
  for (int i = 0; i < FileList.Count(); ++i) FileList.PutObject(i, TScriptFileEntry{});
}

void TScriptList::ExecuteScript(std::string_view scriptNames,
                                const std::filesystem::path& programDir) {
  const bool named = !Trim(scriptNames).empty();
  if (named) {
    const std::filesystem::path scripts = programDir / "scripts";
    ScriptsDir = std::filesystem::is_directory(scripts) ? scripts.string() : programDir.string();
    FileList.Clear();
    TStringList names;
    names.SetCommaText(scriptNames);
    for (int i = 0; i < names.Count(); ++i) {
      const std::string path = (std::filesystem::path(ScriptsDir) / names[i]).string();
      LogToFile(path);
      FileList.AddObject(path, TScriptFileEntry{});
    }
  }
  Execute(named);
}

void TScriptList::LogToFile(std::string_view text) const {
  if (LogType == 1 || LogType == 3) WriteLog(text);
}

void TScriptList::ConfigureDatabase() {
  WriteDefaultConnectionSections(FProfile.ConnectionSections);
  if (Type_DB >= 0 && Type_DB < static_cast<int>(FProfile.ConnectionSections.size())) {
    const std::string& section = FProfile.ConnectionSections[static_cast<std::size_t>(Type_DB)];
    std::vector<std::string> params = Lines(ReadIniSection(section, ""));
    // psqlODBC reads a whole result into memory unless told to fetch it through a cursor,
    // and the export's datasets can hold millions of rows. A section that sets it wins.
    if (DBTypeFromDriverText(ParamValue(params, "Driver")) == DBPostgreSQL &&
        ParamValue(params, "UseDeclareFetch").empty()) {
      SetParamValue(params, "UseDeclareFetch", "1");
      if (ParamValue(params, "Fetch").empty()) SetParamValue(params, "Fetch", "1000");
    }
    FDatabase->SetParams(std::move(params));
  }
  FDatabase->ServerName = Server_DB;
  FDatabase->DatabaseName = Database_DB;
  LogToFile(" Connect to: " + Database_DB + "@" + Server_DB);
}

void TScriptList::ConnectDatabase() {
  FDatabase->Close();
  ConfigureDatabase();
  if (Trim(Database_DB).empty()) throw Exception("Database not defined");
  if (!FDatabase->Connected()) FDatabase->Open();
  SetAppDatabase(FDatabase.get());
}

std::string TScriptList::LoadScriptUserParams(std::string_view params) {
  UserParamsList.Clear();
  UserParamsList.SetDelimiter(':');
  UserParamsList.SetQuoteChar('"');
  UserParamsList.SetStrictDelimiter(true);
  UserParamsList.SetDelimitedText(params);
  for (int i = 0; i < UserParamsList.Count(); ++i)
    if (UserParamsList[i].find('=') == std::string::npos) return Trim(UserParamsList[i]);
  return {};
}

TUserParam TScriptList::GetUserParam(int index) const {
  if (index < 0 || index >= UserParamsList.Count()) return {};
  const std::string& item = UserParamsList[index];
  const std::size_t eq = item.find('=');
  if (eq == std::string::npos) return {};
  return {AsciiUpper(Trim(item.substr(0, eq))), AsciiUpper(Trim(item.substr(eq + 1)))};
}

void TScriptList::Execute(bool autoRun) {
  BeginLogRun();
  ConnectDatabase();
  CreateOutputDir();
  for (int i = 0; i < FileList.Count(); ++i)
    if (!RunScript(FileList[i], FileList.GetObject(i).type() == typeid(TScriptFileEntry), autoRun))
      return;
  const std::int64_t days = Round(FDataFim) - Round(FDataINI);
  SetDataIni(FDataFim + 1);
  SetDataFim(static_cast<double>(days) + FDataINI);
}

void TScriptList::CreateOutputDir() const {
  // A fresh installation has no export directory yet ("output" beside the program).
  if (FOutputDir.empty()) return;
  std::error_code error;
  std::filesystem::create_directories(FOutputDir, error);
  if (error)
    throw EInOutError("Cannot create directory \"" + FOutputDir + "\". " + error.message());
}

bool TScriptList::RunScript(const std::string& entry, bool isFile, bool autoRun) {
  const std::string key = EntryKey(entry);
  if (!ReadIniValue(TIniValueKind::Boolean, "SCRIPTS", key, "", "1").AsBoolean() && !autoRun)
    return true;
  TExportScript script(nullptr, FProfile);
  TStringList description;
  script.SetDatabase(FDatabase.get());
  if (isFile) {
    script.SetScriptName(entry);
  } else {
    script.RDM().DataSets().SetText(ReplaceAll(entry, "<\\", "</"));
  }
  script.SetLogType(LogType);

  TDACParamsDatabase parserDatabase(*FDatabase);
  sqlparser::TSQLParser parser;
  parser.SetDataBase(&parserDatabase);
  (void)parser.Parse(script.RDM().DataSets().Text());
  parser.GetParamsAsXML(description);
  bool known = false;
  for (int i = 0; i < UserParamsList.Count() && !known; ++i) {
    const TUserParam user = GetUserParam(i);
    known = !user.name.empty() && parser.ParamNames().IndexOf(user.name) >= 0;
  }
  if (!known && parser.ParamCount() > 0 && !description.IsEmpty()) {
    IParamPrompt* prompt = ParamPrompt();
    if (prompt == nullptr)
      throw Exception("The script declares parameters but no parameter dialog is installed.");
    if (prompt->Execute(description, "").empty()) return false;
    TDACParams answers;
    ParamsFromXMLRPCStruct(description.Text(), answers);
    if (answers.Count() > 0) script.Params().TakeItems(answers);
  }

  script.AddParam(ftString, "SELECTED_STORES", Variant(SelectedStores.CommaText()));
  script.AddParam(ftDate, "DATA", Variant::FromDate(FDataINI));
  script.AddParam(ftDate, "DATAINI", Variant::FromDate(FDataINI));
  script.AddParam(ftDate, "DATAFIM", Variant::FromDate(FDataFim));
  const std::string rounding = IniSectionExists(key, "") ? key : std::string("PARAMS");
  for (const auto& [name, def] :
       {std::pair{"ROUNDCURR", "2"}, std::pair{"ROUNDTOT", "2"}, std::pair{"ROUNDQNT", "3"}})
    script.AddParam(ftInteger, name, ReadIniValue(TIniValueKind::Integer, rounding, name, "", def));
  for (int i = 0; i < UserParamsList.Count(); ++i) {
    const TUserParam user = GetUserParam(i);
    if (!user.name.empty() && !user.value.empty())
      script.AddParam(ftString, user.name, Variant(user.value));
  }

  script.SetOutputDir(FOutputDir);
  script.SetHttpServer(HttpServer);
  script.SetHttpUsername(HttpUsername);
  script.SetHttpPassword(HttpPassword);
  script.SetHttpQuery(HttpQuery);
  script.SetHttpMethod(HttpMethod);
  script.SetHasEncryption(HasEncryption);
  script.SetEncryptionPassword(EncryptionPassword);
  script.SetExecuteAfterScript(ExecuteAfterScript);
  script.SetExecuteAfterFile(ExecuteAfterFile);
  script.Execute();
  return true;
}

}  // namespace imp
