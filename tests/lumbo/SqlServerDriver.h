#pragma once
// A driver manager that behaves as a SQL Server reached through FreeTDS would, for the
// export road without a server: each statement handle keeps its own text and result, every
// text prepared or executed is recorded, and queries are answered from a table of results
// typed as the driver describes them. Install one per test; it is not thread-safe.
#include <sql.h>
#include <sqlext.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/dac/FakeODBC.h"

namespace imp::lumbotest {

struct TColumn {
  std::string name;
  SQLSMALLINT type = SQL_VARCHAR;
  SQLULEN size = 0;
  SQLSMALLINT digits = 0;
};

// Values as text: integers in decimal, decimals as the driver's text ("23.00"), datetimes
// as "YYYY-MM-DD hh:mm:ss.fff"; nullopt is NULL.
using TRow = std::vector<std::optional<std::string>>;

struct TResult {
  std::vector<TColumn> columns;
  std::vector<TRow> rows;
};

// The first answer whose text occurs in a statement gives that statement's result; a
// statement that no answer names has no result set (DDL and DML).
struct TAnswer {
  std::string contains;
  TResult result;
};

class TSqlServerDriver {
 public:
  TSqlServerDriver();
  ~TSqlServerDriver();
  TSqlServerDriver(const TSqlServerDriver&) = delete;
  TSqlServerDriver& operator=(const TSqlServerDriver&) = delete;

  std::string DriverName = "libtdsodbc.so";
  std::vector<TAnswer> Answers;
  // When set, every connect fails with this record (an unreachable server).
  std::optional<fake::Diag> ConnectFailure;

  std::vector<std::string> Sent;            // every text prepared or executed, in order
  std::vector<std::string> ConnectStrings;  // every connection string, in order

 private:
  fake::TFakeODBCOverride override_;
};

}  // namespace imp::lumbotest
