#pragma once
// Helpers shared by the fuzz targets: splitting one input into the parts a parser takes.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace imp::fuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The text before the first line feed (the whole text when there is none), and the rest.
inline std::string_view TakeLine(std::string_view& text) {
  const std::size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  return line;
}

}  // namespace imp::fuzz
