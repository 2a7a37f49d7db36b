// The first program's whole export on a generated QIRA database (100,000 products by
// default, or the number given with --products N; proportionate groups, customers and
// lists) with the fixture's schema and no index it lacks. Prints the time of the seven-file
// export and of the product file alone next to psql's \copy of the same dataset queries to
// files on the same cluster, the product query read through a cursor (by psql, and over
// ODBC with the export's settings), their ratios, and the program's peak resident memory.
// The cluster comes from IMP_PG_HOST, IMP_PG_PORT, IMP_PG_USER and IMP_PG_DATABASE
// (scripts/with-pg sets them); the benchmark makes a database of its own and drops it
// unless --keep is given.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/DeploymentDefaults.h"
#include "common/Settings.h"
#include "dac/ODBCFunctions.h"
#include "export/ExportScriptInterface.h"
#include "importers/qira/scripts/EmbeddedScripts.h"
#include "rtl/DateTime.h"

namespace {

int kProducts = 100000;

std::string Env(const char* name) {
  const char* const value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

void Psql(const std::string& database, const std::string& what) {
  const std::string command = "psql -X -q -v ON_ERROR_STOP=1 -h " + Quote(Env("IMP_PG_HOST")) +
                              " -p " + Quote(Env("IMP_PG_PORT")) + " -U " +
                              Quote(Env("IMP_PG_USER")) + " -d " + Quote(database) + " " + what +
                              " >/dev/null";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("psql failed: " + what);
}

// Proportions: 99 families (the format's most) of 9 or 10 sub-families, one group per product, 50
// clerks, a customer per 10 products, 99 lists (happy-hour codes have two digits) and half as
// many list entries as products.
std::string GeneratedRows() {
  const std::string n = std::to_string(kProducts);
  return "insert into groups select g, 'Família ' || g, 0, 0 from generate_series(1, 99) g;"
         "insert into groups select 1000 + g, 'Sub ' || g, 1 + g % 99, 0 "
         "  from generate_series(1, 900) g;"
         "insert into products select g, 'Produto ' || g || ' Ação', "
         "  case when g % 3 = 0 then null else 'Btn ' || g end, "
         "  case when g % 5 = 0 then null else (g % 90000)::text end, lpad(g::text, 13, '0'), "
         "  case g % 4 when 0 then '' else 'Zona ' || g % 4 end, "
         "  (array[23, 13, 6])[1 + g % 3], (array[23, 13, 6])[1 + g / 3 % 3], "
         "  g * 0.01, g * 0.02, g * 0.03, g * 0.04, g * 0.05, g % 1000 * 0.001, "
         "  case when g % 50 = 0 then 1 else 0 end from generate_series(1, " +
         n +
         ") g;"
         "insert into product_groups select g, 1001 + g % 900 from generate_series(1, " +
         n +
         ") g;"
         "insert into clerks select g, 'clerk' || g, 0 from generate_series(1, 50) g;"
         "insert into customers select g, 'Cliente ' || g, 'Rua ' || g, 'Lisboa', "
         "  '1000-' || lpad((g % 1000)::text, 3, '0'), '91' || lpad(g::text, 7, '0'), "
         "  lpad(g::text, 9, '0') from generate_series(1, " +
         std::to_string(kProducts / 10) +
         ") g;"
         "insert into lists select g, 'Lista ' || g, case when g % 2 = 0 then 'H' else 'P' end, "
         "  '1,0,1,0,1,0,1', '09:30', '18:00' from generate_series(1, 99) g;"
         "insert into products_lists select 1 + g % 99, 1 + g % " +
         n +
         ", 'P' "
         "  from generate_series(1, " +
         std::to_string(kProducts / 2) +
         ") g;"
         "analyze;";
}

int CountLines(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The query of the script's named dataset (the first <SQL> after its <NAME>) on one line,
// less the script blocks, which write nothing within the format's limits.
std::string DataSetQuery(const std::string& script) {
  const std::size_t name = script.find("<NAME>");
  const std::size_t open = script.find("<SQL>", name) + 5;
  std::string sql = script.substr(open, script.find("</SQL>", open) - open);
  for (std::size_t at = sql.find("<SCRIPT>"); at != std::string::npos; at = sql.find("<SCRIPT>"))
    sql.erase(at, sql.find("</SCRIPT>", at) + 9 - at);
  for (char& c : sql)
    if (c == '\r' || c == '\n') c = ' ';
  return sql;
}

// User and system CPU time of this process so far.
double CpuSeconds() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Reads a query through the export's driver and cursor settings with bound character
// columns, writing each row as tab-separated text: the floor of any reader over ODBC.
double OdbcReadSeconds(const std::string& connect, const std::string& sql,
                       const std::filesystem::path& file) {
  const imp::TODBCFunctions& odbc = imp::ODBC();
  SQLHENV env = nullptr;
  SQLHDBC dbc = nullptr;
  SQLHSTMT stmt = nullptr;
  const auto check = [&](SQLRETURN rc, const char* what) {
    if (!SQL_SUCCEEDED(rc)) throw std::runtime_error(std::string("ODBC read failed: ") + what);
  };
  check(odbc.SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env), "environment");
  check(
      odbc.SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
      "version");
  check(odbc.SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), "connection");
  const auto started = std::chrono::steady_clock::now();
  std::string text = connect;
  check(odbc.SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                              nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
        "connect");
  check(odbc.SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT,
                               reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
        "autocommit");
  check(odbc.SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), "statement");
  std::string query = sql;
  check(odbc.SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS), "execute");
  SQLSMALLINT columns = 0;
  check(odbc.SQLNumResultCols(stmt, &columns), "columns");
  constexpr SQLLEN kWidth = 1024;
  std::vector<char> buffers(static_cast<std::size_t>(columns) * kWidth);
  std::vector<SQLLEN> lengths(static_cast<std::size_t>(columns));
  for (SQLSMALLINT c = 0; c < columns; ++c)
    check(odbc.SQLBindCol(stmt, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR,
                          buffers.data() + c * kWidth, kWidth, &lengths[c]),
          "bind");
  std::ofstream out(file, std::ios::binary);
  std::string line;
  for (SQLRETURN rc = odbc.SQLFetch(stmt); rc != SQL_NO_DATA; rc = odbc.SQLFetch(stmt)) {
    check(rc, "fetch");
    line.clear();
    for (SQLSMALLINT c = 0; c < columns; ++c) {
      // A longer value is cut to the buffer (the query's values are far shorter).
      if (lengths[c] > 0)
        line.append(buffers.data() + c * kWidth,
                    static_cast<std::size_t>(std::min(lengths[c], kWidth - 1)));
      line += c + 1 < columns ? '\t' : '\n';
    }
    out << line;
  }
  out.close();
  odbc.SQLCloseCursor(stmt);
  odbc.SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT);
  const double seconds = Seconds(started);
  odbc.SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  odbc.SQLDisconnect(dbc);
  odbc.SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  odbc.SQLFreeHandle(SQL_HANDLE_ENV, env);
  return seconds;
}

