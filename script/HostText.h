#pragma once
// Small text helpers of the script host and the log writers: Delphi's Trim on UTF-8.
// Pure functions.
#include <cstddef>
#include <string>
#include <string_view>

namespace imp::hosttext {

// Drops the characters up to the blank (code 32 or below) at both ends.
inline std::string Trim(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return std::string(text.substr(begin, end - begin));
}

}  // namespace imp::hosttext
