#include "common/UTF8.h"

#include <gtest/gtest.h>

#include <random>

namespace imp {
namespace {

TEST(UTF8, EncodesEachUnitOnItsOwn) {
  struct Case {
    const char* name;
    std::u16string text;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", u"", ""},
      {"ascii", u"Az", "Az"},
      {"two bytes", u"\u00E9", "\xC3\xA9"},
      {"three bytes", u"\u20AC", "\xE2\x82\xAC"},
      {"surrogates one by one", u"\U0001F600", "\xED\xA0\xBD\xED\xB8\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UTF16ToUTF8Unitwise(c.text), c.bytes);
    EXPECT_EQ(UTF8ToUTF16Unchecked(c.bytes), c.text);
  }
}

TEST(UTF8, DecodesLikeTheReferenceConverter) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {"four bytes to a pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"stray continuation byte", "\xA9", u"\u00A9"},
      {"cut short", "a\xE2\x82", u"a\uFFFD"},
      {"value above 0x7FFFFFFF", "\xFE\x80\x80\x80\x80\x80", u"\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UTF8ToUTF16Unchecked(c.bytes), c.text);
  }
}

TEST(UTF8, RoundTripsEveryUnitSequence) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> unit(0, 0xFFFF);
  for (int round = 0; round < 200; ++round) {
    std::u16string s(static_cast<std::size_t>(round % 17), u'\0');
    for (char16_t& u : s) u = static_cast<char16_t>(unit(rng));
    ASSERT_EQ(UTF8ToUTF16Unchecked(UTF16ToUTF8Unitwise(s)), s);
  }
}

}  // namespace
}  // namespace imp
