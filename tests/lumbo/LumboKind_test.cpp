// A FreeTDS connection (or Microsoft's driver) on Linux is SQL Server: the database kind
// from the "Driver" text, the driver kind from the driver's file name, and so the SQL
// Server dialect rules on what the driver receives.
#include <gtest/gtest.h>

#include <string>

#include "dac/DACComponents.h"
#include "dac/DACDatabase.h"
#include "tests/lumbo/SqlServerDriver.h"

namespace imp {
namespace {

TEST(LumboKind, FreeTdsAndMicrosoftDriversOnLinuxAreSqlServer) {
  struct Case {
    const char* name;
    const char* driverText;  // the "Driver" key of the connection section
    const char* fileName;    // what the driver reports as SQL_DRIVER_NAME
  };
  const Case cases[] = {
      {"FreeTDS registered by name", "FreeTDS", "libtdsodbc.so"},
      {"FreeTDS by its library path", "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so",
       "libtdsodbc.so"},
      {"Microsoft's driver", "ODBC Driver 18 for SQL Server", "libmsodbcsql-18.3.so.2.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lumbotest::TSqlServerDriver driver;
    driver.DriverName = c.fileName;
    TDACDatabase db;
    db.SetParams({std::string("Driver=") + c.driverText});
    db.ServerName = "sql.example";
    db.DatabaseName = "lumbo";
    db.LoginPrompt = false;
    db.SetConnected(true);
    EXPECT_EQ(db.DBType(), DBMsSqlServer);
    EXPECT_EQ(db.DefaultDriver(), drvtMsSqlServer);

    TDACSQL statement;
    statement.Setup(&db, nullptr,
                    "select gen_id(G,0), first_name || ' ' || last_name from rdb$database");
    driver.Sent.clear();
    statement.ExecQuery();
    ASSERT_EQ(driver.Sent.size(), 1u);
    EXPECT_EQ(driver.Sent[0], "select dbo.gen_id('G'), first_name + ' ' + last_name ");
    statement.Close();
    db.SetConnected(false);
  }
}

}  // namespace
}  // namespace imp
