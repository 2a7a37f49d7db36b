#include "dac/DialectRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "dac/ParamMarkers.h"

namespace imp {
namespace {

// The rules are process-wide: tests register built-in rules (idempotent) and otherwise use
// driver kinds that no other test connects to.
void RegisterBuiltIns(const TODBCDrvType driver) {
  for (const TBuiltInDialectRule& rule : BuiltInDialectRules(driver)) {
    AddDialectRule(driver, rule.Source, rule.Dest, rule.count);
  }
}

class RulesSwitch {
 public:
  explicit RulesSwitch(const bool on) : saved_(DialectRulesEnabled) { DialectRulesEnabled = on; }
  ~RulesSwitch() { DialectRulesEnabled = saved_; }
  RulesSwitch(const RulesSwitch&) = delete;
  RulesSwitch& operator=(const RulesSwitch&) = delete;

 private:
  const bool saved_;
};

std::string Rewrite(const std::string_view sql, const TODBCDrvType driver) {
  return ConvertParamMarkers(sql, driver, true).sql;
}

TEST(DialectRules, BuiltInRulesPerKind) {
  EXPECT_EQ(BuiltInDialectRules(drvtMsSqlServer).size(), 22u);
  EXPECT_EQ(BuiltInDialectRules(drvtInterbase).size(), 1u);
  EXPECT_EQ(BuiltInDialectRules(drvtPostgreSQL).size(), 1u);
  for (const TODBCDrvType other : {drvtUnspecified, drvtOracle, drvtSQLLite, drvtSAPDB}) {
    EXPECT_TRUE(BuiltInDialectRules(other).empty()) << int(other);
  }
}

// Each built-in rule alone, with input and exact output.
TEST(DialectRules, EachBuiltInRuleRewritesItsConstruct) {
  struct Case {
    const char* name;
    TODBCDrvType driver;
    std::size_t rule;  // index into the kind's built-in rules
    const char* input;
    const char* expected;
  };
  const Case cases[] = {
      {"owner prefix, three passes", drvtMsSqlServer, 0, "select x round(round(y)) from t",
       "select x dbo.round(dbo.round(y)) from t"},
      {"owner prefix on every listed function", drvtMsSqlServer, 0,
       " nvl_float(a,0)+TRUNC(b)+nmod(c)+nmax(d)+list(e)",
       " dbo.nvl_float(a,0)+dbo.TRUNC(b)+dbo.nmod(c)+dbo.nmax(d)+dbo.list(e)"},
      {"no prefix at the start or after dbo.", drvtMsSqlServer, 0, "round(a)+dbo.round(b)",
       "round(a)+dbo.round(b)"},
      {"trim", drvtMsSqlServer, 1, "select trim( a.name ) from t", "select rtrim(a.name ) from t"},
      {"gen_id", drvtMsSqlServer, 2, "select gen_id(G,0) from t", "select dbo.gen_id('G') from t"},
      {"concatenation", drvtMsSqlServer, 3, "a || b||c", "a + b+c"},
      {"one-row table dropped", drvtMsSqlServer, 4, "select 1 FROM RDB$DATABASE", "select 1 "},
      {"first", drvtMsSqlServer, 5, "select first 10 a from t", "select top 10 a from t"},
      {"extract", drvtMsSqlServer, 6, "select extract(year from d) from t",
       "select datepart(year, d) from t"},
      {"substring", drvtMsSqlServer, 7, "select substring(name from 1 for 3) from t",
       "select substring(name , 1, 3) from t"},
      {"date and time types", drvtMsSqlServer, 8, "cast(a as date), cast(b as time)",
       "cast(a as datetime), cast(b as datetime)"},
      {"outer apply, first list", drvtMsSqlServer, 9,
       "from p left join get_stock(p.id, 'x') s on s.id = p.id where 1=1",
       "from p  OUTER APPLY get_stock(p.id, 'x') s where 1=1"},
      {"outer apply, second list", drvtMsSqlServer, 10,
       "from p left join get_product_price(p.id) pp on pp.id = p.id",
       "from p  OUTER APPLY get_product_price(p.id) pp"},
      {"cross apply, family children", drvtMsSqlServer, 11,
       "from f left join get_family_childs(f.id) c on c.id = f.id",
       "from f  CROSS APPLY get_family_childs(f.id) c"},
      {"cross apply, average price", drvtMsSqlServer, 12,
       "left join getavgprice(p.id, :d) a on a.id=p.id", " CROSS APPLY getavgprice(p.id, :d) a"},
      {"cross apply, balance", drvtMsSqlServer, 13,
       "left join get_cc_balance(c.id) b on b.id = c.id", " CROSS APPLY get_cc_balance(c.id) b"},
      {"cross apply, commission", drvtMsSqlServer, 14,
       "left join priv_commissionrule_order(1) r on r.id = x.id",
       " CROSS APPLY priv_commissionrule_order(1) r"},
      {"cross apply, exchange rate", drvtMsSqlServer, 15,
       "left join get_exchange_rate(1, 2) e on e.id = x.id",
       " CROSS APPLY get_exchange_rate(1, 2) e"},
      {"today", drvtMsSqlServer, 16, "where d = 'now' or d < current_date",
       "where d = CAST(FLOOR(CAST(GETDATE() AS DECIMAL(12, 5))) AS DATETIME) or d < "
       "CAST(FLOOR(CAST(GETDATE() AS DECIMAL(12, 5))) AS DATETIME)"},
      {"execute procedure with arguments", drvtMsSqlServer, 17,
       "execute procedure set_stock(1, :a)", "exec set_stock 1, :a"},
      {"execute procedure", drvtMsSqlServer, 18, "EXECUTE  PROCEDURE p", "exec p"},
      {"recursive", drvtMsSqlServer, 19, "WITH RECURSIVE t as (select 1)", "with t as (select 1)"},
      {"cross join up to the last parenthesis", drvtMsSqlServer, 20,
       "from a cross join f(a.id) x\nwhere x.v > (1) order by 1",
       "from a cross apply f(a.id) x\nwhere x.v > (1) order by 1"},
      {"current transaction", drvtMsSqlServer, 21, "select current_transaction",
       "select (select transaction_id from sys.dm_tran_current_transaction)"},
      {"cross join as a left join", drvtInterbase, 0, "from a cross join f(a.id) x",
       "from a left join f(a.id) on 1=1 x"},
      {"one-row table", drvtPostgreSQL, 0, "select 1 from rdb$database",
       "select 1 from pg_ts_parser"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TBuiltInDialectRule& rule = BuiltInDialectRules(c.driver)[c.rule];
    EXPECT_EQ(ApplyDialectRule(rule.Source, c.input, rule.Dest, rule.count, true), c.expected);
  }
}

// All registered rules of a kind, in order, as a prepare applies them.
TEST(DialectRules, RegisteredRulesRewriteForTheConnectedKind) {
  for (const TODBCDrvType driver : {drvtMsSqlServer, drvtInterbase, drvtPostgreSQL}) {
    RegisterBuiltIns(driver);
  }
  const RulesSwitch on(true);
  struct Case {
    const char* name;
    TODBCDrvType driver;
    const char* input;
    const char* expected;
  };
  const Case cases[] = {
      {"postgres one-row table", drvtPostgreSQL, "select 1 from rdb$database",
       "select 1 from pg_ts_parser"},
      {"sql server one-row table", drvtMsSqlServer, "select gen_id(G,0) from rdb$database",
       "select dbo.gen_id('G') "},
      {"sql server first and concatenation", drvtMsSqlServer, "select first 10 a || b from t",
       "select top 10 a + b from t"},
      {"a name of rules 14 and 16 is rewritten once", drvtMsSqlServer,
       "from p left join get_sale_price(p.id) s on s.id = p.id",
       "from p  CROSS APPLY get_sale_price(p.id) s"},
      {"a name of rules 11 and 13 stays an outer apply", drvtMsSqlServer,
       "from p left join product_stock(p.id) s on s.id = p.id",
       "from p  OUTER APPLY product_stock(p.id) s"},
      {"firebird cross join", drvtInterbase, "from a cross join f(a.id) x",
       "from a left join f(a.id) on 1=1 x"},
      {"kind without rules", drvtOracle, "select first 1 a || b from rdb$database",
       "select first 1 a || b from rdb$database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ApplyDialectRules(c.input, c.driver), c.expected);
    EXPECT_EQ(Rewrite(c.input, c.driver), c.expected);
  }
}

TEST(DialectRules, SwitchedOffAppliesNoRule) {
  RegisterBuiltIns(drvtPostgreSQL);
  const RulesSwitch off(false);
  EXPECT_EQ(Rewrite("select 1 from rdb$database", drvtPostgreSQL), "select 1 from rdb$database");
}

TEST(DialectRules, SecondRegistrationAddsNothing) {
  RegisterBuiltIns(drvtMsSqlServer);
  const SQLTransfItems before = DialectRules();
  RegisterBuiltIns(drvtMsSqlServer);
  const SQLTransfItems after = DialectRules();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(std::count_if(after.begin(), after.end(),
                          [](const SQLTransfItem& r) { return r.driver == drvtMsSqlServer; }),
            22);
}

TEST(DialectRules, TableRuleWithABuiltInPatternEndsWithTheBuiltInReplacement) {
  const TBuiltInDialectRule& concat = BuiltInDialectRules(drvtMsSqlServer)[3];
  AddDialectRule(drvtMsSqlServer, concat.Source, "||", 1);  // a table row, registered first
  RegisterBuiltIns(drvtMsSqlServer);
  const SQLTransfItems rules = DialectRules();
  const auto count = std::count_if(rules.begin(), rules.end(), [&](const SQLTransfItem& r) {
    return r.driver == drvtMsSqlServer && r.Source == concat.Source;
  });
  EXPECT_EQ(count, 1);
  const RulesSwitch on(true);
  EXPECT_EQ(Rewrite("a || b", drvtMsSqlServer), "a + b");
}

TEST(DialectRules, ReRegisteringAPatternUpdatesItInPlace) {
  AddDialectRule(drvtSAPDB, "a", "b", 1);
  AddDialectRule(drvtSAPDB, "c", "d", 1);
  AddDialectRule(drvtSAPDB, "A", "e", 1);  // patterns compare case-sensitively
  AddDialectRule(drvtSAPDB, "a", "x", 2);
  SQLTransfItems mine;
  for (const SQLTransfItem& r : DialectRules()) {
    if (r.driver == drvtSAPDB) mine.push_back(r);
  }
  ASSERT_EQ(mine.size(), 3u);
  EXPECT_EQ(mine[0].Source, "a");
  EXPECT_EQ(mine[0].Dest, "x");
  EXPECT_EQ(mine[0].count, 2);
  EXPECT_EQ(mine[1].Source, "c");
  EXPECT_EQ(mine[2].Source, "A");
  // In list order: a -> x, then c -> d, then the caseless "A" finds nothing left.
  EXPECT_EQ(ApplyDialectRules("ac", drvtSAPDB), "xd");
}

TEST(DialectRules, ApplyReplacesEveryMatchPerPass) {
  struct Case {
    const char* name;
    const char* pattern;
    const char* input;
    const char* replacement;
    std::int32_t count;
    bool substitute;
    const char* expected;
  };
  const Case cases[] = {
      {"no pass at count 0", "a", "aa", "b", 0, true, "aa"},
      {"no pass below 0", "a", "aa", "b", -1, true, "aa"},
      {"one pass", "(a)a", "aaaa", "$1", 1, true, "aa"},
      {"passes repeat on the result", "(a)a", "aaaa", "$1", 2, true, "a"},
      {"unmatched group inserts nothing", "(a)|(b)", "ab", "[$1$2]", 1, true, "[a][b]"},
      {"group 0 is the whole match", "b+", "abbc", "<$0>", 1, true, "a<bb>c"},
      {"missing group inserts nothing", "b", "abc", "$9", 1, true, "ac"},
      {"dollar without a digit stays", "b", "abc", "$x$", 1, true, "a$x$c"},
      {"substitution off keeps $1", "(b)", "abc", "$1", 1, false, "a$1c"},
      {"empty replacement deletes", "b", "abcb", "", 1, true, "ac"},
      {"caseless and dot-all", "a.b", "A\nB", "x", 1, true, "x"},
      {"inline modes accepted", "(?s)(?i)A.B", "a\nb", "x", 1, true, "x"},
      {"dollar only at the very end", "x$", "x\n", "y", 1, true, "x\n"},
      {"word characters are ASCII", "\\w+", "a\xC3\xA7\xC3\xA3o", "_", 1, true,
       "_\xC3\xA7\xC3\xA3_"},
      {"dot takes a whole character", "a.o", "a\xC3\xA7o", "x", 1, true, "x"},
      {"empty matches step one character", "x*", "a\xC3\xA9", "-", 1, true, "-a-\xC3\xA9-"},
      {"invalid UTF-8 never matches", "b.",
       "ab\xFF"
       "bc",
       "X", 1, true, "ab\xFFX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ApplyDialectRule(c.pattern, c.input, c.replacement, c.count, c.substitute),
              c.expected);
  }
}

TEST(DialectRules, RejectedPatternsAndRunawayMatchesRaise) {
  struct Case {
    const char* name;
    const char* pattern;
    const char* input;
    const char* message;
    int count;
  };
  const Case cases[] = {
      {"empty pattern", "", "abc", "Invalid regular expression \"\": the pattern is empty", 1},
      {"unbalanced", "(a", "abc",
       "Invalid regular expression \"(a\": missing closing parenthesis at offset 2", 1},
      {"catastrophic backtracking", "(a+)+$", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!",
       "Regular expression \"(a+)+$\" failed: match limit exceeded", 1},
      // Each pass inserts at every position: the text grows 65-fold until the bound stops it.
      {"empty match repeated", "x*", "select 1",
       "Regular expression \"x*\" makes the statement grow without bound", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      (void)ApplyDialectRule(c.pattern, c.input, std::string(64, 'a'), c.count, true);
      ADD_FAILURE() << "nothing raised";
    } catch (const ERegExpr& e) {
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_STREQ(e.ClassName(), "ERegExpr");
    }
  }
}

// Every start position backtracks heavily but within the match limit: the pass as a whole
// stops at its time limit with an error naming the rule.
TEST(DialectRules, SlowPassStopsAtItsTimeLimit) {
  struct TLimit {
    std::chrono::milliseconds saved = DialectRuleTimeLimit.load();
    TLimit() { DialectRuleTimeLimit = std::chrono::milliseconds(200); }
    ~TLimit() { DialectRuleTimeLimit = saved; }
  } limit;
  std::string sql = "select";
  for (int i = 0; i < 12; ++i) sql += " " + std::string(60, 'a');
  sql += "!";
  const auto started = std::chrono::steady_clock::now();
  try {
    (void)ApplyDialectRule(R"(\w*\w*\w*\w*\w*!)", sql, "x", 1, true);
    ADD_FAILURE() << "nothing raised";
  } catch (const ERegExpr& e) {
    EXPECT_STREQ(e.what(),
                 "Dialect rule \"\\w*\\w*\\w*\\w*\\w*!\" took longer than 200 ms on a "
                 "statement of 739 characters");
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
  // Patterns that cannot sit inside a group (a comment to the end, a leading verb) are
  // bounded alike, also where the statement is long enough to keep one search going for
  // seconds.
  std::string longer = "select";
  for (int i = 0; i < 60; ++i) longer += " " + std::string(60, 'a');
  longer += "!";
  for (const char* pattern : {"(?x)\\w*\\w*\\w*\\w*\\w*! # slow", "(*CR)\\w*\\w*\\w*\\w*\\w*!",
                              "(*LF)(?x)\\w*\\w*\\w*\\w*\\w*!#", "\\w*\\w*\\w*\\w*\\w*\\Q!"}) {
    SCOPED_TRACE(pattern);
    const auto begun = std::chrono::steady_clock::now();
    try {
      (void)ApplyDialectRule(pattern, longer, "x", 1, true);
      ADD_FAILURE() << "nothing raised";
    } catch (const ERegExpr& e) {
      EXPECT_EQ(std::string(e.what()), "Dialect rule \"" + std::string(pattern) +
                                           "\" took longer than 200 ms on a statement of 3667 "
                                           "characters");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(3));
  }
  EXPECT_EQ(ApplyDialectRule("(?x) a b # comment", "xaby", "-", 1, true), "x-y");
  EXPECT_EQ(ApplyDialectRule("(*CR)a.b", "a\rb a\nb", "-", 1, true), "- -");
  // Quick rules are untouched by the limit, the wrapped pattern keeps its groups.
  EXPECT_EQ(ApplyDialectRule("(a)(b)", "xaby", "$2$1", 1, true), "xbay");
  EXPECT_EQ(ApplyDialectRule("'now'|CURRENT_DATE", "a 'now' current_date", "T", 1, true), "a T T");
}

TEST(DialectRules, BadPatternIsRefusedAtRegistrationAndLaterPreparesWork) {
  for (const char* pattern : {"(", ""}) {
    SCOPED_TRACE(pattern);
    EXPECT_THROW(AddDialectRule(drvtInformix, pattern, "x", 1), ERegExpr);
  }
  const RulesSwitch on(true);
  EXPECT_EQ(Rewrite("select 1", drvtInformix), "select 1");
}

TEST(DialectRules, TableRowsReplaceWhatTheSameDatabaseRegisteredBefore) {
  const std::uint64_t database = NewDialectRuleOrigin();
  const RulesSwitch on(true);
  ReplaceTableDialectRules(drvtGupta, database, "T",
                           {{"imp_old_name", "imp_new"}, {"imp_kept", "imp_k"}});
  EXPECT_EQ(Rewrite("select imp_old_name, imp_kept", drvtGupta), "select imp_new, imp_k");
  try {
    ReplaceTableDialectRules(drvtGupta, database, "T", {{"imp_kept", "imp_k"}, {"(", "x"}});
    ADD_FAILURE() << "nothing raised";
  } catch (const ERegExpr& e) {
    EXPECT_STREQ(e.what(),
                 "Dialect rule 2 of T is invalid: Invalid regular expression \"(\": missing "
                 "closing parenthesis at offset 1");
  }
  // The failed registration changed nothing; the corrected table replaces the old rows.
  EXPECT_EQ(Rewrite("select imp_old_name", drvtGupta), "select imp_new");
  ReplaceTableDialectRules(drvtGupta, database, "T", {{"imp_kept", "imp_k2"}});
  EXPECT_EQ(Rewrite("select imp_old_name, imp_kept", drvtGupta), "select imp_old_name, imp_k2");
  ReplaceTableDialectRules(drvtGupta, database, "T", {});
  EXPECT_EQ(Rewrite("select imp_kept", drvtGupta), "select imp_kept");
}

// A table row with a built-in pattern and the built-in rule are one rule: when the row
// goes, the built-in rule stays where it was, so statements are rewritten as before.
TEST(DialectRules, BuiltInRuleKeepsItsPlaceWhenATableRowWithItsPatternGoes) {
  const std::uint64_t database = NewDialectRuleOrigin();
  const TBuiltInDialectRule& concat = BuiltInDialectRules(drvtMsSqlServer)[3];
  RegisterBuiltIns(drvtMsSqlServer);
  const auto place = [&] {
    const SQLTransfItems rules = DialectRules();
    return std::find_if(rules.begin(), rules.end(),
                        [&](const SQLTransfItem& r) {
                          return r.driver == drvtMsSqlServer && r.Source == concat.Source;
                        }) -
           rules.begin();
  };
  const auto before = place();
  const auto count = DialectRules().size();
  const RulesSwitch on(true);
  for (const std::vector<TDialectRow>& rows :
       {std::vector<TDialectRow>{{std::string(concat.Source), "||"}, {"imp_concat_after", "x"}},
        std::vector<TDialectRow>{{"imp_concat_changed", "y"}}, std::vector<TDialectRow>{}}) {
    SCOPED_TRACE(rows.size());
    ReplaceTableDialectRules(drvtMsSqlServer, database, "T", rows);
    RegisterBuiltIns(drvtMsSqlServer);
    EXPECT_EQ(place(), before);
    EXPECT_EQ(Rewrite("select a || b", drvtMsSqlServer), "select a + b");
  }
  EXPECT_EQ(DialectRules().size(), count);
}

}  // namespace
}  // namespace imp
