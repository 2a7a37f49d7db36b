#include "script/SQLText.h"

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
    const auto b = static_cast<unsigned char>(utf8[i]);
    const char32_t cp = utf8::Decode(utf8, i, utf8::TDecode::Strict);
    out.push_back(cp == utf8::kInvalid ? kEscapeBase + b : cp);
  }
  return out;
}

std::string FromCodePoints(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t c : text) {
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

}  // namespace imp::sqltext
