// TExportScriptInterface: settings in, the script list's run, dates back out.
#include "export/ExportScriptInterface.h"

#include <filesystem>
#include <memory>

#include "common/Settings.h"
#include "dac/ZULMemTable.h"
#include "rtl/AsciiCase.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/Paths.h"
#include "rtl/data/Field.h"

namespace imp {

TExportScriptInterface::TExportScriptInterface(std::string scriptsDir, std::string userparams,
                                               const TScriptRunProfile& profile)
    : ScriptsDir(std::move(scriptsDir)),
      ScriptList(std::make_unique<TScriptList>(profile)),
      FUserParams(std::move(userparams)) {
  (void)ScriptList->LoadScriptUserParams(FUserParams);
  ScriptList->LogType = LogType;
  ScriptList->ScriptsDir = ScriptsDir;
}

TExportScriptInterface::TExportScriptInterface(std::string scriptsDir, std::string userparams,
                                               int typeSourceDB, std::string serverSourceDB,
                                               std::string databaseSourceDB,
                                               const TScriptRunProfile& profile)
    : TExportScriptInterface(std::move(scriptsDir), std::move(userparams), profile) {
  Type_SourceDB = typeSourceDB;
  Server_SourceDB = std::move(serverSourceDB);
  database_SourceDB = std::move(databaseSourceDB);
  ConnectAndListStores();
}

TExportScriptInterface::TExportScriptInterface(std::string scriptsDir, std::string userparams,
                                               int typeSourceDB, std::string serverSourceDB,
                                               std::string databaseSourceDB, int typeDestDB,
                                               std::string serverDestDB, std::string databaseDestDB,
                                               const TScriptRunProfile& profile)
    : TExportScriptInterface(std::move(scriptsDir), std::move(userparams), profile) {
  Type_SourceDB = typeSourceDB;
  Server_SourceDB = std::move(serverSourceDB);
  database_SourceDB = std::move(databaseSourceDB);
  Type_DestDB = typeDestDB;
  Server_DestDB = std::move(serverDestDB);
  database_DestDB = std::move(databaseDestDB);
  ConnectAndListStores();
}

TExportScriptInterface::~TExportScriptInterface() = default;

void TExportScriptInterface::ConnectAndListStores() {
  ScriptList->Type_DB = Type_SourceDB;
  ScriptList->Server_DB = Server_SourceDB;
  ScriptList->Database_DB = database_SourceDB;
  try {
    ConnectDatabase();
    LoadStores();
  } catch (const std::exception& e) {
    throw Exception(e.what());
  }
}

TStringList& TExportScriptInterface::LoadStores() {
  StoresList.Clear();
  TZULMemTable& stores = ScriptList->Stores();
  stores.First();
  while (!stores.Eof()) {
    const std::string code = stores.FieldByName("CODE")->AsString();
    const std::string description = stores.FieldByName("DESCRIPTION")->AsString();
    StoresList.AddObject(description, std::make_shared<TStore>(TStore{code, description}));
    stores.Next();
  }
  return StoresList;
}

TStringList& TExportScriptInterface::LoadFilesScript() {
  ScriptList->Load();
  const TStringList& files = ScriptList->FileList;
  for (int i = 0; i < files.Count(); ++i) {
    const std::string name = ExtractFileName(files[i]);
    FileScriptList.InsertObject(i, name,
                                std::make_shared<TFileScript>(TFileScript{name, name, files[i]}));
  }
  return FileScriptList;
}

TScriptList& TExportScriptInterface::PrepareList() {
  TScriptList& list = *ScriptList;
  list.SetDataIni(DataIni);
  list.SetDataFim(DataFim);
  list.SetOutputDir(OutputDir);
  list.ExecuteAfterScript = ExecuteAfterScript;
  list.ExecuteAfterFile = ExecuteAfterFile;
  list.ScriptsDir = ScriptsDir;
  list.Type_DB = Type_SourceDB;
  list.Server_DB = Server_SourceDB;
  list.Database_DB = database_SourceDB;
  list.LogType = LogType;
  return list;
}

void TExportScriptInterface::Execute(const TStringList& selectedStores,
                                     const TStringList& selectedScripts) {
  TScriptList& list = PrepareList();
  list.HttpServer = HttpServer;
  list.HttpPassword = HTTPPassword;
  list.HttpUsername = HTTPUsername;
  list.HttpQuery = HTTPQuery;
  list.HttpMethod = HTTPMethod;
  list.HasEncryption = HasEncryption;
  list.EncryptionPassword = EncryptionPassword;
  list.SelectedStores.SetCommaText(selectedStores.CommaText());
  list.FileList.Assign(selectedScripts);
  list.Execute(false);
  DataIni = list.DataIni();
  DataFim = list.DataFim();
}

namespace {

std::string ReadText(std::string_view section, std::string_view key, std::string_view def = "") {
  return ReadIniValue(TIniValueKind::String, section, key, "", def).AsString();
}

int ReadNumber(std::string_view section, std::string_view key) {
  return ReadIniValue(TIniValueKind::Integer, section, key, "", "0").AsInteger();
}

// "TRUE" in any case, or a number other than 0.
bool TextToBool(const std::string& text) {
  if (AsciiSameText(text, "TRUE")) return true;
  std::int64_t number = 0;
  return TryStrToInt64(text, number) && number != 0;
}

}  // namespace

void TExportScriptInterface::GetIniDefinitions() {
  FormatSettings().DecimalSeparator = '.';
  const std::filesystem::path current = std::filesystem::current_path();
  ScriptsDir = std::filesystem::is_directory(current / "scripts") ? (current / "scripts").string()
                                                                  : (current / "").string();
  Type_SourceDB = ReadNumber("DATABASE", "TYPE");
  Server_SourceDB = ReadText("DATABASE", "SERVER");
  database_SourceDB = ReadText("DATABASE", "DATABASE");
  Type_DestDB = ReadNumber("DEST_DATABASE", "TYPE");
  Server_DestDB = ReadText("DEST_DATABASE", "SERVER");
  database_DestDB = ReadText("DEST_DATABASE", "DATABASE");
  OutputDir = ReadText("DIRECTORY", "OUTPUT", ".\\output");
  // The classic default, written with either separator.
  if (AsciiSameText(OutputDir, ".\\output") || AsciiSameText(OutputDir, "./output"))
    OutputDir = (current / "output").string();
  HttpServer = ReadText("HTTP", "SERVER");
  HTTPUsername = ReadText("HTTP", "USERNAME");
  HTTPPassword = ReadText("HTTP", "PASSWORD");
  HTTPQuery = ReadText("HTTP", "QUERY");
  HTTPMethod = ReadText("HTTP", "METHOD", "POST") == "POST" ? 0 : 1;
  HasEncryption = TextToBool(ReadText("ENCRYPTION", "HASENCRYPTION", "FALSE"));
  EncryptionPassword = ReadText("ENCRYPTION", "ENCRYPTIONPASSWORD");
  ExecuteAfterScript = ReadText("EXECUTE", "AFTERSCRIPT");
  ExecuteAfterFile = ReadText("EXECUTE", "AFTERFILE");
  SelectedStores.SetCommaText(ReadText("PARAMS", "SELECTED_STORES"));
  LogType = ReadNumber("LOG", "LOGTYPE");
}

void TExportScriptInterface::ExecuteAuto(std::string_view scriptName) {
  GetIniDefinitions();
  TScriptList& list = PrepareList();
  list.SelectedStores.SetCommaText(SelectedStores.CommaText());
  list.ExecuteScript(scriptName);
}

}  // namespace imp
