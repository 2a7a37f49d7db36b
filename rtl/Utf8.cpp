/*
 * Converts between UTF-8 bytes, code points and UTF-16, and counts and cuts UTF-8 text by
 * characters. Decode is the one checked reader: IsValid, ToCodePoints and ToUtf16 each loop over
 * it. Those loops end because Decode advances pos by at least one byte on every call, and they map
 * its kInvalid to false or U+FFFD. Append is the one writer that Encode, FromCodePoints and
 * FromUtf16 share. Length, Offset and Head only tell lead bytes from continuation bytes and never
 * decode.
 */
#include "rtl/Utf8.h"

namespace imp::utf8 {

char32_t Decode(const std::string_view text, std::size_t& pos, const TDecode rules) {
  // Reads bytes relative to the current pos, as unsigned so the range tests below compare
  // 0x80..0xFF as values.
  const auto byte = [&](const std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  // Pattern and Blind accept any lead from C0 to F7. Strict and Loose leave out C0 and C1, which
  // only give long forms of ASCII, and F5..F7, which lie past U+10FFFF.
  const bool by_pattern = rules == TDecode::Pattern || rules == TDecode::Blind;
  if (lead < (by_pattern ? 0xC0 : 0xC2) || lead > (by_pattern ? 0xF7 : 0xF4)) {
    ++pos;
    return kInvalid;
  }
  // The length follows from the lead alone: C2 gives 2, E3 gives 3, F0 gives 4.
  const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // The second byte's range rules out long forms, surrogates and values past U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // Only Strict narrows the second byte's range, so E0 80 80 passes under Loose and Pattern. Under
  // Strict, ED A0 80 is refused because 0xA0 is above 0x9F.
  if (rules == TDecode::Strict) {
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  // A sequence cut off by the end of text is refused under every rule, Blind included; pos is
  // inside text here, so the subtraction cannot wrap.
  if (text.size() - pos < length) {
    ++pos;
    return kInvalid;
  }
  // Keeps the lead's payload bits: for length 3, 0x7F >> 3 = 0x0F, so lead E2 contributes 2.
  char32_t cp = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char b = byte(i);
    // A refused follower advances pos only past the lead, so the next call restarts at that
    // follower and each refused byte yields its own kInvalid.
    if (rules != TDecode::Blind && (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF))) {
      ++pos;
      return kInvalid;
    }
    // Worked example: for E2 82 AC, 2 << 6 | 0x02 = 0x82, then 0x82 << 6 | 0x2C = 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  pos += length;
  return cp;
}

char32_t DecodeGreedy(const std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos++]);
  int extra = 0;
  char32_t cp = lead;
  // F8..FF take the four-byte branch too and keep only their low three bits; stray followers
  // 80..BF fall through and stand for their own value.
  if (lead >= 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else if (lead >= 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if (lead >= 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  }
  // Stops at the first non-follower or at the end, so a cut sequence returns the bits gathered so
  // far: E2 82 followed by 'A' gives 0x82.
  for (; extra > 0 && pos < text.size() && IsContinuation(text[pos]); --extra)
    cp = (cp << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
  return cp;
}

bool IsValid(const std::string_view text, const TDecode rules) {
  for (std::size_t pos = 0; pos < text.size();)
    if (Decode(text, pos, rules) == kInvalid) return false;
  return true;
}

std::u32string ToCodePoints(const std::string_view text, const TDecode rules) {
  std::u32string out;
  // Decode yields at most one code point per byte, so the byte count bounds the output.
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t cp = Decode(text, pos, rules);
    out += cp == kInvalid ? U'\uFFFD' : cp;
  }
  return out;
}

void Append(std::string& out, const char32_t cp) {
  // The branch is chosen by the value's bit width: U+00E9 takes two bytes, 0xC0 | 3 = C3 and 0x80
  // | 0x29 = A9.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // Values D800..DFFF are encoded like any other three-byte value; FromUtf16 relies on this for
    // lone surrogates.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Encode(const char32_t cp) {
  std::string out;
  Append(out, cp);
  return out;
}

std::string FromCodePoints(const std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t cp : text) Append(out, cp);
  return out;
}

std::string FromUtf16(const std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // A high surrogate forms a pair only when a low surrogate follows it. Otherwise it goes to
    // Append unchanged, as a lone low surrogate does.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      // Worked example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and i skips the
      // low unit.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    Append(out, cp);
  }
  return out;
}

std::u16string Utf16Units(const std::string_view bytes, const bool big_endian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    // Worked example: bytes 41 00 give 0x0041 when read little-endian and 0x4100 when read
    // big-endian.
    units += static_cast<char16_t>(big_endian ? first << 8 | second : second << 8 | first);
  }
  return units;
}

std::u16string ToUtf16(const std::string_view text, const TDecode rules) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t cp = Decode(text, pos, rules);
    if (cp == kInvalid) cp = 0xFFFD;
    // Worked example: 0x1F600 - 0x10000 = 0xF600, which splits into 0xD800 + 0x3D = D83D and
    // 0xDC00 + 0x200 = DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::size_t Length(const std::string_view text) {
  std::size_t n = 0;
  // Counts ASCII and lead bytes, so a malformed sequence counts once by its lead and stray
  // followers count as nothing.
  for (const char c : text) n += IsContinuation(c) ? 0 : 1;
  return n;
}

std::size_t Offset(const std::string_view text, std::size_t index) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsContinuation(text[i])) continue;
    // Worked example: in 61 C3 A9 62 ("aéb"), index 2 skips A9 and returns 3.
    if (index == 0) return i;
    --index;
  }
  return text.size();
}

std::string_view Head(const std::string_view text, const std::size_t count) {
  // The cut falls just before the next character's first byte, so every sequence stays whole.
  return text.substr(0, Offset(text, count));
}

}  // namespace imp::utf8
