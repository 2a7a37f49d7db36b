#pragma once
// A connection to the private PostgreSQL cluster for the ODBC layer's tests, and a helper
// that runs one statement.
#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "dac/ODBCConnection.h"
#include "dac/ODBCStatement.h"
#include "tests/support/TestEnv.h"

namespace imp::pgtest {

// The cluster's keywords as connection lines.
inline std::vector<std::string> PgParams(const testenv::PgAddress& pg) {
  return {"Driver=PostgreSQL ANSI", "Servername=" + pg.host, "Port=" + pg.port,
          "Database=" + pg.database, "Username=" + pg.user};
}

// Connected with the cluster's keywords plus extra ones (driver settings).
inline std::unique_ptr<TODBCConnection> PgConnect(const testenv::PgAddress& pg,
                                                  const std::vector<std::string>& extra = {}) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  auto connection = std::make_unique<TODBCConnection>();
  connection->LoginPrompt = false;
  std::vector<std::string> params = PgParams(pg);
  params.insert(params.end(), extra.begin(), extra.end());
  connection->SetParams(params);
  connection->Open();
  return connection;
}

inline void RunSQL(TODBCConnection& connection, const std::string& sql) {
  TODBCStatement statement;
  statement.ParamCheck = false;
  statement.SetConnection(&connection);
  statement.SetSQL(sql);
  statement.Execute();
}

}  // namespace imp::pgtest
