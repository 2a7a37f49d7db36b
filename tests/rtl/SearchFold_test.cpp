#include "rtl/SearchFold.h"

#include <gtest/gtest.h>

namespace imp {
namespace {

TEST(SearchFold, FoldsAsciiAndAccentedLatinLetters) {
  struct Case {
    const char* text;
    const char* folded;
  };
  for (const Case& c : {Case{"coração", "CORAÇÃO"}, Case{"CORAÇÃO", "CORAÇÃO"},
                        Case{"àéîõüýÿ", "ÀÉÎÕÜÝŸ"}, Case{"ąčęłńőšžŀ", "ĄČĘŁŃŐŠŽĿ"},
                        // No upper case of its own, outside the range, or no letter.
                        Case{"ß÷ĸ€ x1", "ß÷ĸ€ X1"}, Case{"a\xC3", "A\xC3"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SearchFold(c.text), c.folded);
  }
}

}  // namespace
}  // namespace imp
