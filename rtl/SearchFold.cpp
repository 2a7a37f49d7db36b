#include "rtl/SearchFold.h"

namespace imp {
namespace {

// Upper case of a code point below U+0180; one that has none in that range stays.
char32_t UpperLatin(char32_t c) {
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  const bool oddLower = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
  const bool evenLower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
  if ((oddLower && c % 2 == 1) || (evenLower && c % 2 == 0)) return c - 1;
  return c;
}

}  // namespace

std::string SearchFold(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto lead = static_cast<unsigned char>(out[i]);
    if (lead >= 'a' && lead <= 'z') {
      out[i] = static_cast<char>(lead - 32);
      continue;
    }
    // Two-byte sequences of U+00C0 to U+017F.
    if (lead < 0xC3 || lead > 0xC5 || i + 1 >= out.size()) continue;
    const auto next = static_cast<unsigned char>(out[i + 1]);
    if ((next & 0xC0) != 0x80) continue;
    const char32_t c = (static_cast<char32_t>(lead & 0x1F) << 6) | (next & 0x3F);
    const char32_t upper = UpperLatin(c);
    out[i] = static_cast<char>(0xC0 | (upper >> 6));
    out[i + 1] = static_cast<char>(0x80 | (upper & 0x3F));
    ++i;
  }
  return out;
}

}  // namespace imp
