#include "app/MainFrm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <string>

#include "common/Dictionary.h"
#include "common/Settings.h"
#include "common/ui/ZulTranslator.h"
#include "export/ExportScriptInterface.h"
#include "export/SQLList.h"
#include "export/Shell.h"
#include "importers/qira/QiraProfile.h"
#include "rtl/Paths.h"
#include "tests/app/AppSupport.h"

namespace imp {
namespace {

template <typename TWidget>
TWidget* Find(const QWidget& window, const char* name) {
  auto* widget = window.findChild<TWidget*>(name);
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

void SetText(const QWidget& window, const char* name, const std::string& text) {
  Find<QLineEdit>(window, name)->setText(QString::fromStdString(text));
}

void SetDate(const QWidget& window, const char* name, int year, int month, int day) {
  Find<QDateTimeEdit>(window, name)->setDateTime(QDateTime(QDate(year, month, day), QTime(0, 0)));
}

QDate Date(const QWidget& window, const char* name) {
  return Find<QDateTimeEdit>(window, name)->date();
}

void Click(const QWidget& window, const char* name) {
  QTest::mouseClick(Find<QPushButton>(window, name), Qt::LeftButton);
}

std::string ReadFile(const std::filesystem::path& path) { return testing::ReadText(path.string()); }

using apptest::ExpectExportedFiles;

TEST(MainFrm, ShowsTheFormWithCaptionAndForcedKindWithoutConnecting) {
  const apptest::TAppSettings settings(
      "[DATABASE]\nTYPE=0\n[DIRECTORY]\nOUTPUT=.\\OUTPUT\n[LOG]\nLOGTYPE=7\n");
  TMainFrm window(qira::QiraProfile());
  window.show();

  EXPECT_EQ(window.windowTitle(), "Import QIRA Database (v1.0.1.7)");
  const auto* kind = Find<QComboBox>(window, "ComboDatabase");
  EXPECT_EQ(kind->currentIndex(), 3);
  EXPECT_EQ(kind->currentText(), "PostgresSQL");
  EXPECT_FALSE(kind->isEnabled());
  // Empty server and database: no script-run object, nothing reported, no section written.
  EXPECT_EQ(window.ExportScriptInterface(), nullptr);
  EXPECT_TRUE(settings.ui.Messages.empty());
  EXPECT_FALSE(IniSectionExists("ODBCPOSTGRESQL", ""));
  EXPECT_EQ(Find<QLineEdit>(window, "OutputDir")->text().toStdString(),
            IncludeTrailingPathDelimiter(ProgramDir().string()) + "output");
  EXPECT_EQ(Find<QComboBox>(window, "CLogType")->currentIndex(), -1);

  struct Control {
    const char* name;
    const char* text;
  };
  const Control labels[] = {{"Label6", "Type"},
                            {"Label7", "Server"},
                            {"Label8", "Database name"},
                            {"Label1", "Export directory"}};
  for (const Control& c : labels) {
    SCOPED_TRACE(c.name);
    const auto* label = Find<QLabel>(window, c.name);
    EXPECT_EQ(label->text(), c.text);
    EXPECT_TRUE(label->isVisible());
    // Nothing cut: the label's text fits its width.
    EXPECT_GE(label->width(), label->sizeHint().width());
  }
  EXPECT_EQ(Find<QPushButton>(window, "BTNExport")->text(), "&Export");
  EXPECT_EQ(Find<QPushButton>(window, "BTN_TestDBOrigem")->text(), "Test");
  EXPECT_EQ(Find<QPushButton>(window, "BTN_TestDBOrigem")->toolTip(), "Test connection");
  EXPECT_FALSE(Find<QTabWidget>(window, "PageControl")->isVisible());
  EXPECT_EQ(window.size(), QSize(434, 242));
  EXPECT_EQ(Find<QGroupBox>(window, "GB_Database")->geometry(), QRect(4, 2, 426, 145));
  // The window keeps its size: its title bar is chosen and offers no maximize button.
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::CustomizeWindowHint));
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

TEST(MainFrm, CarriesAnInactiveNativeDictionaryChainedToItsCreationHandler) {
  const apptest::TAppSettings settings("");
  TMainFrm window(qira::QiraProfile());
  TZulDictionary* dictionary = DictionaryRegistry()->FindDictionary("Dictionary1");
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(dictionary->FileName(), "Dictionary1");
  EXPECT_EQ(dictionary->Language(), "Native");
  EXPECT_FALSE(dictionary->Active());
  const auto* translator = Find<TZulTranslator>(window, "Translator");
  EXPECT_EQ(translator->Dictionary(), dictionary);
  EXPECT_EQ(translator->Settings(), QStringList({";Hint;0;", ";Caption;0;"}));
  EXPECT_FALSE(translator->Translated());
  // The dictionary keeps the window's own creation handler: the settings file beside the
  // program.
  ASSERT_TRUE(dictionary->FormOnCreate);
  SettingsLocation().IniInExeFolder = false;
  dictionary->FormOnCreate(dictionary);
  EXPECT_TRUE(SettingsLocation().IniInExeFolder);
}

// The hidden pages' switches: the HTTP method shows the user and password or the query, the
// encryption box enables its password, and the store buttons check all, none or the others.
TEST(MainFrm, HiddenPageSwitchesFollowTheirControls) {
  const apptest::TAppSettings settings("");
  TMainFrm window(qira::QiraProfile());
  const auto* page = Find<QWidget>(window, "TabHttp");
  auto* method = Find<QGroupBox>(window, "HTTPMethod");
  const QList<QRadioButton*> methods = method->findChildren<QRadioButton*>();
  ASSERT_EQ(methods.size(), 2);
  const auto shown = [&](const char* name) {
    return Find<QWidget>(window, name)->isVisibleTo(page);
  };
  for (const int get : {1, 0}) {
    SCOPED_TRACE(get);
    methods[get]->click();  // the page is hidden: no mouse reaches it
    EXPECT_EQ(shown("HTTPUsername"), get == 0);
    EXPECT_EQ(shown("HTTPPassword"), get == 0);
    EXPECT_EQ(shown("LabelPassword"), get == 0);
    EXPECT_EQ(shown("HttpQuery"), get == 1);
    EXPECT_EQ(Find<QLabel>(window, "LabelUsername")->text(), get ? "URL parameters" : "Username");
  }

  auto* encrypt = Find<QCheckBox>(window, "EncryptCheckBox");
  for (const bool on : {true, false}) {
    encrypt->setChecked(on);
    EXPECT_EQ(Find<QLineEdit>(window, "EncPassword")->isEnabled(), on);
    EXPECT_EQ(Find<QLabel>(window, "LabelEncPassword")->isEnabled(), on);
  }

  auto* stores = Find<QListWidget>(window, "StoreList");
  for (const char* code : {"1", "2", "3"}) {
    auto* item = new QListWidgetItem(code, stores);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  stores->item(1)->setCheckState(Qt::Checked);
  const auto checked = [&] {
    std::string marks;
    for (int i = 0; i < stores->count(); ++i)
      marks += stores->item(i)->checkState() == Qt::Checked ? 'x' : '-';
    return marks;
  };
  Find<QPushButton>(window, "SpeedButton3")->click();
  EXPECT_EQ(checked(), "x-x");
  Find<QPushButton>(window, "SpeedButton1")->click();
  EXPECT_EQ(checked(), "xxx");
  Find<QPushButton>(window, "SpeedButton2")->click();
  EXPECT_EQ(checked(), "---");

  // The destination's connection test keeps its answer to itself.
  Find<QPushButton>(window, "BTN_TestDBDestino")->click();
  EXPECT_TRUE(settings.ui.Messages.empty());
}

// The run-after browse buttons put the chosen file into their edit; a cancelled choice
// leaves it.
TEST(MainFrm, RunAfterBrowseButtonsFillTheirEdits) {
  const apptest::TAppSettings settings("");
  const testing::TTempDir dir;
  const std::string program = dir.File("after.sh");
  testing::WriteText(program, "#!/bin/sh\n");
  TMainFrm window(qira::QiraProfile());
  for (const char* name : {"ExecuteAfterScript", "ExecuteAfterFile"}) {
    SCOPED_TRACE(name);
    for (const bool accept : {false, true}) {
      // Answers the file dialog; any other modal window (a "file not found" warning) is a
      // failure and is closed, so the test cannot wait for ever.
      QTimer timer;
      timer.setInterval(10);
      QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
          ADD_FAILURE() << box->text().toStdString();
          box->reject();
          return;
        }
        auto* dialog = window.findChild<QFileDialog*>();
        if (dialog == nullptr || !dialog->isVisible()) return;
        if (!accept) return dialog->reject();
        // Typed as a user would: selectFile leaves a focused name edit alone.
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromStdString(program));
        static_cast<QDialog*>(dialog)->accept();
      });
      timer.start();
      Find<QPushButton>(window, (std::string(name) + "Button").c_str())->click();
      timer.stop();
      EXPECT_EQ(Find<QLineEdit>(window, name)->text().toStdString(), accept ? program : "");
    }
  }
}

