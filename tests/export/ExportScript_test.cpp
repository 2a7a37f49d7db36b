// One script's run: the run options of <CONFIG>, the default group query, the writer of an
// output type, parameters, script blocks in the group query; then runs on the private
// PostgreSQL cluster: passes by day and by group row, the programs started after files and
// after the script, the explicit commit of each build, and the run log.
#include "export/ExportScript.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/Settings.h"
#include "dac/DACDatabase.h"
#include "export/DBExporter.h"
#include "export/TextExporters.h"
#include "export/XMLDatabase.h"
#include "export/XMLExporter.h"
#include "rtl/CodePage.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Paths.h"
#include "rtl/data/DataSet.h"
#include "script/ReportDataModuleEx.h"
#include "script/UDBCommon.h"
#include "tests/common/TempDir.h"
#include "tests/dac/DACSupport.h"
#include "tests/dac/PgSupport.h"
#include "tests/export/RecordingShell.h"
#include "tests/support/VectorDataSet.h"

namespace imp {
namespace {

using exporttest::TRecordingShell;
using pgtest::RunSQL;
using pgtest::TPgDatabase;
using Strings = std::vector<std::string>;

// Per process: test programs of the same cluster may run side by side.
const std::string kRows = "imp_es_rows_" + std::to_string(getpid());
// The log table carries the same per-process suffix as the rows table.
const std::string kLog = "imp_es_log_" + std::to_string(getpid());

// Replaces the report module's dataset text directly, with no file involved. ReadConfiguration
// must be called afterwards for the <CONFIG> options to take effect.
void SetScript(TExportScript& script, const std::string& text) {
  script.RDM().DataSets().SetText(text);
}

TEST(ExportScript, ReadsTheRunOptionsOfConfig) {
  // What the cases show: OUTPUTYPE is trimmed and lowercased, and a missing or blank type means
  // xml. Tag names match in any letter case. SEPARATE_BY_DAY counts only the word true, trimmed
  // and in any case, so "1" does not count. LOG_DB_TABLE is trimmed but keeps its case.
  const struct {
    const char* name;
    const char* text;
    const char* type;
    bool byDay;
    const char* logTable;
    const char* afterFile;
  } cases[] = {
      {"no config", "<REPORTDATASETS></REPORTDATASETS>", "xml", false, "", "caller"},
      {"fixed in capitals with blanks", "<CONFIG><OUTPUTYPE> FIXED </OUTPUTYPE></CONFIG>", "fixed",
       false, "", "caller"},
      {"empty type", "<CONFIG><OUTPUTYPE>  </OUTPUTYPE></CONFIG>", "xml", false, "", "caller"},
      {"other word", "<config><outputype>Excel</outputype></config>", "excel", false, "", "caller"},
      {"by day", "<CONFIG><SEPARATE_BY_DAY> True </SEPARATE_BY_DAY></CONFIG>", "xml", true, "",
       "caller"},
      {"by day only for true", "<CONFIG><SEPARATE_BY_DAY>1</SEPARATE_BY_DAY></CONFIG>", "xml",
       false, "", "caller"},
      {"log table trimmed", "<CONFIG><LOG_DB_TABLE> imp_log;A </LOG_DB_TABLE></CONFIG>", "xml",
       false, "imp_log;A", "caller"},
      // The path keeps its letter case: the file system tells case apart.
      {"execute replaces the caller's program",
       "<CONFIG><EXECUTE> /opt/Tools/Send </EXECUTE></CONFIG>", "xml", false, "",
       "/opt/Tools/Send"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TExportScript script;
    // "caller" is set before the text is read, so each case shows whether <EXECUTE> replaces the
    // caller's program or leaves it in place.
    script.SetExecuteAfterFile("caller");
    SetScript(script, c.text);
    // Without this call, the getters below would still return their defaults.
    script.ReadConfiguration();
    EXPECT_EQ(script.ExportType(), c.type);
    EXPECT_EQ(script.FileByDay(), c.byDay);
    EXPECT_EQ(script.LogToDBConfig(), c.logTable);
    EXPECT_EQ(script.ExecuteAfterFile(), c.afterFile);
  }
}

TEST(ExportScript, LoadsAScriptFileReadingBackslashTagsAsClosingTags) {
  testing::TTempDir dir;
  // In the file this is a backslash before OUTPUTYPE; the C++ literal doubles it.
  testing::WriteText(dir.File("s.etl"), "<CONFIG><OUTPUTYPE>csv<\\OUTPUTYPE></CONFIG>\r\n");
  TExportScript script;
  // The setter loads the file at once, as the text check right after it shows; it does not wait
  // for a run.
  script.SetScriptName(dir.File("s.etl"));
  EXPECT_EQ(script.ScriptName(), dir.File("s.etl"));
  EXPECT_EQ(script.RDM().DataSets().Text(), "<CONFIG><OUTPUTYPE>csv</OUTPUTYPE></CONFIG>\r\n");
  try {
    // A missing file makes the setter itself throw, and the message quotes the full path.
    script.SetScriptName(dir.File("none.etl"));
    ADD_FAILURE() << "loaded";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "File \"" + dir.File("none.etl") + "\" not found.");
  }
}

TEST(ExportScript, BuildsTheGroupQueryText) {
  TExportScript script;
  // Parameters added before ReadConfiguration become columns of the default group query. Each is
  // cast to varchar(250) and, by default, named in double quotes. The date pair DATAINI and
  // DATAFIM always comes first, even when DATAFIM was never added.
  script.AddParam(ftString, "SELECTED_STORES", Variant("'1'"));
  script.AddParam(ftDate, "DATAINI", Variant::FromDate(46082));
  SetScript(script, "<REPORTDATASETS></REPORTDATASETS>");
  script.ReadConfiguration();
  // With no <CONFIG> block there is no group query at all.
  EXPECT_EQ(script.GroupSQLText(), "");

  SetScript(script, "<CONFIG><OUTPUTYPE>fixed</OUTPUTYPE></CONFIG>");
  script.ReadConfiguration();
  EXPECT_EQ(script.GroupSQLText(),
            "select cast(:DATAINI as date) DATAINI , cast(:DATAFIM as date) DATAFIM ,  "
            "cast(:SELECTED_STORES as varchar(250)) \"SELECTED_STORES\",  "
            "cast(:DATAINI as varchar(250)) \"DATAINI\" from RDB$DATABASE");

  // With QuoteGroupColumns off, the profile leaves parameter column names bare, as the expected X
  // shows.
  TScriptRunProfile second;
  second.QuoteGroupColumns = false;
  TExportScript unquoted(nullptr, second);
  unquoted.AddParam(ftString, "X", Variant("a"));
  // SEPARATE_BY_STORE set to no still gives the default group query.
  SetScript(unquoted, "<CONFIG><SEPARATE_BY_STORE>no</SEPARATE_BY_STORE></CONFIG>");
  unquoted.ReadConfiguration();
  EXPECT_EQ(unquoted.GroupSQLText(),
            "select cast(:DATAINI as date) DATAINI , cast(:DATAFIM as date) DATAFIM ,  "
            "cast(:X as varchar(250)) X from RDB$DATABASE");

  // SEPARATE_BY_SQL text is used exactly as written, with its CR LF pairs and blanks left in
  // place.
  SetScript(script, "<CONFIG><SEPARATE_BY_SQL>\r\n select 1 \r\n</SEPARATE_BY_SQL></CONFIG>");
  script.ReadConfiguration();
  EXPECT_EQ(script.GroupSQLText(), "\r\n select 1 \r\n");
}

TEST(ExportScript, ChoosesTheWriterByOutputType) {
  const struct {
    const char* type;
    // Each case pairs a type word with a check of the writer's dynamic class. excel maps to the
    // same XML writer as xml.
    bool (*is)(const TBaseExporter*);
  } cases[] = {
      {"fixed",
       [](const TBaseExporter* w) { return dynamic_cast<const TFixedExporter*>(w) != nullptr; }},
      {"csv",
       [](const TBaseExporter* w) { return dynamic_cast<const TSepExporter*>(w) != nullptr; }},
      {"database",
       [](const TBaseExporter* w) { return dynamic_cast<const TDBExporter*>(w) != nullptr; }},
      {"xml",
       [](const TBaseExporter* w) { return dynamic_cast<const TXMLExporter*>(w) != nullptr; }},
      {"excel",
       [](const TBaseExporter* w) { return dynamic_cast<const TXMLExporter*>(w) != nullptr; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // CreateExporter is static and returns an owning pointer. get() passes the raw writer to the
    // check while the temporary still owns it.
    EXPECT_TRUE(c.is(TExportScript::CreateExporter(c.type).get()));
  }
}

// Names match without regard to case, so "a" replaces "A". The replacement moves to the end of the
// list and takes the new name, type and value.
TEST(ExportScript, AddParamReplacesASameNamedParameter) {
  TExportScript script;
  script.AddParam(ftString, "A", Variant("x"));
  script.AddParam(ftInteger, "B", Variant(2));
  script.AddParam(ftInteger, "a", Variant(7));
  ASSERT_EQ(script.Params().Count(), 2);
  EXPECT_EQ(script.Params()[0].Name(), "B");
  EXPECT_EQ(script.Params()[1].Name(), "a");
  EXPECT_EQ(script.Params()[1].DataType(), ftInteger);
  EXPECT_EQ(script.Params()[1].AsInteger(), 7);
  // Added parameters are input parameters of the internal kind, and they are hidden.
  EXPECT_EQ(script.Params()[1].ParamType, ptInput);
  const auto* internal = dynamic_cast<const TInternalParam*>(&script.Params()[1]);
  ASSERT_NE(internal, nullptr);
  EXPECT_FALSE(internal->Visible);
}

// Each <SCRIPT> block is run and replaced by what it writes. The lookup 'STORES' finds the
// parameter added as "stores", and the Null value comes through as non-null empty text, giving
// "[]".
TEST(ExportScript, ScriptBlocksOfTheGroupQuerySeeNullAsEmptyText) {
  TExportScript script;
  script.AddParam(ftString, "stores", Variant::Null());
  EXPECT_EQ(script.ExpandSQLScripts(
                "select 1 <SCRIPT>program P; begin if GetParamIsNull('STORES') then write('null') "
                "else write('[' + GetParam('STORES').Value + ']') end.</SCRIPT> from t"),
            "select 1 [] from t");
  // Output that starts with "ERROR: " becomes an Exception carrying only the text after that
  // prefix.
  try {
    (void)script.ExpandSQLScripts(
        "<SCRIPT>program P; begin writeln('ERROR: no stores') end.</SCRIPT>");
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "no stores");
  }
}

// Both values are beyond what a double holds exactly: 19 significant digits, and a 64-bit integer
// above 2^53. The exact output shows they reach the script without going through floating point.
TEST(ExportScript, ScriptBlocksOfTheGroupQuerySeeExactNumbersWhole) {
  TExportScript script;
  script.AddParam(ftFMTBcd, "TOTAL", Variant("12345678901234567.89"));
  script.AddParam(ftLargeint, "BIG", Variant(std::int64_t{1234567890123456789}));
  EXPECT_EQ(script.ExpandSQLScripts("<SCRIPT>program P; begin write(VarToStr(GetParam('TOTAL')."
                                    "Value) + ' ' + VarToStr(GetParam('BIG').Value)) end."
                                    "</SCRIPT>"),
            "12345678901234567.89 1234567890123456789");
}

// A script on the cluster's database with a fresh output folder and a recording shell.
class ExportScriptRun : public ::testing::Test {
 protected:
  // Makes the opened database the application database, which TearDown clears. It then recreates
  // the rows table with two text columns.
  void Connect(const testenv::PgAddress& pg) {
    db_ = std::make_unique<TPgDatabase>(pg);
    (*db_)->Open();
    SetAppDatabase(&**db_);
    RunSQL(**db_, "drop table if exists " + kRows);
    RunSQL(**db_, "create table " + kRows + " (a varchar(20), b varchar(20))");
  }
  void TearDown() override {
    // db_ is set only when Connect ran, so a test skipped for lack of a cluster has nothing to
    // drop.
    if (db_) RunSQL(**db_, "drop table if exists " + kRows);
    SetAppDatabase(nullptr);
  }
  // A fixed-width script whose unnamed dataset records (a, b) for each build and whose
  // named dataset ROWS gives one line.
  std::unique_ptr<TExportScript> Script(
      const std::string& config, const std::string& a, const std::string& b,
      const std::string& rows = "select 1 as n from rdb$database") {
    // The caller's SQL expressions a and b go into the unnamed insert, so each build leaves
    // exactly one row in the rows table.
    auto script = std::make_unique<TExportScript>();
    script->SetDatabase(&**db_);
    script->SetOutputDir(out_.Path().string());
    // The date range spans three days, so by-day runs make three passes.
    script->AddParam(ftDate, "DATAINI", Variant::FromDate(EncodeDate(2026, 3, 1)));
    script->AddParam(ftDate, "DATAFIM", Variant::FromDate(EncodeDate(2026, 3, 3)));
    // Later tests expect ROWS and OTHER to give the file "1\r\n 2\r\n". OTHER's value comes out
    // padded to two characters.
    SetScript(*script, "<CONFIG><OUTPUTYPE>fixed</OUTPUTYPE>" + config +
                           "<ROWS>[dN:1]</ROWS><OTHER>[dN:2]</OTHER></CONFIG>"
                           "<REPORTDATASETS><DATASET><SQL>insert into " +
                           kRows + " values (" + a + ", " + b +
                           ")</SQL></DATASET><DATASET><NAME>ROWS</NAME><SQL>" + rows +
                           "</SQL></DATASET><DATASET><NAME>OTHER</NAME><SQL>select 2 "
                           "as n from rdb$database</SQL></DATASET></REPORTDATASETS>");
    return script;
  }
  // A script whose one dataset ROW reads sql, written by the given <CONFIG> body.
  void RunRowScript(const std::string& config, const std::string& sql) {
    auto script = std::make_unique<TExportScript>();
    script->SetDatabase(&**db_);
    script->SetOutputDir(out_.Path().string());
    SetScript(*script, "<CONFIG>" + config +
                           "</CONFIG><REPORTDATASETS><DATASET><NAME>ROW</NAME><SQL>" + sql +
                           "</SQL></DATASET></REPORTDATASETS>");
    // Runs at once. Any failure propagates to the caller, and the tests that expect errors rely on
    // that.
    script->Execute();
  }
  // The recorded builds, read on another connection: each build was committed.
  Strings Builds() {
    // Reading through a second connection only sees committed rows, so a row found here proves its
    // build was committed.
    TPgDatabase other(pg_);
    other->Open();
    TDACSQL statement;
    // Rows are joined by commas in order of a, with a null shown as the word null. coalesce turns
    // the no-row case into the empty text.
    statement.Setup(&*other, nullptr,
                    "select coalesce(string_agg(coalesce(a, 'null') || '/' || coalesce(b, "
                    "'null'), ',' order by a), '') from " +
                        kRows);
    statement.ExecQuery();
    Strings rows;
    const std::string text = statement.GetField(0).AsString();
    // Empty text skips the loop and gives an empty vector. When no comma is found, find returns
    // npos, and min clamps it to the size so the last piece runs to the end. For example, "1/,2/"
    // splits into "1/" and "2/".
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t comma = std::min(text.find(',', start), text.size());
      rows.push_back(text.substr(start, comma - start));
      start = comma + 1;
    }
    return rows;
  }

  // Each test sets this before calling Builds, which opens its own connection with it.
  testenv::PgAddress pg_;
  std::unique_ptr<TPgDatabase> db_;
  testing::TTempDir out_;
  // Started holds the command lines the script asked to start, in order.
  TRecordingShell shell_;
};

TEST_F(ExportScriptRun, RunsOnePassPerDayAndStartsTheProgramsAfterFileAndScript) {
  IMP_REQUIRE_PG(pg);
  pg_ = pg;
  Connect(pg);
  auto script = Script("<SEPARATE_BY_DAY>TRUE</SEPARATE_BY_DAY><FILENAME>rows.txt</FILENAME>",
                       "cast(cast(:DATAINI as date) as varchar(20))",
                       "cast(cast(:DATAFIM as date) as varchar(20))");
  // After-file programs are started with the output file's full path appended. The after-script
  // program is started once, with no arguments.
  script->SetExecuteAfterFile("/opt/Send");
  script->SetExecuteAfterScript("/opt/Done");
  script->Execute();
  // Each pass sets both dates to its own day, so the start and end of every build are equal.
  EXPECT_EQ(Builds(),
            (Strings{"2026-03-01/2026-03-01", "2026-03-02/2026-03-02", "2026-03-03/2026-03-03"}));
  const std::string file = out_.Path().string() + "/rows.txt";
  EXPECT_EQ(shell_.Started,
            (Strings{"/opt/Send " + file, "/opt/Send " + file, "/opt/Send " + file, "/opt/Done"}));
  // The file holds a single pass's output, so each pass replaces the file instead of appending to
  // it.
  EXPECT_EQ(testing::ReadText(file), "1\r\n 2\r\n");

  // 3 to 1 March: no pass, but the program after the script still starts.
  shell_.Started.clear();
  auto backwards = Script("<SEPARATE_BY_DAY>true</SEPARATE_BY_DAY>", "'x'", "'y'");
  // AddParam replaces the same-named dates from Script, leaving a start date after the end date.
  backwards->AddParam(ftDate, "DATAINI", Variant::FromDate(EncodeDate(2026, 3, 3)));
  backwards->AddParam(ftDate, "DATAFIM", Variant::FromDate(EncodeDate(2026, 3, 1)));
  backwards->SetExecuteAfterFile("/opt/Send");
  backwards->SetExecuteAfterScript("/opt/Done");
  backwards->Execute();
  // Still the three rows from the first script: the backwards range ran no insert.
  EXPECT_EQ(Builds().size(), 3u);
  EXPECT_EQ(shell_.Started, (Strings{"/opt/Done"}));
}

TEST_F(ExportScriptRun, RebuildsTheDatasetsForEveryGroupRowWithItsValues) {
  IMP_REQUIRE_PG(pg);
  pg_ = pg;
  Connect(pg);
  // Five group rows; a Null parameter reaches the group query as the empty text.
  auto script = Script(
      "<SEPARATE_BY_SQL>select cast(x as varchar(5)) as x, cast(:EMPTY as varchar(5)) as e "
      "from generate_series(1, 5) x</SEPARATE_BY_SQL><FILENAME>rows.txt</FILENAME>",
      ":X", ":E");
  // Added after Script but before Execute. The Null value casts to empty text, so Builds shows
  // "1/" and not "1/null".
  script->AddParam(ftString, "EMPTY", Variant::Null());
  script->Execute();
  EXPECT_EQ(Builds(), (Strings{"1/", "2/", "3/", "4/", "5/"}));
}

// A run parameter longer than 250 characters (a multi-select set to All) passes the default
// group query whole, cast to as many characters as it holds; one beyond the longest varchar
// PostgreSQL takes (10485760 characters), cast to text.
TEST_F(ExportScriptRun, ALongParameterPassesTheGroupQueryWhole) {
  IMP_REQUIRE_PG(pg);
  pg_ = pg;
  Connect(pg);
  std::string codes;
  for (int code = 10001; code <= 10060; ++code)
    codes += (codes.empty() ? "" : ",") + std::to_string(code);
  // Sixty five-digit codes joined by 59 commas: 60 × 5 + 59 = 359.
  ASSERT_EQ(codes.size(), 359u);
  std::string beyond;
  while (beyond.size() < 10485761) beyond += ",10060";
  beyond.erase(0, beyond.size() - 10485761);
  const struct {
    const char* name;
    std::string value;
    const char* cast;
    const char* build;
  } cases[] = {
      {"a few codes", codes, "cast(:M as varchar(359))", "359/10060"},
      {"beyond the longest varchar", beyond, "cast(:M as text)", "10485761/10060"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunSQL(**db_, "delete from " + kRows);
    auto script = Script("<FILENAME>rows.txt</FILENAME>", "cast(length(:M) as varchar(20))",
                         "cast(right(:M, 5) as varchar(20))");
    script->AddParam(ftString, "M", Variant(c.value));
    script->Execute();
    EXPECT_EQ(Builds(), (Strings{c.build}));
    // The group query casts to varchar of the exact length up to the limit, and to text past it.
    EXPECT_NE(script->GroupSQLText().find(c.cast), std::string::npos);
  }
}

// The group row's exact numbers reach the report query's markers whole.
TEST_F(ExportScriptRun, GroupRowsHandExactNumbersToTheReportQueries) {
  IMP_REQUIRE_PG(pg);
  pg_ = pg;
  Connect(pg);
  // A numeric(20,2) value and a bigint from the group row must reach the insert without rounding.
  auto script = Script(
      "<SEPARATE_BY_SQL>select cast(12345678901234567.89 as numeric(20,2)) as total, "
      "cast(1234567890123456789 as bigint) as big from rdb$database</SEPARATE_BY_SQL>"
      "<FILENAME>rows.txt</FILENAME>",
      "cast(:TOTAL as varchar(20))", "cast(:BIG as varchar(20))");
  script->Execute();
  EXPECT_EQ(Builds(), (Strings{"12345678901234567.89/1234567890123456789"}));
}

TEST_F(ExportScriptRun, TheStoreGroupQueryRunsOncePerSelectedStore) {
  IMP_REQUIRE_PG(pg);
  pg_ = pg;
  Connect(pg);
  RunSQL(**db_, "drop table if exists store");
  RunSQL(**db_, "create table store (code varchar(5), name varchar(10))");
  RunSQL(**db_, "insert into store values ('1', 'One'), ('2', 'Two'), ('3', 'Three')");
  // Tables left by earlier tests may have filled the table cache before store existed.
  ASSERT_TRUE((*db_)->TableExist("store", true));
  // With SEPARATE_BY_STORE, the store rows become the groups: only the codes in SELECTED_STORES
  // run, each with its CODE and NAME. The store list's commas are replaced by ";" so Builds does
  // not split the row.
  auto script =
      Script("<SEPARATE_BY_STORE> TRUE </SEPARATE_BY_STORE><FILENAME>rows.txt</FILENAME>",
             "cast(:CODE as varchar(5)) || '-' || replace(cast(:SELECTED_STORES as varchar(9)), "
             "',', ';')",
             ":NAME");
  script->AddParam(ftString, "SELECTED_STORES", Variant("'1','3'"));
  script->Execute();
  // The store table is dropped before checking, since Builds reads only the rows table.
  RunSQL(**db_, "drop table store");
  EXPECT_EQ(Builds(), (Strings{"1-'1';'3'/One", "3-'1';'3'/Three"}));
}

// The text writers read their datasets forward only; a detail is read again for every
// record of its master, which it follows through its data source.
TEST_F(ExportScriptRun, WritesEachDetailAfterItsMasterRecordReadingForwardOnly) {
  IMP_REQUIRE_PG(pg);
  pg_ = pg;
  Connect(pg);
  auto script = std::make_unique<TExportScript>();
  script->SetDatabase(&**db_);
  script->SetOutputDir(out_.Path().string());
  // LINE names HEAD as its data source, so :N takes HEAD's current n. The expected text repeats
  // each head followed by lines m = 1..n.
  SetScript(*script,
            "<CONFIG><OUTPUTYPE>fixed</OUTPUTYPE><FILENAME>md.txt</FILENAME>"
            "<HEAD>H[dN:1]</HEAD><LINE> L[dN:1][dM:1]</LINE></CONFIG>"
            "<REPORTDATASETS><DATASET><NAME>HEAD</NAME><SQL>select n from generate_series(1, "
            "3) n order by n</SQL></DATASET><DATASET><NAME>LINE</NAME><SQL><DATASOURCE>HEAD"
            "</DATASOURCE>select cast(:N as integer) as n, m from generate_series(1, cast(:N "
            "as integer)) m order by m</SQL></DATASET></REPORTDATASETS>");
  script->Execute();
  // The run leaves the report module set to forward-only reading.
  EXPECT_TRUE(script->RDM().Unidirectional);
  EXPECT_EQ(testing::ReadText(out_.Path().string() + "/md.txt"),
            "H1\r\n L11\r\nH2\r\n L21\r\n L22\r\nH3\r\n L31\r\n L32\r\n L33\r\n");
}

// Serial, bigserial, time, money and uuid columns reach the line template with their values.
TEST_F(ExportScriptRun, WritesEachColumnTypeWithItsValue) {
  IMP_REQUIRE_PG(pg);
  pg_ = pg;
  Connect(pg);
  const std::string table = "imp_es_types_" + std::to_string(getpid());
  RunSQL(**db_, "drop table if exists " + table);
  RunSQL(**db_, "create table " + table +
                    " (id serial, big bigserial, t time, price money, code char(4), u uuid)");
  // Serial ids follow insertion order, 1 then 2. The second row's uuid is null.
  RunSQL(**db_, "insert into " + table +
                    " (big, t, price, code, u) values (5000000000, '13:45:10', 12.5, 'ab', "
                    "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'), (7, '08:05:00', 3, 'cd', null)");
  RunRowScript(
      "<OUTPUTYPE>fixed</OUTPUTYPE><FILENAME>types.txt</FILENAME>"
      "<ROW>[did:3]|[dbig:1]|[Tt:hh:nn]|[fprice:1.2]|[scode:-4]|[su:1]</ROW>",
      "select * from " + table + " order by id");
  RunSQL(**db_, "drop table " + table);
  // Per the expected text: money 12.5 is written as 12.50, the uuid is uppercased in braces, a
  // null uuid is written as a blank, and the char(4) value is padded to four.
  EXPECT_EQ(testing::ReadText(out_.Path().string() + "/types.txt"),
            "  1|5000000000|13:45|12.50|ab  |{A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11}\r\n"
            "  2|7|08:05|3.00|cd  | \r\n");
}

// A separator or delimiter that the output table lacks is written as its own byte; text
// without quotes that holds a blank separator stops the run, as a number holding it does.
TEST_F(ExportScriptRun, SeparatedValuesKeepTheirMarksWhole) {
  IMP_REQUIRE_PG(pg);
  pg_ = pg;
  Connect(pg);
  const std::string sql =
      "select cast('O''Brien a,b;c' as varchar(20)) as name, -5 as n, cast(2.67 as numeric(5, "
      "2)) as p";
  const std::string config =
      "<OUTPUTYPE>csv</OUTPUTYPE><FILENAME>out.csv</FILENAME><ROW>[sNAME:1][dN:1][fP:1.2]</ROW>";
  const struct {
    const char* name;
    const char* options;
    const char* bytes;
  } cases[] = {
      {"a code", "<SEPARATOR>#172</SEPARATOR>",
       "\"O'Brien a,b;c\"\xAC-5\xAC"
       "2.67\xAC\r\n"},
      {"characters", "<SEPARATOR>\xC2\xA6</SEPARATOR><STRING_DELIMITER>#180</STRING_DELIMITER>",
       "\xB4O'Brien a,b;c\xB4\xA6-5\xA6"
       "2.67\xA6\r\n"},
      {"a blank with quotes", "<SEPARATOR> </SEPARATOR>", "\"O'Brien a,b;c\" -5 2.67 \r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunRowScript(config + c.options, sql);
    EXPECT_EQ(testing::ReadText(out_.Path().string() + "/out.csv"), c.bytes);
  }
  test::ExpectError<Exception>(
      [&] {
        // With no delimiter (#0), unquoted text containing the blank separator stops the run. The
        // error names the field and the separator.
        RunRowScript(config + "<SEPARATOR> </SEPARATOR><STRING_DELIMITER>#0</STRING_DELIMITER>",
                     sql);
      },
      "Error converting \"s0:1\" on field \"name\"!\n\r"
      "The value \"O'Brien a,b;c\" of field \"name\" holds the separator \" \"");
  // The failed run does not replace the file from the last successful case.
  EXPECT_EQ(testing::ReadText(out_.Path().string() + "/out.csv"), "\"O'Brien a,b;c\" -5 2.67 \r\n")
      << "the earlier file stays";
}

// A dataset whose SQL starts with a comment is a query like any other: its file is written.
TEST_F(ExportScriptRun, WritesADatasetWhoseSQLStartsWithAComment) {
  IMP_REQUIRE_PG(pg);
  pg_ = pg;
  Connect(pg);
  // Both block and line comments are accepted. The line comment ends in CR LF before the select.
  for (const char* sql : {"/* the row */ select 7 as n from rdb$database",
                          "-- the row\r\nselect 7 as n from rdb$database"}) {
    SCOPED_TRACE(sql);
    const std::string file = out_.Path().string() + "/row.txt";
    std::filesystem::remove(file);
    RunRowScript("<OUTPUTYPE>fixed</OUTPUTYPE><FILENAME>row.txt</FILENAME><ROW>[dn:1]</ROW>", sql);
    EXPECT_EQ(testing::ReadText(file), "7\r\n");
  }
}

// The table writes ª as 0xA6, the byte of the mark #166 (¦, which it lacks); ’ “ ” – „
// fall back to control bytes. The written bytes decide.
TEST_F(ExportScriptRun, MarksAndRecordsAreCheckedOnTheBytesWritten) {
  IMP_REQUIRE_PG(pg);
  pg_ = pg;
  Connect(pg);
  const std::string sql =
      "select cast('1\xC2\xAA andar' as varchar(20)) as name, 1 as n, cast('d\xE2\x80\x99"
      "A \xE2\x80\x9Cx\xE2\x80\x9D \xE2\x80\x93 \xE2\x80\x9E' as varchar(20)) as quoted";
  const struct {
    const char* name;
    const char* config;
    const char* bytes;
    const char* error;
  } cases[] = {
      {"the separator's byte in unquoted text",
       "<OUTPUTYPE>csv</OUTPUTYPE><SEPARATOR>#166</SEPARATOR><STRING_DELIMITER>#0</"
       "STRING_DELIMITER><ROW>[sNAME:1][dN:1]</ROW>",
       nullptr,
       "Error converting \"s0:1\" on field \"name\"!\n\r"
       "The value \"1\xC2\xAA andar\" of field \"name\" holds the separator \"\xC2\xA6\" (byte "
       "166 of the output file)"},
      {"the delimiter's byte is doubled",
       "<OUTPUTYPE>csv</OUTPUTYPE><STRING_DELIMITER>#166</STRING_DELIMITER><ROW>[sNAME:1][dN:1]"
       "</ROW>",
       "\xA6"
       "1\xA6\xA6 andar\xA6;1;\r\n",
       nullptr},
      {"typographic characters in a fixed record",
       "<OUTPUTYPE>fixed</OUTPUTYPE><ROW>[sQUOTED:-12]|</ROW>", "d?A ?x? ? ? |\r\n", nullptr},
  };
  const std::string file = out_.Path().string() + "/out.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the contents "old". A successful run replaces them, and a failing run
    // must leave them.
    testing::WriteText(file, "old");
    const std::string config = std::string("<FILENAME>out.txt</FILENAME>") + c.config;
    if (c.error == nullptr) {
      RunRowScript(config, sql);
      EXPECT_EQ(testing::ReadText(file), c.bytes);
    } else {
      test::ExpectError<Exception>([&] { RunRowScript(config, sql); }, c.error);
      EXPECT_EQ(testing::ReadText(file), "old");
    }
  }
}

// Whatever its first word, a dataset whose statement gives a result set is written, and its
// statement runs once.
TEST_F(ExportScriptRun, WritesADatasetWhateverItsStatementStartsWith) {
  IMP_REQUIRE_PG(pg);
  pg_ = pg;
  Connect(pg);
  const std::string table = kRows + "_n";
  RunSQL(**db_, "drop table if exists " + table);
  RunSQL(**db_, "create table " + table + " (n integer)");
  RunSQL(**db_, "insert into " + table + " values (1)");
  const struct {
    const char* name;
    std::string sql;
    const char* row;
    const char* expected;
  } cases[] = {
      {"TABLE", "table " + table, "[dn:1]", "1\r\n"},
      {"SHOW", "show datestyle", "[sDateStyle:.3]", "ISO\r\n"},
      {"INSERT RETURNING", "insert into " + table + " values (2) returning n", "[dn:1]", "2\r\n"},
      {"after a nested comment", "/* a /* b */ c */ select 9 as n", "[dn:1]", "9\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = out_.Path().string() + "/row.txt";
    std::filesystem::remove(file);
    RunRowScript(std::string("<OUTPUTYPE>fixed</OUTPUTYPE><FILENAME>row.txt</FILENAME><ROW>") +
                     c.row + "</ROW>",
                 c.sql);
    // The content check runs only when the file exists, so a missing file gives one clear failure.
    EXPECT_TRUE(std::filesystem::exists(file));
    if (std::filesystem::exists(file)) {
      EXPECT_EQ(testing::ReadText(file), c.expected);
    }
  }
  // The insert ran once and was committed.
  TPgDatabase other(pg_);
  other->Open();
  TDACSQL count;
  count.Setup(&*other, nullptr, "select count(*) from " + table + " where n = 2");
  count.ExecQuery();
  EXPECT_EQ(count.GetField(0).AsString(), "1");
  RunSQL(**db_, "drop table " + table);
}

// char(n), uuid and money columns and a NaN reach the XML file as types and values that its
// reader takes; a column without a name stops the writer.
TEST_F(ExportScriptRun, WritesAnXMLFileItsReaderTakes) {
  IMP_REQUIRE_PG(pg);
  pg_ = pg;
  Connect(pg);
  const std::string config = "<OUTPUTYPE>xml</OUTPUTYPE><FILENAME>t.xml</FILENAME>";
  RunRowScript(
      config,
      "select cast('ab' as char(4)) as code, cast('a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11' as "
      "uuid) as u, cast(12.5 as money) as price, cast('NaN' as float8) as f, 7 as n");
  TStringList lines;
  // The written file is converted with AnsiToUtf8 before the lines are handed to the XML reader.
  lines.SetText(AnsiToUtf8(testing::ReadText(out_.Path().string() + "/t.xml")));
  TXMLDatabase reader;
  reader.LoadFromStringList(lines);
  TXMLTable* table = reader.GetTable("ROW");
  ASSERT_NE(table, nullptr);
  const TDataSet& row = *table->DataSet();
  EXPECT_EQ(row.FieldByName("CODE")->AsString(), "ab");
  EXPECT_EQ(row.FieldByName("U")->AsString(), "{A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11}");
  EXPECT_EQ(row.FieldByName("PRICE")->AsFloat(), 12.5);
  // The NaN comes back from the file as a null field.
  EXPECT_TRUE(row.FieldByName("F")->IsNull());
  EXPECT_EQ(row.FieldByName("N")->AsInteger(), 7);

  // PostgreSQL names the unnamed second column ?column?, which the writer refuses as an XML name.
  test::ExpectError<Exception>([&] { RunRowScript(config, "select 1 as n, 2"); },
                               "The field name \"?column?\" of table \"ROW\" is not an XML name");
}

// A file name built from a group row is written as it reads, or the run fails naming it.
TEST_F(ExportScriptRun, AFileNameFromTheGroupRowIsUsedAsWrittenOrFails) {
  IMP_REQUIRE_PG(pg);
  pg_ = pg;
  Connect(pg);
  const std::string group =
      "<SEPARATE_BY_SQL>select cast('my shop' as varchar(10)) as name from "
      "rdb$database</SEPARATE_BY_SQL>";
  // The double quotes in FILENAME keep the blank from the group row inside the name.
  Script(group + "<FILENAME>\"[sNAME:1].txt\"</FILENAME>", "'a'", "'b'")->Execute();
  EXPECT_EQ(testing::ReadText(out_.Path().string() + "/my shop.txt"), "1\r\n 2\r\n");
  // Without the quotes, the name splits at the blank, and the run throws EFCreateError naming the
  // file.
  test::ExpectError<EFCreateError>(
      [&] { Script(group + "<FILENAME>[sNAME:1].txt</FILENAME>", "'a'", "'b'")->Execute(); },
      "Cannot create file \"my shop.txt\". The FILENAME list splits the name at a blank, \";\" "
      "or double quote of the data (a name between double quotes may hold blanks and \";\")");
}

// char(n) codes come padded with blanks, and width specs pad too: blanks at either end of
// a name are skipped, blanks inside it stop the run.
TEST_F(ExportScriptRun, AFileNameSkipsTheBlanksOfTheGroupRowAtItsEnds) {
  IMP_REQUIRE_PG(pg);
  pg_ = pg;
  Connect(pg);
  const std::string group =
      "<SEPARATE_BY_SQL>select cast('L1' as char(4)) as loja, cast('7' as varchar(4)) as code, "
      "5 as num from rdb$database</SEPARATE_BY_SQL>";
  const struct {
    const char* name;
    const char* file_name;
    const char* written;  // nullptr: the run stops
  } cases[] = {
      {"char(4) at the end", "vendas_[sLOJA:1]", "vendas_L1"},
      {"width at the start", "[sCODE:4].txt", "7.txt"},
      {"width at the end", "vendas_[sCODE:-6]", "vendas_7"},
      {"a number's width at the start", "[dNUM:3]_vendas.txt", "5_vendas.txt"},
      {"char(4) inside", "[sLOJA:1].txt", nullptr},
  };
  // Blanks at the ends of a built name are dropped, whether they come from char padding or from a
  // width spec. Blanks inside the name stop the run, as the char(4) case before ".txt" shows.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = [&] {
      Script(group + "<FILENAME>" + c.file_name + "</FILENAME>", "'a'", "'b'")->Execute();
    };
    if (c.written != nullptr) {
      run();
      EXPECT_EQ(testing::ReadText(out_.Path().string() + "/" + c.written), "1\r\n 2\r\n");
    } else {
      test::ExpectError<EFCreateError>(
          run,
          "Cannot create file \"L1  .txt\". The FILENAME list splits the name at a blank, "
          "\";\" or double quote of the data (a name between double quotes may hold blanks "
          "and \";\")");
    }
  }
  // One output per dataset: the names of the pairs too.
  Script(group +
             "<SEPARATE_BY_DATASET>true</SEPARATE_BY_DATASET><FILENAME>ROWS;r_[sLOJA:1];"
             "OTHER;[sLOJA:1]</FILENAME>",
         "'a'", "'b'")
      ->Execute();
  EXPECT_EQ(testing::ReadText(out_.Path().string() + "/r_L1"), "1\r\n");
  EXPECT_EQ(testing::ReadText(out_.Path().string() + "/L1"), " 2\r\n");
}

TEST_F(ExportScriptRun, StartsTheProgramAfterEachFileOfTheNameList) {
  IMP_REQUIRE_PG(pg);
  pg_ = pg;
  Connect(pg);
  const std::string dir = out_.Path().string() + "/";
  const struct {
    const char* name;
    const char* config;
    Strings started;
  } cases[] = {
      {"pairs by dataset",
       "<SEPARATE_BY_DATASET>true</SEPARATE_BY_DATASET><FILENAME>ROWS; r.txt ;OTHER;o.txt"
       "</FILENAME>",
       {"/opt/Send " + dir + "r.txt", "/opt/Send " + dir + "o.txt"}},
      {"two names without datasets", "<FILENAME>r.txt;o.txt</FILENAME>", {}},
      {"one name", "<FILENAME>all.txt</FILENAME>", {"/opt/Send " + dir + "all.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shell_.Started.clear();
    auto script = Script(c.config, "'a'", "'b'");
    script->SetExecuteAfterFile("/opt/Send");
    script->Execute();
    EXPECT_EQ(shell_.Started, c.started);
  }
}

TEST_F(ExportScriptRun, LogsToTheFileAndTheLogTableByLogType) {
  IMP_REQUIRE_PG(pg);
  pg_ = pg;
  Connect(pg);
  RunSQL(**db_, "drop table if exists " + kLog);
  RunSQL(**db_, "create table " + kLog +
                    " (script_name varchar(50), script_date integer, script_file "
                    "varchar(200), logmsg text, logtime timestamp)");
  // The log file sits in the settings file's folder.
  const std::string logFile = ExtractFilePath(GetSettingsPath()) + "log.txt";
  const auto logRows = [&] {
    TDACSQL statement;
    statement.Setup(&**db_, nullptr,
                    "select coalesce(string_agg(script_name || '|' || script_date || '|' || "
                    "logmsg, '#' order by logtime, logmsg), '') from " +
                        kLog);
    statement.ExecQuery();
    return statement.GetField(0).AsString();
  };
  // The text after ";" in LOG_DB_TABLE is the script name written into the table's rows.
  const std::string config =
      "<LOG_DB_TABLE>" + kLog + ";RUN</LOG_DB_TABLE><FILENAME>r.txt</FILENAME>";

  // With the default log type, nothing is logged to either the table or the file.
  auto silent = Script(config, "'a'", "'b'");
  silent->Execute();
  EXPECT_EQ(logRows(), "");
  EXPECT_FALSE(std::filesystem::exists(logFile));

  auto tableOnly = Script(config, "'a'", "'b'");
  // Log type 2 writes only to the table; the log file stays absent.
  tableOnly->SetLogType(2);
  tableOnly->Execute();
  const std::string row = logRows();
  EXPECT_TRUE(row.starts_with("RUN|1| EXPORT\r   Params:\r\n   dataini  : ")) << row;
  EXPECT_TRUE(row.ends_with("\r   Type       : fixed\r   Script Name: \r EXECUTE: ")) << row;
  EXPECT_FALSE(std::filesystem::exists(logFile));
  RunSQL(**db_, "delete from " + kLog);

  auto failing = Script(config, "'a'", "'b'", "select n from no_such_table");
  // The ROWS query reads a missing table, so the run throws. Log type 3 writes the error both to
  // the table and to the log file.
  failing->SetLogType(3);
  EXPECT_THROW(failing->Execute(), Exception);
  const std::string rows = logRows();
  EXPECT_NE(rows.find("\r   ERROR: "), std::string::npos) << rows;
  EXPECT_NE(rows.find("#RUN|1|ERROR : "), std::string::npos) << rows;
  EXPECT_NE(testing::ReadText(logFile).find("   ERROR: "), std::string::npos);
  RunSQL(**db_, "drop table " + kLog);
}

}  // namespace
}  // namespace imp
