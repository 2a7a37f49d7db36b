// The script list: user parameters, the default connection sections, the source connection,
// and runs on the private PostgreSQL cluster that ask the parameter dialog, skip switched-off
// scripts and move the date range on only after a complete run.
#include "export/ScriptList.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/DeploymentDefaults.h"
#include "common/Settings.h"
#include "dac/DACDatabase.h"
#include "export/ParamPrompt.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "tests/common/TempDir.h"
#include "tests/export/QiraFixture.h"

namespace imp {
namespace {

using exporttest::TSettingsFolder;

TEST(ScriptList, SplitsUserParametersAtColons) {
  TScriptList list;
  EXPECT_EQ(list.LoadScriptUserParams(" store = lx 1 :  day=mon: plain text :c=:=q"), "plain text");
  ASSERT_EQ(list.UserParamsList.Count(), 5);
  const struct {
    int index;
    const char* name;
    const char* value;
  } cases[] = {{0, "STORE", "LX 1"}, {1, "DAY", "MON"}, {2, "", ""},
               {3, "C", ""},         {4, "", "Q"},      {5, "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    const TUserParam param = list.GetUserParam(c.index);
    EXPECT_EQ(param.name, c.name);
    EXPECT_EQ(param.value, c.value);
  }
  EXPECT_EQ(list.LoadScriptUserParams("a=1:b=2"), "");
}

TEST(ScriptList, KeepsWholeDays) {
  TScriptList list;
  list.SetDataIni(EncodeDate(2026, 3, 1) + 0.75);
  list.SetDataFim(EncodeDate(2026, 3, 7) + 0.25);
  EXPECT_EQ(list.DataIni(), EncodeDate(2026, 3, 1));
  EXPECT_EQ(list.DataFim(), EncodeDate(2026, 3, 7));
}

TEST(ScriptList, WritesOnlyMissingConnectionSectionsFromTheDefaults) {
  testing::TTempDir dir;
  testing::WriteText(dir.File("a.defaults"),
                     "[ODBCMSSQL]\nDriver=SQL Native Client\nTrusted_Connection=Yes\n"
                     "[ODBCPOSTGRESQL]\nDRIVER=PostgreSQL ANSI\nUID=postgres\nPWD=plumtrove\n"
                     "[ODBCPOSTGRESQL.Window]\nPWD=quillban\n");
  const TDeploymentDefaultsOverride defaults(dir.Path() / "a.defaults");
  const TSettingsLocation saved = SettingsLocation();
  SettingsLocation().ExplicitFileName = dir.File("imp.ini");
  testing::WriteText(dir.File("imp.ini"), "[ODBCMSSQL]\nDriver=FreeTDS\n");

  // Every save renames a finished file over the settings file: count those renames (with
  // both halves watched, so that the kernel does not merge repeated events).
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, dir.Path().c_str(), IN_MOVED_FROM | IN_MOVED_TO), 0);
  WriteDefaultConnectionSections({"ODBCMSSQL", "ODBCPOSTGRESQL", "ODBCORACLE"});
  alignas(inotify_event) char events[4096];
  const ssize_t size = read(watch, events, sizeof events);
  close(watch);
  int saves = 0;
  for (ssize_t at = 0; at < size;) {
    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
    if ((event->mask & IN_MOVED_TO) != 0 && event->len > 0 && std::string(event->name) == "imp.ini")
      ++saves;
    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
  }
  EXPECT_EQ(saves, 1) << "all missing sections land in one write";
  EXPECT_EQ(ReadIniSection("ODBCMSSQL", ""), "Driver=FreeTDS");
  EXPECT_EQ(ReadIniSection("ODBCPOSTGRESQL", ""),
            "DRIVER=PostgreSQL ANSI\r\nUID=postgres\r\nPWD=plumtrove");
  EXPECT_FALSE(IniSectionExists("ODBCORACLE", ""));

