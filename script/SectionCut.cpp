#include "script/SectionCut.h"

#include <initializer_list>

#include "common/TagSections.h"
#include "rtl/Utf8.h"
#include "script/SQLText.h"
#include "script/Script.h"

namespace imp {

std::string CutTagSection(std::string& text, std::string_view tag) {
  if (!TagExists(text, tag)) return {};
  const TSectionPos pos = GetSectionPos(text, tag);
  const std::size_t from = utf8::Offset(text, static_cast<std::size_t>(pos.LeftPos - 1));
  const std::size_t to = utf8::Offset(text, static_cast<std::size_t>(pos.LeftPos - 1 + pos.Count));
  std::string section = text.substr(from, to - from);
  text.erase(from, to - from);
  return section;
}

std::string ReplaceTextIgnoreCase(std::string_view text, std::string_view from,
                                  std::string_view to) {
  if (from.empty()) return std::string(text);
  return script::TScript::StrReplace(text, from, to, true, true);
}

namespace {

// A tag <TAG>, </TAG> or <\TAG> of the sections a query text holds; length 0 when none.
struct TTag {
  std::size_t length = 0;
  std::u32string_view word;
  bool closing = false;
};

TTag TagAt(std::u32string_view upper, std::size_t i) {
  if (upper[i] != U'<') return {};
  std::size_t at = i + 1;
  const bool closing = at < upper.size() && (upper[at] == U'/' || upper[at] == U'\\');
  if (closing) ++at;
  for (const std::u32string_view word : {U"SQL", U"NAME", U"CODE", U"SCRIPT"}) {
    if (upper.substr(at, word.size()) == word && upper.substr(at + word.size(), 1) == U">")
      return {at + word.size() + 1 - i, word, closing};
  }
  return {};
}

}  // namespace

std::string ReplaceIdentifier(std::string_view text, std::string_view name, std::string_view to,
                              sqltext::TSQLDialect dialect) {
  if (name.empty()) return std::string(text);
  const std::u32string source = sqltext::ToCodePoints(text);
  const std::u32string upper = sqltext::AsciiUpper(source);
  const std::u32string needle = sqltext::AsciiUpper(sqltext::ToCodePoints(name));
  const std::u32string replacement = sqltext::ToCodePoints(to);
  const auto wordAt = [&](std::size_t i) {
    const std::size_t end = i + needle.size();
    return upper.compare(i, needle.size(), needle) == 0 &&
           (i == 0 || !sqltext::IsNameChar(source[i - 1])) &&
           (end >= source.size() || !sqltext::IsNameChar(source[end]));
  };
  std::u32string result;
  sqltext::TSQLLexer lexer(dialect);
  std::u32string_view script;  // the tag of the open CODE or SCRIPT block, if any
  for (std::size_t i = 0; i < source.size();) {
    if (const TTag tag = TagAt(upper, i); tag.length > 0) {
      if (!script.empty()) {
        if (tag.closing && tag.word == script) script = {};
      } else if (tag.word == U"SQL") {
        lexer.Reset();
      } else if (!tag.closing && (tag.word == U"CODE" || tag.word == U"SCRIPT")) {
        script = tag.word;
      }
      result.append(source, i, tag.length);
      i += tag.length;
      continue;
    }
    const bool code = !script.empty() || lexer.Step(source, i) == sqltext::TSQLSpan::Code;
    if (!code || !wordAt(i)) {
      result += source[i++];
      continue;
    }
    result += replacement;
    // The rest of the name is code too; the lexer reads it without changing its state.
    for (const std::size_t end = i + needle.size(); ++i < end;)
      if (script.empty()) lexer.Step(source, i);
  }
  return sqltext::FromCodePoints(result);
}

}  // namespace imp
