// The window's side of the export: creating the script-run object with the window's
// settings, filling the script-file and store lists from it, and running the export.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>
#include <any>
#include <memory>

#include "app/MainFrm.h"
#include "app/MainFrmControls.h"
#include "app/QtText.h"
#include "common/Settings.h"
#include "export/ExportScriptInterface.h"

namespace imp {

void TMainFrm::CreateExportScriptInterface() {
  export_ = std::make_unique<TExportScriptInterface>(
      FScriptsDir, userparams, SourceKind(), S(c_->Server->text()), S(c_->Database->text()),
      c_->DestDBType->currentIndex(), S(c_->DestDBServer->text()), S(c_->DestDBName->text()),
      profile_.RunProfile);
  CopySettingsToInterface();
  LoadFileScripts();
  LoadStoreList();
  const bool files = !c_->OutputDir->text().isEmpty() || c_->DestDBServer->text().isEmpty();
  c_->DestinationPages->setCurrentWidget(files ? c_->TabFiles : c_->TabDatabase);
}

void TMainFrm::CopySettingsToInterface() {
  TExportScriptInterface& run = *export_;
  run.ScriptsDir = FScriptsDir;
  run.HttpServer = S(c_->HttpServer->text());
  run.HTTPUsername = S(c_->HTTPUsername->text());
  run.HTTPPassword = S(c_->HTTPPassword->text());
  run.HTTPQuery = S(c_->HttpQuery->text());
  run.HTTPMethod = c_->HTTPMethod->checkedId();
  run.HasEncryption = c_->EncryptCheckBox->isChecked();
  run.EncryptionPassword = run.HasEncryption ? S(c_->EncPassword->text()) : "";
  run.DataIni = FromQDateTime(c_->DataIni->dateTime());
  run.DataFim = FromQDateTime(c_->DataFim->dateTime());
  run.OutputDir = S(c_->OutputDir->text());
  run.ExecuteAfterScript = S(c_->ExecuteAfterScript->text());
  run.ExecuteAfterFile = S(c_->ExecuteAfterFile->text());
  UpdateInterfaceDatabases();
  run.LogType = std::max(c_->CLogType->currentIndex(), 0);
}

void TMainFrm::UpdateInterfaceDatabases() {
  if (!export_) return;
  TExportScriptInterface& run = *export_;
  run.Type_SourceDB = SourceKind();
  run.Server_SourceDB = S(c_->Server->text());
  run.database_SourceDB = S(c_->Database->text());
  run.Type_DestDB = c_->DestDBType->currentIndex();
  run.Server_DestDB = S(c_->DestDBServer->text());
  run.database_DestDB = S(c_->DestDBName->text());
}

void TMainFrm::ExportScripts() {
  SaveSettings();
  // A start without a script-run object (no settings yet, or a failed connection) gets it now.
  if (!export_) CreateExportScriptInterface();
  FillSelectedStores();
  FillSelectedScripts();
  // The run reconnects with these: the database just tested and saved, not the one of the
  // start-up.
  UpdateInterfaceDatabases();
  export_->DataIni = FromQDateTime(c_->DataIni->dateTime());
  export_->DataFim = FromQDateTime(c_->DataFim->dateTime());
  export_->OutputDir = S(c_->OutputDir->text());
  export_->Execute(FSelectedStores, FSelectedScripts);
  c_->DataIni->setDateTime(ToQDateTime(export_->DataIni));
  c_->DataFim->setDateTime(ToQDateTime(export_->DataFim));
}

void TMainFrm::LoadFileScripts() {
  ScriptsList.clear();
  // Filling the list must not write the check states back as user changes.
  const QSignalBlocker blocker(c_->Scripts);
  c_->Scripts->clear();
  const TStringList& files = export_->LoadFilesScript();
  for (int i = 0; i < files.Count(); ++i) {
    const TFileScript& file = *std::any_cast<std::shared_ptr<TFileScript>>(files.GetObject(i));
    const bool checked =
        ReadIniValue(TIniValueKind::Boolean, "SCRIPTS", file.name, "", "1").AsBoolean();
    ScriptsList.emplace_back(file.name, umain::TScript{file.code, file.name, file.Path, checked});
    auto* item = new QListWidgetItem(Q(file.name), c_->Scripts);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
}

void TMainFrm::LoadStoreList() {
  StoresList.clear();
  c_->StoreList->clear();
  const TStringList& stores = export_->LoadStores();
  for (int i = 0; i < stores.Count(); ++i) {
    const TStore& store = *std::any_cast<std::shared_ptr<TStore>>(stores.GetObject(i));
    const bool checked = FSelectedStores.Count() == 0 || FSelectedStores.IndexOf(store.code) >= 0;
    StoresList.emplace_back(store.code, umain::TStore{store.code, store.name, checked});
    auto* item = new QListWidgetItem(Q(store.name), c_->StoreList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
}

void TMainFrm::BrowseForPath(const std::string& name) {
  if (name == "OutputDir") {
    const std::string folder = BrowseFolder(S(c_->OutputDir->text()));
    if (folder.empty()) return;
    c_->OutputDir->setText(Q(folder));
    // Without a script-run object the export hands the folder over when it starts.
    if (export_) export_->OutputDir = folder;
    return;
  }
  QLineEdit* edit = name == "ExecuteAfterScript" ? c_->ExecuteAfterScript
                    : name == "ExecuteAfterFile" ? c_->ExecuteAfterFile
                                                 : nullptr;
  if (edit == nullptr) return;
  QFileDialog dialog(this);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::ReadOnly);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const std::string file = S(dialog.selectedFiles().first());
  edit->setText(Q(file));
  if (!export_) return;
  (name == "ExecuteAfterScript" ? export_->ExecuteAfterScript : export_->ExecuteAfterFile) = file;
}

void TMainFrm::DataIniExit() {
  if (export_) export_->DataIni = FromQDateTime(c_->DataIni->dateTime());
}

void TMainFrm::DataFimExit() {
  if (export_) export_->DataFim = FromQDateTime(c_->DataFim->dateTime());
}

void TMainFrm::CLogTypeExit() {
  // A stored log type the list does not hold leaves it without a selection: no log.
  if (export_) export_->LogType = std::max(c_->CLogType->currentIndex(), 0);
}

void TMainFrm::TabSheet1Exit() {
  SaveSettings();
  if (!export_) return;
  UpdateInterfaceDatabases();
  export_->ConnectDatabase();
  LoadStoreList();
}

}  // namespace imp
