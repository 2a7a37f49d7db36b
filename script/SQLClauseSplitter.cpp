#include "script/SQLClauseSplitter.h"

#include <algorithm>
#include <utility>

#include "script/SQLText.h"

namespace imp {
namespace {

constexpr std::u32string_view kLineEnd = U"\r\n";
constexpr std::size_t kMaxClauseLine = 240;
constexpr std::size_t kMaxKeywordEnd = 10;  // a first blank beyond this does not end the keyword

// Lines split at CR LF, CR or LF (a final line end adds no line), without the blank lines
// that follow the first line. Line ends inside string literals, quoted names and block
// comments belong to them and stay as they are.
std::vector<std::u32string> LinesWithoutBlanks(std::u32string_view text,
                                               sqltext::TSQLDialect dialect) {
  const std::vector<sqltext::TSQLSpan> spans = sqltext::SQLSpans(text, dialect);
  const auto lineEnd = [&](std::size_t at) {
    return (text[at] == U'\r' || text[at] == U'\n') && spans[at] == sqltext::TSQLSpan::Code;
  };
  std::vector<std::u32string> lines;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = i;
    while (end < text.size() && !lineEnd(end)) ++end;
    if (end > i || lines.empty()) lines.emplace_back(text.substr(i, end - i));
    i = end;
    if (text.substr(i, 2) == kLineEnd) {
      i += 2;
    } else if (i < text.size()) {
      ++i;
    }
  }
  return lines;
}

// Bracket depth and span of each character: clause words count only in code at depth 0.
struct CodeMap {
  CodeMap(std::u32string_view text, sqltext::TSQLDialect dialect)
      : spans(sqltext::SQLSpans(text, dialect)) {
    depth.resize(text.size());
    int d = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (spans[i] == sqltext::TSQLSpan::Code) {
        if (text[i] == U'(') ++d;
        if (text[i] == U')') --d;
      }
      depth[i] = d;
    }
  }
  // Code outside brackets; a bracket itself counts as inside.
  [[nodiscard]] bool TopLevel(std::size_t i) const {
    return spans[i] == sqltext::TSQLSpan::Code && depth[i] <= 0;
  }
  std::vector<sqltext::TSQLSpan> spans;
  std::vector<int> depth;  // after reading the character
};

// A keyword inside a name (SORTORDER, T.ORDER) is no keyword.
bool ContinuesName(char32_t c) { return c == U'.' || sqltext::IsNameChar(c); }

bool KeywordAt(std::u32string_view upper, std::size_t i, std::u32string_view keyword) {
  if (upper.substr(i, keyword.size()) != keyword || i + keyword.size() >= upper.size())
    return false;
  if (i > 0 && ContinuesName(upper[i - 1])) return false;
  const char32_t after = upper[i + keyword.size()];
  return after == U' ' || after == U'\r';
}

// Breaks a long clause after blanks and commas in code outside brackets, then joins
// the pieces into lines of at most kMaxClauseLine characters.
std::u32string Rewrap(std::u32string_view clause, sqltext::TSQLDialect dialect) {
  std::vector<std::u32string> pieces(1);
  const CodeMap map(clause, dialect);
  std::size_t sinceBreak = 0;
  for (std::size_t i = 0; i < clause.size(); ++i) {
    const char32_t c = clause[i];
    pieces.back().push_back(c);
    if (map.TopLevel(i) && (c == U' ' || c == U',') && sinceBreak > 5) {
      pieces.emplace_back();
      sinceBreak = 0;
    } else {
      ++sinceBreak;
    }
  }
  std::vector<std::u32string> lines(1);
  for (const std::u32string& piece : pieces) {
    if (!lines.back().empty() && lines.back().size() + piece.size() > kMaxClauseLine)
      lines.emplace_back();
    lines.back() += piece;
  }
  std::u32string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += kLineEnd;
    out += lines[i];
  }
  return out;
}

std::u32string ClauseKeyword(std::u32string_view clause) {
  std::size_t end = clause.find(U' ');
  if (end == std::u32string_view::npos) end = clause.find(U'\r');
  if (end == std::u32string_view::npos || end + 1 > kMaxKeywordEnd) end = clause.size();
  return sqltext::AsciiUpper(sqltext::Trim(clause.substr(0, end)));
}

int KeywordIndex(std::u32string_view keyword) {
  const auto& keywords = TSQLClauseSplitter::Keywords();
  for (std::size_t i = 0; i < keywords.size(); ++i)
    if (sqltext::ToCodePoints(keywords[i]) == keyword) return static_cast<int>(i);
  return -1;
}

}  // namespace

const std::vector<std::string>& TSQLClauseSplitter::Keywords() {
  static const std::vector<std::string> keywords = {"SELECT",  "FROM",  "WHERE", "GROUP BY",
                                                    "HAVING",  "UNION", "PLAN",  "ORDER",
                                                    "COMPUTE", "FOR",   "INTO"};
  return keywords;
}

std::u32string TSQLClauseSplitter::CurrentText() const {
  std::u32string text;
  for (const std::u32string& line : FLines) {
    text += line;
    text += kLineEnd;
  }
  return text;
}

std::string TSQLClauseSplitter::SQLClausesText() const {
  return sqltext::FromCodePoints(CurrentText());
}

void TSQLClauseSplitter::SplitSQLClauses(std::string_view text) {
  const std::u32string codePoints = sqltext::ToCodePoints(text);
  if (sqltext::Trim(codePoints).empty()) {
    FLastText.clear();
    FLines.clear();
    for (TSQLParseRec& clause : FClauses) clause = {};
    return;
  }
  std::vector<std::u32string> lines = LinesWithoutBlanks(codePoints, FDialect);
  std::u32string joined;
  for (const std::u32string& line : lines) joined += line + std::u32string(kLineEnd);
  if (joined == FLastText && !FLines.empty()) return;
  FLines = std::move(lines);
  FLastText = std::move(joined);
  IndexClauses();
}

