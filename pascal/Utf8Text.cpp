#include "pascal/Utf8Text.h"

#include "rtl/Utf8.h"

namespace imp::pascal {

void AppendCodePoint(std::string& out, std::int64_t cp) {
  if (cp < 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    out += '?';
  else
    utf8::Append(out, static_cast<char32_t>(cp));
}

std::string CodePointToString(std::int64_t cp) {
  std::string s;
  AppendCodePoint(s, cp);
  return s;
}

std::size_t CodePointCount(std::string_view s) { return utf8::Length(s); }

std::size_t ByteOffsetOf(std::string_view s, std::size_t index) { return utf8::Offset(s, index); }

std::int64_t DecodeAt(std::string_view s, std::size_t& offset) {
  return utf8::DecodeGreedy(s, offset);
}

std::int64_t SingleCodePoint(std::string_view s) {
  if (s.empty()) return -1;
  std::size_t offset = 0;
  const std::int64_t cp = DecodeAt(s, offset);
  return offset == s.size() ? cp : -1;
}

std::string SubstrCp(std::string_view s, std::size_t start, std::size_t count) {
  const std::string_view rest = s.substr(utf8::Offset(s, start));
  return std::string(utf8::Head(rest, count));
}

}  // namespace imp::pascal
