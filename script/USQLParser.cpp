#include "script/USQLParser.h"

#include <algorithm>
#include <array>
#include <utility>

#include "dac/SQLMarks.h"
#include "rtl/AsciiCase.h"
#include "rtl/Exception.h"
#include "script/SQLText.h"

namespace imp::usqlparser {
namespace {

struct SectionKeyword {
  std::string_view keyword;
  std::string_view completion;  // the word that completes the keyword
  std::int32_t extraTokens;
};

constexpr std::array<SectionKeyword, 11> kSections = {{
    {"insert", "into", 1},
    {"select", "", 0},
    {"update", "", 0},
    {"delete", "", 0},
    {"values", "", 0},
    {"from", "", 0},
    {"where", "", 0},
    {"group", "by", 1},
    {"having", "", 0},
    {"order", "by", 1},
    {"union", "", 0},
}};
constexpr int kInsert = 0;
constexpr int kOrder = 9;

// Words that end an ordering: the row limits and locking or hint clauses that may follow it.
constexpr std::array<std::string_view, 7> kAfterOrder = {"limit", "offset", "fetch", "rows",
                                                         "for",   "option", "with"};

int SectionIndex(std::string_view word) {
  for (std::size_t i = 0; i < kSections.size(); ++i)
    if (AsciiSameText(word, kSections[i].keyword)) return static_cast<int>(i);
  return -1;
}

bool IsTokenChar(char32_t c) {
  return c == U'$' || c == U'_' || (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') ||
         (c >= U'a' && c <= U'z');
}

bool IsOperatorChar(char32_t c) {
  return std::u32string_view(U"*+-/<=>|").find(c) != std::u32string_view::npos;
}

std::u32string Blanked(std::string_view text) { return U" " + sqltext::ToCodePoints(text) + U" "; }

}  // namespace

void TSQLParser::SetSQL(std::string_view sql) {
  SetText(sqltext::ToCodePoints(sql));
  FPos = 0;
}

void TSQLParser::SetDialect(sqltext::TSQLDialect dialect) {
  FDialect = dialect;
  FParsed = false;
}

void TSQLParser::SetText(std::u32string text) {
  FText = std::move(text);
  FSQL = sqltext::FromCodePoints(FText);
  FParsed = false;
}

void TSQLParser::Splice(std::int32_t from, std::int32_t to, std::u32string_view insert) {
  std::u32string text = FText.substr(0, from);
  text += insert;
  text += std::u32string_view(FText).substr(to);
  SetText(std::move(text));
}

void TSQLParser::Parse() {
  if (FParsed) return;
  std::vector<token_info> tokens;
  FPos = 0;
  for (token_info token = GetNextToken(); !token.token.empty(); token = GetNextToken())
    tokens.push_back(std::move(token));
  FTokenList = std::move(tokens);
  FParsed = true;
}

std::size_t TSQLParser::DollarTag(std::u32string_view text, std::int32_t start) const {
  return FDialect.DollarQuotes ? DollarTagLength(text, static_cast<std::size_t>(start)) : 0;
}

token_info TSQLParser::GetNextToken() {
  const auto n = static_cast<std::int32_t>(FText.size());
  const std::u32string_view text(FText);
  while (FPos < n && text[FPos] <= 32) ++FPos;
  if (FPos >= n) return {"", TTokenType::tkUnknown, n, n};

  const std::int32_t start = FPos;
  const char32_t c = text[start];
  const char32_t next = start + 1 < n ? text[start + 1] : 0;
  auto end = start + 1;
  TTokenType type = TTokenType::tkUnknown;
  const auto unterminated = [&] {
    FPos = n;
    throw Exception("Error parsing");
  };

  // Runs to the closing mark; a doubled mark inside is part of the token, and so is the
  // character after a backslash when escapes are read.
  const auto quoted = [&](char32_t mark, bool escapes) {
    for (;;) {
      if (end >= n) unterminated();
      if (escapes && text[end] == U'\\') {
        end += 2;
      } else if (text[end] != mark) {
        ++end;
      } else if (end + 1 < n && text[end + 1] == mark) {
        end += 2;
      } else {
        ++end;
        break;
      }
    }
  };

  if (c == U'\'') {
    // '' alone is the empty string; PostgreSQL's E'...' reads backslash escapes.
    type = TTokenType::tkString;
    quoted(U'\'', start > 0 && (text[start - 1] == U'E' || text[start - 1] == U'e') &&
                      (start < 2 || !IsTokenChar(text[start - 2])));
  } else if (const std::size_t tag = DollarTag(text, start); tag > 0) {
    // PostgreSQL's $tag$...$tag$ runs to the same tag, letter case included.
    type = TTokenType::tkString;
    const auto found = text.find(text.substr(start, tag), start + tag);
    if (found == std::u32string_view::npos) unterminated();
    end = static_cast<std::int32_t>(found + tag);
  } else if (c == U'"' || (c == U'[' && FDialect.BracketNames)) {
    // A quoted name is a name, never a keyword.
    type = TTokenType::tkToken;
    quoted(c == U'"' ? U'"' : U']', false);
  } else if (c == U'/' && next == U'*') {
    type = TTokenType::tkComment;
    const std::size_t length = sqltext::BlockCommentLength(text, start, FDialect.NestedComments);
    if (length == std::u32string_view::npos) unterminated();
    end = start + static_cast<std::int32_t>(length);
  } else if (c == U'-' && next == U'-') {
    type = TTokenType::tkComment;
    const auto found = text.find(U"\r\n", start + 2);
    if (found == std::u32string_view::npos) unterminated();
    end = static_cast<std::int32_t>(found + 2);
  } else if (IsOperatorChar(c)) {
    type = TTokenType::tkOperator;
    if (next == U'>' || next == U'|') ++end;
  } else if (c == U'.') {
    type = TTokenType::tkPoint;
  } else if (c == U',') {
    type = TTokenType::tkComma;
  } else if (IsTokenChar(c)) {
    type = TTokenType::tkToken;
    while (end < n && IsTokenChar(text[end])) ++end;
  } else if (c == U'(' || c == U')') {
    type = TTokenType::tkBracket;
  }
  FPos = end;
  return {sqltext::FromCodePoints(text.substr(start, end - start)), type, start, end};
}

section_info TSQLParser::GetSectionInfo(std::string_view section) {
  Parse();
  const int a = SectionIndex(section);
  if (a < 0) throw Exception("invalid section");

  section_info info;
  const auto count = static_cast<std::int32_t>(FTokenList.size());
  const auto comment = [&](std::int32_t i) {
    return FTokenList[i].token_type == TTokenType::tkComment;
  };
  std::int32_t depth = 0;
  std::int32_t start = -1;
  std::int32_t previous = -1;  // the last token before i that is no comment
  for (std::int32_t i = 0; i < count; previous = comment(i) ? previous : i, ++i) {
    const std::string& word = FTokenList[i].token;
    if (word == "(") ++depth;
    if (word == ")") --depth;
    if (depth != 0) continue;
    if (AsciiSameText(word, kSections[a].keyword)) {
      // The completing words follow, comments aside.
      start = i;
      for (std::int32_t extra = kSections[a].extraTokens; extra > 0 && start < count;) {
        if (++start < count && !comment(start)) --extra;
      }
      continue;
    }
    // The completing word belongs to the keyword and never ends its clause.
    if (start < 0 || i <= start) continue;
    const int k = SectionIndex(word);
    if (k >= a && k != kInsert) {
      info = {FTokenList[start].p2, FTokenList[i].p1, start, i};
      return info;
    }
    // A row limit or a locking clause ends the ordering; the same word right after "by", a
    // comma or an operator is part of it (a column named rows).
    const TTokenType before = FTokenList[previous].token_type;
    if (a == kOrder && previous != start && before != TTokenType::tkComma &&
        before != TTokenType::tkOperator &&
        std::any_of(kAfterOrder.begin(), kAfterOrder.end(),
                    [&](std::string_view w) { return AsciiSameText(word, w); })) {
      info = {FTokenList[start].p2, FTokenList[i].p1, start, i};
      return info;
    }
  }
  // A keyword that ends the text (order without by) has no body.
  if (start >= 0 && start < count && depth == 0)
    info = {FTokenList[start].p2, FTokenList.back().p2, start, count - 1};
  return info;
}

std::string TSQLParser::GetSection(std::string_view section) {
  const section_info info = GetSectionInfo(section);
  if (info.p1 < 0) return "";
  return sqltext::FromCodePoints(std::u32string_view(FText).substr(info.p1, info.p2 - info.p1));
}

bool TSQLParser::ChangeSection(std::string_view section, std::string_view newSection) {
  const section_info info = GetSectionInfo(section);
  if (info.p1 < 0) return false;
  Splice(info.p1, info.p2, Blanked(newSection));
  return true;
}

bool TSQLParser::AddToSection(std::string_view section, std::string_view newSection) {
  const section_info info = GetSectionInfo(section);
  if (info.p1 < 0) return false;
  Splice(info.p2, info.p2, Blanked(newSection));
  return true;
}

bool TSQLParser::DeleteSection(std::string_view section) {
  const section_info info = GetSectionInfo(section);
  if (info.p1 < 0) return false;
  // Back over the completing words, comments aside, to the keyword.
  std::int32_t keyword = info.idx1;
  for (std::int32_t extra = kSections[SectionIndex(section)].extraTokens; extra > 0;) {
    if (FTokenList[--keyword].token_type != TTokenType::tkComment) --extra;
  }
  Splice(FTokenList[keyword].p1, info.p2, U"");
  return true;
}

bool TSQLParser::AddSection(std::string_view section, std::string_view newSection) {
  if (GetSectionInfo(section).p1 >= 0) return false;
  const int a = SectionIndex(section);
  std::string keywordText(kSections[a].keyword);
  if (!kSections[a].completion.empty()) keywordText += " " + std::string(kSections[a].completion);
  for (int j = a - 1; j >= 0; --j) {
    const section_info earlier = GetSectionInfo(kSections[j].keyword);
    if (earlier.p1 < 0) continue;
    std::u32string insert =
        U"  " + sqltext::ToCodePoints(keywordText) + U" " + sqltext::ToCodePoints(newSection);
    // Keep the new clause apart from a keyword that follows it directly.
    if (earlier.p2 < static_cast<std::int32_t>(FText.size()) && FText[earlier.p2] > 32)
      insert += U" ";
    Splice(earlier.p2, earlier.p2, insert);
    return true;
  }
  return false;
}

bool TSQLParser::ChangeCommand(const std::vector<std::string>& oldWords,
                               const std::vector<std::string>& newWords) {
  Assert(oldWords.size() == newWords.size(), "ChangeCommand: word lists differ in length");
  Parse();
  std::u32string text = FText;
  std::int32_t grown = 0;
  bool changed = false;
  for (const token_info& token : FTokenList) {
    for (std::size_t j = 0; j < oldWords.size(); ++j) {
      if (!AsciiSameText(token.token, oldWords[j])) continue;
      const std::u32string word = sqltext::ToCodePoints(newWords[j]);
      text.replace(token.p1 + grown, token.p2 - token.p1, word);
      grown += static_cast<std::int32_t>(word.size()) - (token.p2 - token.p1);
      changed = true;
      break;
    }
  }
  SetText(std::move(text));
  return changed;
}

}  // namespace imp::usqlparser
