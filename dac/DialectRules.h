#pragma once
// SQL dialect rules: regular-expression rewrites per ODBC driver kind, kept in one
// process-wide list (guarded by a lock) in the order of first registration, plus the
// built-in rules of each kind and the replacement routine that applies one rule.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dac/ODBCDrvType.h"
#include "rtl/Exception.h"

namespace imp {

// A pattern the regular-expression engine rejects, or a match it cannot finish within its
// limits.
class ERegExpr : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "ERegExpr"; }
};

// One rule; its identity is (driver, Source), Source compared exactly.
struct SQLTransfItem {
  TODBCDrvType driver = drvtUnspecified;
  std::string Source;      // the pattern
  std::string Dest;        // the replacement; "$n" inserts group n, empty deletes the match
  std::int32_t count = 1;  // number of replacement passes
  // The databases whose rule tables hold the rule, by origin number. A rule that no table
  // holds any more leaves the list, unless AddDialectRule registered it (the built-in rules).
  std::vector<std::uint64_t> origins;
  bool builtIn = false;
};
using SQLTransfItems = std::vector<SQLTransfItem>;

// A built-in rule, registered under the kind whose list holds it.
struct TBuiltInDialectRule {
  std::string_view Source;
  std::string_view Dest;
  std::int32_t count;
};

// While off, ConvertParamMarkers applies no rule. On from start-up.
extern std::atomic<bool> DialectRulesEnabled;
// Time one ApplyDialectRule may take over all its passes; tests shorten it.
extern std::atomic<std::chrono::milliseconds> DialectRuleTimeLimit;

// Replaces Dest and count of the rule (driver, Source) in place, else appends a new rule;
// either way the rule is built in from now on. The pattern is compiled first: ERegExpr for
// an empty or invalid one, and no change.
void AddDialectRule(TODBCDrvType driver, std::string_view Source, std::string_view Dest,
                    std::int32_t Count);

// One row of a database's rule table: pattern and replacement.
struct TDialectRow {
  std::string Source, Dest;
};
// A new origin number for one database's table rules, never handed out again (an address
// would be, to the next database built in the same place).
[[nodiscard]] std::uint64_t NewDialectRuleOrigin();
// Replaces the rules that origin registered from its table before by rows (count 1 each,
// AddDialectRule's rules otherwise): a rule keeps its place, a changed row takes the place
// of a rule no row repeats, and rules of rows gone from the table are dropped unless another
// table holds them or they are built in (then they stay where they are). Every pattern is
// compiled first; the first empty or invalid one raises ERegExpr naming its row of table (1-based)
// and changes nothing.
void ReplaceTableDialectRules(TODBCDrvType driver, std::uint64_t origin, std::string_view table,
                              const std::vector<TDialectRow>& rows);

// A copy of the process-wide list, in application order.
[[nodiscard]] SQLTransfItems DialectRules();

// The built-in rules of a driver kind in registration order; empty for most kinds.
[[nodiscard]] std::span<const TBuiltInDialectRule> BuiltInDialectRules(TODBCDrvType driver);

// Runs Count replacement passes (none when Count <= 0) of Pattern over SQL: caseless, "."
// matches line breaks, "$" only at the very end, "\w" ASCII only. With substitute on, "$n"
// (one digit) in Replacement inserts group n of the match. Throws ERegExpr for an invalid or
// empty pattern, when a match exceeds the engine's limits, when the passes take longer than
// DialectRuleTimeLimit (whatever the pattern) and when the passes grow the text past
// kMaxDialectGrowth (a pattern that matches the empty text inserts at every position).
inline constexpr std::size_t kMaxDialectGrowth = 1024 * 1024;
[[nodiscard]] std::string ApplyDialectRule(std::string_view Pattern, std::string_view SQL,
                                           std::string_view Replacement, std::int32_t Count,
                                           bool substitute);

// Applies every registered rule of driver, in list order, with substitution on.
[[nodiscard]] std::string ApplyDialectRules(std::string_view SQL, TODBCDrvType driver);

}  // namespace imp
