#pragma once
// TScriptList: owns the source database connection and runs a list of script texts in
// order (each through a TExportScript with its declared, standard and user parameters),
// then moves the date range on. WriteDefaultConnectionSections fills the settings file's
// missing ODBC sections from the deployment defaults. One thread, the window's.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/ScriptRunProfile.h"
#include "rtl/DateTime.h"
#include "rtl/Paths.h"
#include "rtl/StringList.h"

namespace imp {

class TDACDatabase;
class TZULMemTable;

// Writes each named section that the settings file lacks with the keys, in order, of the
// same section of the deployment defaults file; a key that the defaults section
// "<section>.<variant>" also holds takes that value instead (the main window's variant
// "Window" has its own PostgreSQL password). Existing sections are left as they are.
void WriteDefaultConnectionSections(const std::vector<std::string>& sections,
                                    std::string_view variant = {});

// Marks a FileList entry that is a script file's path.
struct TScriptFileEntry {};

struct TUserParam {
  std::string name;
  std::string value;
};

class TScriptList {
 public:
  explicit TScriptList(TScriptRunProfile profile = {});
  ~TScriptList();
  TScriptList(const TScriptList&) = delete;
  TScriptList& operator=(const TScriptList&) = delete;

  int LogType = 0;
  std::string ScriptsDir;
  std::string ExecuteAfterScript, ExecuteAfterFile;
  std::string HttpServer, HttpUsername, HttpPassword, HttpQuery, EncryptionPassword;
  int HttpMethod = 0;
  bool HasEncryption = false;
  // Source kind as the window numbers it: 0 Firebird, 1 SQL Server, 2 Oracle, 3 PostgreSQL.
  int Type_DB = 0;
  std::string Server_DB, Database_DB;
  // Codes of the chosen stores, each in single quotes.
  TStringList SelectedStores;
  // The scripts to run: whole script texts, or script files (the paths that Load and
  // ExecuteScript add, marked by a TScriptFileEntry object), which are loaded when they run.
  TStringList FileList;
  // "NAME=VALUE" items.
  TStringList UserParamsList;

  const std::string& OutputDir() const { return FOutputDir; }
  // Also stores the folder in the settings file (DIRECTORY, OUTPUT).
  void SetOutputDir(const std::string& value);
  TDateTime DataIni() const { return FDataINI; }
  TDateTime DataFim() const { return FDataFim; }
  // Only the whole days are kept.
  void SetDataIni(TDateTime value);
  void SetDataFim(TDateTime value);

  TDACDatabase& Database() const { return *FDatabase; }
  // CODE, DESCRIPTION, CHECKED; open and empty.
  TZULMemTable& Stores() const { return *FStores; }

  // FileList := the full path of every "*.etl" file of ScriptsDir, sorted by name.
  void Load();
  // Runs the named script files (a comma text) of programDir/scripts, or of programDir when
  // that folder is missing, as an automatic run. Blank names run FileList as it stands.
  void ExecuteScript(std::string_view scriptNames,
                     const std::filesystem::path& programDir = ProgramDir());
  // Reconnects the source database with the current settings and makes it the thread's
  // application database. Exception "Database not defined" for a blank database name.
  void ConnectDatabase();
  // Splits the text at ':' into UserParamsList; returns the first item without '=', trimmed.
  std::string LoadScriptUserParams(std::string_view params);
  // Item index's name and value, upper-cased and trimmed; empty for a bad index or no '='.
  [[nodiscard]] TUserParam GetUserParam(int index) const;
  // Runs every entry of FileList (skipping those switched off in section SCRIPTS unless
  // autoRun), then moves the date range on. A cancelled parameter dialog ends the run
  // quietly with the dates unchanged; a failure ends it with the dates unchanged.
  // Exception "The script declares parameters but no parameter dialog is installed." when a
  // script needs the dialog and the program has none.
  void Execute(bool autoRun);

 private:
  void ConfigureDatabase();
  void LogToFile(std::string_view text) const;
  // Makes the export directory when it is missing.
  void CreateOutputDir() const;
  // False when the parameter dialog was cancelled.
  bool RunScript(const std::string& entry, bool isFile, bool autoRun);

  TScriptRunProfile FProfile;
  std::unique_ptr<TDACDatabase> FDatabase;
  std::unique_ptr<TZULMemTable> FStores;
  std::string FOutputDir;
  TDateTime FDataINI = 0;
  TDateTime FDataFim = 0;
};

}  // namespace imp
