#pragma once
// TMainFrm: the program's only window. It shows the source database and the export
// directory, tests the connection and runs the embedded conversion scripts through the
// script-run object it owns. A per-program profile supplies everything that differs.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ProgramProfile.h"
#include "rtl/StringList.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;

namespace imp {

class TExportScriptInterface;
class TSQLList;
class TZulDictionary;
class TZulTranslator;

namespace umain {
// A script file of the hidden script list.
struct TScript {
  std::string code, name, Path;
  bool checked = false;
};
// A store of the hidden store list.
struct TStore {
  std::string code, name;
  bool checked = false;
};
}  // namespace umain

class TMainFrm : public QWidget {
  Q_OBJECT

 public:
  explicit TMainFrm(const TProgramProfile& profile, QWidget* parent = nullptr);
  ~TMainFrm() override;

  // The user-parameter text handed to the script-run object; set by the main block.
  std::string userparams;
  // Opens the folder browser at a folder; "" when cancelled. Replaceable for tests.
  std::function<std::string(const std::string& start)> BrowseFolder;

  // Absent until a successful start-up (or a later creation on demand).
  TExportScriptInterface* ExportScriptInterface() const { return export_.get(); }
  const std::string& ScriptsDir() const { return FScriptsDir; }
  const TStringList& SelectedStores() const { return FSelectedStores; }
  const TStringList& SelectedScripts() const { return FSelectedScripts; }
  // The embedded script lists, in the profile's order.
  const std::vector<std::unique_ptr<TSQLList>>& ScriptLists() const { return script_lists_; }
  bool Busy() const { return busy_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  struct TControls;

  // Building (MainFrmPages.cpp holds the hidden pages and their handlers).
  void BuildSourceGroup();
  void BuildHiddenPages();
  QWidget* BuildExportPage();
  QWidget* BuildConfigurationPage();
  void BuildScriptLists();

  // Visible handlers; each catches and shows its failure.
  void FormShow();
  void BTN_TestDBOrigemClick();
  void BTNExportClick();
  void OutputDirButtonClick();

  // Facilities of the hidden pages.
  void ExecuteAfterButtonClick(const std::string& name);
  void DataIniExit();
  void DataFimExit();
  void CLogTypeExit();
  void ScriptsClickCheck(QListWidgetItem* item);
  void ScriptsDblClick(QListWidgetItem* item);
  void SetAllStores(int mode);  // 0 check all, 1 uncheck all, 2 invert
  void TabSheet1Exit();
  void HTTPMethodClick();
  void EncryptCheckBoxClick();
  void BTN_TestDBDestinoClick();

  // Connects to the database and disconnects again; raises the connection's failure.
  void CheckConnection(const std::string& server, const std::string& database, int type) const;
  bool TestConnection(const std::string& server, const std::string& database, int type) const;
  void StartUp();
  // Creates the script-run object with the window's settings, then fills the lists.
  void CreateExportScriptInterface();
  void CopySettingsToInterface();
  void ExportScripts();
  void LoadSettings();
  // EIniFileException, with the refused text's field focused, and nothing written.
  void SaveSettings();
  void FillSelectedScripts();
  void FillSelectedStores();
  void LoadFileScripts();
  void LoadStoreList();
  void BrowseForPath(const std::string& name);
  void UpdateInterfaceDatabases();
  int SourceKind() const;

  const TProgramProfile profile_;
  std::unique_ptr<TControls> c_;
  std::vector<std::unique_ptr<TSQLList>> script_lists_;
  std::unique_ptr<TZulDictionary> dictionary_;
  // The form's creation handler, chained by the dictionary at the end of loading.
  std::function<void(const void* sender)> on_create_;
  std::unique_ptr<TExportScriptInterface> export_;
  std::string FScriptsDir;
  TStringList FSelectedStores;
  TStringList FSelectedScripts;
  std::vector<std::pair<std::string, umain::TScript>> ScriptsList;
  std::vector<std::pair<std::string, umain::TStore>> StoresList;
  bool shown_ = false;
  bool settings_loaded_ = false;
  bool busy_ = false;
};

}  // namespace imp
