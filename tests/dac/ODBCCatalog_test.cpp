// Catalog calls as data sets against the private PostgreSQL cluster.
#include "dac/ODBCCatalog.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <functional>

#include "dac/ODBCApi.h"
#include "tests/dac/PgSupport.h"

namespace imp {
namespace {

using pgtest::PgConnect;
using pgtest::RunSQL;

// Catalog calls do not see temporary tables without their schema: these tables are real
// ones, dropped first in case an earlier run left them (quietly: a NOTICE is not wanted).
void CreateTables(TODBCConnection& connection, const std::vector<std::string>& statements) {
  RunSQL(connection, "set client_min_messages = warning");
  for (const auto& sql : statements) RunSQL(connection, sql);
}

TEST(ODBCCatalog, ColumnsOfATableInOrderAndOfThatTableOnly) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  CreateTables(*connection,
               {"drop table if exists imp_family, impxfamily",
                "create table imp_family (code varchar(10), name varchar(40), level integer)",
                "create table impxfamily (other integer)"});
  TODBCCatalogFunc catalog;
  catalog.SetConnection(connection.get());
  catalog.SQLColumns("", "", "imp_family", "");
  ASSERT_TRUE(catalog.Active());
  std::vector<std::string> columns;
  for (; !catalog.Eof(); catalog.Next()) {
    EXPECT_EQ(catalog.FieldByName("TABLE_NAME")->AsString(), "imp_family");
    columns.push_back(catalog.FieldByName("COLUMN_NAME")->AsString());
  }
  EXPECT_EQ(columns, (std::vector<std::string>{"code", "name", "level"}));
  RunSQL(*connection, "drop table imp_family, impxfamily");
}

TEST(ODBCCatalog, PrimaryKeysOfATableWithoutOneIsOpenAndEmpty) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  CreateTables(*connection,
               {"drop table if exists nokey, withkey", "create table nokey (n integer)",
                "create table withkey (a integer, b integer, primary key (b, a))"});
  TODBCCatalogFunc catalog;
  catalog.SetConnection(connection.get());
  catalog.SQLPrimaryKeys("", "", "nokey");
  EXPECT_TRUE(catalog.Active());
  EXPECT_TRUE(catalog.IsEmpty());
  catalog.Close();
  catalog.SQLPrimaryKeys("", "", "withkey");
  EXPECT_EQ(catalog.RecordCount(), 2);
  EXPECT_EQ(catalog.FieldByName("COLUMN_NAME")->AsString(), "b");
  catalog.Close();
  RunSQL(*connection, "drop table nokey, withkey");
}

TEST(ODBCCatalog, FreeingAnOpenCatalogDataSetLeavesItsConnection) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  auto catalog = std::make_unique<TODBCCatalogFunc>();
  catalog->SetConnection(connection.get());
  catalog->SQLTables("", "", "", "TABLE");
  EXPECT_TRUE(catalog->Active());
  EXPECT_EQ(connection->DataSetCount(), 1);
  catalog.reset();
  EXPECT_EQ(connection->DataSetCount(), 0);
  EXPECT_EQ(connection->StatementCount(), 0);
}

TEST(ODBCCatalog, ACallOnAnOpenDataSetKeepsTheRowsShown) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  CreateTables(*connection, {"drop table if exists imp_open",
                             "create table imp_open (a integer, b integer, c integer)"});
  TODBCCatalogFunc catalog;
  catalog.SetConnection(connection.get());
  catalog.SQLColumns("", "", "imp_open", "");
  catalog.SQLGetTypeInfo(0);
  std::vector<std::string> columns;
  for (; !catalog.Eof(); catalog.Next())
    columns.push_back(catalog.FieldByName("COLUMN_NAME")->AsString());
  EXPECT_EQ(columns, (std::vector<std::string>{"a", "b", "c"}));
  catalog.Close();
  catalog.SQLGetTypeInfo(0);  // closed: the call runs
  EXPECT_NE(catalog.FindField("TYPE_NAME"), nullptr);
  catalog.Close();
  RunSQL(*connection, "drop table imp_open");
}

