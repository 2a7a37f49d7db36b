// End to end: a plain script file that declares one parameter of every kind runs through
// the script list with the real parameter dialog, answered as a user would; the written
// file shows the answers. A cancelled dialog writes nothing and keeps the date range.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>

#include "common/DeploymentDefaults.h"
#include "common/RecordingMessageUi.h"
#include "common/Settings.h"
#include "export/ParamPrompt.h"
#include "export/ScriptList.h"
#include "params/BaseParam.h"
#include "params/ParamPromptDialog.h"
#include "params/XMLParams.h"
#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"
#include "rtl/StrUtils.h"
#include "script/UAppUtils.h"
#include "tests/common/TempDir.h"
#include "tests/params/DialogSupport.h"
#include "tests/support/TestEnv.h"

namespace imp {
namespace {

// Every kind, each used by the one dataset's SQL.
const char* const kScript = R"(<PARAMS>
<label>Every kind</label>
<param><name>PSTR</name><label>Text</label><type>string</type><position>10,10,140</position><defaultvalue>abc</defaultvalue></param>
<param><name>PINT</name><label>Integer</label><type>integer</type><position>160,10,100</position><defaultvalue>7</defaultvalue></param>
<param><name>PBIG</name><label>Large integer</label><type>largeint</type><position>270,10,120</position><defaultvalue>12345678901</defaultvalue></param>
<param><name>PFLT</name><label>Float</label><type>float</type><position>400,10,100</position><defaultvalue>2.5</defaultvalue></param>
<param><name>PDATE</name><label>Date</label><type>date</type><position>10,60,140</position><defaultvalue>20260301</defaultvalue></param>
<param><name>PTIME</name><label>Time</label><type>time</type><position>160,60,100</position><defaultvalue>14:05:09</defaultvalue></param>
<param><name>PCHK</name><label>Only active</label><type>checkbox</type><position>270,60,130</position></param>
<param><name>PSGL</name><label>Region</label><type>single</type><position>10,110,240</position><values>North=N;South=S</values><defaultvalue>N</defaultvalue></param>
<param><name>PCT</name><label>Family</label><type>combotree</type><position>260,110,240,50</position>
  <values>select 10, null, 'Drinks' union all select 11, 10, 'Juices'</values></param>
<param><name>PMUL</name><label>Colours</label><type>multiple</type><position>10,170,240,180</position>
  <values>select code, name from (values ('1','Red'),('2','Green'),('3','Blue')) as t(code, name)</values><defaultvalue>1</defaultvalue></param>
<param><name>PTREE</name><label>Departments</label><type>tree</type><position>260,170,240,180</position>
  <values>select 1, null, 'All' union all select 2, 1, 'Left' union all select 3, 1, 'Right'</values>
  <defaultvalue>2</defaultvalue></param>
</PARAMS>
<CONFIG><OUTPUTYPE>fixed</OUTPUTYPE><FILENAME>kinds.txt</FILENAME><R>[sV:-100]</R></CONFIG>
<REPORTDATASETS><DATASET><NAME>R</NAME><SQL>select cast(:PSTR as varchar(20)) || '|' || cast(:PINT as varchar(10))
 || '|' || cast(:PBIG as varchar(20)) || '|' || cast(:PFLT as varchar(10))
 || '|' || to_char(cast(:PDATE as date), 'YYYY-MM-DD')
 || '|' || to_char(cast(:PTIME as timestamp), 'HH24:MI:SS') || '|' || cast(:PCHK as varchar(2)) || '|' || cast(:PSGL as varchar(5)) || '|' || cast(:PCT as varchar(5))
 || '|' || cast(:PMUL as varchar(10)) || '|' || cast(:PTREE as varchar(10)) || '|' as v from rdb$database</SQL></DATASET></REPORTDATASETS>
)";

using dialogtest::WhenShown;

// Finds the editor of the parameter named name among the dialog's loaded parameters. An unknown
// name records a test failure without stopping the test and returns nullptr.
QWidget* Editor(TXMLParams& dialog, const std::string& name) {
  for (const TXMLParam& param : dialog.Loader().ParamsList())
    if (param.name == name) return param.BaseParam->Component();
  ADD_FAILURE() << "no editor " << name;
  return nullptr;
}

// Checks the item by keyboard, as a user in a list or tree would.
void ToggleWithSpace(QAbstractItemView* view, const QModelIndex& index) {
  // Focus comes first so that the key goes to the view, and the current index decides which item
  // Space toggles.
  view->setFocus();
  view->setCurrentIndex(index);
  QTest::keyClick(view, Qt::Key_Space);
}

// Answers the every-kind dialog and then presses Print. Traced against the expected file: PSTR
// becomes xyz and PCHK is checked (1). The key S picks South in PSGL. The third colour row (Blue,
// code 3) joins the default 1 to give 1,3. Right joins the default Left in PTREE. All other
// parameters keep their defaults.
void Answer(TXMLParams& dialog) {
  auto* text = dynamic_cast<QLineEdit*>(Editor(dialog, "PSTR"));
  text->setFocus();
  // Selecting all makes the typed keys replace the default abc.
  text->selectAll();
  QTest::keyClicks(text, "xyz");
  auto* box = dynamic_cast<QCheckBox*>(Editor(dialog, "PCHK"));
  // Clicked at x 8 and at mid height, near the left end of the box.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
  QWidget* region = Editor(dialog, "PSGL");
  region->setFocus();
  // The key S picks South, whose value S reaches the file.
  QTest::keyClick(region, Qt::Key_S);
  auto* colours = dynamic_cast<QTableView*>(Editor(dialog, "PMUL"));
  QTest::mouseClick(colours->viewport(), Qt::LeftButton, {},
                    colours->visualRect(colours->model()->index(2, 0)).center());
  auto* tree = dynamic_cast<QTreeWidget*>(Editor(dialog, "PTREE"));
  const QList<QTreeWidgetItem*> right = tree->findItems("Right", Qt::MatchRecursive);
  ASSERT_EQ(right.size(), 1);
  // With Left checked by default and Right now checked, the written value is 1,2,3, which includes
  // the parent All as well.
  ToggleWithSpace(tree, tree->indexFromItem(right[0]));
  QTest::mouseClick(dialog.PrintButton(), Qt::LeftButton);
}

// Retypes the edit's text key by key, as a user would after selecting all of it.
void Retype(QWidget* edit, const char* text) {
  edit->setFocus();
  // Selecting all first makes the keys replace the old text instead of adding to it.
  dynamic_cast<QLineEdit*>(edit)->selectAll();
  QTest::keyClicks(edit, text);
}

class ParamDialogExport : public ::testing::Test {
 protected:
  // Installs the recording prompt so that scripts with parameters show the real dialog; TearDown
  // removes it again.
  void SetUp() override { SetParamPrompt(&prompt_); }
  void TearDown() override {
    SetParamPrompt(nullptr);
    // saved_ was copied when the fixture was built, before Start pointed the settings at the
    // temporary ini file.
    SettingsLocation() = saved_;
  }
  // Writes an ini whose ODBC PostgreSQL section carries the server's user and port, and points the
  // settings at it. Then writes the script and builds a script list for that server, with output
  // in out and the date range 1 to 7 March 2026. WhenShown must be queued before Execute, because
  // Execute shows the dialog modally.
  void Start(const testenv::PgAddress& pg, const std::string& script = kScript) {
    std::ofstream(dir_.File("imp.ini"))
        << "[ODBCPOSTGRESQL]\nDRIVER=PostgreSQL ANSI\nUID=" << pg.user << "\nPort=" << pg.port
        << "\n";
    SettingsLocation().ExplicitFileName = dir_.File("imp.ini");
    testing::WriteText(dir_.File("kinds.etl"), script);
    list_ = std::make_unique<TScriptList>();
    list_->Type_DB = 3;
    list_->Server_DB = pg.host;
    list_->Database_DB = pg.database;
    list_->SetOutputDir(dir_.File("out"));
    list_->SetDataIni(EncodeDate(2026, 3, 1));
    list_->SetDataFim(EncodeDate(2026, 3, 7));
    // The script is loaded from the file just written, so kinds.etl is read as a user's script
    // file would be.
    list_->FileList.Add(LoadScriptFile(dir_.File("kinds.etl")));
  }
  // Where the script's FILENAME puts its output inside the output directory.
  std::filesystem::path Output() const { return dir_.Path() / "out" / "kinds.txt"; }

