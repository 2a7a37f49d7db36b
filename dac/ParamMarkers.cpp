#include "dac/ParamMarkers.h"

#include <algorithm>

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

struct TScanned {
  TParsedSQL parsed;  // the text with its markers converted, when they were read
  bool endsInLineComment = false;
};

TScanned Scan(const std::string& text, const TODBCDrvType drv, const bool readMarkers) {
  TScanned scanned;
  TParsedSQL& result = scanned.parsed;
  const std::string_view view(text);
  const bool postgres = drv == drvtPostgreSQL;
  const bool mysql = drv == drvtMySql || drv == drvtMySql3;
  const std::size_t n = text.size();
  result.sql.reserve(n);
  // Copies text[i, end) (to the end of the text for npos) unread and continues there.
  std::size_t i = 0;
  const auto pass = [&](const std::size_t end) {
    const std::size_t stop = end == std::string_view::npos ? n : end;
    result.sql.append(text, i, stop - i);
    i = stop;
  };
  // Texts are UTF-8: every byte of a multi-byte character is >= 0x80, so a byte-wise scan
  // never takes part of one for a marker, quote or delimiter.
  char openQuote = 0;
  bool escapes = false;  // the open literal is PostgreSQL's E'...', read with backslash escapes
  while (i < n) {
    const char c = text[i];
    const char next = i + 1 < n ? text[i + 1] : '\0';
    if (openQuote != 0) {
      if (escapes && c == '\\') {
        pass(std::min(i + 2, n));
        continue;
      }
      // A doubled quote closes and opens again.
      if (c == openQuote) openQuote = 0;
      result.sql += c;
      ++i;
    } else if (!readMarkers && (c == '?' || c == ':')) {
      result.sql += c;
      ++i;
    } else if (c == '?') {
      result.names.push_back("PARAM" + std::to_string(result.names.size()));
      result.sql += '?';
      ++i;
    } else if (c == ':' && next == ':') {
      result.sql += ':';
      i += 2;
    } else if (c == ':') {
      std::size_t end = i + 1;
      // A "::" after the name (a PostgreSQL cast) is no part of it: it is read as every
      // "::" is, so the marker keeps the name its parameter is given by.
      while (end < n && (openQuote != 0 || !IsNameDelimiter(text[end]))) {
        if (openQuote == 0 && text[end] == ':' && end + 1 < n && text[end + 1] == ':') break;
        if (IsLiteralChar(text[end])) SeeLiteralChar(openQuote, text[end]);
        ++end;
      }
      result.names.push_back(UnquoteName(text.substr(i + 1, end - i - 1)));
      result.sql += '?';
      // The character that ended the name is read like any other: "-" or "/" may open a
      // comment.
      i = end;
    } else if (c == '/' && next == '*') {
      // PostgreSQL nests them; the other databases end one at the first */.
      pass(BlockCommentEnd(view, i, postgres));
    } else if (c == '-' && next == '-' &&
               (!mysql || i + 2 == n || static_cast<unsigned char>(text[i + 2]) <= ' ')) {
      // Up to the line end, which is code again; psqlODBC reads it so when it counts markers.
      // MySQL reads one only before a blank or control character: 5--1 is 5 - -1 there.
      const std::size_t end = view.find_first_of("\r\n", i + 2);
      scanned.endsInLineComment = end == std::string_view::npos;
      pass(end);
    } else if (const std::size_t tag = postgres ? DollarTagLength(view, i) : 0; tag > 0) {
      const std::size_t close = view.find(view.substr(i, tag), i + tag);
      pass(close == std::string_view::npos ? close : close + tag);
    } else {
      if (IsLiteralChar(c)) {
        openQuote = c;
        escapes = postgres && c == '\'' && i > 0 && (text[i - 1] == 'E' || text[i - 1] == 'e') &&
                  (i < 2 || !IsSQLNameChar(text[i - 2]));
      }
      result.sql += c;
      ++i;
    }
  }
  return scanned;
}

}  // namespace

TParsedSQL ConvertParamMarkers(const std::string_view sql, const TODBCDrvType drv,
                               const bool applyRules) {
  return Scan(applyRules && DialectRulesEnabled ? ApplyDialectRules(sql, drv) : std::string(sql),
              drv, true)
      .parsed;
}

std::string TextForDriver(const std::string_view sql, const TODBCDrvType drv) {
  std::string text(sql);
  if (Scan(text, drv, false).endsInLineComment) text += '\n';
  return text;
}

}  // namespace imp
