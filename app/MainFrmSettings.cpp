// The window's settings: read into the controls at show, the source database and export
// directory written back on export and on close; the selected stores and script texts.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "app/MainFrm.h"
#include "app/MainFrmControls.h"
#include "app/QtText.h"
#include "common/IniFile.h"
#include "common/Settings.h"
#include "export/SQLList.h"
#include "rtl/AsciiCase.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/Paths.h"

namespace imp {
namespace {

std::string ReadString(std::string_view section, std::string_view key,
                       std::string_view default_text = "") {
  return ReadIniValue(TIniValueKind::String, section, key, "", default_text).AsString();
}

int ReadInteger(std::string_view section, std::string_view key, std::string_view default_text) {
  return ReadIniValue(TIniValueKind::Integer, section, key, "", default_text).AsInteger();
}

// "TRUE"/"FALSE" in any case, or a number (not 0 is true). A text that is neither reads as
// false rather than stopping the window's start.
bool TextToBool(const std::string& text) {
  if (AsciiSameText(text, "TRUE")) return true;
  std::int64_t number = 0;
  return TryStrToInt64(text, number) && number != 0;
}

// The item, or no selection when the number is not one of the list's.
void SelectItem(QComboBox* list, int index) {
  list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

}  // namespace

void TMainFrm::LoadSettings() {
  FormatSettings().DecimalSeparator = '.';
  const std::string program_dir = IncludeTrailingPathDelimiter(ProgramDir().string());
  std::error_code error;
  FScriptsDir = std::filesystem::is_directory(program_dir + "scripts", error)
                    ? program_dir + "scripts"
                    : program_dir;

  SelectItem(c_->ComboDatabase, ReadInteger("DATABASE", "TYPE", "0"));
  c_->Server->setText(Q(ReadString("DATABASE", "SERVER")));
  c_->Database->setText(Q(ReadString("DATABASE", "DATABASE")));
  SelectItem(c_->DestDBType, ReadInteger("DEST_DATABASE", "TYPE", "0"));
  c_->DestDBServer->setText(Q(ReadString("DEST_DATABASE", "SERVER")));
  c_->DestDBName->setText(Q(ReadString("DEST_DATABASE", "DATABASE")));

  c_->HttpServer->setText(Q(ReadString("HTTP", "SERVER")));
  c_->HTTPUsername->setText(Q(ReadString("HTTP", "USERNAME")));
  c_->HTTPPassword->setText(Q(ReadString("HTTP", "PASSWORD")));
  c_->HttpQuery->setText(Q(ReadString("HTTP", "QUERY")));
  c_->HTTPMethod->button(ReadString("HTTP", "METHOD", "POST") == "POST" ? 0 : 1)->setChecked(true);

  c_->EncryptCheckBox->setChecked(false);
  c_->EncPassword->clear();
  c_->EncPassword->setEnabled(false);
  c_->EncryptCheckBox->setChecked(TextToBool(ReadString("ENCRYPTION", "HASENCRYPTION", "FALSE")));
  c_->EncPassword->setText(Q(ReadString("ENCRYPTION", "ENCRYPTIONPASSWORD")));

  std::string output = ReadString("DIRECTORY", "OUTPUT", ".\\output");
  if (AsciiSameText(output, ".\\output")) output = program_dir + "output";
  c_->OutputDir->setText(Q(output));

  FSelectedStores.SetCommaText(ReadString("PARAMS", "SELECTED_STORES"));
  c_->PParams->resize(c_->PParams->width(), ReadInteger("PANELPARAMS", "HEIGHT", "290"));
  SelectItem(c_->CLogType, ReadInteger("LOG", "LOGTYPE", "0"));
  settings_loaded_ = true;
}

void TMainFrm::SaveSettings() {
  FillSelectedScripts();
  const struct {
    QLineEdit* edit;
    const char* section;
    const char* key;
  } fields[] = {{c_->Server, "DATABASE", "SERVER"},
                {c_->Database, "DATABASE", "DATABASE"},
                {c_->OutputDir, "DIRECTORY", "OUTPUT"}};
  // One write: a text the file refuses leaves every key as it was, and its field focused.
  QLineEdit* writing = nullptr;
  try {
    UpdateIniFile("", [&](TIniFile& ini) {
      ini.WriteInteger("DATABASE", "TYPE", SourceKind());
      for (const auto& field : fields) {
        writing = field.edit;
        ini.WriteString(field.section, field.key, S(field.edit->text()));
      }
      return true;
    });
  } catch (const EIniFileException&) {
    if (writing != nullptr) writing->setFocus();
    throw;
  }
}

void TMainFrm::FillSelectedScripts() {
  const int chosen = c_->SourceType != nullptr ? c_->SourceType->checkedId() : 0;
  FSelectedScripts.Clear();
  if (chosen < 0 || chosen >= static_cast<int>(script_lists_.size())) return;
  const TListFields& items = script_lists_[chosen]->SQLList();
  for (int i = 0; i < items.Count(); ++i) FSelectedScripts.Add(items.GetItem(i).SQL().Text());
}

void TMainFrm::FillSelectedStores() {
  FSelectedStores.Clear();
  const int count = std::min(c_->StoreList->count(), static_cast<int>(StoresList.size()));
  for (int i = 0; i < count; ++i) {
    umain::TStore& store = StoresList[i].second;
    store.checked = c_->StoreList->item(i)->checkState() == Qt::Checked;
    if (store.checked) FSelectedStores.Add("'" + store.code + "'");
  }
}

}  // namespace imp