  const TSettingsLocation saved_ = SettingsLocation();
  const TDeploymentDefaultsOverride defaults_{std::filesystem::temp_directory_path() /
                                              "no-such.defaults"};
  testing::TTempDir dir_;
  // The real dialog; keeps the values struct it answered.
  struct TRecordingPrompt : TXMLParamsPrompt {
    std::string Execute(TStringList& params, std::string_view defValues) override {
      const std::string result = TXMLParamsPrompt::Execute(params, defValues);
      // params is read after the base Execute, so it holds the values as answered.
      answer = params.Text();
      return result;
    }
    std::string answer;
  } prompt_;
  std::unique_ptr<TScriptList> list_;
};

TEST_F(ParamDialogExport, CancelEndsTheExportWithoutWritingAndKeepsTheDates) {
  IMP_REQUIRE_PG(pg);
  Start(pg);
  // Queued before Execute, this answer presses Cancel once the dialog is modal.
  WhenShown([](TXMLParams& d) { QTest::mouseClick(d.CancelButton(), Qt::LeftButton); });
  list_->Execute(false);
  EXPECT_FALSE(std::filesystem::exists(Output()));
  // A cancelled run keeps the date range from 1 to 7 March.
  EXPECT_EQ(list_->DataIni(), EncodeDate(2026, 3, 1));
  EXPECT_EQ(list_->DataFim(), EncodeDate(2026, 3, 7));
}

TEST_F(ParamDialogExport, TheWrittenFileShowsTheAnsweredValues) {
  IMP_REQUIRE_PG(pg);
  Start(pg);
  WhenShown(Answer);
  list_->Execute(false);
  // Field by field: typed xyz, default 7, the large integer, 2.5, the default date and the default
  // time. Then the checked box as 1, South, 10 for the combo tree, which has no default, colours
  // 1,3 and departments 1,2,3.
  EXPECT_EQ(TrimRight(testing::ReadText(Output().string())),
            "xyz|7|12345678901|2.5|2026-03-01|14:05:09|1|S|10|1,3|1,2,3|");
  // The tree's trailing blank is trimmed by the reader of the answer.
  EXPECT_NE(prompt_.answer.find("<member> <name>PTREE</name> <value><string>1,2,3 </string>"),
            std::string::npos);
  // A date alone is sent at midnight, and a time alone on the day 18991230.
  EXPECT_NE(prompt_.answer.find("<member> <name>PDATE</name> <value><dateTime.iso8601>"
                                "20260301T00:00:00</dateTime.iso8601>"),
            std::string::npos);
  EXPECT_NE(prompt_.answer.find("<member> <name>PTIME</name> <value><dateTime.iso8601>"
                                "18991230T14:05:09</dateTime.iso8601>"),
            std::string::npos);
  // After a completed run the range starts on 8 March, the day after the old end of 7 March.
  EXPECT_EQ(list_->DataIni(), EncodeDate(2026, 3, 8));
}

// Half-typed numbers, a sign alone and texts with XML's special characters: the dialog stays
// up where a number is missing, and the script reads what was typed.
TEST_F(ParamDialogExport, TypedTextsReachTheScriptAsTyped) {
  IMP_REQUIRE_PG(pg);
  Start(pg);
  TRecordingMessageUi ui;
  TMessageUiGuard guard(&ui);
  bool stayed_open = false;
  WhenShown([&](TXMLParams& d) {
    // The closing tag in this text must reach the script unchanged and be escaped in the answer.
    Retype(Editor(d, "PSTR"), "a</string>b");
    // Partial numbers are typed in turn, and only the last, 1,5, is kept; it is written as 1.5.
    // None of them raises a message, since exactly one message is expected below.
    for (const char* typed : {".", "-.", "1E", ".5", "1E5", "1,5"})
      Retype(Editor(d, "PFLT"), typed);
    // A sign alone is not an integer: Print then shows one message and the dialog stays up.
    Retype(Editor(d, "PINT"), "-");
    QTest::mouseClick(d.PrintButton(), Qt::LeftButton);
    stayed_open = d.isVisible();
    // Typed after the remaining '-', these keys make -42, the value in the file.
    QTest::keyClicks(Editor(d, "PINT"), "42");
    QTest::mouseClick(d.PrintButton(), Qt::LeftButton);
  });
  list_->Execute(false);
  EXPECT_TRUE(stayed_open);
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0].ExceptionMessage, "\"Integer\" holds no valid number: '-'");
  // The box is left unchecked (0). The single and multiple lists keep their defaults N and 1, and
  // the tree's default 2 is written alone, without the parent 1.
  EXPECT_EQ(TrimRight(testing::ReadText(Output().string())),
            "a</string>b|-42|12345678901|1.5|2026-03-01|14:05:09|0|N|10|1|2|");
  EXPECT_NE(prompt_.answer.find("<string>a&lt;/string&gt;b</string>"), std::string::npos);
}

