#pragma once
// Reading conversion-script texts in tests: a tagged element, the script blocks that prepare
// work tables, and the nominal width of a fixed record template.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace imp::testing_script {

// The text between <tag> and </tag>, untrimmed; searched from `from`.
inline std::string_view Element(std::string_view text, std::string_view tag,
                                std::size_t from = 0) {
  const std::string open = "<" + std::string(tag) + ">";
  const std::string close = "</" + std::string(tag) + ">";
  const std::size_t b = text.find(open, from);
  const std::size_t e = b == text.npos ? b : text.find(close, b);
  if (e == text.npos) {
    ADD_FAILURE() << "no element " << tag;
    return {};
  }
  return text.substr(b + open.size(), e - b - open.size());
}

// The script blocks that prepare a work table; the others check the limits of the import
// format (the export tests run those).
inline std::vector<std::string> WorkTableBlocks(std::string_view text) {
  std::vector<std::string> blocks;
  for (std::size_t at = text.find("<SCRIPT>"); at != text.npos;
       at = text.find("<SCRIPT>", at + 1)) {
    const std::string_view block = Element(text, "SCRIPT", at);
    if (block.find("TableExist(") != block.npos) blocks.emplace_back(block);
  }
  return blocks;
}

// Width of a fixed record when every spec takes its nominal width ("[sNAME:-40.40]" is 40).
inline std::size_t NominalWidth(std::string_view tpl) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < tpl.size(); ++i) {
    if (tpl[i] != '[') {
      ++width;
      continue;
    }
    const std::size_t colon = tpl.find(':', i);
    const std::size_t end = tpl.find(']', i);
    std::size_t j = colon + 1 + (tpl[colon + 1] == '-' ? 1 : 0);
    std::size_t w = 0;
    for (; j < end && tpl[j] >= '0' && tpl[j] <= '9'; ++j) w = w * 10 + (tpl[j] - '0');
    width += w;
    i = end;
  }
  return width;
}

}  // namespace imp::testing_script