  testing::WriteText(dir.File("imp.ini"), "");
  WriteDefaultConnectionSections({"ODBCPOSTGRESQL"}, "Window");
  EXPECT_EQ(ReadIniSection("ODBCPOSTGRESQL", ""),
            "DRIVER=PostgreSQL ANSI\r\nUID=postgres\r\nPWD=quillban");
  SettingsLocation() = saved;
}

TEST(ScriptList, RefusesABlankDatabaseName) {
  testing::TTempDir dir;
  const TDeploymentDefaultsOverride defaults(dir.Path() / "none.defaults");
  const TSettingsLocation saved = SettingsLocation();
  testing::WriteText(dir.File("imp.ini"), "");
  SettingsLocation().ExplicitFileName = dir.File("imp.ini");
  TScriptList list;
  list.Type_DB = 3;
  list.Database_DB = "  ";
  try {
    list.ConnectDatabase();
    ADD_FAILURE() << "connected";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Database not defined");
  }
  SettingsLocation() = saved;
}

// psqlODBC fetches through a cursor, so a large dataset is not read into memory at once,
// unless the connection section says otherwise.
TEST(ScriptList, FetchesPostgreSQLRowsThroughACursorUnlessTheSectionSays) {
  struct TCase {
    const char* name;
    const char* section;
    std::vector<std::string> params;
  };
  const TCase cases[] = {
      {"PostgreSQL",
       "[ODBCPOSTGRESQL]\nDRIVER=PostgreSQL ANSI\n",
       {"DRIVER=PostgreSQL ANSI", "UseDeclareFetch=1", "Fetch=1000"}},
      {"the section's own choice",
       "[ODBCPOSTGRESQL]\nDriver=PostgreSQL Unicode\nFetch=50\n",
       {"Driver=PostgreSQL Unicode", "Fetch=50", "UseDeclareFetch=1"}},
      {"switched off",
       "[ODBCPOSTGRESQL]\nDRIVER=PostgreSQL ANSI\nUseDeclareFetch=0\n",
       {"DRIVER=PostgreSQL ANSI", "UseDeclareFetch=0"}},
      {"another driver", "[ODBCPOSTGRESQL]\nDRIVER=SQL Server\n", {"DRIVER=SQL Server"}},
  };
  testing::TTempDir dir;
  const TDeploymentDefaultsOverride defaults(dir.Path() / "none.defaults");
  const TSettingsLocation saved = SettingsLocation();
  SettingsLocation().ExplicitFileName = dir.File("imp.ini");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteText(dir.File("imp.ini"), c.section);
    TScriptList list;
    list.Type_DB = 3;
    EXPECT_THROW(list.ConnectDatabase(), Exception) << "no database name";
    EXPECT_EQ(list.Database().Params(), c.params);
  }
  SettingsLocation() = saved;
}

class TFakePrompt : public IParamPrompt {
 public:
  TFakePrompt() { SetParamPrompt(this); }
  ~TFakePrompt() override { SetParamPrompt(nullptr); }
  std::string Execute(TStringList& params, std::string_view defValues) override {
    ++calls;
    description = params.Text();
    EXPECT_EQ(defValues, "");
    if (answer.empty()) return {};
    params.SetText(answer);
    return "report/preview";
  }
  int calls = 0;
  std::string description;
  std::string answer;
};

// Writes the value of the declared parameter P into p.txt.
const char* const kParamScript =
    "<PARAMS><param><name>P</name></param></PARAMS>"
    "<CONFIG><OUTPUTYPE>fixed</OUTPUTYPE><FILENAME>p.txt</FILENAME><R>[sV:-5]</R></CONFIG>"
    "<REPORTDATASETS><DATASET><NAME>R</NAME><SQL>select cast(:P as varchar(5)) as v from "
    "rdb$database</SQL></DATASET></REPORTDATASETS>";

class ScriptListRun : public ::testing::Test {
 protected:
  void Start(const testenv::PgAddress& pg) {
    settings_ = std::make_unique<TSettingsFolder>(pg);
    list_ = std::make_unique<TScriptList>();
    list_->Type_DB = 3;
    list_->Server_DB = pg.host;
    list_->Database_DB = pg.database;
    list_->SetOutputDir(settings_->Path().string());
    list_->SetDataIni(EncodeDate(2026, 3, 1));
    list_->SetDataFim(EncodeDate(2026, 3, 1));
    list_->FileList.Add(kParamScript);
  }
  std::string Output() const { return testing::ReadText((settings_->Path() / "p.txt").string()); }

  const TDeploymentDefaultsOverride defaults_{std::filesystem::temp_directory_path() /
                                              "no-such.defaults"};
  std::unique_ptr<TSettingsFolder> settings_;
  std::unique_ptr<TScriptList> list_;
};

