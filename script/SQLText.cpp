/*
 * Converts UTF-8 to code points and back, with bytes that are not valid UTF-8 escaped into
 * U+DC80..U+DCFF. It also holds small text helpers, picks the dialect for each database kind and
 * runs the TSQLLexer state machine. Step keeps state between calls: FState is the construct that
 * is open, and FSkip counts the following characters that belong to a mark already recognised.
 * Those characters are returned as FSkipSpan without being looked at. SQLSpans runs one fresh
 * lexer over a whole text.
 */
#include "script/SQLText.h"

#include "dac/SQLMarks.h"
#include "rtl/Utf8.h"

namespace imp::sqltext {
namespace {

constexpr char32_t kEscapeBase = 0xDC00;  // + the invalid byte (0x80..0xFF)

bool IsBlank(char32_t c) { return c <= 32; }

}  // namespace

std::u32string ToCodePoints(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    // b is the byte at i, read before Decode moves i, so an invalid sequence is escaped by its
    // first byte.
    const auto b = static_cast<unsigned char>(utf8[i]);
    const char32_t cp = utf8::Decode(utf8, i, utf8::TDecode::Strict);
    // For example, a lone byte 0xE9 becomes U+DCE9.
    out.push_back(cp == utf8::kInvalid ? kEscapeBase + b : cp);
  }
  return out;
}

std::string FromCodePoints(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t c : text) {
    // Only the escape range turns back into single raw bytes, so U+DCE9 writes the byte 0xE9
    // again. Every other code point is written as UTF-8.
    if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF)
      out.push_back(static_cast<char>(c - kEscapeBase));
    else
      utf8::Append(out, c);
  }
  return out;
}

std::u32string Trim(std::u32string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return std::u32string(text.substr(first, last - first));
}

std::u32string AsciiUpper(std::u32string_view text) {
  std::u32string out(text);
  for (char32_t& c : out)
    if (c >= U'a' && c <= U'z') c -= 32;
  return out;
}

bool IsNameChar(char32_t c) { return IsSQLNameChar(c); }

TSQLDialect SQLDialectOf(TDBType kind) {
  switch (kind) {
    case DBMsSqlServer:
    case DBSybase:
    case DBMsAccess:
    case DBExcel:
    case DBText:
    case DBDBase:
    case DBParadox:
    // These kinds read [name] quoting. Every kind other than PostgreSQL and these gets all dialect
    // flags off.
    case DBSQLLite: return {.BracketNames = true};
    case DBPostgreSQL: return {.DollarQuotes = true, .NestedComments = true};
    default: return {};
  }
}

std::size_t BlockCommentLength(std::u32string_view text, std::size_t i, bool nested) {
  if (text.substr(i, 2) != U"/*") return 0;
  const std::size_t end = BlockCommentEnd(text, i, nested);
  // npos, which marks an unclosed comment, is passed on. Otherwise the result is the distance from
  // i to the end that BlockCommentEnd returns.
  return end == std::u32string_view::npos ? end : end - i;
}

TSQLSpan TSQLLexer::Step(std::u32string_view text, std::size_t i) {
  // Characters of a mark already read are consumed unexamined, so the second quote of a doubled
  // pair is not taken as a closing quote.
  if (FSkip > 0) {
    --FSkip;
    return FSkipSpan;
  }
  const char32_t c = text[i];
  // next is 0 past the end, so a mark in the last character never pairs with anything.
  const char32_t next = i + 1 < text.size() ? text[i + 1] : 0;
  // Closes the open quote at c unless the mark is doubled.
  const auto close = [&](char32_t mark, TSQLSpan span) {
    if (c != mark) return;
    // In 'it''s', the first quote of '' sees another quote next, so one character is skipped and
    // the literal stays open.
    if (next == mark)
      Skip(1, span);
    else
      FState = TState::Code;
  };
  switch (FState) {
    case TState::Code:
      if (c == U'\'') {
        // PostgreSQL's E'...' reads backslash escapes.
        const bool escaped = i > 0 && (text[i - 1] == U'E' || text[i - 1] == U'e') &&
                             (i < 2 || !IsNameChar(text[i - 2]));
        FState = escaped ? TState::EscapedLiteral : TState::Literal;
        return TSQLSpan::Literal;
      }
      if (const std::size_t tag = FDialect.DollarQuotes ? DollarTagLength(text, i) : 0; tag > 0) {
        FState = TState::DollarQuoted;
        FOpenedAt = i;
        FTagLength = tag;
        // The rest of the tag, tag - 1 characters, is returned as Literal without being read.
        Skip(tag - 1, TSQLSpan::Literal);
        return TSQLSpan::Literal;
      }
      if (c == U'"' || (c == U'[' && FDialect.BracketNames)) {
        FState = c == U'"' ? TState::DoubleQuoted : TState::Bracketed;
        return TSQLSpan::QuotedName;
      }
      if (c == U'-' && next == U'-') {
        FState = TState::LineComment;
        return TSQLSpan::Comment;
      }
      if (c == U'/' && next == U'*') {
        FState = TState::BlockComment;
        Skip(1, TSQLSpan::Comment);
        return TSQLSpan::Comment;
      }
      return TSQLSpan::Code;
    case TState::Literal:
    case TState::EscapedLiteral:
      if (FState == TState::EscapedLiteral && c == U'\\')
        Skip(1, TSQLSpan::Literal);
      else
        close(U'\'', TSQLSpan::Literal);
      return TSQLSpan::Literal;
    case TState::DollarQuoted:
      // Tags tell letter case apart: $a$ ... $A$ is still open.
      if (text.substr(i, FTagLength) == text.substr(FOpenedAt, FTagLength)) {
        FState = TState::Code;
        Skip(FTagLength - 1, TSQLSpan::Literal);
      }
      return TSQLSpan::Literal;
    case TState::DoubleQuoted:
    case TState::Bracketed:
      close(FState == TState::DoubleQuoted ? U'"' : U']', TSQLSpan::QuotedName);
      return TSQLSpan::QuotedName;
    case TState::LineComment:
      if (c != U'\r' && c != U'\n') return TSQLSpan::Comment;
      FState = TState::Code;
      // The line break that ends a -- comment is itself code.
      return TSQLSpan::Code;
    case TState::BlockComment:
      // Each mark's two characters are taken together: /*/ is still open.
      if (c == U'*' && next == U'/') {
        Skip(1, TSQLSpan::Comment);
        // FCommentDepth counts the opens nested inside the outermost comment. Only a close at
        // depth 0 returns to code.
        if (FCommentDepth == 0)
          FState = TState::Code;
        else
          --FCommentDepth;
      } else if (FDialect.NestedComments && c == U'/' && next == U'*') {
        Skip(1, TSQLSpan::Comment);
        ++FCommentDepth;
      }
      return TSQLSpan::Comment;
  }
  return TSQLSpan::Code;
}

std::vector<TSQLSpan> SQLSpans(std::u32string_view text, TSQLDialect dialect) {
  std::vector<TSQLSpan> spans(text.size());
  TSQLLexer lexer(dialect);
  for (std::size_t i = 0; i < text.size(); ++i) spans[i] = lexer.Step(text, i);
  return spans;
}

}  // namespace imp::sqltext
