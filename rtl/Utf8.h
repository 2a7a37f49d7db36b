#pragma once
// UTF-8 code points: decoding under a stated set of rules, encoding, counting and cutting
// by characters. The one home of this work for every layer. Pure functions, thread-safe.
#include <cstddef>
#include <string>
#include <string_view>

namespace imp::utf8 {

// What Decode answers for bytes its rules refuse.
inline constexpr char32_t kInvalid = 0xFFFFFFFF;

[[nodiscard]] constexpr bool IsContinuation(const char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// How strictly a sequence must be formed. Every rule needs the whole sequence before the end.
enum class TDecode {
  Strict,   // well-formed only: shortest form, no surrogates, nothing past U+10FFFF
  Loose,    // lead bytes C2..F4 and 10xxxxxx followers; long forms and surrogates pass
  Pattern,  // the lead byte's bit pattern (C0..F7) sets the length; 10xxxxxx followers
  Blind,    // the lead byte's bit pattern sets the length; followers are not looked at
};

// Decodes the code point at text[pos] and advances past it. A sequence the rules refuse
// advances one byte and answers kInvalid. pos must be inside text.
[[nodiscard]] char32_t Decode(std::string_view text, std::size_t& pos, TDecode rules);
// The interpreter's reading: lead byte F0..FF four bytes, E0.. three, C0.. two, any other
// byte stands alone for its value; followers are taken while they are 10xxxxxx, so a cut
// sequence gives what it holds. Never refuses; advances at least one byte.
[[nodiscard]] char32_t DecodeGreedy(std::string_view text, std::size_t& pos);
// Every sequence accepted under the rules.
[[nodiscard]] bool IsValid(std::string_view text, TDecode rules);
// The code points of text; what the rules refuse becomes U+FFFD, one a byte.
[[nodiscard]] std::u32string ToCodePoints(std::string_view text, TDecode rules);

// Appends the one- to four-byte form of cp; the caller rules out what it cannot encode.
void Append(std::string& out, char32_t cp);
[[nodiscard]] std::string Encode(char32_t cp);
[[nodiscard]] std::string FromCodePoints(std::u32string_view text);
// UTF-16 to UTF-8: a surrogate pair becomes one code point, a lone surrogate is encoded alone.
[[nodiscard]] std::string FromUtf16(std::u16string_view text);
// Bytes as UTF-16 code units, two bytes each in the given order; an odd last byte is left out.
[[nodiscard]] std::u16string Utf16Units(std::string_view bytes, bool big_endian);
// UTF-8 to UTF-16; what the rules refuse becomes U+FFFD, one a byte.
[[nodiscard]] std::u16string ToUtf16(std::string_view text, TDecode rules);

// Number of characters: the bytes that are not continuation bytes.
[[nodiscard]] std::size_t Length(std::string_view text);
// Byte offset of the character with the 0-based index; text's size when beyond its end.
[[nodiscard]] std::size_t Offset(std::string_view text, std::size_t index);
// The first count characters of text (all of it when shorter); never cuts a character.
[[nodiscard]] std::string_view Head(std::string_view text, std::size_t count);

}  // namespace imp::utf8
