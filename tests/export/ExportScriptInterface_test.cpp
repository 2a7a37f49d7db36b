// The window's handle on the export: the script-file list, and a failed start-up connection
// raised as a plain exception with the connection's message.
#include "export/ExportScriptInterface.h"

#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <fstream>
#include <memory>

#include "common/DeploymentDefaults.h"
#include "common/Settings.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "tests/common/TempDir.h"
#include "tests/export/QiraFixture.h"

namespace imp {
namespace {

// Three files go into the temp folder: two scripts whose extensions differ only in letter case,
// and a .txt file. The expected three entries are a.ETL, b.etl and the "kept" entry added before
// loading. So the extension match ignores case and skips notes.txt.
TEST(ExportScriptInterface, ListsTheScriptFilesWithoutClearingFirst) {
  testing::TTempDir dir;
  testing::WriteText(dir.File("b.etl"), "");
  testing::WriteText(dir.File("a.ETL"), "");
  testing::WriteText(dir.File("notes.txt"), "");
  TExportScriptInterface facade(dir.Path().string(), "");
  // This entry is still there after loading, so LoadFilesScript adds to FileScriptList rather than
  // clearing it first.
  facade.FileScriptList.Add("kept");
  const TStringList& files = facade.LoadFilesScript();
  ASSERT_EQ(files.Count(), 3);
  EXPECT_EQ(files[0], "a.ETL");
  EXPECT_EQ(files[1], "b.etl");
  EXPECT_EQ(files[2], "kept");
  // Each loaded entry carries a shared TFileScript in its object slot, held in a std::any. If the
  // stored type differs, any_cast throws std::bad_any_cast and the test fails. Index 1 is b.etl in
  // the order checked above.
  const auto script = std::any_cast<std::shared_ptr<TFileScript>>(files.GetObject(1));
  // code holds the bare file name and Path holds the full path inside the folder.
  EXPECT_EQ(script->code, "b.etl");
  EXPECT_EQ(script->Path, dir.File("b.etl"));
}

// The eight-argument constructor connects at once. The settings file is empty and the defaults
// file does not exist, so no database is defined and construction throws instead of returning.
TEST(ExportScriptInterface, RaisesAFailedStartUpAsAPlainException) {
  testing::TTempDir dir;
  // The defaults path names a file that is never written, so no deployment defaults can fill in a
  // database.
  const TDeploymentDefaultsOverride defaults(dir.Path() / "none.defaults");
  // SettingsLocation is process-wide state. It is saved here and restored after the try block so
  // later tests see their own settings file.
  const TSettingsLocation saved = SettingsLocation();
  testing::WriteText(dir.File("imp.ini"), "");
  SettingsLocation().ExplicitFileName = dir.File("imp.ini");
  try {
    TExportScriptInterface facade("", "", 3, "localhost", " ", 0, "", "");
    // Reached only if the constructor returned without throwing.
    ADD_FAILURE() << "made";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Database not defined");
    // The thrown object reports the base class name, so the failed connection reaches the caller
    // as a plain Exception and not as a derived type.
    EXPECT_STREQ(e.ClassName(), "Exception");
  }
  SettingsLocation() = saved;
}

// Moves into a folder for one test and back.
class TCurrentDir {
 public:
  // saved_ has a default member initializer, so it is set before this body runs and holds the
  // working folder from before the change.
  explicit TCurrentDir(const std::filesystem::path& dir) { std::filesystem::current_path(dir); }
  // Runs at scope exit, so the process goes back to its earlier folder even when a fatal assertion
  // leaves the test early.
  ~TCurrentDir() { std::filesystem::current_path(saved_); }
  // Copying is deleted so that two objects can never restore the same saved folder.
  TCurrentDir(const TCurrentDir&) = delete;
  TCurrentDir& operator=(const TCurrentDir&) = delete;

