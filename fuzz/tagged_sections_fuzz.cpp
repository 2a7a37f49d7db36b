// Tagged sections: the first line is the tag, the rest the script text.
#include <exception>
#include <string>

#include "common/TagSections.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = imp::fuzz::AsText(data, size);
  const std::string_view tag = imp::fuzz::TakeLine(text);
  for (const int start : {1, 0, 7}) {
    try {
      if (!imp::TagExists(text, tag, start)) continue;
      (void)imp::GetSectionPos(text, tag, start);
      (void)imp::GetSectionText(text, tag, start);
      std::string copy(text);
      (void)imp::DeleteTagSection(copy, tag, start);
    } catch (const std::exception&) {
    }
  }
  return 0;
}
