#pragma once
// Where the /* */ comments and dollar quotes of an SQL text open and end, for the
// parameter-marker parser (UTF-8 bytes) and the script layer's lexers (code points). Free
// functions without state.
#include <cstddef>
#include <string_view>
#include <type_traits>

namespace imp {

// A character of a name or keyword: a..z, A..Z, 0..9, '_', '$' or anything beyond ASCII (in
// UTF-8 every byte of a multi-byte character is one).
template <typename Char>
constexpr bool IsSQLNameChar(Char c) {
  const auto u = static_cast<std::make_unsigned_t<Char>>(c);
  return u == '_' || u == '$' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') ||
         (u >= 'a' && u <= 'z') || u >= 0x80;
}

// The position after the closing mark of the /* */ comment that opens at text[i]; npos when
// it is not closed. Each mark's two characters are taken together: /*/ is still open. With
// nested (PostgreSQL) a /* inside opens another, so /*/*/ is still open too; the other
// databases end the comment at the first */.
template <typename Char>
std::size_t BlockCommentEnd(std::basic_string_view<Char> text, std::size_t i, bool nested) {
  std::size_t depth = 0;
  for (std::size_t j = i + 2; j + 1 < text.size(); ++j) {
    if (text[j] == Char('*') && text[j + 1] == Char('/')) {
      if (depth == 0) return j + 2;
      --depth;
      ++j;
    } else if (nested && text[j] == Char('/') && text[j + 1] == Char('*')) {
      ++depth;
      ++j;
    }
  }
  return std::basic_string_view<Char>::npos;
}

// The length of the PostgreSQL dollar-quote tag ($$ or $tag$, tag a name that starts with no
// digit) at text[i]; 0 when none starts there or the dollar stands inside a name
// (rdb$database, $1).
template <typename Char>
std::size_t DollarTagLength(std::basic_string_view<Char> text, std::size_t i) {
  if (i >= text.size() || text[i] != Char('$') || (i > 0 && IsSQLNameChar(text[i - 1]))) return 0;
  std::size_t end = i + 1;
  if (end < text.size() && text[end] >= Char('0') && text[end] <= Char('9')) return 0;
  while (end < text.size() && text[end] != Char('$') && IsSQLNameChar(text[end])) ++end;
  return end < text.size() && text[end] == Char('$') ? end + 1 - i : 0;
}

}  // namespace imp
