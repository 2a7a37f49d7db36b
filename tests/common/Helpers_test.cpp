#include "common/Helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TempDir.h"
#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "rtl/StringList.h"

namespace imp {
namespace {

TEST(Helpers, VersionComesFromTheProjectVersion) {
  EXPECT_EQ(GetAppVersion().substr(0, 7), "1.0.1.7");
}

TEST(Helpers, TextPredicates) {
  struct Case {
    const char* text;
    bool expected;
  };
  const Case cases[] = {{"T", true},    {"t", false}, {"TRUE", true}, {"true", true},
                        {"TrUe", true}, {"1", false}, {"", false},    {"true ", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsTrueText(c.text), c.expected);
  }
  EXPECT_TRUE(BoolOfInt(-1));
  EXPECT_FALSE(BoolOfInt(0));
  EXPECT_EQ(RemoveBlanks(std::string("a b\tc\r\nd\0e", 11)), "abcde");
}

TEST(Helpers, IncludeBackslashAppendsThePathDelimiter) {
  EXPECT_EQ(IncludeBackslash(""), "");
  EXPECT_EQ(IncludeBackslash("/tmp"), "/tmp/");
  EXPECT_EQ(IncludeBackslash("/tmp/"), "/tmp/");
}

TEST(Helpers, TolerantStrToFloat) {
  TFormatSettingsGuard guard;
  FormatSettings().DecimalSeparator = ',';
  FormatSettings().ThousandSeparator = '.';
  struct Case {
    const char* text;
    double expected;
  };
  // A minus before the first digit keeps its sign through the reduction.
  const Case cases[] = {{"1.234,5", 1234.5},
                        {"-1.234,5", -1234.5},
                        {"-2,5", -2.5},
                        {"EUR -1.234,5", -1234.5},
                        {"1.234,5-", 1234.5},
                        {"12,5 EUR", 12.5},
                        {"- ", 0},
                        {"abc", 0},
                        {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(TolerantStrToFloat(c.text), c.expected);
  }
}

TEST(Helpers, ISODates) {
  TFormatSettingsGuard guard;
  FormatSettings().TimeSeparator = ':';
  const TDateTime jan31 = EncodeDate(2013, 1, 31);
  const TDateTime ten05 = EncodeTime(10, 5, 0, 0);
  struct Case {
    const char* text;
    TDateTime expected;
    bool is_iso;
  };
  const Case cases[] = {
      {"2013-01-31", jan31, true},
      {"2013-01-31T10:05:00", jan31 + ten05, true},
      {"20130131T10:05:00", jan31 + ten05, true},
      {"10:05:00", ten05, true},
      {"T10:05:00", ten05, false},
      {"00000000", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(ISOToDateTime(c.text), c.expected);
    EXPECT_EQ(IsISODateTime(c.text), c.is_iso);
  }
  for (const char* text :
       {"2013-02-30", "2013-01-31 10:05:00", "2013-01", "x", "2013-01-31T25:00:00"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(IsISODateTime(text));
  }
  try {
    ISOToDateTime("2013-01");
    FAIL() << "nothing raised";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.ClassName(), "Exception");
    EXPECT_STREQ(e.what(), "Invaild ISO DateTime format: 2013-01.");
  }
  EXPECT_THROW(ISOToDateTime("2013-02-30"), EConvertError);

  EXPECT_EQ(DateTimeToISO('\0', jan31 + ten05), "20130131T10:05:00");
  EXPECT_EQ(DateTimeToISO('-', jan31 + ten05), "2013-01-31T10:05:00");
}

TEST(Helpers, DecodeXMLEntitiesDecodesOnce) {
  EXPECT_EQ(DecodeXMLEntities("&amp;lt;"), "&lt;");
  EXPECT_EQ(DecodeXMLEntities("&lt;a&gt; &quot;b&quot; &apos;c&apos; &amp;"), "<a> \"b\" 'c' &");
}

TEST(Helpers, XMLToJSON) {
  struct Case {
    const char* name;
    const char* xml;
    const char* json;
  };
  const Case cases[] = {
      {"array, null, sorted lower-cased keys", "<A><Zed>1</Zed><b>2</b><B>3</B><c></c></A>",
       "{\r\n\"a\" : \r\n{\r\n\"b\" : [ \r\n\"2\"\r\n,\r\n\"3\"\r\n]\r\n,\r\n\"c\" : \r\nnull\r\n,"
       "\r\n\"zed\" : \r\n\"1\"\r\n}\r\n}"},
      {"single value", "<v>x</v>", "{\r\n\"v\" : \r\n\"x\"\r\n}"},
      {"nothing", "   ", ""},
      {"quotes, backslashes and control characters escaped", "<v>a\"b\\c\td\x01z\x1F\x7F</v>",
       "{\r\n\"v\" : \r\n\"a\\\"b\\\\c\\td\\u0001z\\u001f\x7F\"\r\n}"},
      {"line breaks escaped", "<v>a\r\nb</v>", "{\r\n\"v\" : \r\n\"a\\r\\nb\"\r\n}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(XMLToJSON(c.xml), c.json);
  }
  EXPECT_THROW(XMLToJSON("<a>1</b>"), Exception);
}

TEST(Helpers, DarkenColor) {
  EXPECT_EQ(DarkenColor(0xF0F0F0, 1), 0xEEEEEEu);   // 240 - round(2.4)
  EXPECT_EQ(DarkenColor(0x0000FF, 50), 0x00007Fu);  // 255 - 128: 127.5 rounds to even
  EXPECT_EQ(DarkenColor(0x123456, 0), 0x123456u);
  EXPECT_EQ(DarkenColor(0xFFFFFF, 100), 0u);
}

TEST(Helpers, FileListHoldsMatchingFilesSorted) {
  testing::TTempDir dir;
  for (const char* name : {"b.etl", "a.ETL", "c.txt"}) testing::WriteText(dir.File(name), "");
  std::filesystem::create_directory(dir.File("d.etl"));
  TStringList list;
  list.Add("old");
  GetFileList("  ", "*.etl", list);
  EXPECT_EQ(list.Count(), 1);  // untouched
  GetFileList(dir.File("missing"), "*.etl", list);
  EXPECT_EQ(list.Count(), 1);
  GetFileList(dir.Path().string(), "*.etl", list);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0], dir.File("a.ETL"));
  EXPECT_EQ(list[1], dir.File("b.etl"));
  GetFileList(dir.Path().string(), "?.t*", list);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0], dir.File("c.txt"));
}

TEST(Helpers, MakeTempFileNameCreatesAPrivateFile) {
  const std::string a = MakeTempFileName();
  const std::string b = MakeTempFileName();
  EXPECT_NE(a, b);
  EXPECT_EQ(a.rfind(GetTempFolder() + "TMP", 0), 0u);
  struct stat st {};
  ASSERT_EQ(stat(a.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::filesystem::remove(a);
  std::filesystem::remove(b);
}

}  // namespace
}  // namespace imp
