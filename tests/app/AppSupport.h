#pragma once
// What the window tests share: a temporary settings file and deployment defaults, recorded
// messages instead of dialogs, a QIRA fixture database on the private cluster and the check
// of the files its export writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/DeploymentDefaults.h"
#include "common/RecordingMessageUi.h"
#include "common/Settings.h"
#include "rtl/FormatSettings.h"
#include "tests/common/TempDir.h"
#include "tests/support/TestEnv.h"

namespace imp::apptest {

inline const std::filesystem::path kRoot = std::filesystem::path(IMP_SOURCE_DIR);

// Deployment defaults as the installation gives them.
inline constexpr const char* kDefaults =
    "[ODBCFirebird]\nDriver={Firebird/InterBase(r) driver}\nPWD=FIREBIRDDEFAULT\nUID=SYSDBA\n"
    "CLIENT=fbclient.dll\n"
    "[ODBCMSSQL]\nDriver=SQL Native Client\nTrusted_Connection=Yes\nQuotedId=No\nAnsiNPW=No\n"
    "MARS_Connection=Yes\n"
    "[ODBCORACLE]\nDriver={Oracle in XE}\n"
    "CONNECT_DATA=(HS = OK) (SERVER = DEDICATED) (SERVICE_NAME = XE)\n"
    "[ODBCPOSTGRESQL]\nDRIVER=PostgreSQL ANSI\nUID=postgres\nPWD=plumtrove\n"
    "[ODBCPOSTGRESQL.Window]\nPWD=quillban\n";

// One test's settings: the settings file (written first with the given text), the defaults
// file and a message recorder; everything is restored afterwards.
class TAppSettings {
 public:
  explicit TAppSettings(const std::string& settings_text, const std::string& defaults = kDefaults)
      : defaults_override_(dir_.Path() / "IMP_QIRA.defaults") {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    testing::WriteText(dir_.File("IMP_QIRA.defaults"), defaults);
    testing::WriteText(SettingsFile(), settings_text);
    SettingsLocation().ExplicitFileName = SettingsFile();
  }
  ~TAppSettings() { SettingsLocation() = saved_location_; }
  TAppSettings(const TAppSettings&) = delete;
  TAppSettings& operator=(const TAppSettings&) = delete;

  std::string SettingsFile() const { return dir_.File("IMP_QIRA.ini"); }
  const std::filesystem::path& Dir() const { return dir_.Path(); }
  std::string Read(const std::string& section, const std::string& key) const {
    return ReadIniValue(TIniValueKind::String, section, key, "", "<missing>").AsString();
  }

  TRecordingMessageUi ui;

 private:
  testing::TTempDir dir_;
  TSettingsLocation saved_location_ = SettingsLocation();
  TFormatSettingsGuard format_settings_;
  TMessageUiGuard ui_guard_{&ui};
  TDeploymentDefaultsOverride defaults_override_;
};

// The connection section that reaches the private cluster.
inline std::string PgSection(const testenv::PgAddress& pg) {
  return "[ODBCPOSTGRESQL]\nDriver=PostgreSQL ANSI\nPort=" + pg.port + "\nUID=" + pg.user +
         "\nConnSettings=set client_min_messages to warning\n";
}

inline int Psql(const testenv::PgAddress& pg, const std::string& database,
                const std::string& arguments) {
  const std::string command = "psql -X -q -v ON_ERROR_STOP=1 -h '" + pg.host + "' -p " + pg.port +
                              " -U '" + pg.user + "' -d '" + database + "' " + arguments +
                              " >/dev/null";
  return std::system(command.c_str());
}

// A fresh database loaded with the QIRA fixture, dropped at the end.
class TQiraDatabase {
 public:
  TQiraDatabase(const testenv::PgAddress& pg, const std::string& name) : pg_(pg), name_(name) {
    Psql(pg_, pg_.database, "-c 'drop database if exists " + name_ + "'");
    created_ = Psql(pg_, pg_.database, "-c 'create database " + name_ + "'") == 0;
    const std::filesystem::path fixture = kRoot / "tests/fixtures/qira";
    loaded_ = created_ && Psql(pg_, name_,
                               "-f '" + (fixture / "schema.sql").string() + "' -f '" +
                                   (fixture / "rows.sql").string() + "'") == 0;
  }
  ~TQiraDatabase() {
    if (created_) Psql(pg_, pg_.database, "-c 'drop database " + name_ + " with (force)'");
  }
  TQiraDatabase(const TQiraDatabase&) = delete;
  TQiraDatabase& operator=(const TQiraDatabase&) = delete;

  bool Loaded() const { return loaded_; }
  const std::string& Name() const { return name_; }

 private:
  testenv::PgAddress pg_;
  std::string name_;
  bool created_ = false;
  bool loaded_ = false;
};

inline std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Compares every expected file of the QIRA fixture; those named in UNORDERED as sets of lines.
inline void ExpectExportedFiles(const std::filesystem::path& output) {
  const std::filesystem::path expected = kRoot / "tests/fixtures/qira/expected";
  const std::vector<std::string> unordered =
      SortedLines(testing::ReadText((expected / "UNORDERED").string()));
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(expected)) {
    const std::string name = entry.path().filename().string();
    if (name == "UNORDERED") continue;
    ++files;
    SCOPED_TRACE(name);
    ASSERT_TRUE(std::filesystem::exists(output / name));
    const std::string want = testing::ReadText(entry.path().string());
    const std::string got = testing::ReadText((output / name).string());
    if (std::binary_search(unordered.begin(), unordered.end(), name)) {
      EXPECT_EQ(SortedLines(got), SortedLines(want));
    } else {
      EXPECT_EQ(got, want);
    }
  }
  EXPECT_EQ(files, 7);
}

}  // namespace imp::apptest