TEST_F(ScriptListRun, AsksTheDialogForDeclaredParameters) {
  IMP_REQUIRE_PG(pg);
  Start(pg);
  try {
    list_->Execute(false);
    ADD_FAILURE() << "ran without a dialog";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "The script declares parameters but no parameter dialog is installed.");
  }

  TFakePrompt prompt;
  list_->Execute(false);  // cancelled: nothing written, dates kept
  EXPECT_EQ(prompt.calls, 1);
  EXPECT_NE(prompt.description.find("<name>P</name>"), std::string::npos) << prompt.description;
  EXPECT_FALSE(std::filesystem::exists(settings_->Path() / "p.txt"));
  EXPECT_EQ(list_->DataIni(), EncodeDate(2026, 3, 1));

  prompt.answer =
      "<value><struct><member><name>P</name><value><string>abc</string></value></member>"
      "</struct></value>";
  list_->Execute(false);
  EXPECT_EQ(Output(), "abc  \r\n");
  // Two exports of one day move the range to 2 March, then to 3 March.
  EXPECT_EQ(list_->DataIni(), EncodeDate(2026, 3, 2));
  EXPECT_EQ(list_->DataFim(), EncodeDate(2026, 3, 2));
}

TEST_F(ScriptListRun, AUserParameterOfADeclaredNameSuppressesTheDialog) {
  IMP_REQUIRE_PG(pg);
  Start(pg);
  TFakePrompt prompt;
  (void)list_->LoadScriptUserParams("p = zz:other=1");
  list_->Execute(false);
  EXPECT_EQ(prompt.calls, 0);
  EXPECT_EQ(Output(), "ZZ   \r\n");
}

TEST_F(ScriptListRun, SkipsAScriptSwitchedOffUnlessAuto) {
  IMP_REQUIRE_PG(pg);
  Start(pg);
  (void)list_->LoadScriptUserParams("P=on");
  // A script text's key is its tail after the last '/', '\' or ':'.
  WriteIniValue(TIniValueKind::Boolean, "SCRIPTS", "REPORTDATASETS>", "", Variant(false));
  list_->Execute(false);
  EXPECT_FALSE(std::filesystem::exists(settings_->Path() / "p.txt"));
  EXPECT_EQ(list_->DataIni(), EncodeDate(2026, 3, 2));
  list_->Execute(true);
  EXPECT_EQ(Output(), "ON   \r\n");
}

// A script run after one that set ',' as decimal separator computes with the floats of its
// group row: the texts of the run parameters it stores them in are the numbers' texts under
// that separator, which StrToFloat reads back, and a text column finds a round code and one
// of 16 digits, given as a group column and stored in a run parameter.
TEST_F(ScriptListRun, FloatsStoredInRunParametersReadBackUnderAnEarlierScriptsComma) {
  IMP_REQUIRE_PG(pg);
  Start(pg);
  list_->FileList.Clear();
  list_->FileList.Add(
      "<CONFIG><OUTPUTYPE>fixed</OUTPUTYPE><FILENAME>comma.txt</FILENAME>"
      "<DECIMALSEPARATOR>,</DECIMALSEPARATOR><R>[sV:-1]</R></CONFIG><REPORTDATASETS><DATASET>"
      "<NAME>R</NAME><SQL>select 'x' as v from rdb$database</SQL></DATASET></REPORTDATASETS>");
  list_->FileList.Add(
      "<CONFIG><OUTPUTYPE>fixed</OUTPUTYPE><FILENAME>p.txt</FILENAME>"
      "<SEPARATE_BY_SQL>select cast(4.35 as float8) as peso, cast(9.99 as float8) as unit, "
      "cast(12.5 as float8) as preco, cast(12000000 as float8) as cod, "
      "cast(1234567890123456 as float8) as cod16 from rdb$database"
      "</SEPARATE_BY_SQL><R>[sV:-70]</R></CONFIG><REPORTDATASETS><DATASET><NAME>R</NAME><SQL>"
      "select cast(<SCRIPT>program P; begin "
      "SetParamValue('GRAMAS', GetParam('PESO').Value * 100); "
      "SetParamValue('TOTAL', GetParam('UNIT').Value * 1.23); "
      "SetParamValue('X', GetParam('PRECO').Value); SetParamValue('C', GetParam('COD').Value); "
      "SetParamValue('C16S', GetParam('COD16').Value); "
      "write('''' + GetParamValue('GRAMAS') + ' ' + GetParamValue('TOTAL') + ' ' + "
      "FloatToStr(StrToFloat(GetParamValue('X')) * 2) + ' ' + GetParamValue('C') + '''') "
      "end.</SCRIPT> as varchar(40)) || (select ' ' || c from (values ('12000000')) t(c) where "
      "c = :COD) || (select ' ' || c from (values ('1234567890123456')) t(c) where c = :COD16) "
      "|| (select ' ' || c from (values ('1234567890123456')) t(c) where c = :C16S) "
      "as v from rdb$database</SQL></DATASET></REPORTDATASETS>");
  list_->Execute(false);
  EXPECT_EQ(Output(), "435 12,2877 25 12000000 12000000 1234567890123456 1234567890123456" +
                          std::string(4, ' ') + "\r\n");
}