void TSQLClauseSplitter::IndexClauses() {
  const std::u32string text = CurrentText();
  const std::u32string upper = sqltext::AsciiUpper(text);
  const auto& keywords = Keywords();
  std::vector<std::u32string> words;
  for (std::size_t k = 0; k < keywords.size(); ++k) {
    words.push_back(sqltext::ToCodePoints(keywords[k]));
    FClauses[k] = {0, 0, keywords[k]};
  }
  // Read from the text as written: dollar-quote tags tell letter case apart.
  const CodeMap map(text, FDialect);
  for (std::size_t i = 0; i + 1 < upper.size(); ++i) {
    if (!map.TopLevel(i)) continue;
    // Until SELECT is found nothing else is looked for.
    const std::size_t first = FClauses[0].A == 0 ? 0 : 1;
    const std::size_t last = FClauses[0].A == 0 ? 1 : words.size();
    for (std::size_t k = first; k < last; ++k) {
      if (FClauses[k].A != 0 || !KeywordAt(upper, i, words[k])) continue;
      const int position = static_cast<int>(i) + 1;
      for (TSQLParseRec& clause : FClauses)
        if (clause.A != 0 && clause.B == 0) clause.B = position - 1;
      FClauses[k].A = position;
      break;
    }
  }
  for (TSQLParseRec& clause : FClauses)
    if (clause.A != 0 && clause.B == 0) clause.B = static_cast<int>(upper.size());
  FIndexed = true;
}

bool TSQLClauseSplitter::OrderChoosesRows() const {
  const int order = KeywordIndex(U"ORDER");
  const int select = FClauses[0].A;
  if (FClauses[order].A == 0 || select == 0) return false;
  const std::u32string text = CurrentText();
  const std::u32string upper = sqltext::AsciiUpper(text);
  const CodeMap map(text, FDialect);
  // The words in code outside brackets after SELECT, each with its 0-based position.
  std::vector<std::pair<std::size_t, std::u32string>> words;
  for (std::size_t i = static_cast<std::size_t>(select) + 5; i < upper.size(); ++i) {
    if (!map.TopLevel(i) || !sqltext::IsNameChar(upper[i]) || ContinuesName(upper[i - 1])) continue;
    std::size_t end = i;
    while (end < upper.size() && sqltext::IsNameChar(upper[end])) ++end;
    words.emplace_back(i, upper.substr(i, end - i));
  }
  const auto is = [](const std::u32string& word, std::initializer_list<std::u32string_view> set) {
    return std::find(set.begin(), set.end(), word) != set.end();
  };
  if (!words.empty()) {
    const std::u32string& first = words[0].second;
    const std::u32string second = words.size() > 1 ? words[1].second : U"";
    if (is(first, {U"TOP", U"FIRST", U"SKIP"})) return true;
    if (is(first, {U"DISTINCT", U"ALL"}) && is(second, {U"TOP", U"FIRST", U"SKIP"})) return true;
    if (first == U"DISTINCT" && second == U"ON") return true;
  }
  const auto orderAt = static_cast<std::size_t>(FClauses[order].A - 1);
  return std::any_of(words.begin(), words.end(), [&](const auto& word) {
    return word.first > orderAt && is(word.second, {U"LIMIT", U"OFFSET", U"FETCH", U"ROWS"});
  });
}

void TSQLClauseSplitter::Store(std::u32string_view text) {
  FLines = LinesWithoutBlanks(text, FDialect);
  IndexClauses();
}

void TSQLClauseSplitter::ReplaceSQLClause(std::string_view clauseText) {
  if (!FIndexed) IndexClauses();
  FLastText.clear();
  std::u32string clause = sqltext::Trim(sqltext::ToCodePoints(clauseText));
  if (clause.size() > kMaxClauseLine) clause = Rewrap(clause, FDialect);
  const std::u32string keyword = ClauseKeyword(clause);
  const int k = KeywordIndex(keyword);
  if (k < 0) return;

  const TSQLParseRec& record = FClauses[k];
  const std::u32string text = CurrentText();
  if (clause.size() > keyword.size()) {
    if (record.A == 0) {
      InsertClause(k, clause);
      return;
    }
    std::u32string result = text.substr(0, record.A - 1);
    if (result.size() >= 2) result += kLineEnd;
    result += clause;
    result += kLineEnd;
    result += text.substr(std::min<std::size_t>(record.B, text.size()));
    Store(result);
  } else if (record.A != 0) {
    Store(text.substr(0, record.A - 1) + text.substr(std::min<std::size_t>(record.B, text.size())));
  }
}

void TSQLClauseSplitter::InsertSQLClause(std::string_view keyword, std::string_view clauseText) {
  if (!FIndexed) IndexClauses();
  const int k = KeywordIndex(sqltext::AsciiUpper(sqltext::Trim(sqltext::ToCodePoints(keyword))));
  if (k >= 0) InsertClause(k, sqltext::ToCodePoints(clauseText));
}

void TSQLClauseSplitter::InsertClause(int keyword, std::u32string_view clauseText) {
  for (int j = keyword - 1; j >= 0; --j) {
    const TSQLParseRec& earlier = FClauses[j];
    if (earlier.A == 0) continue;
    const std::u32string text = CurrentText();
    const auto at = std::min<std::size_t>(earlier.B, text.size());
    std::u32string result = text.substr(0, at);
    result += kLineEnd;
    result += clauseText;
    result += kLineEnd;
    result += text.substr(at);
    Store(result);
    return;
  }
}

}  // namespace imp
