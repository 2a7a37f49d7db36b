#include "dac/ParamMarkers.h"

#include <gtest/gtest.h>

#include "dac/DialectRules.h"

namespace imp {
namespace {

using Names = std::vector<std::string>;

TEST(ParamMarkers, ConvertsMarkersOutsideLiteralsAndComments) {
  struct Case {
    const char* name;
    const char* input;
    const char* sql;
    Names names;
  };
  const Case cases[] = {
      {"named, positional and repeated",
       "select * from t where a = :a and b = ? and c = :a",
       "select * from t where a = ? and b = ? and c = ?",
       {"a", "PARAM1", "a"}},
      {"positional only", "values (?, ?)", "values (?, ?)", {"PARAM0", "PARAM1"}},
      {"name up to the end of the text", "where a = :abc", "where a = ?", {"abc"}},
      {"every name delimiter",
       "(:a,:b)+:c-:d*:e/:f;:g\t:h\n:i\r:j k",
       "(?,?)+?-?*?/?;?\t?\n?\r? k",
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}},
      {"quoted name keeps its delimiters",
       "where a = :\"my name\" and b = :b",
       "where a = ? and b = ?",
       {"my name", "b"}},
      {"unterminated quoted name", "where a = :\"ab", "where a = ?", {"ab"}},
      {"double colon is one colon", "select a::int, b:: c from t", "select a:int, b: c from t", {}},
      {"double colon ends a name",
       "select cast(:A::text as varchar) where d >= :DATAINI::date and ?::text = :N::numeric(10,2)",
       "select cast(?:text as varchar) where d >= ?:date and ?:text = ?:numeric(10,2)",
       {"A", "DATAINI", "PARAM2", "N"}},
      {"double colon ends a quoted name", "where a = :\"b c\"::int", "where a = ?:int", {"b c"}},
      {"single colon stays in a name", "where a = :b:c", "where a = ?", {"b:c"}},
      {"markers in literals stay",
       "select ':a ?', \"b:c?\", `d ? :e` from t",
       "select ':a ?', \"b:c?\", `d ? :e` from t",
       {}},
      {"doubled apostrophe inside a literal",
       "where a = 'it''s :no' and b = :b",
       "where a = 'it''s :no' and b = ?",
       {"b"}},
      {"apostrophe inside double quotes",
       "select \"it's\" from t where b = :b",
       "select \"it's\" from t where b = ?",
       {"b"}},
      {"double quotes inside a literal",
       "where a = 'at \"10:30\"' and b = :b",
       "where a = 'at \"10:30\"' and b = ?",
       {"b"}},
      {"comment hides markers and quotes",
       "/* :x ' */ where a = :y",
       "/* :x ' */ where a = ?",
       {"y"}},
      {"unterminated comment", "select 1 /* :x ?", "select 1 /* :x ?", {}},
      {"line comment hides markers and quotes up to the line end",
       "-- match on :K, the key's row ?\nupdate t set v = :V where k = :K -- :V\r\n and ?",
       "-- match on :K, the key's row ?\nupdate t set v = ? where k = ? -- :V\r\n and ?",
       {"V", "K", "PARAM2"}},
      {"line comment ends at a carriage return", "-- :a\r:b", "-- :a\r?", {"b"}},
      {"unterminated line comment", "select 1 -- :x ?", "select 1 -- :x ?", {}},
      {"a name ends where a comment opens",
       "k = :K-- :V\n and v = :V/* :K */",
       "k = ?-- :V\n and v = ?/* :K */",
       {"K", "V"}},
      {"minus signs in a literal and a quoted name",
       "where 'a--b' = :X and \"c--d\" = :Y",
       "where 'a--b' = ? and \"c--d\" = ?",
       {"X", "Y"}},
      {"multi-byte text and names",
       "where n = '\xC3\xA7:x' and c = :c\xC3\xB3"
       "d",
       "where n = '\xC3\xA7:x' and c = ?",
       {"c\xC3\xB3"
        "d"}},
      {"empty text", "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TParsedSQL parsed = ConvertParamMarkers(c.input, drvtUnspecified, false);
    EXPECT_EQ(parsed.sql, c.sql);
    EXPECT_EQ(parsed.names, c.names);
  }
}

// PostgreSQL nests block comments; the other kinds end one at the first */. MySQL opens a
// -- comment only before a blank or control character.
TEST(ParamMarkers, ReadsCommentsAsTheDriverKindDoes) {
  const char* const sql = "select :a /* x /* y */ :b */ :c";
  const TParsedSQL pg = ConvertParamMarkers(sql, drvtPostgreSQL, false);
  EXPECT_EQ(pg.sql, "select ? /* x /* y */ :b */ ?");
  EXPECT_EQ(pg.names, (Names{"a", "c"}));
  for (const TODBCDrvType driver : {drvtMsSqlServer, drvtInterbase, drvtUnspecified}) {
    SCOPED_TRACE(driver);
    const TParsedSQL other = ConvertParamMarkers(sql, driver, false);
    EXPECT_EQ(other.sql, "select ? /* x /* y */ ? */ ?");
    EXPECT_EQ(other.names, (Names{"a", "b", "c"}));
  }
  const TParsedSQL open = ConvertParamMarkers("/* /* */ :b", drvtPostgreSQL, false);
  EXPECT_EQ(open.sql, "/* /* */ :b");
  EXPECT_TRUE(open.names.empty());

  const char* const dashes = "select 5--1, :a --\t:b\n, :c --";
  EXPECT_EQ(ConvertParamMarkers(dashes, drvtMySql, false).names, (Names{"a", "c"}));
  EXPECT_EQ(ConvertParamMarkers(dashes, drvtPostgreSQL, false).names, Names{"c"});
}

// PostgreSQL's dollar quotes and E'...' literals hold no marker; the other kinds read a
// dollar and a backslash as any other character.
TEST(ParamMarkers, ReadsPostgreSQLQuotesOnPostgreSQLOnly) {
  struct Case {
    const char* name;
    const char* input;
    Names pg;
    Names other;
  };
  const Case cases[] = {
      {"a DO block before the statement",
       "do $$ declare x int; begin x := 1; end $$; update t set v = :V where k = :K",
       {"V", "K"},
       {"=", "V", "K"}},
      {"a tagged quote holding another tag and quotes",
       "select $tag$ :a $$ it's ? $tag$, :b",
       {"b"},
       {"a"}},
      {"tags tell letter case apart", "select $a$ :x $A$ :y", {}, {"x", "y"}},
      {"a dollar in a name or before a digit opens nothing",
       "select rdb$x$ :a, $1 + :b from t$",
       {"a", "b"},
       {"a", "b"}},
      {"an escaped apostrophe in E'...'", "where a = E'it\\'s' and b = :y", {"y"}, {}},
      {"a backslash in a plain literal escapes nothing",
       "where a = 'c:\\' and b = :y",
       {"y"},
       {"y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ConvertParamMarkers(c.input, drvtPostgreSQL, false).names, c.pg);
    EXPECT_EQ(ConvertParamMarkers(c.input, drvtMsSqlServer, false).names, c.other);
  }
  EXPECT_EQ(ConvertParamMarkers("select $q$ :a' $q$ || :b", drvtPostgreSQL, false).sql,
            "select $q$ :a' $q$ || ?");
}

TEST(ParamMarkers, AppliesTheKindsRulesBeforeConvertingMarkers) {
  for (const TODBCDrvType driver : {drvtPostgreSQL, drvtMsSqlServer}) {
    for (const TBuiltInDialectRule& rule : BuiltInDialectRules(driver)) {
      AddDialectRule(driver, rule.Source, rule.Dest, rule.count);
    }
  }
  const bool saved = DialectRulesEnabled;
  DialectRulesEnabled = true;
  const TParsedSQL pg = ConvertParamMarkers("select :a from rdb$database", drvtPostgreSQL, true);
  const TParsedSQL ms = ConvertParamMarkers("execute procedure p(:a, :b)", drvtMsSqlServer, true);
  const TParsedSQL unruled =
      ConvertParamMarkers("select :a from rdb$database", drvtPostgreSQL, false);
  DialectRulesEnabled = false;
  const TParsedSQL off = ConvertParamMarkers("select :a from rdb$database", drvtPostgreSQL, true);
  DialectRulesEnabled = saved;

  EXPECT_EQ(pg.sql, "select ? from pg_ts_parser");
  EXPECT_EQ(pg.names, Names{"a"});
  EXPECT_EQ(ms.sql, "exec p ?, ?");
  EXPECT_EQ(ms.names, (Names{"a", "b"}));
  EXPECT_EQ(unruled.sql, "select ? from rdb$database");
  EXPECT_EQ(off.sql, "select ? from rdb$database");
}

// A text that ends inside a -- comment gets a line break, so that what a driver adds after it
// is code; every other text goes as it stands.
TEST(ParamMarkers, TextForDriverEndsALastLineComment) {
  const struct {
    const char* name;
    const char* sql;
    TODBCDrvType driver;
    bool broken;  // a line break is added
  } cases[] = {
      {"a last line commented out", "select v from t\n-- where k = 1", drvtPostgreSQL, true},
      {"a comment after the code", "select v from t -- all", drvtMsSqlServer, true},
      {"dashes alone at the end", "select 1 --", drvtPostgreSQL, true},
      {"a comment inside a block comment", "select 1 /* -- */", drvtPostgreSQL, false},
      {"a comment followed by code", "select 1 -- one\nfrom t", drvtPostgreSQL, false},
      {"a comment ended by a carriage return", "select 1 -- one\r", drvtPostgreSQL, false},
      {"dashes in a literal", "select '--'", drvtPostgreSQL, false},
      {"dashes in a quoted name", "select 1 as \"--\"", drvtPostgreSQL, false},
      {"markers are not read", "select :a -- :b", drvtPostgreSQL, true},
      {"dashes in a dollar quote", "select $$ -- $$", drvtPostgreSQL, false},
      {"no dollar quotes elsewhere", "select $$ -- $$", drvtMsSqlServer, true},
      {"an escaped quote in E''", "select E'\\' -- '", drvtPostgreSQL, false},
      {"no escapes elsewhere", "select E'\\' -- '", drvtMsSqlServer, true},
      {"MySQL: dashes before a digit are code", "select 5--1", drvtMySql, false},
      {"MySQL: dashes before a blank", "select 5 -- 1", drvtMySql, true},
      {"an empty text", "", drvtPostgreSQL, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextForDriver(c.sql, c.driver), std::string(c.sql) + (c.broken ? "\n" : ""));
  }
}

TEST(ParamMarkers, DialectRulesAreOnFromStartUp) {
  // Run alone (as CTest does), nothing has touched the default environment yet.
  EXPECT_TRUE(DialectRulesEnabled);
}

}  // namespace
}  // namespace imp
