#pragma once
// A TDACDatabase on the private PostgreSQL cluster, connected the way the programs do it:
// the connection section of a temporary settings file plus the server, database and user
// names. The settings location is restored when the holder ends.
#include <clocale>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/Settings.h"
#include "dac/DACComponents.h"
#include "dac/DACDatabase.h"
#include "rtl/Paths.h"
#include "rtl/StringList.h"
#include "tests/support/TestEnv.h"

namespace imp::pgtest {

class TPgDatabase {
 public:
  explicit TPgDatabase(const testenv::PgAddress& pg) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    folder_ = std::filesystem::temp_directory_path() /
              ("dacdb-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(folder_);
    const auto file = folder_ / "imp.ini";
    // Notices ("does not exist, skipping") stay out of the statements' results.
    std::ofstream(file) << "[ODBCPOSTGRESQL]\nDriver=PostgreSQL ANSI\nPort=" << pg.port
                        << "\nConnSettings=set client_min_messages to warning\n";
    SettingsLocation().ExplicitFileName = file.string();
    TStringList lines;
    lines.SetText(ReadIniSection("ODBCPOSTGRESQL", ""));
    std::vector<std::string> params;
    for (int i = 0; i < lines.Count(); ++i) params.push_back(lines[i]);
    db = std::make_unique<TDACDatabase>();
    db->LoginPrompt = false;
    db->SetParams(params);
    db->ServerName = pg.host;
    db->DatabaseName = pg.database;
    db->UserName = pg.user;
  }
  ~TPgDatabase() {
    db.reset();
    SettingsLocation() = saved_;
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }
  TPgDatabase(const TPgDatabase&) = delete;
  TPgDatabase& operator=(const TPgDatabase&) = delete;

  TDACDatabase* operator->() const { return db.get(); }
  TDACDatabase& operator*() const { return *db; }

  std::unique_ptr<TDACDatabase> db;

 private:
  TSettingsLocation saved_ = SettingsLocation();
  std::filesystem::path folder_;
};

// The first column of the statement's first row, as text.
inline std::string Scalar(TDACDatabase& db, TDACTransaction* transaction, const std::string& sql) {
  TDACSQL statement;
  statement.Setup(&db, transaction, sql);
  statement.ExecQuery();
  return statement.GetField(0).AsString();
}

}  // namespace imp::pgtest
