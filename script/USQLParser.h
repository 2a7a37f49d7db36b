#pragma once
// TSQLParser of unit USQLParser: tokenizes an SQL text and reads or edits a clause
// ("section") found by its leading keyword at bracket depth 0. Offsets count characters
// (code points), 0-based. Made per use; not thread-safe.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/SQLText.h"

namespace imp::usqlparser {

enum class TTokenType {
  tkUnknown,
  tkComment,
  tkString,
  tkOperator,
  tkComma,
  tkBracket,
  tkToken,
  tkPoint
};

struct token_info {
  std::string token;  // as written
  TTokenType token_type = TTokenType::tkUnknown;
  std::int32_t p1 = 0;  // first character
  std::int32_t p2 = 0;  // just after the last character
  bool operator==(const token_info&) const = default;
};

// Body offsets and token indexes of a clause; all -1 when it is not found.
struct section_info {
  std::int32_t p1 = -1;    // just after the keyword (and its completing word)
  std::int32_t p2 = -1;    // first character of the ending keyword, or end of the last token
  std::int32_t idx1 = -1;  // the keyword's last token
  std::int32_t idx2 = -1;  // the token that ends the clause
  bool operator==(const section_info&) const = default;
};

class TSQLParser {
 public:
  [[nodiscard]] const std::string& SQL() const { return FSQL; }
  // Stores the text, marks it as not tokenized and reads again from its start.
  void SetSQL(std::string_view sql);
  // The quotes of the database the text runs on: [name] and $tag$ literals. Marks the text
  // as not tokenized.
  void SetDialect(sqltext::TSQLDialect dialect);

  // Tokenizes the text unless it is already tokenized. Exception "Error parsing" for a
  // string or comment without its end.
  void Parse();
  [[nodiscard]] const std::vector<token_info>& TokenList() const { return FTokenList; }
  // The token at Pos, moving Pos past it; an empty tkUnknown token at the end.
  token_info GetNextToken();
  [[nodiscard]] std::int32_t Pos() const { return FPos; }

  // Section names are the keywords insert, select, update, delete, values, from, where,
  // group, having, order and union (letter case ignored); any other raises the
  // Exception "invalid section".
  [[nodiscard]] section_info GetSectionInfo(std::string_view section);
  // The body with its surrounding blanks, or "" when the clause is absent.
  [[nodiscard]] std::string GetSection(std::string_view section);
  // Each returns false, changing nothing, when the clause is absent.
  bool ChangeSection(std::string_view section, std::string_view newSection);
  bool AddToSection(std::string_view section, std::string_view newSection);
  bool DeleteSection(std::string_view section);
  // Adds an absent clause after the nearest earlier clause that is present; false when the
  // clause exists or no earlier one does.
  bool AddSection(std::string_view section, std::string_view newSection);
  // Replaces every token equal to oldWords[j] (case ignored) by newWords[j]; true when
  // anything was replaced. The lists must have one length (EAssertionFailed otherwise).
  bool ChangeCommand(const std::vector<std::string>& oldWords,
                     const std::vector<std::string>& newWords);

 private:
  void SetText(std::u32string text);
  // The length of the dollar-quote tag that opens a literal at start, or 0.
  [[nodiscard]] std::size_t DollarTag(std::u32string_view text, std::int32_t start) const;
  // Replaces the characters [from, to) by insert.
  void Splice(std::int32_t from, std::int32_t to, std::u32string_view insert);

  sqltext::TSQLDialect FDialect;
  std::int32_t FPos = 0;
  std::string FSQL;
  std::u32string FText;  // FSQL as code points
  bool FParsed = false;
  std::vector<token_info> FTokenList;
};

}  // namespace imp::usqlparser
