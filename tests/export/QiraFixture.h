#pragma once
// Test support for the export road on the private PostgreSQL cluster: a database of its
// own loaded from SQL files with psql, and a settings folder whose ODBCPOSTGRESQL section
// points at the cluster. Both are removed, and the settings location restored, at the end.
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/Settings.h"
#include "tests/common/TempDir.h"
#include "tests/dac/PgSupport.h"
#include "tests/support/TestEnv.h"

namespace imp::exporttest {

inline const std::filesystem::path kSourceRoot = std::filesystem::path(IMP_SOURCE_DIR);

inline std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A database named name_<pid> on the cluster, dropped when the holder ends.
class TScratchDatabase {
 public:
  TScratchDatabase(const testenv::PgAddress& pg, const std::string& name)
      : pg_(pg), name_(name + "_" + std::to_string(getpid())) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    admin_ = pgtest::PgConnect(pg_);
    pgtest::RunSQL(*admin_, "drop database if exists " + name_);
    pgtest::RunSQL(*admin_, "create database " + name_ + " encoding 'UTF8' template template0");
  }
  ~TScratchDatabase() {
    try {
      pgtest::RunSQL(*admin_, "drop database if exists " + name_ + " with (force)");
    } catch (...) {  // NOLINT: a failed clean-up must not end the test run
    }
  }
  TScratchDatabase(const TScratchDatabase&) = delete;
  TScratchDatabase& operator=(const TScratchDatabase&) = delete;

  const std::string& Name() const { return name_; }
  // Runs the file with psql, stopping at the first error.
  void Load(const std::filesystem::path& file) const { Psql("-f " + ShellQuote(file.string())); }
  void Run(const std::string& sql) const { Psql("-c " + ShellQuote(sql)); }

 private:
  void Psql(const std::string& what) const {
    const std::string command = "psql -X -q -v ON_ERROR_STOP=1 -h " + ShellQuote(pg_.host) +
                                " -p " + ShellQuote(pg_.port) + " -U " + ShellQuote(pg_.user) +
                                " -d " + ShellQuote(name_) + " " + what + " >/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("psql failed: " + what);
  }

  testenv::PgAddress pg_;
  std::string name_;
  std::unique_ptr<TODBCConnection> admin_;
};

// A temporary folder holding the settings file "imp.ini" with the cluster's connection
// section; the settings location points at it until the holder ends.
class TSettingsFolder {
 public:
  explicit TSettingsFolder(const testenv::PgAddress& pg) {
    file_ = dir_.File("imp.ini");
    std::ofstream(file_) << "[ODBCPOSTGRESQL]\nDRIVER=PostgreSQL ANSI\nUID=" << pg.user
                         << "\nPort=" << pg.port << "\n";
    SettingsLocation().ExplicitFileName = file_;
  }
  ~TSettingsFolder() { SettingsLocation() = saved_; }
  TSettingsFolder(const TSettingsFolder&) = delete;
  TSettingsFolder& operator=(const TSettingsFolder&) = delete;

  const std::filesystem::path& Path() const { return dir_.Path(); }
  const std::string& File() const { return file_; }

 private:
  TSettingsLocation saved_ = SettingsLocation();
  testing::TTempDir dir_;
  std::string file_;
};

}  // namespace imp::exporttest