 private:
  std::filesystem::path saved_ = std::filesystem::current_path();
};

// The settings file is read, then rewritten with only a DIRECTORY section and read again on the
// same object. The second read shows that keys missing from the file go back to their defaults and
// do not keep the earlier values.
TEST(ExportScriptInterface, GetIniDefinitionsReadsTheSettingsFile) {
  // The guard restores the global format settings at scope end, because both this test and
  // GetIniDefinitions change the decimal separator.
  const TFormatSettingsGuard format;
  // A comma is set first so the later check can show that GetIniDefinitions sets the separator to
  // a period.
  FormatSettings().DecimalSeparator = ',';
  testing::TTempDir dir;
  const TSettingsLocation saved = SettingsLocation();
  SettingsLocation().ExplicitFileName = dir.File("imp.ini");
  testing::WriteText(dir.File("imp.ini"),
                     "[DATABASE]\nTYPE=3\nSERVER=db\nDATABASE=qira\n[DEST_DATABASE]\nTYPE=1\n"
                     "SERVER=dest\nDATABASE=out\n[HTTP]\nSERVER=h\nUSERNAME=u\nPASSWORD=p\n"
                     "QUERY=q\nMETHOD=GET\n[ENCRYPTION]\nHASENCRYPTION=true\n"
                     "ENCRYPTIONPASSWORD=k\n[EXECUTE]\nAFTERSCRIPT=s\nAFTERFILE=f\n[PARAMS]\n"
                     "SELECTED_STORES='1','2'\n[LOG]\nLOGTYPE=2\n");
  // The temp folder becomes the working folder. The directory defaults come from it: with no
  // DIRECTORY section, ScriptsDir is the folder with a trailing separator and OutputDir is its
  // output subfolder.
  const TCurrentDir current(dir.Path());
  TExportScriptInterface facade("", "");
  facade.GetIniDefinitions();
  EXPECT_EQ(FormatSettings().DecimalSeparator, '.');
  // Appending an empty element to the path yields the folder with a trailing separator.
  EXPECT_EQ(facade.ScriptsDir, (dir.Path() / "").string());
  EXPECT_EQ(facade.Type_SourceDB, 3);
  EXPECT_EQ(facade.Server_SourceDB + "/" + facade.database_SourceDB, "db/qira");
  EXPECT_EQ(facade.Type_DestDB, 1);
  EXPECT_EQ(facade.Server_DestDB + "/" + facade.database_DestDB, "dest/out");
  EXPECT_EQ(facade.OutputDir, (dir.Path() / "output").string());
  EXPECT_EQ(facade.HttpServer + facade.HTTPUsername + facade.HTTPPassword + facade.HTTPQuery,
            "hupq");
  // METHOD=GET reads as 1. After the second read, with no HTTP section, the value falls back to 0.
  EXPECT_EQ(facade.HTTPMethod, 1);
  EXPECT_TRUE(facade.HasEncryption);
  EXPECT_EQ(facade.EncryptionPassword, "k");
  EXPECT_EQ(facade.ExecuteAfterScript + facade.ExecuteAfterFile, "sf");
  // The store list keeps the single quotes from the file, and CommaText joins the entries again as
  // '1','2'.
  EXPECT_EQ(facade.SelectedStores.CommaText(), "'1','2'");
  EXPECT_EQ(facade.LogType, 2);

  // Once a scripts subfolder exists, the second read takes it as ScriptsDir, with no trailing
  // separator.
  std::filesystem::create_directory(dir.Path() / "scripts");
  // The only key left is an absolute OUTPUT, which is taken exactly as written.
  testing::WriteText(dir.File("imp.ini"), "[DIRECTORY]\nOUTPUT=/data/out\n");
  facade.GetIniDefinitions();
  EXPECT_EQ(facade.ScriptsDir, (dir.Path() / "scripts").string());
  EXPECT_EQ(facade.OutputDir, "/data/out");
  EXPECT_EQ(facade.HTTPMethod, 0);
  EXPECT_FALSE(facade.HasEncryption);
  SettingsLocation() = saved;
}

// Runs a script file through ExecuteAuto on the PostgreSQL cluster. The dataset casts :DATAINI to
// text, and the expected line is the first four characters of that text.
TEST(ExportScriptInterface, ExecuteAutoRunsANamedScriptFileWithTheSettings) {
  IMP_REQUIRE_PG(pg);
  const TFormatSettingsGuard format;
  // Pointing the defaults at a missing file leaves only the settings folder's file in effect.
  const TDeploymentDefaultsOverride defaults(std::filesystem::temp_directory_path() /
                                             "no-such.defaults");
  const exporttest::TSettingsFolder settings(pg);
  testing::TTempDir out;
  // The file is opened in append mode, so the fixture's existing content stays and the database
  // and output sections are added after it.
  std::ofstream(settings.File(), std::ios::app)
      << "[DATABASE]\nTYPE=3\nSERVER=" << pg.host << "\nDATABASE=" << pg.database
      << "\n[DIRECTORY]\nOUTPUT=" << out.Path().string() << "\n";
  testing::WriteText(
      out.File("a.etl"),
      "<CONFIG><OUTPUTYPE>fixed</OUTPUTYPE><FILENAME>a.txt</FILENAME><R>[sV:-4.4]</R>"
      "</CONFIG><DATASET><NAME>R</NAME><SQL>select cast(:DATAINI as varchar(10)) "
      "as v from rdb$database</SQL></DATASET>");
  TExportScriptInterface facade("", "");
  // The text "x=1" gives exactly one user parameter on the underlying script.
  facade.LoadScriptUserParams("x=1");
  EXPECT_EQ(facade.Scripts().UserParamsList.Count(), 1);
  // The start and end are the same day, so the run makes exactly one pass.
  facade.DataIni = EncodeDate(2026, 3, 1);
  facade.DataFim = EncodeDate(2026, 3, 1);
  facade.ExecuteAuto(out.File("a.etl"));
  EXPECT_EQ(testing::ReadText(out.File("a.txt")), "2026\r\n");
  // After the run, the script's DataIni is one day past the value the facade passed in.
  EXPECT_EQ(facade.Scripts().DataIni(), EncodeDate(2026, 3, 2));
}

}  // namespace
}  // namespace imp