TEST(MainFrm, ScriptListItemsCarryNameDescriptionAndSeparator) {
  const apptest::TAppSettings settings("");
  const TMainFrm window(qira::QiraProfile());
  ASSERT_EQ(window.ScriptLists().size(), 1u);
  const TSQLList& list = *window.ScriptLists()[0];
  EXPECT_EQ(list.Name(), "IMP_ScriptsList");
  struct Item {
    const char* name;
    char separator;
  };
  // The scripts that prepare work tables run as one statement.
  const Item items[] = {{"qira_params", '\0'},   {"qira_family", '\0'}, {"qira_product", '\0'},
                        {"qira_employee", ';'},  {"qira_client", ';'},  {"qira_happyhours", ';'},
                        {"qira_productaut", ';'}};
  ASSERT_EQ(list.SQLList().Count(), 7);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(items[i].name);
    const TListItem& item = list.SQLList().GetItem(i);
    EXPECT_EQ(item.Name, items[i].name);
    EXPECT_EQ(item.Description, items[i].name);
    EXPECT_EQ(item.GetDisplayName(), items[i].name);
    EXPECT_EQ(item.SQLSeparator, items[i].separator);
    EXPECT_FALSE(item.BreakOnException);
    EXPECT_EQ(item.DefaultAction, acComint);
    EXPECT_GT(item.SQL().Count(), 0);
  }
}