// The export reads PostgreSQL through a declare-fetch cursor: a group query and a dataset
// whose last line is commented out run as the code before the comment says.
TEST_F(ScriptListRun, QueriesWhoseLastLineIsACommentRunThroughTheExportsCursor) {
  IMP_REQUIRE_PG(pg);
  Start(pg);
  list_->FileList.Clear();
  list_->FileList.Add(
      "<CONFIG><OUTPUTYPE>fixed</OUTPUTYPE><FILENAME>p.txt</FILENAME>"
      "<SEPARATE_BY_SQL>select cast('g' as varchar(1)) as g from rdb$database -- one row"
      "</SEPARATE_BY_SQL><R>[sV:-5]</R></CONFIG><REPORTDATASETS><DATASET><NAME>R</NAME><SQL>\n"
      "  select cast(:G || v as varchar(5)) as v from (values ('a'), ('b')) t(v)\n"
      "  -- where v = 'b'\n"
      "</SQL></DATASET></REPORTDATASETS>");
  list_->Execute(false);
  EXPECT_EQ(Output(), "ga   \r\ngb   \r\n");
}

// A script file writing the file f.txt with one record.
const char* const kFileScript =
    "<CONFIG><OUTPUTYPE>fixed</OUTPUTYPE><FILENAME>f.txt</FILENAME><R>[sV:-5]</R></CONFIG>"
    "<REPORTDATASETS><DATASET><NAME>R</NAME><SQL>select cast('file' as varchar(5)) as v from "
    "rdb$database<\\SQL></DATASET></REPORTDATASETS>";

TEST_F(ScriptListRun, ExecuteScriptLoadsTheNamedFilesOfTheScriptsFolder) {
  IMP_REQUIRE_PG(pg);
  Start(pg);
  testing::TTempDir program;
  std::filesystem::create_directory(program.Path() / "scripts");
  testing::WriteText((program.Path() / "scripts" / "f.etl").string(), kFileScript);
  // Switched off, but a named run is automatic.
  WriteIniValue(TIniValueKind::Boolean, "SCRIPTS", "f.etl", "", Variant(false));
  list_->ExecuteScript(" f.etl ", program.Path());
  EXPECT_EQ(list_->ScriptsDir, (program.Path() / "scripts").string());
  ASSERT_EQ(list_->FileList.Count(), 1);
  EXPECT_EQ(list_->FileList[0], (program.Path() / "scripts" / "f.etl").string());
  EXPECT_EQ(testing::ReadText((settings_->Path() / "f.txt").string()), "file \r\n");

  // Without a scripts folder the files are the program folder's; a missing one is named.
  testing::TTempDir bare;
  try {
    list_->ExecuteScript("g.etl", bare.Path());
    ADD_FAILURE() << "ran";
  } catch (const Exception& e) {
    EXPECT_EQ(e.what(), "File \"" + (bare.Path() / "g.etl").string() + "\" not found.");
  }
}

TEST_F(ScriptListRun, LoadedScriptFilesRunAsFilesNotAsTexts) {
  IMP_REQUIRE_PG(pg);
  Start(pg);
  testing::TTempDir folder;
  testing::WriteText(folder.File("f.etl"), kFileScript);
  list_->ScriptsDir = folder.Path().string();
  list_->Load();
  list_->Execute(false);
  EXPECT_EQ(testing::ReadText((settings_->Path() / "f.txt").string()), "file \r\n");
}

}  // namespace
}  // namespace imp
