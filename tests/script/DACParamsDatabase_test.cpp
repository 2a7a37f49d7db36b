// The declaration parser on a real database: the keys of its value lists and defaults are
// the texts that read back as the values PostgreSQL gave, whatever the process separator.
#include "script/DACParamsDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/XML.h"
#include "rtl/AsciiCase.h"
#include "rtl/FormatSettings.h"
#include "tests/dac/DACSupport.h"

namespace imp {
namespace {

// The named param's element of the description as the dialog reads it.
const xml::TXMLNode* Element(const xml::TXMLNode* root, std::string_view param,
                             std::string_view element) {
  for (int i = 0; root != nullptr && i < root->ChildCount(); ++i) {
    const xml::TXMLNode* name = xml::FindXMLPath("name", root->Child(i));
    if (name != nullptr && name->ChildCount() > 0 && name->Child(0)->text == param)
      return xml::FindXMLPath(element, root->Child(i));
  }
  return nullptr;
}

// The param's items, "id|text" or "id|parent|text", and its default, as the dialog reads them.
struct TDialogParam {
  std::vector<std::string> items;
  std::string given;
};

TDialogParam DialogParam(const sqlparser::TSQLParser& parser, std::string_view param) {
  TStringList lines;
  parser.GetParamsAsXML(lines);
  const auto root = xml::ParseXMLText(lines.Text(), true);
  const xml::TXMLNode* params = root->ChildCount() > 0 ? root->Child(0) : nullptr;
  TDialogParam result;
  const xml::TXMLNode* values = Element(params, param, "values");
  for (int i = 0; values != nullptr && i < values->ChildCount(); ++i) {
    const xml::TXMLNode* item = values->Child(i);
    std::string fields;
    for (int f = 0; f < item->ChildCount(); ++f) {
      if (f > 0) fields += '|';
      if (item->Child(f)->ChildCount() > 0) fields += item->Child(f)->Child(0)->text;
    }
    result.items.push_back(fields);
  }
  const xml::TXMLNode* given = Element(params, param, "defaultvalue");
  if (given != nullptr && given->ChildCount() > 0) result.given = given->Child(0)->text;
  return result;
}

// Under ',' as decimal separator, as an earlier script's DECIMALSEPARATOR leaves it: float
// keys and defaults keep '.' and every digit, a real key is the real's own text, and a known
// float value that names a list's key is written as the keys are.
TEST(DACParamsDatabase, FloatAndRealKeysAreTheirPointTextsUnderACommaSeparator) {
  IMP_REQUIRE_PG(pg);
  const TFormatSettingsGuard settings;
  FormatSettings().DecimalSeparator = ',';
  const pgtest::TPgDatabase db(pg);
  db->Open();
  TDACParamsDatabase database(*db);
  TDACParams known;
  known.CreateParam(ftFloat, "KNOWN", ptInput).SetAsFloat(0.30000000000000004);
  // A float a script stored in a new (text) run parameter.
  known.CreateParam(ftString, "STORED", ptInput).SetAsFloat(0.30000000000000004);
  sqlparser::TSQLParser parser;
  parser.SetDataBase(&database);
  parser.SetUserParams(known);
  parser.Parse(
      "<PARAMS><param><name>D</name><type>multiple</type><values>select k, t from (values "
      "(cast(1.5 as double precision), 'A'), (2.5, 'B'), (0.30000000000000004, 'C')) v(k, t) "
      "order by t</values><defaultvalue>select cast(k as double precision) from (values (1.5), "
      "(2.5)) v(k)</defaultvalue></param>"
      "<param><name>R</name><type>combotree</type><values>select k, null, t from (values "
      "(cast(0.3 as real), 'A'), (cast(1.1 as real), 'B')) v(k, t) order by t</values>"
      "<defaultvalue>select cast(1.1 as real)</defaultvalue></param>"
      "<param><name>CODES</name><type>multiple</type><values>select k, t from (values "
      "(cast(1234567890123456 as double precision), 'A'), (72057594037927936, 'B'), "
      "(1e17, 'C')) v(k, t) order by t</values><defaultvalue>select cast(1234567890123456 as "
      "double precision)</defaultvalue></param>"
      "<param><name>MONEY</name><type>single</type><values>select k, t from (values "
      "(cast(1234567890123456 as money), 'A')) v(k, t)</values><defaultvalue>select "
      "cast(1234567890123456 as money)</defaultvalue></param>"
      "<param><name>BIG</name><type>largeint</type><defaultvalue>select cast(1234567890123456 "
      "as double precision)</defaultvalue></param>"
      "<param><name>KNOWN</name><type>single</type><values>A=0.3;B=0.30000000000000004</values>"
      "</param><param><name>STORED</name><type>single</type><values>A=0.3;"
      "B=0.30000000000000004</values></param></PARAMS>");
  const TDialogParam doubles = DialogParam(parser, "D");
  EXPECT_EQ(doubles.items, (std::vector<std::string>{"1.5|A", "2.5|B", "0.30000000000000004|C"}));
  EXPECT_EQ(doubles.given, "1.5,2.5");
  const TDialogParam reals = DialogParam(parser, "R");
  EXPECT_EQ(reals.items, (std::vector<std::string>{"0.3||A", "1.1||B"}));
  EXPECT_EQ(reals.given, "1.1");
  // Codes of 16 and 17 digits keep their own digits below 1e17.
  const TDialogParam codes = DialogParam(parser, "CODES");
  EXPECT_EQ(codes.items,
            (std::vector<std::string>{"1234567890123456|A", "72057594037927936|B", "1E17|C"}));
  EXPECT_EQ(codes.given, "1234567890123456");
  const TDialogParam money = DialogParam(parser, "MONEY");
  EXPECT_EQ(money.items, (std::vector<std::string>{"1234567890123456|A"}));
  EXPECT_EQ(money.given, "1234567890123456");
  EXPECT_EQ(DialogParam(parser, "BIG").given, "1234567890123456");
  EXPECT_EQ(DialogParam(parser, "KNOWN").given, "0.30000000000000004");
  EXPECT_EQ(DialogParam(parser, "STORED").given, "0.30000000000000004");
}

}  // namespace
}  // namespace imp
