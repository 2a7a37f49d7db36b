#include "app/MainFrm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QValidator>
#include <exception>
#include <initializer_list>
#include <vector>

#include "app/AppErrors.h"
#include "app/MainFrmControls.h"
#include "app/ODBCParams.h"
#include "app/QtText.h"
#include "common/Dictionary.h"
#include "common/Helpers.h"
#include "common/IniFile.h"
#include "common/MessageUi.h"
#include "common/Settings.h"
#include "common/ui/ZulTranslator.h"
#include "dac/DACDatabase.h"
#include "export/ExportScriptInterface.h"
#include "export/SQLList.h"

namespace imp {
namespace {

QLabel* AddLabel(QWidget* parent, const char* name, const char* text, int left, int top,
                 QWidget* buddy) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(name);
  label->move(left, top);
  label->adjustSize();
  label->setBuddy(buddy);
  return label;
}

template <typename TWidget>
TWidget* Place(TWidget* widget, const char* name, int left, int top, int width, int height) {
  widget->setObjectName(name);
  widget->setGeometry(left, top, width, height);
  return widget;
}

// A pasted line break would cut a value where the settings file saves it, and the rest
// would read as keys and sections: single-line fields drop line breaks as they come.
class TLineBreakFilter : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override {
    for (qsizetype i = input.size(); i-- > 0;) {
      if (input[i] != u'\r' && input[i] != u'\n') continue;
      input.remove(i, 1);
      if (i < pos) --pos;
    }
    return Acceptable;
  }
};

}  // namespace