// Keys whose texts agree to 15 digits or to the second, each chosen in the dialog by a key
// press, named by a default query or typed: the script's query finds the very row chosen.
TEST_F(ParamDialogExport, FloatAndFractionalTimeKeysReachTheScriptWhole) {
  IMP_REQUIRE_PG(pg);
  struct Case {
    const char* name;
    const char* kind;  // single, combotree, tree or float
    const char* type;
    const char* a;  // the key of item A, the same text to 15 digits or seconds as b's
    const char* b;  // the key chosen (item B)
    char press;     // the letter pressed in the list; 0 to choose by the default
  };
  // Each case becomes one parameter whose list holds two keys, A and B, that agree to 15 digits or
  // to the second; B must be the one that reaches the script.
  const Case cases[] = {
      {"PF1", "single", "double precision", "0.3", "0.30000000000000004", 'B'},
      {"PF2", "single", "double precision", "1234567890.12346", "1234567890.1234567", 'B'},
      {"PF3", "single", "double precision", "0.3", "0.30000000000000004", 0},
      {"PF4", "combotree", "double precision", "0.3", "0.30000000000000004", 0},
      {"PT1", "single", "timestamp", "2026-03-01 10:00:00.123", "2026-03-01 10:00:00.123456", 'B'},
      {"PT2", "single", "timestamp", "2026-03-01 10:00:00", "2026-03-01 10:00:00.5", 0},
      {"PT3", "combotree", "timestamp", "2026-03-01 10:00:00", "2026-03-01 10:00:00.000001", 0},
      {"PT4", "single", "time", "10:00:00", "10:00:00.25", 0},
      {"PE1", "float", "double precision", "0.3", "0.30000000000000004", 0},
      {"PE2", "float", "double precision", "1234567890.12346", "1234567890.1234567", 0},
      // A real's key is its own text, and the script's marker compares it as a real.
      {"PR1", "single", "real", "0.1", "0.3", 'B'},
      {"PR2", "single", "real", "0.1", "0.3", 0},
      {"PR3", "combotree", "real", "0.1", "0.3", 0},
      // Codes of 16 and 17 digits, whose keys keep their own digits.
      {"PC1", "single", "double precision", "1234567890123455", "1234567890123456", 'B'},
      {"PC2", "single", "double precision", "1", "1234567890123456", 0},
      {"PC3", "combotree", "double precision", "1", "72057594037927936", 0},
      {"PC4", "tree", "double precision", "1", "1234567890123456", 0},
      {"PC5", "float", "double precision", "1", "1234567890123456", 0},
  };
  std::string params = "<PARAMS>\n";
  std::string select = "select ''";
  // Editors are placed 60 apart from y 10, so the eighteen parameters do not overlap.
  int top = 10;
  for (const Case& c : cases) {
    // For PF1 these read cast('0.3' as double precision) and cast('0.30000000000000004' as double
    // precision).
    const std::string a = std::string("cast('") + c.a + "' as " + c.type + ")";
    const std::string b = std::string("cast('") + c.b + "' as " + c.type + ")";
    const bool tree = std::string(c.kind) == "combotree" || std::string(c.kind) == "tree";
    params += std::string("<param><name>") + c.name + "</name><label>" + c.name + "</label><type>" +
              c.kind + "</type><position>10," + std::to_string(top) + ",240,50</position>";
    // A float parameter has no list: its value is typed.
    if (std::string(c.kind) != "float") {
      params += tree ? "<values>select k, null, t from (values (" + a + ", 'A'), (" + b +
                           ", 'B')) v(k, t)</values>"
                     : "<values>select k, t from (values (" + a + ", 'A'), (" + b +
                           ", 'B')) v(k, t)</values>";
    }
    // Cases without a key press choose B through a default query.
    if (c.press == 0 && std::string(c.kind) != "float")
      params += "<defaultvalue>select " + b + "</defaultvalue>";
    params += "</param>\n";
    top += 60;
    // For each case the query appends | and the labels of the rows whose key equals the parameter,
    // or '-' when none does; a key matching both rows would give two labels. The leading '' makes
    // the whole result start with |.
    select += " || '|' || coalesce((select string_agg(t, ',') from (values (" + a + ", 'A'), (" +
              b + ", 'B')) v(k, t) where k = :" + c.name + "), '-')";
  }
  params += "</PARAMS>\n";
  // The assembled parameters and query form the script, whose output file is again kinds.txt.
  Start(pg, params +
                "<CONFIG><OUTPUTYPE>fixed</OUTPUTYPE><FILENAME>kinds.txt</FILENAME>"
                "<R>[sV:-100]</R></CONFIG>\n<REPORTDATASETS><DATASET><NAME>R</NAME><SQL>" +
                select + " as v from rdb$database</SQL></DATASET></REPORTDATASETS>\n");
  WhenShown([&](TXMLParams& d) {
    for (const Case& c : cases) {
      if (std::string(c.kind) == "float") {
        Retype(Editor(d, c.name), c.b);
      } else if (c.press != 0) {
        QWidget* list = Editor(d, c.name);
        list->setFocus();
        // Maps the letter to its key, so B becomes Qt::Key_B, and presses it in the list.
        QTest::keyClick(list, static_cast<Qt::Key>(Qt::Key_A + (c.press - 'A')));
      }
    }
    QTest::mouseClick(d.PrintButton(), Qt::LeftButton);
  });
  list_->Execute(false);
  std::string expected;
  // One |B per case, eighteen in all: each marker in the script found exactly row B.
  for (std::size_t i = 0; i < std::size(cases); ++i) expected += "|B";
  EXPECT_EQ(TrimRight(testing::ReadText(Output().string())), expected);
  // Each chosen key must appear whole in the answer, typed as double for a float editor and as
  // string otherwise.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A tree's answer ends in a blank.
    EXPECT_NE(prompt_.answer.find(std::string("<name>") + c.name + "</name> <value><" +
                                  (std::string(c.kind) == "float" ? "double>" : "string>") + c.b +
                                  (std::string(c.kind) == "tree" ? " </" : "</")),
              std::string::npos);
  }
}

