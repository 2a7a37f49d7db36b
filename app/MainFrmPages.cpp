// The page control that is never shown: the date range, stores, log type and script files,
// and the configuration of destination, run-after programs and HTTP upload. Their handlers
// are kept as facilities of the window.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QUrl>
#include <functional>
#include <utility>

#include "app/AppErrors.h"
#include "app/MainFrm.h"
#include "app/MainFrmControls.h"
#include "app/QtText.h"
#include "common/Helpers.h"
#include "common/Settings.h"
#include "common/ui/WaitCursor.h"
#include "rtl/Paths.h"

namespace imp {
namespace {

template <typename TWidget>
TWidget* Named(TWidget* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

QPushButton* BrowseButton(const char* name) {
  return Named(new QPushButton(QStringLiteral("...")), name);
}

QWidget* WithButton(QWidget* edit, QPushButton* button) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit);
  layout->addWidget(button);
  return row;
}

// Runs an action whenever the widget loses the focus (the "exit" of a control).
class TFocusOutFilter : public QObject {
 public:
  TFocusOutFilter(QWidget* widget, std::function<void()> action)
      : QObject(widget), action_(std::move(action)) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) action_();
    return false;
  }

 private:
  std::function<void()> action_;
};

QDateTimeEdit* DatePicker(const char* name) {
  auto* picker = Named(new QDateTimeEdit, name);
  picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  picker->setCalendarPopup(true);
  // The stored value of the form: 30 December 1899, 14:54.
  picker->setDateTime(QDateTime(QDate(1899, 12, 30), QTime(14, 54)));
  return picker;
}

}  // namespace

void TMainFrm::BuildHiddenPages() {
  c_->PageControl = Named(new QTabWidget(this), "PageControl");
  c_->PageControl->addTab(BuildExportPage(), tr("Export"));
  c_->PageControl->addTab(BuildConfigurationPage(), tr("Configuration"));
  c_->PageControl->setVisible(false);
  connect(c_->PageControl, &QTabWidget::currentChanged, this,
          [this, previous = 0](int index) mutable {
            const bool leaving_configuration = previous == 1 && index != 1;
            previous = index;
            if (leaving_configuration) GuardUi([this] { TabSheet1Exit(); });
          });
}

QWidget* TMainFrm::BuildExportPage() {
  auto* page = Named(new QWidget, "TabSheet2");
  auto* page_layout = new QVBoxLayout(page);
  c_->PParams = Named(new QWidget, "PParams");
  page_layout->addWidget(c_->PParams);
  auto* form = new QFormLayout(c_->PParams);

  c_->DataIni = DatePicker("DataIni");
  c_->DataFim = DatePicker("DataFim");
  auto* dates = new QWidget;
  auto* dates_layout = new QHBoxLayout(dates);
  dates_layout->setContentsMargins(0, 0, 0, 0);
  dates_layout->addWidget(c_->DataIni);
  dates_layout->addWidget(new QLabel(tr("to")));
  dates_layout->addWidget(c_->DataFim);
  form->addRow(tr("Dates"), dates);
  connect(c_->DataIni, &QDateTimeEdit::editingFinished, this,
          [this] { GuardUi([this] { DataIniExit(); }); });
  connect(c_->DataFim, &QDateTimeEdit::editingFinished, this,
          [this] { GuardUi([this] { DataFimExit(); }); });

  c_->StoreList = Named(new QListWidget, "StoreList");
  form->addRow(tr("Stores"), c_->StoreList);
  auto* store_buttons = new QWidget;
  auto* store_layout = new QHBoxLayout(store_buttons);
  store_layout->setContentsMargins(0, 0, 0, 0);
  const char* names[] = {"SpeedButton1", "SpeedButton2", "SpeedButton3"};
  const QString texts[] = {tr("All"), tr("None"), tr("Invert")};
  for (int mode = 0; mode < 3; ++mode) {
    auto* button = Named(new QPushButton(texts[mode]), names[mode]);
    store_layout->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, mode] { SetAllStores(mode); });
  }
  form->addRow(QString(), store_buttons);

  c_->CLogType = Named(new QComboBox, "CLogType");
  c_->CLogType->addItems({QStringLiteral("Sem Log"), QStringLiteral("Log - Ficheiro"),
                          QStringLiteral("Log DB"), QStringLiteral("Log Ficheiro & DB")});
  form->addRow(tr("Log"), c_->CLogType);
  new TFocusOutFilter(c_->CLogType, [this] { GuardUi([this] { CLogTypeExit(); }); });

  c_->Scripts = Named(new QListWidget, "Scripts");
  form->addRow(tr("Scripts"), c_->Scripts);
  connect(c_->Scripts, &QListWidget::itemChanged, this,
          [this](QListWidgetItem* item) { GuardUi([this, item] { ScriptsClickCheck(item); }); });
  connect(c_->Scripts, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { ScriptsDblClick(item); });
  return page;
}