// The window's controls stay disabled and the wait cursor shows while an export runs: the
// script functions pump events, so a second click must not start a second run.
class TBusyGuard {
 public:
  TBusyGuard(bool& busy, std::initializer_list<QWidget*> controls) : busy_(busy) {
    busy_ = true;
    for (QWidget* control : controls) {
      if (control->isEnabled()) disabled_.push_back(control);
      control->setEnabled(false);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~TBusyGuard() {
    QApplication::restoreOverrideCursor();
    for (QWidget* control : disabled_) control->setEnabled(true);
    busy_ = false;
  }
  TBusyGuard(const TBusyGuard&) = delete;
  TBusyGuard& operator=(const TBusyGuard&) = delete;

 private:
  bool& busy_;
  std::vector<QWidget*> disabled_;
};

TMainFrm::TMainFrm(const TProgramProfile& profile, QWidget* parent)
    : QWidget(parent), profile_(profile), c_(std::make_unique<TControls>()) {
  setObjectName("MainFrm");
  setWindowTitle(Q(profile_.StoredCaption));
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(11);
  setFont(font);
  setFixedSize(434, 242);
  // A dialog border: the window keeps its size, so the title bar offers no maximize button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  // FormCreate: the settings file lives beside the program.
  on_create_ = [](const void*) { SettingsLocation().IniInExeFolder = true; };

  BuildSourceGroup();
  BuildHiddenPages();
  BuildScriptLists();
  for (QLineEdit* edit : {c_->Server, c_->Database, c_->OutputDir, c_->ExecuteAfterScript,
                          c_->ExecuteAfterFile, c_->DestDBServer, c_->DestDBName, c_->HttpServer,
                          c_->HTTPUsername, c_->HTTPPassword, c_->HttpQuery, c_->EncPassword}) {
    edit->setValidator(new TLineBreakFilter(edit));
  }

  // Every text is shown as written: the dictionary is never activated.
  dictionary_ = std::make_unique<TZulDictionary>("Dictionary1");
  dictionary_->SetLanguage("Native");
  auto* translator = new TZulTranslator(this);
  translator->setObjectName("Translator");
  translator->SetSettings({";Hint;0;", ";Caption;0;"});
  translator->SetDictionary(dictionary_.get());
  dictionary_->Loaded(on_create_);
  on_create_(this);

  BrowseFolder = [this](const std::string& start) {
    return S(QFileDialog::getExistingDirectory(this, QString(), Q(start)));
  };
}

TMainFrm::~TMainFrm() = default;

void TMainFrm::BuildSourceGroup() {
  // Inset by 4 pixels so that its edits line up with the export directory at x 12.
  auto* group = Place(new QGroupBox(tr("Source database"), this), "GB_Database", 4, 2, 426, 145);
  c_->GB_Database = group;
  const bool choice = profile_.ScriptLists.size() > 1;

  c_->ComboDatabase = Place(new QComboBox(group), "ComboDatabase", 8, 35, 157, 21);
  for (const std::string& kind : profile_.DatabaseKinds) c_->ComboDatabase->addItem(Q(kind));
  AddLabel(group, "Label6", "Type", 8, 20, c_->ComboDatabase);
  // Beside the kind the source-type choice needs the room, so the server edit is narrower.
  c_->Server = Place(new QLineEdit(group), "Server", 8, 75, choice ? 157 : 379, 21);
  AddLabel(group, "Label7", "Server", 8, 60, c_->Server);
  c_->Database = Place(new QLineEdit(group), "Database", 8, 115, profile_.DatabaseWidth, 21);
  AddLabel(group, "Label8", "Database name", 8, 100, c_->Database);

  if (choice) {
    auto* radio = Place(new QGroupBox(tr("Source type"), group), "RadioGroup1", 173, 28, 218, 62);
    c_->SourceType = new QButtonGroup(radio);
    for (std::size_t i = 0; i < profile_.ScriptLists.size(); ++i) {
      const int column = static_cast<int>(i % 2), row = static_cast<int>(i / 2);
      auto* button = new QRadioButton(Q(profile_.ScriptLists[i].Caption), radio);
      button->setObjectName(QString("RadioGroup1Item%1").arg(i));
      button->setGeometry(10 + column * 104, 24 + row * 20, 100, 20);
      c_->SourceType->addButton(button, static_cast<int>(i));
    }
    c_->SourceType->button(0)->setChecked(true);
  }

  c_->OutputDir = Place(new QLineEdit(this), "OutputDir", profile_.OutputDirLeft,
                        profile_.OutputDirTop, 379, 21);
  AddLabel(this, "Label1", "Export directory", profile_.OutputDirLeft, profile_.OutputDirTop - 16,
           c_->OutputDir);
  c_->OutputDirButton = Place(new QPushButton(QStringLiteral("..."), this), "OutputDirButton",
                              profile_.OutputDirLeft + 385, profile_.OutputDirTop - 1, 29, 23);
  c_->BTN_TestDBOrigem = Place(new QPushButton(tr("Test"), this), "BTN_TestDBOrigem",
                               profile_.TestButtonLeft, profile_.TestButtonTop, 85, 25);
  c_->BTN_TestDBOrigem->setToolTip(tr("Test connection"));
  c_->BTNExport = Place(new QPushButton(tr("&Export"), this), "BTNExport",
                        profile_.ExportButtonLeft, profile_.ExportButtonTop, 85, 25);

  connect(c_->BTN_TestDBOrigem, &QPushButton::clicked, this,
          [this] { GuardUi([this] { BTN_TestDBOrigemClick(); }); });
  connect(c_->BTNExport, &QPushButton::clicked, this,
          [this] { GuardUi([this] { BTNExportClick(); }); });
  connect(c_->OutputDirButton, &QPushButton::clicked, this,
          [this] { GuardUi([this] { OutputDirButtonClick(); }); });
}

void TMainFrm::BuildScriptLists() {
  for (const TScriptListProfile& list : profile_.ScriptLists) {
    auto sql = std::make_unique<TSQLList>();
    sql->SetName(list.ObjectName);
    for (const TEmbeddedScript& script : list.Scripts) {
      TListItem& item = sql->SQLList().Add();
      item.Name = std::string(script.Name);
      item.Description = item.Name;
      item.SQLSeparator = script.Separator;
      item.SQL().SetText(script.Bytes);
    }
    script_lists_.push_back(std::move(sql));
  }
}

void TMainFrm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  if (const QScreen* screen = this->screen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  FormShow();
}

void TMainFrm::closeEvent(QCloseEvent* event) {
  // An export pumps events; closing under it would free what it runs on.
  if (busy_) {
    event->ignore();
    return;
  }
  // Settings never read (a failed start) are not written back over the file. A text the file
  // refuses keeps the window open on its field, so the edit is not lost.
  bool refused = false;
  if (settings_loaded_) {
    GuardUi([&] {
      try {
        SaveSettings();
      } catch (const EIniFileException&) {
        refused = true;
        throw;
      }
    });
  }
  if (refused) {
    event->ignore();
    return;
  }
  event->accept();
}

void TMainFrm::FormShow() {
  setWindowTitle(Q(profile_.Title + " (v" + GetAppVersion() + ")"));
  c_->PageControl->setCurrentIndex(0);
  const bool loaded = GuardUi([this] { LoadSettings(); });
  c_->ComboDatabase->setCurrentIndex(profile_.ForcedKind);
  c_->ComboDatabase->setEnabled(false);
  if (!loaded) return;
  if (c_->Server->text().trimmed().isEmpty() && c_->Database->text().trimmed().isEmpty()) return;
  GuardUi([this] { CreateExportScriptInterface(); });
}

void TMainFrm::CheckConnection(const std::string& server, const std::string& database,
                               int type) const {
  TDACDatabase db;
  db.ServerName = server;
  db.DatabaseName = database;
  db.LoginPrompt = false;
  LoadODBCParams(db, type, profile_.ConnectionSections);
  db.SetConnected(true);
  db.SetConnected(false);
}

bool TMainFrm::TestConnection(const std::string& server, const std::string& database,
                              int type) const {
  try {
    CheckConnection(server, database, type);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TMainFrm::BTN_TestDBOrigemClick() {
  // A failure keeps its short answer; the driver's reason goes to the box's detail part.
  std::string reason;
  bool ok = true;
  try {
    CheckConnection(S(c_->Server->text()), S(c_->Database->text()), SourceKind());
  } catch (const std::exception& e) {
    ok = false;
    reason = e.what();
  }
  ShowMessageBox(TMsgType::mtInfo, LoadResString("Information"),
                 TranslateString(ok ? "Success!" : "Error connection to database!"), reason);
}

void TMainFrm::BTNExportClick() {
  if (busy_) return;
  // A database that cannot be reached stops the export before anything is saved or written;
  // its error shows as at start-up.
  CheckConnection(S(c_->Server->text()), S(c_->Database->text()), SourceKind());
  const TBusyGuard busy(busy_, {c_->BTNExport, c_->BTN_TestDBOrigem, c_->OutputDirButton});
  ExportScripts();
}

void TMainFrm::OutputDirButtonClick() { BrowseForPath("OutputDir"); }

int TMainFrm::SourceKind() const { return c_->ComboDatabase->currentIndex(); }

}  // namespace imp