// An earlier script of the run leaves ',' as decimal separator: the lists of float and real
// keys that the next script's dialog shows find their defaults, and the keys passed on are
// the numbers listed, in the script's IN list and at its markers alike.
TEST_F(ParamDialogExport, FloatAndRealKeysKeepTheirPointAfterAnEarlierScriptsComma) {
  IMP_REQUIRE_PG(pg);
  // The guard is held for the whole test, during which the first script sets the decimal separator
  // to ','.
  const TFormatSettingsGuard settings;
  // Six double keys with labels A to F, including 1.5 and 2.5, queried by PM, PS and PT.
  const std::string doubles =
      "(values (cast(1.5 as double precision), 'A'), (2.5, 'B'), (1, 'C'), (2, 'D'), (5, 'E'), "
      "(0.1, 'F')) v(k, t)";
  // Two real keys: 0.1 for A and 0.3 for B.
  const std::string reals = "(values (cast(0.1 as real), 'A'), (cast(0.3 as real), 'B')) v(k, t)";
  const auto param = [](const char* name, const char* kind, const char* position,
                        const std::string& values, const char* given) {
    return std::string("<param><name>") + name + "</name><label>" + name + "</label><type>" + kind +
           "</type><position>" + position + "</position><values>" + values +
           "</values><defaultvalue>" + given + "</defaultvalue></param>\n";
  };
  // Defaults: PM 1.5,2.5, PS and PT 2.5, PR and PRM 0.3. The dataset reads PM through a script
  // block in an IN list and the others at markers, so the expected line is A,B|B|B|B|0.3.
  const std::string second =
      "<PARAMS>\n" +
      param("PM", "multiple", "10,10,240,120", "select k, t from " + doubles, "1.5,2.5") +
      param("PS", "single", "10,140,240", "select k, t from " + doubles, "2.5") +
      param("PT", "combotree", "10,190,240", "select k, null, t from " + doubles, "2.5") +
      param("PR", "single", "260,10,240", "select k, t from " + reals, "0.3") +
      param("PRM", "multiple", "260,60,240,120", "select k, t from " + reals, "0.3") +
      "</PARAMS>\n<CONFIG><OUTPUTYPE>fixed</OUTPUTYPE><FILENAME>kinds.txt</FILENAME>"
      "<R>[sV:-100]</R></CONFIG>\n<REPORTDATASETS><DATASET><NAME>R</NAME><SQL>"
      "select coalesce((select string_agg(t, ',' order by t) from " +
      doubles +
      " where k in (<SCRIPT>program P; begin write(GetParamValue('PM')) end.</SCRIPT>)), '-')"
      " || '|' || coalesce((select t from " +
      doubles + " where k = :PS), '-') || '|' || coalesce((select t from " + doubles +
      " where k = :PT), '-') || '|' || coalesce((select t from " + reals +
      " where k = :PR), '-') || '|' || cast(:PRM as varchar(20)) as v from rdb$database</SQL>"
      "</DATASET></REPORTDATASETS>\n";
  Start(pg, second);
  testing::WriteText(dir_.File("comma.etl"),
                     "<CONFIG><OUTPUTYPE>fixed</OUTPUTYPE><FILENAME>comma.txt</FILENAME>"
                     "<DECIMALSEPARATOR>,</DECIMALSEPARATOR><R>[sV:-10]</R></CONFIG>\n"
                     "<REPORTDATASETS><DATASET><NAME>R</NAME><SQL>select 'x' as v from "
                     "rdb$database</SQL></DATASET></REPORTDATASETS>\n");
  // Inserted at index 0, the comma script runs before the one with the dialog and leaves ',' as
  // the decimal separator.
  list_->FileList.Insert(0, LoadScriptFile(dir_.File("comma.etl")));
  char separator = 0;
  WhenShown([&separator](TXMLParams& d) {
    // Read while the dialog is up, which shows that the separator is still ',' when its lists are
    // built.
    separator = FormatSettings().DecimalSeparator;
    QTest::mouseClick(d.PrintButton(), Qt::LeftButton);
  });
  list_->Execute(false);
  EXPECT_EQ(separator, ',');
  EXPECT_EQ(TrimRight(testing::ReadText(Output().string())), "A,B|B|B|B|0.3");
  // The multiple list's answer keeps points, so its comma still separates the two keys 1.5 and
  // 2.5.
  EXPECT_NE(prompt_.answer.find("<name>PM</name> <value><string>1.5,2.5</string>"),
            std::string::npos);
  EXPECT_NE(prompt_.answer.find("<name>PS</name> <value><string>2.5</string>"), std::string::npos);
}

}  // namespace
}  // namespace imp
