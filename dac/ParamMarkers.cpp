#include "dac/ParamMarkers.h"

#include "dac/DialectRules.h"
#include "dac/SQLMarks.h"

namespace imp {

namespace {

bool IsLiteralChar(const char c) { return c == '\'' || c == '"' || c == '`'; }

bool IsNameDelimiter(const char c) {
  switch (c) {
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case ')':
    case '*':
    case '+':
    case ',':
    case '-':
    case '/':
    case ';': return true;
    default: return false;
  }
}

// A literal opened by one quote character closes only at the same character, so an
// apostrophe inside "..." (or a double quote inside '...') neither ends nor starts one.
void SeeLiteralChar(char& openQuote, const char c) {
  if (openQuote == 0) {
    openQuote = c;
  } else if (openQuote == c) {
    openQuote = 0;
  }
}

// A name written in quotes is used without them.
std::string UnquoteName(std::string name) {
  if (name.empty() || !IsLiteralChar(name.front())) return name;
  const char quote = name.front();
  name.erase(0, 1);
  if (!name.empty() && name.back() == quote) name.pop_back();
  return name;
}

}  // namespace

TParsedSQL ConvertParamMarkers(const std::string_view sql, const TODBCDrvType drv,
                               const bool applyRules) {
  const std::string text =
      applyRules && DialectRulesEnabled ? ApplyDialectRules(sql, drv) : std::string(sql);
  const std::size_t n = text.size();
  TParsedSQL result;
  result.sql.reserve(n);
  // Texts are UTF-8: every byte of a multi-byte character is >= 0x80, so a byte-wise scan
  // never takes part of one for a marker, quote or delimiter.
  char openQuote = 0;
  std::size_t i = 0;
  while (i < n) {
    const char c = text[i];
    const char next = i + 1 < n ? text[i + 1] : '\0';
    if (openQuote == 0 && c == '?') {
      result.names.push_back("PARAM" + std::to_string(result.names.size()));
      result.sql += '?';
      ++i;
    } else if (openQuote == 0 && c == ':' && next == ':') {
      result.sql += ':';
      i += 2;
    } else if (openQuote == 0 && c == ':') {
      std::size_t end = i + 1;
      // A "::" after the name (a PostgreSQL cast) is no part of it: it is read as every
      // "::" is, so the marker keeps the name its parameter is given by.
      bool doubleColon = false;
      while (end < n && (openQuote != 0 || !IsNameDelimiter(text[end]))) {
        doubleColon = openQuote == 0 && text[end] == ':' && end + 1 < n && text[end + 1] == ':';
        if (doubleColon) break;
        if (IsLiteralChar(text[end])) SeeLiteralChar(openQuote, text[end]);
        ++end;
      }
      result.names.push_back(UnquoteName(text.substr(i + 1, end - i - 1)));
      result.sql += '?';
      if (doubleColon) {
        i = end;
        continue;
      }
      // The delimiter that ended the name is kept but not examined.
      if (end < n) result.sql += text[end];
      i = end + 1;
    } else if (openQuote == 0 && c == '/' && next == '*') {
      // PostgreSQL nests them; the other databases end one at the first */.
      const std::size_t close = BlockCommentEnd(std::string_view(text), i, drv == drvtPostgreSQL);
      const std::size_t end = close == std::string_view::npos ? n : close;
      result.sql.append(text, i, end - i);
      i = end;
    } else {
      if (IsLiteralChar(c)) SeeLiteralChar(openQuote, c);
      result.sql += c;
      ++i;
    }
  }
  return result;
}

}  // namespace imp
