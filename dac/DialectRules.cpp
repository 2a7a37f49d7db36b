#include "dac/DialectRules.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "rtl/ResFmt.h"
#include "rtl/Utf8.h"

namespace imp {

// On from start-up; tests switch it off around what they check.
std::atomic<bool> DialectRulesEnabled{true};
std::atomic<std::chrono::milliseconds> DialectRuleTimeLimit{std::chrono::seconds(10)};

namespace {

// SQL Server: owner prefixes, T-SQL spellings, and APPLY for joins on table-valued functions
// (rules 10 to 16 overlap; the earlier rule wins a name).
constexpr TBuiltInDialectRule kMsSqlServerRules[] = {
    {R"re(([^{dbo.}])(nvl_float\(|round\(|trunc\(|nmod\(|nmax\(|list\())re", "$1dbo.$2", 3},
    {R"re(([^{dbo.}])(trim)\s*\(\s*([\d\w\. \,]*)\s*\))re", "$1rtrim($3)", 1},
    {R"re(([^{dbo.}])(gen_id)\s*\(\s*([\d\w\. \,]*)\s*,0\))re", "$1dbo.$2('$3')", 1},
    {R"re(((\|){2}))re", "+", 1},
    {R"re((from)\s*(rdb\$database))re", "", 1},
    {R"re((select)\s*(first))re", "$1 top", 1},
    {R"re((extract)\s*\(\s*([^ ]*)\s*(from)\s*([^ \,]*)\s*\))re", "datepart($2, $4)", 1},
    {R"re((substring)\s*\(\s*([\d\w\.\ \+\|\'\()\,]*)\s*(from)\s*([^ ]*)\s*(for)\s*([^ ]*)\s*\))re",
     "substring($2, $4, $6)", 1},
    {R"re(([\s*])(date|time)([\s*,\)]))re", "$1datetime$3", 1},
    {R"re((left)\s*(join)\s*(getwarehousecost|get_best_product_suplier|get_stock|table_name)\s*\(\s*([,\d\w\.\-\+ ():']*)\s*\)\s*([\d\w\.]*)\s*(on\s*[\d\w\.]*)\s*=\s*([\d\w\.]*))re",
     " OUTER APPLY $3($4) $5", 1},
    {R"re((left)\s*(join)\s*(get_product_price|get_store_numparam|getavgprice|getproductstock|product_stock|lot_product_stock|get_lot_list)\s*\(\s*([,\d\w\.\-\+ ():']*)\s*\)\s*([\d\w\.]*)\s*(on\s*[\d\w\.]*)\s*=\s*([\d\w\.]*))re",
     " OUTER APPLY $3($4) $5", 1},
    {R"re((left)\s*(join)\s*(getwarehousecost|get_best_product_suplier|get_stock|table_name|get_family_childs)\s*\(\s*([,\d\w\.\-\+ ():']*)\s*\)\s*([\d\w\.]*)\s*(on\s*[\d\w\.]*)\s*=\s*([\d\w\.]*))re",
     " CROSS APPLY $3($4) $5", 1},
    {R"re((left)\s*(join)\s*(get_store_numparam|getavgprice|getproductstock|product_stock|lot_product_stock)\s*\(\s*([,\d\w\.\-\+ ():']*)\s*\)\s*([\d\w\.]*)\s*(on\s*[\d\w\.]*)\s*=\s*([\d\w\.]*))re",
     " CROSS APPLY $3($4) $5", 1},
    {R"re((left)\s*(join)\s*(get_lot_list|get_sale_price|get_productset_stock|get_cc_balance|get_purchase_price)\s*\(\s*([,\d\w\.\-\+ ():']*)\s*\)\s*([\d\w\.]*)\s*(on\s*[\d\w\.]*)\s*=\s*([\d\w\.]*))re",
     " CROSS APPLY $3($4) $5", 1},
    {R"re((left)\s*(join)\s*(priv_get_product_markup|priv_get_product_group|priv_commissionrule_order)\s*\(\s*([,\d\w\.\-\+ ():']*)\s*\)\s*([\d\w\.]*)\s*(on\s*[\d\w\.]*)\s*=\s*([\d\w\.]*))re",
     " CROSS APPLY $3($4) $5", 1},
    {R"re((left)\s*(join)\s*(get_base_entitytype_id|get_base_region_id|get_exchange_rate|get_sale_price|priv_getperiod|priv_get_product_group)\s*\(\s*([,\d\w\.\-\+ ():']*)\s*\)\s*([\d\w\.]*)\s*(on\s*[\d\w\.]*)\s*=\s*([\d\w\.]*))re",
     " CROSS APPLY $3($4) $5", 1},
    {R"re('now'|CURRENT_DATE)re", "CAST(FLOOR(CAST(GETDATE() AS DECIMAL(12, 5))) AS DATETIME)", 1},
    {R"re((execute\s*procedure)\s*([\d\w]*)\s*\(\s*([\d\w\,\: ]*)\s*\))re", "exec $2 $3", 1},
    {R"re((execute\s*procedure))re", "exec", 1},
    {R"re((with\s*recursive))re", "with", 1},
    {R"re((?s)(?i)(cross\s*join)\s*(.*\)))re", "cross apply $2", 1},
    {R"re((CURRENT_TRANSACTION))re", "(select transaction_id from sys.dm_tran_current_transaction)",
     1},
};

constexpr TBuiltInDialectRule kInterbaseRules[] = {
    {R"re((?s)(?i)(cross\s*join)\s*(.*\)))re", "left join $2 on 1=1", 1},
};

constexpr TBuiltInDialectRule kPostgreSQLRules[] = {
    {R"re((rdb\$database))re", "pg_ts_parser", 1},
};

struct RuleList {
  std::mutex lock;
  SQLTransfItems items;
};

RuleList& Rules() {
  static RuleList list;
  return list;
}

// Caseless and dot-all for the whole pattern; "$" only at the very end of the text; no
// PCRE2_UCP, so "\w", "\d" and "\s" stay ASCII. Invalid UTF-8 in a text never matches
// instead of failing the whole statement.
constexpr std::uint32_t kCompileOptions =
    PCRE2_CASELESS | PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY | PCRE2_MATCH_INVALID_UTF;
// Bounds for one match attempt, so a runaway pattern fails instead of hanging the prepare.
constexpr std::uint32_t kMatchLimit = 5'000'000;
constexpr std::uint32_t kDepthLimit = 100'000;
constexpr std::uint32_t kHeapLimitKiB = 64 * 1024;
// Patterns come from the rule list, so the cache stays small; it is dropped when full.
constexpr std::size_t kCacheCapacity = 256;

struct CodeFree {
  void operator()(pcre2_code* code) const noexcept { pcre2_code_free(code); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* data) const noexcept { pcre2_match_data_free(data); }
};
struct MatchContextFree {
  void operator()(pcre2_match_context* context) const noexcept {
    pcre2_match_context_free(context);
  }
};

std::string ErrorText(const int code) {
  PCRE2_UCHAR buffer[256];
  const int length = pcre2_get_error_message(code, buffer, sizeof buffer);
  return length < 0 ? "error " + std::to_string(code)
                    : std::string(reinterpret_cast<const char*>(buffer), length);
}

std::shared_ptr<const pcre2_code> Compile(const std::string_view pattern) {
  if (pattern.empty()) throw ERegExpr("Invalid regular expression \"\": the pattern is empty");
  static std::mutex cacheLock;
  static std::unordered_map<std::string, std::shared_ptr<const pcre2_code>> cache;
  const std::string key(pattern);
  std::lock_guard guard(cacheLock);
  if (const auto found = cache.find(key); found != cache.end()) return found->second;
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* const code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()),
                                         pattern.size(), kCompileOptions, &error, &offset, nullptr);
  if (code == nullptr) {
    throw ERegExpr("Invalid regular expression \"" + key + "\": " + ErrorText(error) +
                   " at offset " + std::to_string(offset));
  }
  std::shared_ptr<const pcre2_code> compiled(code, CodeFree());
  // A callout ahead of the pattern runs at every start position a match tries, where the
  // pass's time is checked. A pattern that cannot be wrapped (a leading verb, a comment or
  // quote to its end) gets a callout before each of its items instead: slower, as bounded.
  const std::string wrapped = "(?C1)(?:" + key + ")";
  pcre2_code* timed = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(wrapped.data()), wrapped.size(),
                                    kCompileOptions, &error, &offset, nullptr);
  if (timed == nullptr) {
    timed = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                          kCompileOptions | PCRE2_AUTO_CALLOUT, &error, &offset, nullptr);
  }
  // What compiles plainly compiles with callouts too.
  if (timed != nullptr) compiled.reset(timed, CodeFree());
  if (cache.size() >= kCacheCapacity) cache.clear();
  cache.emplace(key, compiled);
  return compiled;
}