long PeakResidentKiB() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--products" && i + 1 < argc) kProducts = std::atoi(argv[i + 1]);
    if (std::string(argv[i]) == "--keep") keep = true;
  }
  if (Env("IMP_PG_HOST").empty() || kProducts < 10) {
    std::fprintf(stderr, "usage: scripts/with-pg qira_export_bench [--products N] [--keep]\n");
    return 2;
  }
  const std::string database = "imp_qira_bench_" + std::to_string(getpid());
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("imp_qira_bench_" + std::to_string(getpid()));
  const std::filesystem::path output = root / "output";
  const std::filesystem::path source = IMP_SOURCE_ROOT;
  int status = 0;
  try {
    std::filesystem::create_directories(output);
    Psql(Env("IMP_PG_DATABASE"),
         "-c " + Quote("create database " + database + " encoding 'UTF8' template template0"));
    Psql(database, "-f " + Quote((source / "tests/fixtures/qira/schema.sql").string()));
    Psql(database, "-c " + Quote(GeneratedRows()));

    const std::string ini = (root / "imp.ini").string();
    std::ofstream(ini) << "[ODBCPOSTGRESQL]\nDRIVER=PostgreSQL ANSI\nUID=" << Env("IMP_PG_USER")
                       << "\nPort=" << Env("IMP_PG_PORT") << "\n";
    imp::SettingsLocation().ExplicitFileName = ini;
    const imp::TDeploymentDefaultsOverride defaults(root / "none.defaults");
    imp::TStringList scripts;
    std::vector<std::string> queries;
    for (const auto& file : imp::qira::EmbeddedScripts()) {
      imp::TStringList lines;
      lines.SetText(file.Bytes);
      scripts.Add(lines.Text());
      queries.push_back(DataSetQuery(lines.Text()));
    }
    const int productScript = 2;

    imp::TExportScriptInterface facade("", "", 3, Env("IMP_PG_HOST"), database, 0, "", "");
    facade.OutputDir = output.string();
    facade.DataIni = facade.DataFim = imp::EncodeDate(2026, 3, 1);
    const auto started = std::chrono::steady_clock::now();
    facade.Execute(imp::TStringList(), scripts);
    const double exportSeconds = Seconds(started);
    int rows = 0;
    for (const auto& entry : std::filesystem::directory_iterator(output))
      rows += CountLines(entry.path());
    const int productRows = CountLines(output / "crvnmart.000");

    // The product file again, alone: the work tables of the first two scripts are filled.
    imp::TStringList productOnly;
    productOnly.Add(scripts[productScript]);
    const auto productStarted = std::chrono::steady_clock::now();
    const double productCpuStart = CpuSeconds();
    facade.Execute(imp::TStringList(), productOnly);
    const double productSeconds = Seconds(productStarted);
    const double productCpu = CpuSeconds() - productCpuStart;

    double copySeconds = 0;
    double productCopySeconds = 0;
    for (std::size_t i = 0; i < queries.size(); ++i) {
      const auto copyStarted = std::chrono::steady_clock::now();
      Psql(database, "-c " + Quote("\\copy (" + queries[i] + ") to " +
                                   Quote((root / ("copy" + std::to_string(i))).string())));
      const double seconds = Seconds(copyStarted);
      copySeconds += seconds;
      if (i == productScript) productCopySeconds = seconds;
    }

    // The same product query through a cursor, as psql fetches it with FETCH_COUNT (no
    // parallel workers then), and through the export's driver settings.
    const auto cursorStarted = std::chrono::steady_clock::now();
    Psql(database, "-A -t -v FETCH_COUNT=1000 -o " + Quote((root / "cursor").string()) + " -c " +
                       Quote(queries[productScript]));
    const double productCursorSeconds = Seconds(cursorStarted);
    const double productOdbcSeconds =
        OdbcReadSeconds("Driver=PostgreSQL ANSI;Server=" + Env("IMP_PG_HOST") +
                            ";Port=" + Env("IMP_PG_PORT") + ";Database=" + database +
                            ";UID=" + Env("IMP_PG_USER") + ";UseDeclareFetch=1;Fetch=1000",
                        queries[productScript], root / "odbc");

    std::printf("%d products (%d live)\n", kProducts, productRows);
    std::printf(
        "seven-file export: %d lines in %.2f s; \\copy of the seven dataset queries "
        "%.2f s; ratio %.2f\n",
        rows, exportSeconds, copySeconds, exportSeconds / copySeconds);
    std::printf(
        "product file alone: %.2f s (%.2f s of it the program's CPU); \\copy of its "
        "query %.2f s; ratio %.2f\n",
        productSeconds, productCpu, productCopySeconds, productSeconds / productCopySeconds);
    std::printf(
        "product query through a cursor: psql %.2f s (ratio %.2f); the export's driver and "
        "cursor settings, rows to a file %.2f s (ratio %.2f)\n",
        productCursorSeconds, productSeconds / productCursorSeconds, productOdbcSeconds,
        productSeconds / productOdbcSeconds);
    std::printf("peak resident memory: %.1f MiB\n", PeakResidentKiB() / 1024.0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "failed: %s\n", e.what());
    status = 1;
  }
  try {
    if (keep)
      std::printf("database %s kept\n", database.c_str());
    else
      Psql(Env("IMP_PG_DATABASE"),
           "-c " + Quote("drop database if exists " + database + " with (force)"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
  std::filesystem::remove_all(root);
  return status;
}