// Records the cursor while a script file is opened.
class TOpenProbe : public QObject {
  Q_OBJECT

 public:
  TOpenProbe() { QDesktopServices::setUrlHandler("file", this, "Open"); }
  ~TOpenProbe() override { QDesktopServices::unsetUrlHandler("file"); }
  TOpenProbe(const TOpenProbe&) = delete;
  TOpenProbe& operator=(const TOpenProbe&) = delete;

  QString path;
  bool wait_cursor = false;

 public slots:
  void Open(const QUrl& url) {
    path = url.toLocalFile();
    wait_cursor = QApplication::overrideCursor() != nullptr &&
                  QApplication::overrideCursor()->shape() == Qt::WaitCursor;
  }
};

TEST(MainFrm, DoubleClickedScriptFileOpensUnderTheWaitCursor) {
  const apptest::TAppSettings settings("");
  TMainFrm window(qira::QiraProfile());
  window.show();
  auto* scripts = Find<QListWidget>(window, "Scripts");
  auto* item = new QListWidgetItem(QStringLiteral("stock.etl"), scripts);
  const TOpenProbe probe;
  emit scripts->itemDoubleClicked(item);
  EXPECT_EQ(probe.path.toStdString(),
            IncludeTrailingPathDelimiter(window.ScriptsDir()) + "stock.etl");
  EXPECT_TRUE(probe.wait_cursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(MainFrm, ClosingWritesTheSourceDatabaseAndExportDirectoryBack) {
  const apptest::TAppSettings settings("[DATABASE]\nTYPE=0\n[HTTP]\nSERVER=kept\n");
  TMainFrm window(qira::QiraProfile());
  window.show();
  SetText(window, "Server", "db.example");
  SetText(window, "Database", "qira");
  SetText(window, "OutputDir", "/srv/export");
  EXPECT_TRUE(window.close());

  EXPECT_EQ(settings.Read("DATABASE", "TYPE"), "3");
  EXPECT_EQ(settings.Read("DATABASE", "SERVER"), "db.example");
  EXPECT_EQ(settings.Read("DATABASE", "DATABASE"), "qira");
  EXPECT_EQ(settings.Read("DIRECTORY", "OUTPUT"), "/srv/export");
  EXPECT_EQ(settings.Read("HTTP", "SERVER"), "kept");
  EXPECT_TRUE(settings.ui.Messages.empty());
}

// A pasted line break would cut a saved value and inject keys and sections: every
// single-line field of the window drops line breaks, and what it saves reads back whole.
TEST(MainFrm, PastedLineBreaksAreDroppedSoNoSavedValueChangesAnotherKey) {
  const apptest::TAppSettings settings("[DATABASE]\nTYPE=0\n[HTTP]\nSERVER=kept\n");
  TMainFrm window(qira::QiraProfile());
  window.show();
  const char* const fields[] = {
      "Server",           "Database",     "OutputDir",  "ExecuteAfterScript",
      "ExecuteAfterFile", "DestDBServer", "DestDBName", "HttpServer",
      "HTTPUsername",     "HTTPPassword", "HttpQuery",  "EncPassword"};
  for (const char* name : fields) {
    SCOPED_TRACE(name);
    auto* edit = Find<QLineEdit>(window, name);
    edit->setEnabled(true);
    edit->clear();
    QApplication::clipboard()->setText(QStringLiteral("line1\nX=injected\r\n[DATABASE]\nTYPE=9"));
    QTest::keySequence(edit, QKeySequence::Paste);
    EXPECT_EQ(edit->text().toStdString(), "line1X=injected[DATABASE]TYPE=9");
  }
  EXPECT_TRUE(window.close());

  EXPECT_EQ(settings.Read("DATABASE", "SERVER"), "line1X=injected[DATABASE]TYPE=9");
  EXPECT_EQ(settings.Read("DATABASE", "DATABASE"), "line1X=injected[DATABASE]TYPE=9");
  EXPECT_EQ(settings.Read("DATABASE", "TYPE"), "3");
  EXPECT_EQ(settings.Read("DATABASE", "X"), "<missing>");
  EXPECT_EQ(settings.Read("HTTP", "SERVER"), "kept");
  EXPECT_TRUE(settings.ui.Messages.empty());
}

// The settings file drops blanks around a value as it reads it, so a field whose text starts
// or ends with one is not saved: the window stays open on that field with the error, and
// saves once the text reads back whole.
TEST(MainFrm, ValueWithBlanksAtAnEndKeepsTheWindowOpenOnItsField) {
  struct Case {
    const char* field;
    const char* section;
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {"OutputDir", "DIRECTORY", "OUTPUT", "/data/Export "},
      {"Server", "DATABASE", "SERVER", " db.example"},
      {"Database", "DATABASE", "DATABASE", "qira\t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const apptest::TAppSettings settings("[DATABASE]\nTYPE=3\n[DIRECTORY]\nOUTPUT=/old\n");
    TMainFrm window(qira::QiraProfile());
    window.show();
    const std::string stored = ReadFile(settings.SettingsFile());
    SetText(window, c.field, c.text);

    EXPECT_FALSE(window.close());
    ASSERT_EQ(settings.ui.Messages.size(), 1u);
    EXPECT_EQ(settings.ui.Messages[0].Type, TMsgType::mtError);
    EXPECT_EQ(settings.ui.Messages[0].ExceptionMessage,
              std::string("The value of key \"") + c.key + "\" in section [" + c.section +
                  "] starts or ends with a blank, which the settings file cannot hold");
    EXPECT_EQ(window.focusWidget(), Find<QLineEdit>(window, c.field));
    EXPECT_EQ(ReadFile(settings.SettingsFile()), stored);

    SetText(window, c.field, "/data/Export");
    EXPECT_TRUE(window.close());
    EXPECT_EQ(settings.Read(c.section, c.key), "/data/Export");
  }
}

TEST(MainFrm, TestButtonAnswersSuccessOrConnectionError) {
  IMP_REQUIRE_PG(pg);
  apptest::TAppSettings settings(apptest::PgSection(pg));
  TMainFrm window(qira::QiraProfile());
  window.show();
  ASSERT_EQ(window.ExportScriptInterface(), nullptr);

  struct Case {
    const char* name;
    std::string database;
    const char* answer;
    const char* reason;  // in the detail part
  };
  const Case cases[] = {{"reachable database", pg.database, "Success!", ""},
                        {"missing database", "imp_no_such_database",
                         "Error connection to database!", "imp_no_such_database"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.ui.Messages.clear();
    SetText(window, "Server", pg.host);
    SetText(window, "Database", c.database);
    Click(window, "BTN_TestDBOrigem");
    ASSERT_EQ(settings.ui.Messages.size(), 1u);
    const TRecordingMessageUi::TMessage& box = settings.ui.Messages[0];
    EXPECT_TRUE(box.IsMessageBox);
    EXPECT_EQ(box.Type, TMsgType::mtInfo);
    EXPECT_EQ(box.Caption, "Information");
    EXPECT_EQ(box.Header, c.answer);
    if (*c.reason == '\0') {
      EXPECT_EQ(box.Detail, "");
    } else {
      EXPECT_NE(box.Detail.find(c.reason), std::string::npos) << box.Detail;
    }
  }
}

TEST(MainFrm, ExportAgainstAnUnreachableDatabaseShowsTheErrorAndChangesNothing) {
  IMP_REQUIRE_PG(pg);
  const testing::TTempDir output;
  apptest::TAppSettings settings(
      apptest::PgSection(pg) + "[DATABASE]\nSERVER=" + pg.host +
      "\nDATABASE=imp_no_such_database\n[DIRECTORY]\nOUTPUT=" + output.Path().string() + "\n");
  TMainFrm window(qira::QiraProfile());
  window.show();
  ASSERT_EQ(settings.ui.Messages.size(), 1u);
  const std::string start_error = settings.ui.Messages[0].ExceptionMessage;
  settings.ui.Messages.clear();
  SetText(window, "OutputDir", (output.Path() / "elsewhere").string());
  SetDate(window, "DataIni", 2024, 3, 1);
  SetDate(window, "DataFim", 2024, 3, 7);
  const std::string stored = ReadFile(settings.SettingsFile());

  Click(window, "BTNExport");

  // The same error as at start-up, and nothing saved, written or moved on.
  ASSERT_EQ(settings.ui.Messages.size(), 1u);
  EXPECT_EQ(settings.ui.Messages[0].Type, TMsgType::mtError);
  EXPECT_EQ(settings.ui.Messages[0].ExceptionMessage, start_error);
  EXPECT_NE(start_error.find("imp_no_such_database"), std::string::npos) << start_error;
  EXPECT_EQ(ReadFile(settings.SettingsFile()), stored);
  EXPECT_TRUE(std::filesystem::is_empty(output.Path()));
  EXPECT_EQ(Date(window, "DataIni"), QDate(2024, 3, 1));
  EXPECT_EQ(Date(window, "DataFim"), QDate(2024, 3, 7));
  EXPECT_TRUE(Find<QPushButton>(window, "BTNExport")->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Records the window's state while the export runs: the script list starts the program to
// run after each script while the run is under way.
class TStateProbe : public IShell {
 public:
  explicit TStateProbe(TMainFrm& window) : window_(window) { SetShell(this); }
  ~TStateProbe() override { SetShell(nullptr); }
  TStateProbe(const TStateProbe&) = delete;
  TStateProbe& operator=(const TStateProbe&) = delete;

  void Open(const std::string&, const std::string&) override {
    ++calls;
    export_enabled = export_enabled || Find<QPushButton>(window_, "BTNExport")->isEnabled();
    test_enabled = test_enabled || Find<QPushButton>(window_, "BTN_TestDBOrigem")->isEnabled();
    wait_cursor = wait_cursor && QApplication::overrideCursor() != nullptr;
    // Neither a second click nor closing the window may interrupt the run.
    Click(window_, "BTNExport");
    still_open = still_open && window_.close() == false;
  }

  int calls = 0;
  bool export_enabled = false, test_enabled = false, wait_cursor = true, still_open = true;

 private:
  TMainFrm& window_;
};

TEST(MainFrm, ExportAfterAFailedStartCreatesTheRunWritesTheFilesAndMovesTheDates) {
  IMP_REQUIRE_PG(pg);
  const apptest::TQiraDatabase db(pg, "imp_app_qira");
  ASSERT_TRUE(db.Loaded());
  const testing::TTempDir output;
  const apptest::TAppSettings settings(
      apptest::PgSection(pg) + "[DATABASE]\nSERVER=" + pg.host +
      "\nDATABASE=imp_no_such_database\n[DIRECTORY]\nOUTPUT=" + output.Path().string() + "\n");
  TMainFrm window(qira::QiraProfile());
  SetText(window, "ExecuteAfterScript", "/bin/true");
  window.show();

  // The failed start shows the connection's error and leaves the window usable.
  ASSERT_EQ(settings.ui.Messages.size(), 1u);
  EXPECT_EQ(settings.ui.Messages[0].Type, TMsgType::mtError);
  EXPECT_FALSE(settings.ui.Messages[0].ExceptionMessage.empty());
  EXPECT_EQ(window.ExportScriptInterface(), nullptr);

  SetText(window, "Database", db.Name());
  SetDate(window, "DataIni", 2024, 3, 1);
  SetDate(window, "DataFim", 2024, 3, 7);
  TStateProbe probe(window);
  Click(window, "BTNExport");

  ASSERT_EQ(settings.ui.Messages.size(), 1u) << settings.ui.Messages.back().ExceptionMessage;
  ASSERT_NE(window.ExportScriptInterface(), nullptr);
  ExpectExportedFiles(output.Path());
  EXPECT_EQ(Date(window, "DataIni"), QDate(2024, 3, 8));
  EXPECT_EQ(Date(window, "DataFim"), QDate(2024, 3, 14));
  EXPECT_EQ(settings.Read("DATABASE", "DATABASE"), db.Name());
  EXPECT_EQ(settings.Read("DATABASE", "TYPE"), "3");

  EXPECT_EQ(probe.calls, 7);
  EXPECT_FALSE(probe.export_enabled);
  EXPECT_FALSE(probe.test_enabled);
  EXPECT_TRUE(probe.wait_cursor);
  EXPECT_TRUE(probe.still_open);
  EXPECT_TRUE(Find<QPushButton>(window, "BTNExport")->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(MainFrm, ExportReadsTheSourceDatabaseTheWindowShowsNow) {
  IMP_REQUIRE_PG(pg);
  const apptest::TQiraDatabase db(pg, "imp_app_qira_switch");
  ASSERT_TRUE(db.Loaded());
  const testing::TTempDir output;
  // The start connects to the cluster's empty database, which has no QIRA tables.
  const apptest::TAppSettings settings(apptest::PgSection(pg) + "[DATABASE]\nSERVER=" + pg.host +
                                       "\nDATABASE=" + pg.database +
                                       "\n[DIRECTORY]\nOUTPUT=" + output.Path().string() + "\n");
  TMainFrm window(qira::QiraProfile());
  window.show();
  ASSERT_NE(window.ExportScriptInterface(), nullptr);

  // The user names the fixture database. Leaving the configuration page saves the settings,
  // reconnects to it and reloads the store list.
  SetText(window, "Database", db.Name());
  auto* stores = Find<QListWidget>(window, "StoreList");
  new QListWidgetItem("stale", stores);
  auto* pages = Find<QTabWidget>(window, "PageControl");
  pages->setCurrentIndex(1);
  pages->setCurrentIndex(0);
  ASSERT_TRUE(settings.ui.Messages.empty()) << settings.ui.Messages[0].ExceptionMessage;
  EXPECT_EQ(window.ExportScriptInterface()->database_SourceDB, db.Name());
  EXPECT_EQ(settings.Read("DATABASE", "DATABASE"), db.Name());
  EXPECT_TRUE(stores->findItems("stale", Qt::MatchExactly).isEmpty());

  // The export tests, saves and reads that one.
  SetDate(window, "DataIni", 2024, 3, 1);
  SetDate(window, "DataFim", 2024, 3, 7);
  Click(window, "BTNExport");

  ASSERT_TRUE(settings.ui.Messages.empty()) << settings.ui.Messages[0].ExceptionMessage;
  ExpectExportedFiles(output.Path());
  EXPECT_EQ(window.ExportScriptInterface()->database_SourceDB, db.Name());

  // A one-day range moves on by one day after each export.
  SetDate(window, "DataIni", 2024, 3, 1);
  SetDate(window, "DataFim", 2024, 3, 1);
  for (const int day : {2, 3}) {
    SCOPED_TRACE(day);
    Click(window, "BTNExport");
    ASSERT_TRUE(settings.ui.Messages.empty()) << settings.ui.Messages[0].ExceptionMessage;
    EXPECT_EQ(Date(window, "DataIni"), QDate(2024, 3, day));
    EXPECT_EQ(Date(window, "DataFim"), QDate(2024, 3, day));
  }
}

TEST(MainFrm, FailedExportShowsTheErrorAndKeepsTheDates) {
  IMP_REQUIRE_PG(pg);
  const apptest::TQiraDatabase db(pg, "imp_app_qira_fail");
  ASSERT_TRUE(db.Loaded());
  const testing::TTempDir dir;
  // The export directory is a file: the first writer fails.
  const std::string not_a_folder = dir.File("file");
  testing::WriteText(not_a_folder, "x");
  const apptest::TAppSettings settings(
      apptest::PgSection(pg) + "[DATABASE]\nSERVER=" + pg.host + "\nDATABASE=" + db.Name() +
      "\n[DIRECTORY]\nOUTPUT=" + not_a_folder + "\n[LOG]\nLOGTYPE=9\n");
  TMainFrm window(qira::QiraProfile());
  window.show();
  ASSERT_NE(window.ExportScriptInterface(), nullptr);
  // A log type the list does not hold reaches the run as none, also when the list is left.
  EXPECT_EQ(window.ExportScriptInterface()->LogType, 0);
  auto* log_type = Find<QComboBox>(window, "CLogType");
  log_type->setCurrentIndex(2);
  QFocusEvent leave(QEvent::FocusOut);
  QApplication::sendEvent(log_type, &leave);
  EXPECT_EQ(window.ExportScriptInterface()->LogType, 2);
  log_type->setCurrentIndex(-1);
  QApplication::sendEvent(log_type, &leave);
  EXPECT_EQ(window.ExportScriptInterface()->LogType, 0);
  SetDate(window, "DataIni", 2024, 3, 1);
  SetDate(window, "DataFim", 2024, 3, 1);
  Click(window, "BTNExport");

  ASSERT_EQ(settings.ui.Messages.size(), 1u);
  EXPECT_EQ(settings.ui.Messages[0].Type, TMsgType::mtError);
  EXPECT_FALSE(settings.ui.Messages[0].ExceptionMessage.empty());
  EXPECT_EQ(Date(window, "DataIni"), QDate(2024, 3, 1));
  EXPECT_EQ(Date(window, "DataFim"), QDate(2024, 3, 1));
  EXPECT_TRUE(Find<QPushButton>(window, "BTNExport")->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace imp

#include "MainFrm_test.moc"