// End of the time the running ApplyDialectRule of this thread may take.
thread_local std::chrono::steady_clock::time_point passDeadline =
    std::chrono::steady_clock::time_point::max();
thread_local unsigned passCallouts = 0;

bool PassExpired() { return std::chrono::steady_clock::now() > passDeadline; }

// Fails the match once the pass is out of time; the clock is read every 64 start positions.
int PassCallout(pcre2_callout_block*, void*) {
  if ((++passCallouts & 63u) == 0 && PassExpired()) return PCRE2_ERROR_CALLOUT;
  return 0;
}

[[noreturn]] void RaiseTooSlow(const std::string_view pattern, const std::size_t length) {
  throw CreateResFmt<ERegExpr>(
      "Dialect rule \"%s\" took longer than %s ms on a statement of %s characters",
      {std::string(pattern), std::to_string(DialectRuleTimeLimit.load().count()),
       std::to_string(length)});
}

// Shared by every match; never changed after creation.
pcre2_match_context* Limits() {
  static const std::unique_ptr<pcre2_match_context, MatchContextFree> context = [] {
    std::unique_ptr<pcre2_match_context, MatchContextFree> made(
        pcre2_match_context_create(nullptr));
    pcre2_set_match_limit(made.get(), kMatchLimit);
    pcre2_set_depth_limit(made.get(), kDepthLimit);
    pcre2_set_heap_limit(made.get(), kHeapLimitKiB);
    pcre2_set_callout(made.get(), PassCallout, nullptr);
    return made;
  }();
  return context.get();
}

