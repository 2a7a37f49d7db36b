#include "common/UTF8.h"

#include <cstdint>

#include "rtl/Utf8.h"

namespace imp {

std::string UTF16ToUTF8Unitwise(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (const char16_t u : text) utf8::Append(out, u);
  return out;
}

std::u16string UTF8ToUTF16Unchecked(std::string_view bytes) {
  // Subtracted after summing the shifted bytes, one offset per number of following bytes.
  static constexpr std::uint32_t kOffsets[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                                0x03C82080u, 0xFA082080u, 0x82082080u};
  std::u16string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const int extra = lead < 0xC0   ? 0
                      : lead < 0xE0 ? 1
                      : lead < 0xF0 ? 2
                      : lead < 0xF8 ? 3
                      : lead < 0xFC ? 4
                                    : 5;
    if (i + extra >= bytes.size()) {
      out += u'\uFFFD';  // sequence cut short by the end of the input
      break;
    }
    std::uint32_t c = 0;
    for (int k = 0; k <= extra; ++k) {
      c += static_cast<unsigned char>(bytes[i + k]);
      if (k < extra) c <<= 6;
    }
    c -= kOffsets[extra];
    i += extra + 1;
    if (c <= 0xFFFF) {
      out += static_cast<char16_t>(c);
    } else if (c <= 0x7FFFFFFF) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += u'\uFFFD';
    }
  }
  return out;
}

}  // namespace imp
