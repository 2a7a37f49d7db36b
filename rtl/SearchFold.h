#pragma once
// Case folding for searches and filters that ignore case: a..z and the accented Latin
// letters (Latin-1 and Latin Extended-A) fold to upper case. Names, tags and keywords fold
// a..z only (AsciiCase.h).
#include <string>
#include <string_view>

namespace imp {

// The UTF-8 text with every foldable letter in upper case; other bytes unchanged. The
// folded text has the same byte length, so positions found in it hold in the original.
std::string SearchFold(std::string_view text);

}  // namespace imp