// Position of the UTF-8 character after the one at pos (a stray continuation byte counts alone).
std::size_t NextChar(const std::string& text, const std::size_t pos) {
  std::size_t end = pos + 1;
  while (end < text.size() && end - pos < 4 && utf8::IsContinuation(text[end])) ++end;
  return end;
}

void AppendReplacement(std::string& out, const std::string& text, const PCRE2_SIZE* ovector,
                       const int groups, const std::string_view replacement,
                       const bool substitute) {
  for (std::size_t i = 0; i < replacement.size(); ++i) {
    const char c = replacement[i];
    const bool isGroup = substitute && c == '$' && i + 1 < replacement.size() &&
                         replacement[i + 1] >= '0' && replacement[i + 1] <= '9';
    if (!isGroup) {
      out += c;
      continue;
    }
    const int group = replacement[++i] - '0';
    if (group < groups && ovector[2 * group] != PCRE2_UNSET) {
      out.append(text, ovector[2 * group], ovector[2 * group + 1] - ovector[2 * group]);
    }
  }
}

// One pass: every non-overlapping match, left to right; after an empty match the scan
// moves on by one character.
std::string ReplaceAll(const pcre2_code* code, pcre2_match_data* data,
                       const std::string_view pattern, const std::string& text,
                       const std::string_view replacement, const bool substitute,
                       const std::size_t maxLength) {
  std::string out;
  std::size_t copied = 0;
  std::size_t start = 0;
  // The first call checks the whole text's UTF-8; checking again on every later call made
  // long statements quadratic.
  std::uint32_t options = 0;
  while (start <= text.size()) {
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), start,
                               options, data, Limits());
    options = PCRE2_NO_UTF_CHECK;
    if (rc == PCRE2_ERROR_CALLOUT || PassExpired()) RaiseTooSlow(pattern, text.size());
    if (rc == PCRE2_ERROR_NOMATCH) break;
    if (rc < 0) {
      throw ERegExpr("Regular expression \"" + std::string(pattern) +
                     "\" failed: " + ErrorText(rc));
    }
    const PCRE2_SIZE* const ovector = pcre2_get_ovector_pointer(data);
    out.append(text, copied, ovector[0] - copied);
    AppendReplacement(out, text, ovector, rc, replacement, substitute);
    if (out.size() > maxLength) {
      throw ERegExpr("Regular expression \"" + std::string(pattern) +
                     "\" makes the statement grow without bound");
    }
    copied = ovector[1];
    if (ovector[1] > ovector[0]) {
      start = ovector[1];
    } else if (ovector[1] < text.size()) {
      start = NextChar(text, ovector[1]);
    } else {
      break;
    }
  }
  out.append(text, copied);
  if (out.size() > maxLength) {
    throw ERegExpr("Regular expression \"" + std::string(pattern) +
                   "\" makes the statement grow without bound");
  }
  return out;
}

}  // namespace

namespace {

// The caller holds the list's lock. Dest and count of an existing rule are replaced in
// place, else the rule is appended; the rule is returned.
SQLTransfItem& StoreRule(SQLTransfItems& items, const TODBCDrvType driver,
                         const std::string_view Source, const std::string_view Dest,
                         const std::int32_t Count) {
  for (SQLTransfItem& item : items) {
    if (item.driver == driver && item.Source == Source) {
      item.Dest = Dest;
      item.count = Count;
      return item;
    }
  }
  SQLTransfItem& item = items.emplace_back();
  item.driver = driver;
  item.Source = Source;
  item.Dest = Dest;
  item.count = Count;
  return item;
}

}  // namespace