QWidget* TMainFrm::BuildConfigurationPage() {
  auto* page = Named(new QWidget, "TabSheet1");
  auto* page_layout = new QVBoxLayout(page);
  auto* group = Named(new QGroupBox(tr("Destination")), "GBDestination");
  page_layout->addWidget(group);
  auto* group_layout = new QVBoxLayout(group);
  c_->DestinationPages = Named(new QTabWidget, "PageControlDestination");
  group_layout->addWidget(c_->DestinationPages);

  c_->TabFiles = Named(new QWidget, "TabFiles");
  auto* files = new QFormLayout(c_->TabFiles);
  c_->ExecuteAfterScript = Named(new QLineEdit, "ExecuteAfterScript");
  c_->ExecuteAfterFile = Named(new QLineEdit, "ExecuteAfterFile");
  auto* after_script = BrowseButton("ExecuteAfterScriptButton");
  auto* after_file = BrowseButton("ExecuteAfterFileButton");
  files->addRow(tr("Execute application after script"),
                WithButton(c_->ExecuteAfterScript, after_script));
  files->addRow(tr("Execute application after file creation"),
                WithButton(c_->ExecuteAfterFile, after_file));
  connect(after_script, &QPushButton::clicked, this,
          [this] { GuardUi([this] { BrowseForPath("ExecuteAfterScript"); }); });
  connect(after_file, &QPushButton::clicked, this,
          [this] { GuardUi([this] { BrowseForPath("ExecuteAfterFile"); }); });
  c_->DestinationPages->addTab(c_->TabFiles, tr("Files"));

  c_->TabDatabase = Named(new QWidget, "TabDatabase");
  auto* database = new QFormLayout(c_->TabDatabase);
  c_->DestDBType = Named(new QComboBox, "DestDBType");
  c_->DestDBType->addItems(
      {QStringLiteral("Firebird"), QStringLiteral("SQL Server"), QStringLiteral("Oracle")});
  c_->DestDBServer = Named(new QLineEdit, "DestDBServer");
  c_->DestDBName = Named(new QLineEdit, "DestDBName");
  auto* test = Named(new QPushButton(tr("Test connection")), "BTN_TestDBDestino");
  database->addRow(tr("Type"), c_->DestDBType);
  database->addRow(tr("Server"), c_->DestDBServer);
  database->addRow(tr("Localization"), c_->DestDBName);
  database->addRow(QString(), test);
  connect(test, &QPushButton::clicked, this, [this] { BTN_TestDBDestinoClick(); });
  c_->DestinationPages->addTab(c_->TabDatabase, tr("Database"));

  auto* http_page = Named(new QWidget, "TabHttp");
  auto* http = new QFormLayout(http_page);
  c_->HttpServer = Named(new QLineEdit, "HttpServer");
  c_->HTTPUsername = Named(new QLineEdit, "HTTPUsername");
  c_->HTTPPassword = Named(new QLineEdit, "HTTPPassword");
  c_->HTTPPassword->setEchoMode(QLineEdit::Password);
  c_->HttpQuery = Named(new QLineEdit, "HttpQuery");
  c_->HttpQuery->setVisible(false);
  c_->LabelUsername = Named(new QLabel(tr("Username")), "LabelUsername");
  c_->LabelPassword = Named(new QLabel(tr("Password")), "LabelPassword");
  http->addRow(tr("Server"), c_->HttpServer);
  http->addRow(c_->LabelUsername, c_->HTTPUsername);
  http->addRow(QString(), c_->HttpQuery);
  http->addRow(c_->LabelPassword, c_->HTTPPassword);

  auto* method = Named(new QGroupBox(tr("Method")), "HTTPMethod");
  auto* method_layout = new QVBoxLayout(method);
  c_->HTTPMethod = new QButtonGroup(method);
  const QString methods[] = {QStringLiteral("Post (Autentificação HTML)"), QStringLiteral("Get")};
  for (int i = 0; i < 2; ++i) {
    auto* button = new QRadioButton(methods[i]);
    method_layout->addWidget(button);
    c_->HTTPMethod->addButton(button, i);
  }
  c_->HTTPMethod->button(0)->setChecked(true);
  http->addRow(method);
  connect(c_->HTTPMethod, &QButtonGroup::idClicked, this, [this] { HTTPMethodClick(); });

  auto* encryption = Named(new QGroupBox(tr("Encryption")), "GBEncryption");
  auto* encryption_layout = new QFormLayout(encryption);
  c_->EncryptCheckBox =
      Named(new QCheckBox(QStringLiteral("RC4 encryption (Drop[n]=3092)")), "EncryptCheckBox");
  c_->EncPassword = Named(new QLineEdit, "EncPassword");
  c_->EncPassword->setEchoMode(QLineEdit::Password);
  c_->LabelEncPassword = Named(new QLabel(tr("Password")), "LabelEncPassword");
  encryption_layout->addRow(c_->EncryptCheckBox);
  encryption_layout->addRow(c_->LabelEncPassword, c_->EncPassword);
  http->addRow(encryption);
  connect(c_->EncryptCheckBox, &QCheckBox::toggled, this, [this] { EncryptCheckBoxClick(); });
  c_->DestinationPages->addTab(http_page, tr("Http"));
  return page;
}

