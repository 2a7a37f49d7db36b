#pragma once
// Code-point view of UTF-8 SQL texts for the clause editors, which count characters, and
// the lexer that tells code from string literals, quoted names and comments. Lossless: a
// byte that starts no valid sequence maps to U+DC80..U+DCFF and back, so texts in another
// encoding pass through an edit unchanged. Pure functions; a lexer is used by one thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace imp::sqltext {

std::u32string ToCodePoints(std::string_view utf8);
std::string FromCodePoints(std::u32string_view text);

// Delphi's Trim: drops characters up to the blank (code 32 or below) at both ends.
std::u32string Trim(std::u32string_view text);
// Folds a..z to A..Z; every other character stays.
std::u32string AsciiUpper(std::u32string_view text);
// A character of a name or keyword: a..z, A..Z, 0..9, '_', '$' or anything beyond ASCII.
bool IsNameChar(char32_t c);

// Where a character of an SQL text stands. Clause words and names are read in code only.
enum class TSQLSpan : std::uint8_t { Code, Literal, QuotedName, Comment };

// Reads an SQL text character by character: string literals ('...' with doubled quotes,
// E'...' also with backslash escapes), quoted names ("..." and [...], a doubled closing mark
// inside), -- comments up to the line end (which is code again) and /* */ comments. What is
// left open runs to the end of the text.
class TSQLLexer {
 public:
  // The span of text[i]; called for consecutive i from where the lexer was made or reset.
  TSQLSpan Step(std::u32string_view text, std::size_t i);
  void Reset() { *this = {}; }

 private:
  enum class TState : std::uint8_t {
    Code,
    Literal,
    EscapedLiteral,
    DoubleQuoted,
    Bracketed,
    LineComment,
    BlockComment
  };
  TState FState = TState::Code;
  std::size_t FOpenedAt = 0;  // where the open block comment starts
  bool FSkipNext = false;     // the next character is escaped or the second of a doubled mark
};

// The span of every character of text.
std::vector<TSQLSpan> SQLSpans(std::u32string_view text);

}  // namespace imp::sqltext
