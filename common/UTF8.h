#pragma once
// Conversion between 16-bit strings and UTF-8 byte strings with the system's own rules
// (each UTF-16 unit encoded alone), as its settings and digest helpers convert. Code points
// and plain UTF-8 work live in rtl/Utf8.h. Pure functions.
#include <string>
#include <string_view>

namespace imp {

// Each UTF-16 unit becomes one to three bytes; surrogates are encoded one by one (CESU-8).
std::string UTF16ToUTF8Unitwise(std::u16string_view text);
// Lead bytes decide the length (up to six bytes, no check of the following bytes); values
// above U+FFFF become surrogate pairs, values above 0x7FFFFFFF U+FFFD. A sequence cut short
// by the end of the input becomes U+FFFD.
std::u16string UTF8ToUTF16Unchecked(std::string_view bytes);

}  // namespace imp