void TMainFrm::ScriptsClickCheck(QListWidgetItem* item) {
  if (item == nullptr) return;
  WriteIniValue(TIniValueKind::Boolean, "SCRIPTS", S(item->text()), "",
                Variant(item->checkState() == Qt::Checked));
}

void TMainFrm::ScriptsDblClick(QListWidgetItem* item) {
  if (item == nullptr) return;
  const TWaitCursor wait;
  const std::string path = IncludeTrailingPathDelimiter(FScriptsDir) + S(item->text());
  QDesktopServices::openUrl(QUrl::fromLocalFile(Q(path)));
}

void TMainFrm::SetAllStores(int mode) {
  for (int i = 0; i < c_->StoreList->count(); ++i) {
    QListWidgetItem* item = c_->StoreList->item(i);
    const bool checked = mode == 0 || (mode == 2 && item->checkState() != Qt::Checked);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
}

void TMainFrm::HTTPMethodClick() {
  const bool post = c_->HTTPMethod->checkedId() == 0;
  c_->HTTPUsername->setVisible(post);
  c_->HTTPPassword->setVisible(post);
  c_->LabelPassword->setVisible(post);
  c_->HttpQuery->setVisible(!post);
  c_->LabelUsername->setText(Q(TranslateString(post ? "Username" : "URL parameters")));
}

void TMainFrm::EncryptCheckBoxClick() {
  const bool on = c_->EncryptCheckBox->isChecked();
  c_->EncPassword->setEnabled(on);
  c_->LabelEncPassword->setEnabled(on);
}

void TMainFrm::BTN_TestDBDestinoClick() {
  // The answer is not shown.
  static_cast<void>(TestConnection(S(c_->DestDBServer->text()), S(c_->DestDBName->text()),
                                   c_->DestDBType->currentIndex()));
}

}  // namespace imp
