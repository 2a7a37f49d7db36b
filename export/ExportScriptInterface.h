#pragma once
// TExportScriptInterface: the main window's handle on the export. It holds the settings the
// window shows, connects the source database when made with source settings, lists the
// store table and the script files, and passes everything to TScriptList on export.
// One thread, the window's.
#include <memory>
#include <string>
#include <string_view>

#include "export/ScriptList.h"
#include "rtl/DateTime.h"
#include "rtl/StringList.h"

namespace imp {

struct TStore {
  std::string code;
  std::string name;
};

struct TFileScript {
  std::string code;
  std::string name;
  std::string Path;
};

class TExportScriptInterface {
 public:
  // Neither constructor connects.
  TExportScriptInterface(std::string scriptsDir, std::string userparams,
                         const TScriptRunProfile& profile = {});
  // Keeps the source settings, connects and lists the stores. A failure there is raised
  // as a plain Exception with the same message and the object is not made.
  TExportScriptInterface(std::string scriptsDir, std::string userparams, int typeSourceDB,
                         std::string serverSourceDB, std::string databaseSourceDB,
                         const TScriptRunProfile& profile = {});
  // The same, also keeping the destination settings (the window's overload).
  TExportScriptInterface(std::string scriptsDir, std::string userparams, int typeSourceDB,
                         std::string serverSourceDB, std::string databaseSourceDB, int typeDestDB,
                         std::string serverDestDB, std::string databaseDestDB,
                         const TScriptRunProfile& profile = {});
  ~TExportScriptInterface();
  TExportScriptInterface(const TExportScriptInterface&) = delete;
  TExportScriptInterface& operator=(const TExportScriptInterface&) = delete;

  void ConnectDatabase() { ScriptList->ConnectDatabase(); }
  // StoresList := each row's DESCRIPTION with a shared_ptr<TStore>, in table order.
  TStringList& LoadStores();
  // Inserts each script file's name with a shared_ptr<TFileScript> (not cleared first).
  TStringList& LoadFilesScript();
  // Runs the given script texts with the given store codes and this object's settings
  // (the export directory is also written to the settings file); then takes the moved date
  // range back. Failures are raised with the dates unchanged.
  void Execute(const TStringList& selectedStores, const TStringList& selectedScripts);
  // Reads the settings (GetIniDefinitions) and runs the named script files (a comma text,
  // TScriptList::ExecuteScript) as an automatic run, without the HTTP settings.
  void ExecuteAuto(std::string_view scriptName);
  // This object's settings from the settings file; the scripts folder and a default export
  // directory are taken from the current directory. Sets the decimal separator to '.'.
  void GetIniDefinitions();
  // The script list's user parameters from a colon-separated text.
  void LoadScriptUserParams(std::string_view userparams) {
    (void)ScriptList->LoadScriptUserParams(userparams);
  }

  TScriptList& Scripts() const { return *ScriptList; }
  const std::string& UserParams() const { return FUserParams; }

  TDateTime DataIni = 0;
  TDateTime DataFim = 0;
  std::string OutputDir, ExecuteAfterScript, ExecuteAfterFile, ScriptsDir;
  std::string HttpServer, HTTPUsername, HTTPPassword, HTTPQuery;
  int HTTPMethod = 0;
  bool HasEncryption = false;
  std::string EncryptionPassword;
  int Type_SourceDB = 0;
  std::string Server_SourceDB, database_SourceDB;
  int Type_DestDB = 0;
  std::string Server_DestDB, database_DestDB;
  TStringList StoresList;
  TStringList SelectedStores;
  TStringList FileScriptList;
  int LogType = 0;

 private:
  // Hands the script list the dates, folders, follow-up commands, source and log type that
  // both runs share.
  TScriptList& PrepareList();
  void ConnectAndListStores();

  std::unique_ptr<TScriptList> ScriptList;
  std::string FUserParams;
};

}  // namespace imp
