/*
 * Splits SQL text into statements and finds a statement's verb, taking each character's span from
 * the SQLText lexer so that semicolons and words count only where they stand in code.
 * SplitSQLStatements and StatementVerb get the spans of the whole text at once. HoldsNoStatement
 * steps a lexer itself, so that at the end it can ask whether a block comment is still open.
 */
#include "script/SQLStatements.h"

#include <algorithm>
#include <array>

namespace imp::sqltext {
namespace {

bool IsVerb(std::u32string_view word) {
  static constexpr std::array<std::u32string_view, 7> kVerbs = {
      U"SELECT", U"INSERT", U"UPDATE", U"DELETE", U"MERGE", U"VALUES", U"TABLE"};
  return std::find(kVerbs.begin(), kVerbs.end(), word) != kVerbs.end();
}

}  // namespace

std::vector<std::u32string> SplitSQLStatements(std::u32string_view text, TSQLDialect dialect) {
  const std::vector<TSQLSpan> spans = SQLSpans(text, dialect);
  std::vector<std::u32string> statements;
  std::size_t start = 0;
  bool code = false;
  // The loop runs one step past the end so that the last part is closed like a part ending in ';'.
  // For example, "a;;b" gives "a" and "b", because the empty middle part holds no code.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && (spans[i] != TSQLSpan::Code || text[i] != U';')) {
      // Blanks and comment characters alone do not make a part a statement, but a literal or a
      // quoted name does.
      if (spans[i] != TSQLSpan::Comment && text[i] > U' ') code = true;
      continue;
    }
    // The part ends before the ';', so the semicolon is never part of a statement.
    if (code) statements.emplace_back(text.substr(start, i - start));
    start = i + 1;
    code = false;
  }
  return statements;
}

bool HoldsNoStatement(std::u32string_view text, TSQLDialect dialect) {
  TSQLLexer lexer(dialect);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const TSQLSpan span = lexer.Step(text, i);
    if (span == TSQLSpan::Comment || text[i] <= U' ') continue;
    // Any literal or quoted-name character, or any code character other than ';', means the text
    // holds a statement.
    if (span != TSQLSpan::Code || text[i] != U';') return false;
  }
  return !lexer.InBlockComment();
}

std::u32string StatementVerb(std::u32string_view statement, TSQLDialect dialect) {
  const std::vector<TSQLSpan> spans = SQLSpans(statement, dialect);
  bool with = false;
  // The next name (a word or a quoted name) outside parentheses names a common table
  // expression: UPDATE and DELETE may name one.
  bool nameNext = false;
  int depth = 0;
  for (std::size_t i = 0; i < statement.size();) {
    if (spans[i] == TSQLSpan::QuotedName) {
      if (depth == 0) nameNext = false;
      while (i < statement.size() && spans[i] == TSQLSpan::QuotedName) ++i;
      continue;
    }
    if (spans[i] != TSQLSpan::Code) {
      ++i;
      continue;
    }
    if (IsNameChar(statement[i])) {
      const std::size_t start = i;
      while (i < statement.size() && spans[i] == TSQLSpan::Code && IsNameChar(statement[i])) ++i;
      const std::u32string word = AsciiUpper(statement.substr(start, i - start));
      if (!with) {
        // Without WITH, the first code word is the verb even when it is none of the listed verbs,
        // such as CREATE.
        if (word != U"WITH") return word;
        with = nameNext = true;
      } else if (depth == 0 && nameNext) {
        // RECURSIVE keeps the name position open for the word after it. In "WITH RECURSIVE t AS
        // (...) SELECT", t clears the position and SELECT is returned.
        nameNext = word == U"RECURSIVE";
      } else if (depth == 0 && IsVerb(word)) {
        return word;
      }
      continue;
    }
    if (statement[i] == U'(') ++depth;
    if (statement[i] == U')' && depth > 0) --depth;
    // A comma at depth 0 separates two common table expressions, so the next word is a name again.
    if (statement[i] == U',' && depth == 0) nameNext = true;
    ++i;
  }
  return {};
}

}  // namespace imp::sqltext
