#include "rtl/Utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace imp {
namespace {

using utf8::TDecode;

struct DecodeCase {
  const char* name;
  std::string bytes;
  TDecode rules;
  std::u32string expected;  // U+FFFD where the rules refuse a byte
};

TEST(Utf8, DecodesUnderEachSetOfRules) {
  const std::vector<DecodeCase> cases = {
      {"one to four bytes", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", TDecode::Strict,
       U"a\u00E9\u20AC\U0001F600"},
      {"highest code point", "\xF4\x8F\xBF\xBF", TDecode::Strict, U"\U0010FFFF"},
      {"stray continuation byte", "a\x80z", TDecode::Strict, U"a\uFFFDz"},
      {"lead byte at the end", "a\xC3", TDecode::Strict, U"a\uFFFD"},
      {"four bytes cut after three", "\xF0\x9F\x98", TDecode::Strict, U"\uFFFD\uFFFD\uFFFD"},
      {"cut by an ASCII byte", "\xE2\x82z", TDecode::Strict, U"\uFFFD\uFFFDz"},
      {"overlong two bytes", "\xC0\xAF", TDecode::Strict, U"\uFFFD\uFFFD"},
      {"overlong three bytes", "\xE0\x80\xAF", TDecode::Strict, U"\uFFFD\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", TDecode::Strict, U"\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", TDecode::Strict, U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"byte FF", "\xFF", TDecode::Strict, U"\uFFFD"},
      {"loose passes an overlong three", "\xE0\x80\xAF", TDecode::Loose, U"\u002F"},
      {"loose passes a surrogate", "\xED\xA0\x80", TDecode::Loose, std::u32string(1, 0xD800)},
      {"loose refuses C0", "\xC0\xAF", TDecode::Loose, U"\uFFFD\uFFFD"},
      {"loose refuses F5", "\xF5\x80\x80\x80", TDecode::Loose, U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"loose checks followers", "\xC3z", TDecode::Loose, U"\uFFFDz"},
      {"pattern passes C0", "\xC0\xAF", TDecode::Pattern, U"\u002F"},
      {"pattern passes F7", "\xF7\xBF\xBF\xBF", TDecode::Pattern, std::u32string(1, 0x1FFFFF)},
      {"pattern refuses F8", "\xF8", TDecode::Pattern, U"\uFFFD"},
      {"pattern checks followers", "\xC3z", TDecode::Pattern, U"\uFFFDz"},
      {"blind takes any follower", "\xC3z", TDecode::Blind, U"\u00FA"},
      {"blind still needs the whole length", "\xE2\x82", TDecode::Blind, U"\uFFFD\uFFFD"},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf8::ToCodePoints(c.bytes, c.rules), c.expected);
    EXPECT_EQ(utf8::IsValid(c.bytes, c.rules), c.expected.find(U'\uFFFD') == std::u32string::npos);
  }
}

TEST(Utf8, GreedyDecodingTakesWhatACutSequenceHolds) {
  struct Case {
    const char* name;
    std::string bytes;
    char32_t expected;
    std::size_t consumed;
  };
  const std::vector<Case> cases = {
      {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4},
      {"cut by the end", "\xE2\x82", (0x2 << 6) | 0x02, 2},
      {"cut by an ASCII byte", "\xC3z", 0x03, 1},
      {"stray continuation byte", "\x80", 0x80, 1},
      {"byte FF", "\xFF\x80\x80\x80", 0x7 << 18, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t pos = 0;
    EXPECT_EQ(utf8::DecodeGreedy(c.bytes, pos), c.expected);
    EXPECT_EQ(pos, c.consumed);
  }
}

TEST(Utf8, EncodesOneToFourBytes) {
  struct Case {
    char32_t cp;
    std::string bytes;
  };
  const std::vector<Case> cases = {{0x24, "$"},
                                   {0x7F, "\x7F"},
                                   {0x80, "\xC2\x80"},
                                   {0x7FF, "\xDF\xBF"},
                                   {0x800, "\xE0\xA0\x80"},
                                   {0xFFFF, "\xEF\xBF\xBF"},
                                   {0x10000, "\xF0\x90\x80\x80"},
                                   {0x10FFFF, "\xF4\x8F\xBF\xBF"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.cp));
    EXPECT_EQ(utf8::Encode(c.cp), c.bytes);
    std::size_t pos = 0;
    EXPECT_EQ(utf8::Decode(c.bytes, pos, TDecode::Strict), c.cp);
    EXPECT_EQ(pos, c.bytes.size());
  }
}

TEST(Utf8, ConvertsUtf16PairsAndKeepsLoneSurrogates) {
  const std::u16string units = u"a\u00E9\U0001F600";
  const std::string bytes = "a\xC3\xA9\xF0\x9F\x98\x80";
  EXPECT_EQ(utf8::FromUtf16(units), bytes);
  EXPECT_EQ(utf8::ToUtf16(bytes, TDecode::Strict), units);
  EXPECT_EQ(utf8::FromUtf16(std::u16string(1, 0xD800)), "\xED\xA0\x80");
  EXPECT_EQ(utf8::ToUtf16("\x80", TDecode::Strict), u"\uFFFD");
}

TEST(Utf8, CountsAndCutsByCharacters) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a é € U+1F600
  struct Case {
    const char* name;
    std::string_view text;
    std::size_t count;
    std::string_view head;
  };
  const std::vector<Case> cases = {
      {"empty", "", 3, ""},
      {"none", text, 0, ""},
      {"one", text, 1, "a"},
      {"before the four-byte character", text, 3, "a\xC3\xA9\xE2\x82\xAC"},
      {"all", text, 4, text},
      {"more than all", text, 9, text},
      {"text cut inside a character", "a\xE2\x82", 1, "a"},
      {"keeps a cut character's bytes", "a\xE2\x82", 2, "a\xE2\x82"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf8::Head(c.text, c.count), c.head);
  }
  EXPECT_EQ(utf8::Length(text), 4u);
  EXPECT_EQ(utf8::Length("a\xE2\x82"), 2u);
  EXPECT_EQ(utf8::Length("\x80\x80"), 0u);
  EXPECT_EQ(utf8::Offset(text, 2), 3u);
  EXPECT_EQ(utf8::Offset(text, 9), text.size());
}

TEST(Utf8, CodePointHelpers) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a é € U+1F600
  EXPECT_EQ(utf8::ToCodePoints(text, TDecode::Loose), U"a\u00E9\u20AC\U0001F600");
  EXPECT_EQ(utf8::FromCodePoints(U"a\u00E9\u20AC\U0001F600"), text);
  EXPECT_EQ(utf8::Length(text), 4u);
  EXPECT_EQ(utf8::Offset(text, 2), 3u);
  EXPECT_EQ(utf8::Offset(text, 9), text.size());
  EXPECT_EQ(utf8::ToCodePoints("\xFF"
                               "a\xC3",
                               TDecode::Loose),
            U"\uFFFDa\uFFFD");
}

}  // namespace
}  // namespace imp