TEST(ODBCCatalog, EachCatalogCallListsItsRows) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  CreateTables(*connection,
               {"drop table if exists imp_cat_child, imp_cat_parent",
                "create table imp_cat_parent (id integer primary key, name varchar(10))",
                "create table imp_cat_child (id integer, parent integer references "
                "imp_cat_parent (id))",
                "create unique index imp_cat_child_u on imp_cat_child (id)",
                "create or replace function imp_cat_proc(a integer) returns integer as "
                "'select a' language sql"});
  const struct {
    const char* name;
    std::function<void(TODBCCatalogFunc&)> call;
    const char* field;
    const char* value;  // found in some row; nullptr: the driver refuses the call
  } cases[] = {
      {"SQLStatistics",
       [](TODBCCatalogFunc& f) { f.SQLStatistics("", "", "imp_cat_child", SQL_INDEX_ALL, 0); },
       "INDEX_NAME", "imp_cat_child_u"},
      {"SQLSpecialColumns",
       [](TODBCCatalogFunc& f) {
         f.SQLSpecialColumns(SQL_ROWVER, "", "", "imp_cat_parent", SQL_SCOPE_SESSION, SQL_NULLABLE);
       },
       "COLUMN_NAME", "xmin"},
      {"SQLForeignKeys",
       [](TODBCCatalogFunc& f) { f.SQLForeignKeys("", "", "imp_cat_parent", "", "", ""); },
       "FKTABLE_NAME", "imp_cat_child"},
      {"SQLTablePrivileges",
       [](TODBCCatalogFunc& f) { f.SQLTablePrivileges("", "", "imp_cat_parent"); }, "TABLE_NAME",
       "imp_cat_parent"},
      {"SQLColumnPrivileges",
       [](TODBCCatalogFunc& f) { f.SQLColumnPrivileges("", "", "imp_cat_parent", "name"); },
       "COLUMN_NAME", nullptr},
      {"SQLProcedures", [](TODBCCatalogFunc& f) { f.SQLProcedures("", "", "imp_cat_proc"); },
       "PROCEDURE_NAME", "imp_cat_proc"},
      {"SQLProcedureColumns",
       [](TODBCCatalogFunc& f) { f.SQLProcedureColumns("", "", "imp_cat_proc", ""); },
       "PROCEDURE_NAME", "imp_cat_proc"},
      {"SQLGetTypeInfo", [](TODBCCatalogFunc& f) { f.SQLGetTypeInfo(SQL_INTEGER); }, "TYPE_NAME",
       "int4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TODBCCatalogFunc catalog;
    catalog.SetConnection(connection.get());
    try {
      c.call(catalog);
      EXPECT_NE(c.value, nullptr) << "not refused";
    } catch (const EODBCError& e) {
      EXPECT_EQ(c.value, nullptr) << e.what();
      EXPECT_EQ(e.DiagRecs().at(0).SQLState(), "IM001");
      EXPECT_FALSE(catalog.Active());
      continue;
    }
    ASSERT_TRUE(catalog.Active());
    std::vector<std::string> values;
    for (; !catalog.Eof(); catalog.Next())
      values.push_back(catalog.FieldByName(c.field)->AsString());
    EXPECT_NE(std::find(values.begin(), values.end(), c.value), values.end())
        << ::testing::PrintToString(values);
  }
  RunSQL(*connection, "drop table imp_cat_child, imp_cat_parent");
  RunSQL(*connection, "drop function imp_cat_proc(integer)");
}

TEST(ODBCCatalog, NeedsAConnection) {
  TODBCCatalogFunc catalog;
  try {
    catalog.SQLTables("", "", "", "");
    ADD_FAILURE() << "ran without a connection";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Connection property not assigned");
  }
  EXPECT_FALSE(catalog.Active());
}

}  // namespace
}  // namespace imp
