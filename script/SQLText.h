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

#include "dac/DBType.h"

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

// The quoting that only some database kinds read.
struct TSQLDialect {
  bool BracketNames = false;    // [name]: SQL Server, Sybase, the Access drivers, SQLite
  bool DollarQuotes = false;    // $$...$$ and $tag$...$tag$ literals: PostgreSQL
  bool NestedComments = false;  // /* inside a /* */ comment opens another: PostgreSQL
};
TSQLDialect SQLDialectOf(TDBType kind);

// The length of the /* */ comment at text[i], its closing mark included (nested ones too
// when nested); npos when it is not closed, 0 when none starts there.
std::size_t BlockCommentLength(std::u32string_view text, std::size_t i, bool nested);

// Reads an SQL text character by character: string literals ('...' with doubled quotes,
// E'...' also with backslash escapes, and the dialect's dollar quotes), quoted names ("..."
// and the dialect's [...], a doubled closing mark inside), -- comments up to the line end
// (which is code again) and /* */ comments, nested where the dialect nests them. What is
// left open runs to the end of the text.
class TSQLLexer {
 public:
  explicit TSQLLexer(TSQLDialect dialect = {}) : FDialect(dialect) {}
  // The span of text[i]; called for consecutive i from where the lexer was made or reset.
  TSQLSpan Step(std::u32string_view text, std::size_t i);
  void Reset() { *this = TSQLLexer(FDialect); }
  // Whether the characters read so far leave a /* */ comment open.
  bool InBlockComment() const { return FState == TState::BlockComment; }

 private:
  enum class TState : std::uint8_t {
    Code,
    Literal,
    EscapedLiteral,
    DollarQuoted,
    DoubleQuoted,
    Bracketed,
    LineComment,
    BlockComment
  };
  // The next n characters belong to a mark just read (a doubled quote, an escape, a tag).
  void Skip(std::size_t n, TSQLSpan span) {
    FSkip = n;
    FSkipSpan = span;
  }

  TSQLDialect FDialect;
  TState FState = TState::Code;
  std::size_t FOpenedAt = 0;      // where the open dollar quote starts
  std::size_t FTagLength = 0;     // of the open dollar quote's tag
  std::size_t FCommentDepth = 0;  // block comments open inside the outermost one
  std::size_t FSkip = 0;
  TSQLSpan FSkipSpan = TSQLSpan::Code;
};

// The span of every character of text.
std::vector<TSQLSpan> SQLSpans(std::u32string_view text, TSQLDialect dialect = {});

}  // namespace imp::sqltext
