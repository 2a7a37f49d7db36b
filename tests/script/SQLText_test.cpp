#include "script/SQLText.h"

#include <gtest/gtest.h>

#include <string>

namespace imp::sqltext {
namespace {

// One letter per character: c code, l literal, q quoted name, - comment.
std::string Spans(std::string_view sql, TDBType kind) {
  std::string out;
  for (const TSQLSpan span : SQLSpans(ToCodePoints(sql), SQLDialectOf(kind))) {
    switch (span) {
      case TSQLSpan::Code: out += 'c'; break;
      case TSQLSpan::Literal: out += 'l'; break;
      case TSQLSpan::QuotedName: out += 'q'; break;
      case TSQLSpan::Comment: out += '-'; break;
    }
  }
  return out;
}

TEST(SQLText, ReadsQuotesAsTheDatabaseKindDoes) {
  struct Case {
    const char* name;
    const char* sql;
    TDBType kind;
    const char* spans;
  };
  const Case cases[] = {
      {"dollar quotes hide an apostrophe", "$$it's$$ x", DBPostgreSQL, "llllllllcc"},
      {"a tag closes only with its own tag, letter case included", "$a$'$$$A$$a$x", DBPostgreSQL,
       "llllllllllllc"},
      {"empty dollar literal", "$$$$ x", DBPostgreSQL, "llllcc"},
      {"dollars inside names and parameters open nothing", "rdb$database $1 'a' $2$", DBPostgreSQL,
       "cccccccccccccccclllcccc"},
      {"an open dollar literal runs to the end", "$q$ 'x", DBPostgreSQL, "llllll"},
      {"comments and literals hide dollars", "'$$' -- $$\r\n$$x$$", DBPostgreSQL,
       "llllc-----cclllll"},
      {"dollar quotes only on PostgreSQL", "$$it's", DBMsSqlServer, "ccccll"},
      {"a bracket is code on PostgreSQL", "a['a]']", DBPostgreSQL, "ccllllc"},
      {"brackets quote names on SQL Server", "a[x]]'y] 'b'", DBMsSqlServer, "cqqqqqqqclll"},
      {"brackets quote names on SQLite", "[a'b] c", DBSQLLite, "qqqqqcc"},
      {"brackets are code where the kind is unknown", "[a'b]", DBUnspecified, "cclll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Spans(c.sql, c.kind), c.spans);
  }
}

TEST(SQLText, TellsStatementsThatReturnRows) {
  struct Case {
    const char* sql;
    bool rows;
  };
  const Case cases[] = {
      {"select 1", true},
      {"\r\n  SELECT 1", true},
      {"/* products */ select 1 as n", true},
      {"-- products\r\nselect 1", true},
      {"-- select\r\ninsert into t values (1)", false},
      {"(select 1) union (select 2)", true},
      {"( (\r\nwith t as (select 1) select * from t))", true},
      {"values (1)", true},
      {"With t as (select 1) select * from t", true},
      {"insert into t select 1", false},
      {"selected", false},
      {"'select'", false},
      {"\"select\" from t", false},
      {"/* unfinished select 1", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(ReturnsRows(c.sql), c.rows);
  }
}

}  // namespace
}  // namespace imp::sqltext
