// The dialect rules: the built-in rules of every driver kind over any SQL text, and one
// rule read from the input (first line the pattern, second the replacement, third the count).
#include <chrono>
#include <exception>
#include <string>

#include "dac/DialectRules.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A rule that runs into its time bound raises; a short bound keeps every input well
  // inside the fuzzer's own time-out.
  imp::DialectRuleTimeLimit = std::chrono::milliseconds(500);
  const std::string_view input = imp::fuzz::AsText(data, size);
  for (const imp::TODBCDrvType driver :
       {imp::drvtMsSqlServer, imp::drvtPostgreSQL, imp::drvtOracle, imp::drvtInterbase}) {
    try {
      std::string sql(input);
      for (const imp::TBuiltInDialectRule& rule : imp::BuiltInDialectRules(driver))
        sql = imp::ApplyDialectRule(rule.Source, sql, rule.Dest, rule.count, true);
    } catch (const std::exception&) {
    }
  }
  std::string_view rest = input;
  const std::string_view pattern = imp::fuzz::TakeLine(rest);
  const std::string_view replacement = imp::fuzz::TakeLine(rest);
  const std::string_view count = imp::fuzz::TakeLine(rest);
  try {
    // Counts past a few passes only repeat the same work.
    const int passes = count.empty() ? 1 : static_cast<unsigned char>(count[0]) % 8;
    (void)imp::ApplyDialectRule(pattern, rest, replacement, passes, true);
  } catch (const std::exception&) {
  }
  return 0;
}