void AddDialectRule(const TODBCDrvType driver, const std::string_view Source,
                    const std::string_view Dest, const std::int32_t Count) {
  static_cast<void>(Compile(Source));
  RuleList& rules = Rules();
  std::lock_guard guard(rules.lock);
  StoreRule(rules.items, driver, Source, Dest, Count).builtIn = true;
}

std::uint64_t NewDialectRuleOrigin() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

void ReplaceTableDialectRules(const TODBCDrvType driver, const std::uint64_t origin,
                              const std::string_view table, const std::vector<TDialectRow>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    try {
      static_cast<void>(Compile(rows[i].Source));
    } catch (const ERegExpr& error) {
      throw ERegExpr("Dialect rule " + std::to_string(i + 1) + " of " + std::string(table) +
                     " is invalid: " + error.what());
    }
  }
  RuleList& rules = Rules();
  std::lock_guard guard(rules.lock);
  SQLTransfItems& items = rules.items;
  // Origin lets go of the rules whose pattern no row repeats. The places of those that
  // nothing else holds, in list order: a changed row takes the next of them, so that every
  // rule keeps its place in the order of application.
  std::vector<std::size_t> freed;
  for (std::size_t i = 0; i < items.size(); ++i) {
    SQLTransfItem& item = items[i];
    const auto held = std::find(item.origins.begin(), item.origins.end(), origin);
    if (item.driver != driver || held == item.origins.end()) continue;
    const bool kept = std::any_of(rows.begin(), rows.end(), [&](const TDialectRow& row) {
      return row.Source == item.Source;
    });
    if (kept) continue;
    item.origins.erase(held);
    if (item.origins.empty() && !item.builtIn) freed.push_back(i);
  }
  std::size_t next = 0;
  for (const TDialectRow& row : rows) {
    const bool known = std::any_of(items.begin(), items.end(), [&](const SQLTransfItem& item) {
      return item.driver == driver && item.Source == row.Source;
    });
    SQLTransfItem& rule = !known && next < freed.size()
                              ? items[freed[next++]]
                              : StoreRule(items, driver, row.Source, row.Dest, 1);
    rule.Source = row.Source;
    rule.Dest = row.Dest;
    rule.count = 1;
    if (std::find(rule.origins.begin(), rule.origins.end(), origin) == rule.origins.end()) {
      rule.origins.push_back(origin);
    }
  }
  // Rows gone from the table take their rules with them.
  for (std::size_t k = freed.size(); k-- > next;) {
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(freed[k]));
  }
}

SQLTransfItems DialectRules() {
  RuleList& rules = Rules();
  std::lock_guard guard(rules.lock);
  return rules.items;
}

std::span<const TBuiltInDialectRule> BuiltInDialectRules(const TODBCDrvType driver) {
  switch (driver) {
    case drvtMsSqlServer: return kMsSqlServerRules;
    case drvtInterbase: return kInterbaseRules;
    case drvtPostgreSQL: return kPostgreSQLRules;
    default: return {};
  }
}

std::string ApplyDialectRule(const std::string_view Pattern, const std::string_view SQL,
                             const std::string_view Replacement, const std::int32_t Count,
                             const bool substitute) {
  std::string text(SQL);
  if (Count <= 0) return text;
  const std::shared_ptr<const pcre2_code> code = Compile(Pattern);
  const std::unique_ptr<pcre2_match_data, MatchDataFree> data(
      pcre2_match_data_create_from_pattern(code.get(), nullptr));
  // Growth, not the pass count, bounds the work: a pattern that matches the empty text
  // inserts the replacement at every position, so each pass multiplies the length.
  const std::size_t maxLength = SQL.size() + kMaxDialectGrowth;
  // The time bounds all passes together; each match alone is bounded by the match limits.
  struct TDeadline {
    std::chrono::steady_clock::time_point saved = passDeadline;
    TDeadline() { passDeadline = std::chrono::steady_clock::now() + DialectRuleTimeLimit.load(); }
    ~TDeadline() { passDeadline = saved; }
  } deadline;
  for (std::int32_t pass = 0; pass < Count; ++pass) {
    std::string next =
        ReplaceAll(code.get(), data.get(), Pattern, text, Replacement, substitute, maxLength);
    // A pass that changes nothing leaves every later pass nothing to change.
    if (next == text) break;
    text = std::move(next);
  }
  return text;
}

std::string ApplyDialectRules(const std::string_view SQL, const TODBCDrvType driver) {
  SQLTransfItems rules;
  {
    RuleList& list = Rules();
    std::lock_guard guard(list.lock);
    for (const SQLTransfItem& item : list.items) {
      if (item.driver == driver) rules.push_back(item);
    }
  }
  std::string text(SQL);
  for (const SQLTransfItem& rule : rules) {
    text = ApplyDialectRule(rule.Source, text, rule.Dest, rule.count, true);
  }
  return text;
}

}  // namespace imp
