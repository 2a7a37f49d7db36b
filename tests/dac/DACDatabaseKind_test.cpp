// The database component's pure rules: kind from the driver text, the per-kind mapping of
// the name properties, the packed driver version and the native error classes.
#include "dac/DACDatabaseKind.h"

#include <gtest/gtest.h>

#include "rtl/Exception.h"

namespace imp {
namespace {

// "Oracle in XE with Access" giving DBOracle shows that Oracle is tested before Access; FreeTDS
// and Microsoft's driver are also recognised by the library path alone.
TEST(DACDatabaseKind, KindFromTheDriverText) {
  const struct {
    const char* name;
    const char* driver;
    TDBType kind;
  } cases[] = {
      {"native client", "SQL Native Client", DBMsSqlServer},
      {"server native client", "SQL Server Native Client 10.0", DBMsSqlServer},
      {"odbc driver for sql server", "ODBC Driver 17 for SQL Server", DBMsSqlServer},
      {"FreeTDS on Linux", "FreeTDS", DBMsSqlServer},
      {"FreeTDS by its library", "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so", DBMsSqlServer},
      {"Microsoft's driver by its library",
       "/opt/microsoft/msodbcsql18/lib64/libmsodbcsql-18.3.so.2.1", DBMsSqlServer},
      {"firebird in any case", "Firebird/InterBase(r) driver", DBFirebird},
      {"postgresql", "{PostgreSQL ANSI}", DBPostgreSQL},
      {"oracle before access", "Oracle in XE with Access", DBOracle},
      {"db2", "IBM DB2 ODBC DRIVER", DBIbmDb2},
      {"access", "Microsoft Access Driver (*.mdb)", DBMsAccess},
      {"unknown", "SQLite3", DBUnspecified},
      {"empty", "", DBUnspecified},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DBTypeFromDriverText(c.driver), c.kind);
  }
  // DBTypeNames is indexed by the kind and holds the enumerator's own spelling.
  EXPECT_EQ(DBTypeNames[DBPostgreSQL], "DBPostgreSQL");
  EXPECT_EQ(DBTypeNames[DBInterSystemCache], "DBInterSystemCache");
}

TEST(DACDatabaseKind, MapsTheNamePropertiesPerKind) {
  using Lines = std::vector<std::string>;
  const struct {
    const char* name;
    TDBType kind;
    // Filled by position: server, database, user, password, and a fifth that the Firebird case
    // writes as Role.
    TConnectionNames in;
    Lines params;
    bool fileExists;
    Lines expectedParams;
    std::string server, database;
  } cases[] = {
      {"sql server fills and writes back",
       DBMsSqlServer,
       {"srv", "db", "sa", "pw", ""},
       {"Driver=FreeTDS", "Server=old"},
       false,
       {"Driver=FreeTDS", "SERVER=srv", "DATABASE=db", "UID=sa", "PWD=pw"},
       "srv",
       "db"},
      {"sql server keeps SERVER when ServerName is empty",
       DBMsSqlServer,
       {"", "", "", "", ""},
       {"SERVER=box", "DATABASE=base"},
       false,
       {"SERVER=box", "DATABASE=base"},
       "box",
       "base"},
      {"db2 fills only empty entries",
       DBIbmDb2,
       {"host", "db", "u", "p", ""},
       {"DATABASE=kept"},
       false,
       {"DATABASE=kept", "HOSTNAME=host"},
       "host",
       "db"},
      {"access folder of the file",
       DBMsAccess,
       {"", "C:\\data\\shop.mdb", "", "", ""},
       {},
       false,
       {"DBQ=C:\\data\\shop.mdb", "DefaultDir=C:\\data\\"},
       "",
       "C:\\data\\shop.mdb"},
      {"firebird remote DbName splits at the first colon",
       DBFirebird,
       {"", "", "SYSDBA", "", "R1"},
       {"DbName=fbhost:C:\\db\\x.fdb"},
       false,
       {"DbName=fbhost:C:\\db\\x.fdb", "UID=SYSDBA", "Role=R1"},
       "fbhost",
       "C:\\db\\x.fdb"},
      {"firebird DbName naming a local file",
       DBFirebird,
       {"old", "", "", "", ""},
       {"DbName=/data/a:b.fdb"},
       true,
       {"DbName=/data/a:b.fdb"},
       "",
       "/data/a:b.fdb"},
      {"firebird empty DbName built from the names",
       DBFirebird,
       {"fb", "/db/x.fdb", "", "", ""},
       {},
       false,
       {"DbName=fb:/db/x.fdb"},
       "fb",
       "/db/x.fdb"},
      {"postgresql fills empty entries and sets the login",
       DBPostgreSQL,
       {"pghost", "shop", "imp", "secret", ""},
       {"Driver=PostgreSQL ANSI", "DATABASE=other"},
       false,
       {"Driver=PostgreSQL ANSI", "DATABASE=other", "SERVER=pghost", "UID=imp", "PWD=secret"},
       "pghost",
       "shop"},
      {"other kinds unchanged",
       DBMySql,
       {"h", "d", "u", "p", ""},
       {"Driver=MySQL"},
       false,
       {"Driver=MySQL"},
       "h",
       "d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TConnectionNames names = c.in;
    Lines params = c.params;
    // The lambda is the file-existence test MapConnectionParams consults; here it answers the
    // case's flag for any path.
    MapConnectionParams(c.kind, names, params, [&](const std::string&) { return c.fileExists; });
    EXPECT_EQ(params, c.expectedParams);
    EXPECT_EQ(names.ServerName, c.server);
    EXPECT_EQ(names.DatabaseName, c.database);
  }
}

// The driver name is taken from the Driver entry with its braces removed; with no Driver entry the
// message names none, and the params are left as they were.
TEST(DACDatabaseKind, UnspecifiedKindRaisesNamingTheDriverAndKeepsTheParams) {
  const struct {
    const char* name;
    std::vector<std::string> params;
    const char* message;
  } cases[] = {
      {"named driver", {"Driver=SQLite3"}, "Unspecified odbc driver \"SQLite3\"."},
      {"braced driver", {"DRIVER={SQLite3 ODBC}"}, "Unspecified odbc driver \"SQLite3 ODBC\"."},
      {"no driver", {"DSN=x"}, "Unspecified odbc driver."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TConnectionNames names{"s", "d", "", "", ""};
    std::vector<std::string> params = c.params;
    try {
      MapConnectionParams(DBUnspecified, names, params, [](const std::string&) { return false; });
      ADD_FAILURE() << "no exception";
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(params, c.params);
  }
}

// The ODBC braced form: the inner closing brace is doubled and the whole value wrapped, so "{abc}"
// becomes "{" + "{abc}}" + "}" = "{{abc}}}", both in the params and in the connect string.
TEST(DACDatabaseKind, APasswordThatLooksBracedIsSentAsTyped) {
  for (const TDBType kind : {DBMsSqlServer, DBFirebird, DBPostgreSQL}) {
    SCOPED_TRACE(static_cast<int>(kind));
    TConnectionNames names{"s", "d", "u", "{abc}", ""};
    std::vector<std::string> params{"Driver=x"};
    MapConnectionParams(kind, names, params, [](const std::string&) { return false; });
    EXPECT_EQ(ParamValue(params, "PWD"), "{{abc}}}");
    EXPECT_NE(ParamsToConnectString(params).find("PWD={{abc}}}"), std::string::npos);
  }
}

// Up to four dot-separated parts, 16 bits each, with the last part in the lowest bits:
// "02.01.0150" gives 2<<32 + 1<<16 + 150 = 8590000278. A non-numeric part counts 0 and parts past
// the fourth are dropped.
TEST(DACDatabaseKind, PacksTheDriverVersion) {
  const struct {
    const char* name;
    const char* text;
    std::int64_t packed;
  } cases[] = {
      {"three parts", "02.01.0150", (std::int64_t{2} << 32) + 65536 + 150},
      {"not a number counts 0", "13.x.0002", (std::int64_t{13} << 32) + 2},
      {"fifth part ignored", "1.2.3.4.5",
       (std::int64_t{1} << 48) + (std::int64_t{2} << 32) + (std::int64_t{3} << 16) + 4},
      {"one part", "7", 7},
      {"empty", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PackDriverVersion(c.text), c.packed);
  }
}

// Codes are looked up per kind: -803 is a primary key violation on Firebird but unknown on SQL
// Server, and on PostgreSQL 2627 is unknown as well.
TEST(DACDatabaseKind, ClassifiesNativeErrors) {
  const struct {
    const char* name;
    TDBType kind;
    std::int32_t code;
    TErrorType type;
    const char* text;
  } cases[] = {
      {"firebird pk", DBFirebird, -803, tpPrimaryKeyViolation, "Violation of primary key!"},
      {"firebird user", DBFirebird, 86599292, tpInvalidDataBaseUser, "Unknown database error!"},
      {"firebird deadlock", DBFirebird, 335544345, tpDeadLock,
       "Update conflicts with concurrent update!"},
      {"firebird link", DBFirebird, -902, tpServerLinkFailure,
       "Communication with database server has failed!"},
      {"sql server fk", DBMsSqlServer, 547, tpForeignKeyViolation, "Violation of foreign key!"},
      {"sql server circular", DBMsSqlServer, 217, tpCircularReference,
       "A circular reference occured, or too many executions of the same execution."},
      {"sql server firebird code", DBMsSqlServer, -803, tpUknown, "Unknown database error!"},
      {"postgresql", DBPostgreSQL, 2627, tpUknown, "Unknown database error!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TErrorInfo info = ClassifyNativeError(c.kind, c.code);
    EXPECT_EQ(info.ErrorType, c.type);
    EXPECT_EQ(info.ErrorDesc, c.text);
  }
}

}  // namespace
}  // namespace imp
