// The IMP_Lumbo window offscreen: its caption, the forced SQL Server kind, the "Source type"
// choice of the script list at "&Export", and the connection sections that "Test" and
// "&Export" write, against the scripted SQL Server driver.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <string>

#include "app/MainFrm.h"
#include "common/Settings.h"
#include "export/ExportScriptInterface.h"
#include "export/SQLList.h"
#include "importers/lumbo/LumboProfile.h"
#include "tests/app/AppSupport.h"
#include "tests/lumbo/LumboDatabase.h"

namespace imp {
namespace {

// Golden output lives under one directory per edition, so the export test compares each written
// file with kExpected / edition / name.
const std::filesystem::path kExpected =
    std::filesystem::path(IMP_SOURCE_DIR) / "tests/lumbo/expected";

// Looks a child up by object name and type; when none matches, the EXPECT records the name without
// stopping the test and the caller receives nullptr.
template <typename TWidget>
TWidget* Find(const QWidget& window, const char* name) {
  auto* widget = window.findChild<TWidget*>(name);
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

void SetText(const QWidget& window, const char* name, const std::string& text) {
  Find<QLineEdit>(window, name)->setText(QString::fromStdString(text));
}

void Click(const QWidget& window, const char* name) {
  QTest::mouseClick(Find<QPushButton>(window, name), Qt::LeftButton);
}

// Where a control sits in the window's client area.
QRect Placed(const QWidget& window, const char* name) {
  // mapTo gives the control's top-left relative to the window itself, so a button nested in a
  // group box is still compared in window coordinates, while the size is taken unchanged.
  const QWidget* widget = Find<QWidget>(window, name);
  return {widget->mapTo(&window, QPoint(0, 0)), widget->size()};
}

// Firebird and SQL Server sections are expected after every connection, Oracle only once "Test" or
// the export's own connection test has run, and PostgreSQL never.
void ExpectSections(bool oracle) {
  EXPECT_TRUE(IniSectionExists("ODBCFirebird", ""));
  EXPECT_TRUE(IniSectionExists("ODBCMSSQL", ""));
  EXPECT_EQ(IniSectionExists("ODBCORACLE", ""), oracle);
  EXPECT_FALSE(IniSectionExists("ODBCPOSTGRESQL", ""));
}

TEST(LumboMainFrm, ShowsSqlServerForcedAndTheSourceTypeChoice) {
  const apptest::TAppSettings settings("[DATABASE]\nTYPE=3\n");
  TMainFrm window(lumbo::LumboProfile());
  EXPECT_EQ(window.windowTitle(), "Corvina FO - LUMBO Convert");
  window.show();

  // show() replaces the constructor's caption, so the title is checked both before and after the
  // window appears.
  EXPECT_EQ(window.windowTitle(), "Import Lumbo Database (v1.0.1.7)");
  const auto* kind = Find<QComboBox>(window, "ComboDatabase");
  ASSERT_EQ(kind->count(), 3);
  EXPECT_EQ(kind->itemText(0), "Firebird");
  EXPECT_EQ(kind->itemText(2), "Oracle");
  // The settings ask for TYPE=3, yet the combo sits on SQL Server at index 1 and is disabled, so
  // the user cannot change the kind.
  EXPECT_EQ(kind->currentIndex(), 1);
  EXPECT_EQ(kind->currentText(), "SQL Server");
  EXPECT_FALSE(kind->isEnabled());

  const auto* group = Find<QGroupBox>(window, "RadioGroup1");
  EXPECT_EQ(group->title(), "Source type");
  EXPECT_TRUE(group->isVisible());
  // Expected rectangles are in window client coordinates as computed by Placed, not relative to
  // each widget's parent.
  EXPECT_EQ(Placed(window, "RadioGroup1"), QRect(177, 30, 218, 62));
  const auto* lumbora = Find<QRadioButton>(window, "RadioGroup1Item0");
  const auto* lumbex = Find<QRadioButton>(window, "RadioGroup1Item1");
  EXPECT_EQ(lumbora->text(), "Lumbora");
  EXPECT_EQ(lumbex->text(), "Lumbex");
  EXPECT_TRUE(lumbora->isChecked());
  EXPECT_FALSE(lumbex->isChecked());

  EXPECT_EQ(Placed(window, "BTN_TestDBOrigem").topLeft(), QPoint(249, 206));
  EXPECT_EQ(Placed(window, "BTNExport").topLeft(), QPoint(341, 206));
  EXPECT_EQ(Find<QLineEdit>(window, "Database")->width(), 381);
  EXPECT_EQ(Placed(window, "OutputDir").topLeft(), QPoint(14, 169));
  // Neither server nor database: no connection, nothing written yet.
  EXPECT_EQ(window.ExportScriptInterface(), nullptr);
  EXPECT_FALSE(IniSectionExists("ODBCMSSQL", ""));

  EXPECT_TRUE(window.close());
  // Closing stores the forced kind, so TYPE=3 read at start-up is written back as 1.
  EXPECT_EQ(settings.Read("DATABASE", "TYPE"), "1");
  EXPECT_TRUE(settings.ui.Messages.empty());
}

TEST(LumboMainFrm, BothScriptListsCarryNameDescriptionAndSeparator) {
  const apptest::TAppSettings settings("");
  const TMainFrm window(lumbo::LumboProfile());
  struct Item {
    const char* name;
    char separator;
  };
  // The scripts that prepare work tables run as one statement.
  const Item items[] = {{"lumbo_params", '\0'},  {"lumbora_family", '\0'},
                        {"lumbo_product", '\0'}, {"lumbo_employee", ';'},
                        {"lumbo_client", ';'},   {"lumbora_warehouse", ';'}};
  // List names in the order the window holds them: index 0 is the Lumbora list and index 1 the
  // Lumbex list, matching the list numbers used in the export cases below.
  const char* const names[] = {"IMP_ScriptsList", "LumbexScript"};
  ASSERT_EQ(window.ScriptLists().size(), 2u);
  for (std::size_t l = 0; l < 2; ++l) {
    SCOPED_TRACE(names[l]);
    const TSQLList& list = *window.ScriptLists()[l];
    EXPECT_EQ(list.Name(), names[l]);
    ASSERT_EQ(list.SQLList().Count(), 6);
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(items[i].name);
      const TListItem& item = list.SQLList().GetItem(i);
      EXPECT_EQ(item.Name, items[i].name);
      EXPECT_EQ(item.Description, items[i].name);
      // A separator of '\0' keeps the whole item text as one statement; ';' lets the item be split
      // into several.
      EXPECT_EQ(item.SQLSeparator, items[i].separator);
    }
  }
}

// With server and database already in the settings, show() connects at once; the connect string
// carries the SQL Native Client driver even though the settings name no driver.
TEST(LumboMainFrm, StartUpWithTypeThreeConnectsAsSqlServerWritingOnlyTheRunSections) {
  lumbotest::TSqlServerDriver driver;
  driver.Answers = lumbotest::LumboAnswers(true, false);
  const apptest::TAppSettings settings("[DATABASE]\nTYPE=3\nSERVER=sql.example\nDATABASE=lumbo\n");
  TMainFrm window(lumbo::LumboProfile());
  window.show();

  // The streamed message is evaluated only when the assertion fails, so Messages[0] is read only
  // when at least one message exists.
  ASSERT_TRUE(settings.ui.Messages.empty()) << settings.ui.Messages[0].ExceptionMessage;
  ASSERT_NE(window.ExportScriptInterface(), nullptr);
  EXPECT_EQ(window.ExportScriptInterface()->Type_SourceDB, 1);
  ASSERT_EQ(driver.ConnectStrings.size(), 1u);
  EXPECT_NE(driver.ConnectStrings[0].find("Driver=SQL Native Client"), std::string::npos);
  // The script list's connection writes its two sections; "Test" has not run.
  ExpectSections(false);
}

// The sections are written before connecting, so all three exist even though the first "Test"
// fails; the second click, with the failure cleared, adds a second message.
TEST(LumboMainFrm, TestWritesThreeSectionsAndReportsAnUnreachableServer) {
  lumbotest::TSqlServerDriver driver;
  const apptest::TAppSettings settings("");
  TMainFrm window(lumbo::LumboProfile());
  window.show();
  // This server name must reach the driver's connect string, as checked after the click.
  SetText(window, "Server", "sql.unreachable.example");
  SetText(window, "Database", "lumbo");

  // The driver gives up when its login time-out has passed.
  driver.ConnectFailure = fake::Diag{"HYT00", 0, "[FreeTDS][SQL Server]Login timeout expired"};
  Click(window, "BTN_TestDBOrigem");
  ASSERT_EQ(settings.ui.Messages.size(), 1u);
  EXPECT_EQ(settings.ui.Messages[0].Caption, "Information");
  EXPECT_EQ(settings.ui.Messages[0].Header, "Error connection to database!");
  ExpectSections(true);
  ASSERT_EQ(driver.ConnectStrings.size(), 1u);
  EXPECT_NE(driver.ConnectStrings[0].find("Driver=SQL Native Client"), std::string::npos);
  EXPECT_NE(driver.ConnectStrings[0].find("sql.unreachable.example"), std::string::npos);

  // Clearing the scripted failure lets the same window connect; messages accumulate, so the
  // success is at index 1.
  driver.ConnectFailure.reset();
  Click(window, "BTN_TestDBOrigem");
  ASSERT_EQ(settings.ui.Messages.size(), 2u);
  EXPECT_EQ(settings.ui.Messages[1].Header, "Success!");
}

// The output directory comes from the [DIRECTORY] OUTPUT setting; both editions write the same six
// file names there, each overwriting the previous run's files.
TEST(LumboMainFrm, ExportRunsTheListTheSourceTypeChooses) {
  lumbotest::TSqlServerDriver driver;
  const testing::TTempDir output;
  const apptest::TAppSettings settings("[DIRECTORY]\nOUTPUT=" + output.Path().string() + "\n");
  TMainFrm window(lumbo::LumboProfile());
  window.show();
  ASSERT_EQ(window.ExportScriptInterface(), nullptr);
  SetText(window, "Server", "sql.example");
  SetText(window, "Database", "lumbo");

  struct Case {
    const char* edition;
    const char* button;
    std::size_t list;
  };
  // Lumbex runs first, so the radio button must actually switch the list rather than rely on
  // Lumbora being checked by default.
  const Case cases[] = {{"lumbex", "RadioGroup1Item1", 1}, {"lumbora", "RadioGroup1Item0", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edition);
    // Answers are reset for each case because the two lists send different statements to the
    // scripted driver.
    driver.Answers = lumbotest::LumboAnswers(c.list == 0, false);
    Find<QRadioButton>(window, c.button)->click();
    Click(window, "BTNExport");
    ASSERT_TRUE(settings.ui.Messages.empty()) << settings.ui.Messages[0].ExceptionMessage;
    const auto& scripts = lumbo::LumboProfile().ScriptLists[c.list].Scripts;
    // SelectedScripts holds the texts the window took from the chosen list; each is compared byte
    // for byte with the profile's embedded script at the same index.
    ASSERT_EQ(window.SelectedScripts().Count(), 6);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(window.SelectedScripts()[i], scripts[static_cast<std::size_t>(i)].Bytes);
    }
    for (const char* name : {"crvntprm.000", "crvnmfam.000", "crvnmart.000", "crvnmemp.000",
                             "crvnmcli.000", "crvnmarm.000"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(testing::ReadText((output.Path() / name).string()),
                testing::ReadText((kExpected / c.edition / name).string()));
    }
  }
  // The export's own connection test wrote the window's three sections.
  ExpectSections(true);
  // After an export the stored kind is again 1.
  EXPECT_EQ(settings.Read("DATABASE", "TYPE"), "1");
}

}  // namespace
}  // namespace imp
