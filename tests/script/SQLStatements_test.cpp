#include "script/SQLStatements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace imp::sqltext {
namespace {

// The verb of each statement of sql, as the database kind reads the text.
std::vector<std::string> Verbs(std::string_view sql, TDBType kind) {
  std::vector<std::string> verbs;
  for (const std::u32string& statement : SplitSQLStatements(ToCodePoints(sql), SQLDialectOf(kind)))
    verbs.push_back(FromCodePoints(StatementVerb(statement, SQLDialectOf(kind))));
  return verbs;
}

TEST(SQLStatements, SplitsAtSemicolonsInCodeAndReadsEachStatementsVerb) {
  const struct {
    const char* name;
    const char* sql;
    TDBType kind;
    std::vector<std::string> verbs;
  } cases[] = {
      {"one statement", "Update t set a = 1", DBPostgreSQL, {"UPDATE"}},
      {"statements in order",
       "set datestyle to ISO;lock table t; update t set a = 1",
       DBPostgreSQL,
       {"SET", "LOCK", "UPDATE"}},
      {"blank parts and a trailing semicolon make no statement",
       " ;update t set a = 1;; ;\n",
       DBPostgreSQL,
       {"UPDATE"}},
      {"comments alone make no statement",
       "/* a; b */ update t set a = 1; -- c; d\n/* e */",
       DBPostgreSQL,
       {"UPDATE"}},
      {"literals, quoted names and dollar quotes hide semicolons",
       "set a = 'x;''y'; select \"a;b\", $q$;$q$, E'\\';' from t; update t set a = 1",
       DBPostgreSQL,
       {"SET", "SELECT", "UPDATE"}},
      {"PostgreSQL nests comments",
       "/* a /* b */ select 1; */ update t set a = 1",
       DBPostgreSQL,
       {"UPDATE"}},
      {"SQL Server does not",
       "/* a /* b */ select 1; */ update t set a = 1",
       DBMsSqlServer,
       {"SELECT", "UPDATE"}},
      {"SQL Server quotes names in brackets",
       "select [a;b] from t; update t set a = 1",
       DBMsSqlServer,
       {"SELECT", "UPDATE"}},
      {"a literal alone is a statement", "'x'; update t set a = 1", DBPostgreSQL, {"", "UPDATE"}},
      {"WITH leads into its main statement",
       "with u as (select 1), v (a) as materialized (select 2) update t set a = 1",
       DBPostgreSQL,
       {"UPDATE"}},
      {"an UPDATE inside WITH is not the main statement",
       "with u as (update t set a = 1 returning a) select * from u",
       DBPostgreSQL,
       {"SELECT"}},
      {"any other statement's first word",
       "call p(1); do $$ begin end $$; merge into t using s on true when matched then delete; "
       "update t set a = 1 returning a",
       DBPostgreSQL,
       {"CALL", "DO", "MERGE", "UPDATE"}},
      {"common table expressions may be named like verbs",
       "with recursive update (n) as (select 1), \"delete\" as (select 2), insert as (select 3) "
       "delete from t",
       DBPostgreSQL,
       {"DELETE"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Verbs(c.sql, c.kind), c.verbs);
  }
}

}  // namespace
}  // namespace imp::sqltext
