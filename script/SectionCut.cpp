#include "script/SectionCut.h"

#include <cctype>

#include "common/TagSections.h"
#include "rtl/AsciiCase.h"
#include "rtl/Utf8.h"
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

bool IdentifierChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) != 0 || c == '_' || c == '$' || u >= 0x80;
}

}  // namespace

std::string ReplaceIdentifier(std::string_view text, std::string_view name, std::string_view to) {
  if (name.empty()) return std::string(text);
  const std::string haystack = AsciiUpper(text);
  const std::string needle = AsciiUpper(name);
  std::string result;
  std::size_t from = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1)) {
    const std::size_t end = at + needle.size();
    if ((at > 0 && IdentifierChar(text[at - 1])) ||
        (end < text.size() && IdentifierChar(text[end])))
      continue;
    result.append(text.substr(from, at - from)).append(to);
    from = end;
  }
  return result.append(text.substr(from));
}

}  // namespace imp
