#include "common/TagSections.h"

#include <array>
#include <cstddef>
#include <utility>

#include "rtl/AsciiCase.h"
#include "rtl/Exception.h"
#include "rtl/Utf8.h"

namespace imp {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Horspool over any character type; the shift table is indexed by the low 8 bits, so
// characters sharing a low byte share the smallest shift. 0-based; kNone when not found.
template <typename CharT>
std::size_t Horspool(std::basic_string_view<CharT> pattern, std::basic_string_view<CharT> text,
                     std::size_t from) {
  const std::size_t m = pattern.size();
  if (m == 0) return 0;
  std::array<std::size_t, 256> shift;
  shift.fill(m);
  for (std::size_t i = 0; i + 1 < m; ++i) shift[pattern[i] & 0xFF] = m - 1 - i;
  std::size_t e = from + m - 1;
  while (e < text.size()) {
    std::size_t k = 0;
    while (k < m && pattern[m - 1 - k] == text[e - k]) ++k;
    if (k == m) return e - m + 1;
    e += shift[text[e] & 0xFF];
  }
  return kNone;
}

// The tags and the upper-cased text of one call, searched by byte offsets.
struct TTagSearch {
  std::string text;
  std::string open;
  std::string close;
  std::size_t from;  // byte offset of the caller's start

  TTagSearch(std::string_view t, std::string_view tag, int start)
      : text(AsciiUpper(t)),
        open("<" + AsciiUpper(tag) + ">"),
        close("</" + AsciiUpper(tag) + ">"),
        from(utf8::Offset(t, start < 1 ? 0 : static_cast<std::size_t>(start - 1))) {}

  std::size_t Find(const std::string& pattern, std::size_t at) const {
    return Horspool<char>(pattern, text, at);
  }
};

int CodePointPos(std::string_view text, std::size_t byte_offset) {
  return static_cast<int>(utf8::Length(text.substr(0, byte_offset))) + 1;
}

[[noreturn]] void RaiseParseError(std::string_view text, std::string_view tag, int start) {
  throw Exception("Error parsing SQL: \r\n" + std::string(text) + "\r\n" +
                  "ID: " + std::string(tag) + "\r\n" + "Position: " + std::to_string(start));
}

std::string_view TrimControls(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
  return s;
}

// Byte offset and byte length of the section; raises the parse error.
std::pair<std::size_t, std::size_t> LocateSection(std::string_view text, std::string_view tag,
                                                  int start) {
  const TTagSearch s(text, tag, start);
  const std::size_t b = s.Find(s.open, s.from);
  if (b == kNone || s.Find(s.close, b) == kNone) RaiseParseError(text, tag, start);
  // Walk the tag occurrences in order; only tags of this name count.
  int depth = 1;
  std::size_t p = b;
  std::size_t next_open = s.Find(s.open, p + 1);
  std::size_t next_close = s.Find(s.close, p + 1);
  while (next_close != kNone) {
    if (next_open != kNone && next_open < next_close) {
      ++depth;
      p = next_open;
      next_open = s.Find(s.open, p + 1);
      continue;
    }
    p = next_close;
    if (--depth == 0) return {b, p + s.close.size() - b};
    next_close = s.Find(s.close, p + 1);
  }
  RaiseParseError(text, tag, start);
}

}  // namespace

int BMHSearch(std::u32string_view pattern, std::u32string_view text, int start) {
  if (pattern.empty()) return 1;
  const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start - 1);
  const std::size_t found = Horspool<char32_t>(pattern, text, from);
  return found == kNone ? 0 : static_cast<int>(found) + 1;
}

bool TagExists(std::string_view text, std::string_view tag, int start) {
  const TTagSearch s(text, tag, start);
  const std::size_t b = s.Find(s.open, s.from);
  if (b == kNone) return false;
  if (s.Find(s.close, b) == kNone) {
    throw Exception("Tag \"</" + std::string(tag) + ">\" not found.");
  }
  return true;
}

TSectionPos GetSectionPos(std::string_view text, std::string_view tag, int start) {
  const auto [offset, length] = LocateSection(text, tag, start);
  TSectionPos pos;
  pos.LeftPos = CodePointPos(text, offset);
  pos.Section = std::string(text.substr(offset, length));
  pos.Count = static_cast<int>(utf8::Length(pos.Section));
  pos.SectionName = std::string(tag);
  return pos;
}

std::string GetSectionText(std::string_view text, std::string_view tag, int start) {
  if (!TagExists(text, tag, start)) return {};
  const auto [offset, length] = LocateSection(text, tag, start);
  const std::size_t open = tag.size() + 2;
  const std::size_t close = tag.size() + 3;
  return std::string(TrimControls(text.substr(offset + open, length - open - close)));
}

bool DeleteTagSection(std::string& text, std::string_view tag, int start) {
  if (!TagExists(text, tag, start)) return false;
  const auto [offset, length] = LocateSection(text, tag, start);
  text.erase(offset, length);
  return true;
}

}  // namespace imp
