// The description XML to values struct, offscreen: every kind, empty values, group pages,
// tabs, sizes, item lists and saved sets.
#include "params/XMLParamsLoader.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "params/BaseParam.h"
#include "params/DataSetFilter.h"
#include "params/MultiParam.h"
#include "params/ScalarParams.h"
#include "params/SelectParams.h"
#include "params/TreeParam.h"
#include "params/ZULDBLookupComboBoxEx.h"
#include "rtl/Clock.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "rtl/StringList.h"
#include "script/SQLParser.h"

namespace imp {
namespace {

// A param element as the description writer lays it out.
std::string Param(const std::string& name, const std::string& type, const std::string& more = "") {
  // `more` goes between the type and the geometry, so callers put defaults, labels and item lists
  // there; x, y, w and h are all 0, which the fallback sizes in ZeroSizesFallBackByKind rely on.
  return "<param>\r\n<name>" + name + "</name>\r\n<type>" + type + "</type>\r\n" + more +
         "<x>0</x>\r\n<y>0</y>\r\n<w>0</w>\r\n<h>0</h>\r\n</param>\r\n";
}

// No line break is added before the closing tag, since each Param already ends with one.
std::string Params(const std::string& body) { return "<params>\r\n" + body + "</params>"; }

// What a tab or check box shows of its text: Qt takes "&" before a character for a
// shortcut mark and "&&" for one "&".
std::string Shown(const QString& text) {
  // An "&" drops out and the character after it is kept as is, so "R&&D" gives "R&D" and "&Save"
  // gives "Save"; a final "&" has nothing after it and stays.
  std::string shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    shown += text.mid(i, 1).toStdString();
  }
  return shown;
}

// The exact line ReadParams writes for one value, with its single and double blanks; the tests
// compare whole strings, so the spacing must match.
std::string Member(const std::string& name, const std::string& element, const std::string& v) {
  return "<member> <name>" + name + "</name> <value><" + element + ">" + v + "</" + element +
         "></value>  </member>";
}

class XMLParamsLoaderTest : public ::testing::Test {
 protected:
  // The line added first does not appear in the expected structs, so every comparison also checks
  // that ReadParams replaces the list rather than appending to it.
  std::vector<std::string> Values(const std::string& description) {
    Build(description);
    TStringList lines;
    lines.Add("the description");
    loader_->ReadParams(lines);
    std::vector<std::string> out;
    for (int i = 0; i < lines.Count(); ++i) out.push_back(lines[i]);
    return out;
  }
  // A new loader is made on each call. The parent is set before CreateControls so the controls
  // land on host_, where the tests find them with findChild. Bad descriptions throw from here (see
  // FailsWithoutType).
  void Build(const std::string& description) {
    loader_ = std::make_unique<TXMLParamsLoader>();
    loader_->SetParentControl(&host_);
    loader_->SetXMLParams(description);
    loader_->CreateControls();
  }
  // With no members this is just the opening and closing lines, as ATextWithoutParamsBuildsNothing
  // expects.
  static std::vector<std::string> Struct(const std::vector<std::string>& members) {
    std::vector<std::string> lines{"<value>  <struct>"};
    lines.insert(lines.end(), members.begin(), members.end());
    lines.push_back("</struct> </value>");
    return lines;
  }

  // Declared first, so it is constructed before the widgets and destroyed after them.
  const TFormatSettingsGuard settings_;
  QWidget host_;
  // Declared after host_, so the loader is destroyed before the widget it built on.
  std::unique_ptr<TXMLParamsLoader> loader_;
};

// Three items with ids 1 to 3; a single with no default takes the first id, "1".
const std::string kItems =
    "<values>\r\n<item>\r\n<id>1</id>\r\n<text>One</text>\r\n</item>\r\n"
    "<item>\r\n<id>2</id>\r\n<text>Two</text>\r\n</item>\r\n"
    "<item>\r\n<id>3</id>\r\n<text>Three</text>\r\n</item>\r\n</values>\r\n";
// Root 1 with the leaves 2 and 3; an empty parent_id marks a root.
const std::string kTree =
    "<values>\r\n<item>\r\n<id>1</id>\r\n<parent_id></parent_id>\r\n<text>Root</text>\r\n"
    "</item>\r\n<item>\r\n<id>2</id>\r\n<parent_id>1</parent_id>\r\n<text>Leaf A</text>\r\n"
    "</item>\r\n<item>\r\n<id>3</id>\r\n<parent_id>1</parent_id>\r\n<text>Leaf B</text>\r\n"
    "</item>\r\n</values>\r\n";

TEST_F(XMLParamsLoaderTest, WritesEveryKindWithItsElement) {
  // The clock is pinned so a "NOW" default gives 2026-12-14.
  const TClockGuard clock =
      SetClockForTesting([] { return EncodeDate(2026, 12, 14) + EncodeTime(9, 30, 15, 0); });
  struct Case {
    const char* name;
    std::string param;
    std::string member;
  };
  // A date keeps only its day, written at 00:00:00, and a time is written on 18991230, so both use
  // one element. A tree writes its ticked ids with a trailing blank: ticking both leaves also
  // ticks their root, giving "1,2,3 ", while one leaf ticks only itself. An integer with no
  // default gives "0".
  const std::vector<Case> cases = {
      {"string", Param("S", "string", "<defaultvalue>a b</defaultvalue>\r\n"),
       Member("S", "string", "a b")},
      {"other kinds are strings", Param("O", "memo", "<defaultvalue>x</defaultvalue>\r\n"),
       Member("O", "string", "x")},
      {"integer", Param("I", "integer", "<defaultvalue>7</defaultvalue>\r\n"),
       Member("I", "int", "7")},
      {"largeint", Param("L", "largeint", "<defaultvalue>12345678901</defaultvalue>\r\n"),
       Member("L", "i8", "12345678901")},
      {"float", Param("F", "float", "<defaultvalue>2.5</defaultvalue>\r\n"),
       Member("F", "double", "2.5")},
      {"date", Param("D", "date", "<defaultvalue>20131113T14:05:09</defaultvalue>\r\n"),
       Member("D", "dateTime.iso8601", "20131113T00:00:00")},
      {"date now", Param("N", "date", "<defaultvalue>NOW</defaultvalue>\r\n"),
       Member("N", "dateTime.iso8601", "20261214T00:00:00")},
      {"time", Param("T", "time", "<defaultvalue>14:05:09</defaultvalue>\r\n"),
       Member("T", "dateTime.iso8601", "18991230T14:05:09")},
      {"checkbox ticked", Param("C", "checkbox", "<defaultvalue>1</defaultvalue>\r\n"),
       Member("C", "int", "1")},
      {"checkbox unticked", Param("U", "checkbox"), Member("U", "int", "0")},
      {"single", Param("SI", "single", kItems + "<defaultvalue>2</defaultvalue>\r\n"),
       Member("SI", "string", "2")},
      {"single first item", Param("SF", "single", kItems), Member("SF", "string", "1")},
      {"multiple", Param("M", "multiple", kItems + "<defaultvalue>1,3</defaultvalue>\r\n"),
       Member("M", "string", "1,3")},
      {"multiple none", Param("MN", "multiple", kItems), Member("MN", "string", "")},
      {"tree", Param("TR", "tree", kTree + "<defaultvalue>2,3</defaultvalue>\r\n"),
       Member("TR", "string", "1,2,3 ")},
      {"tree one leaf", Param("TL", "tree", kTree + "<defaultvalue>3</defaultvalue>\r\n"),
       Member("TL", "string", "3 ")},
      {"combotree first root", Param("CT", "combotree", kTree), Member("CT", "string", "1")},
      {"combotree default", Param("CD", "combotree", kTree + "<defaultvalue>3</defaultvalue>\r\n"),
       Member("CD", "string", "3")},
      {"integer without default", Param("E", "integer"), Member("E", "int", "0")},
      {"empty string", Param("ES", "string"), Member("ES", "string", "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is built on its own and must give a one-member struct.
    EXPECT_EQ(Values(Params(c.param)), Struct({c.member}));
  }
}

TEST_F(XMLParamsLoaderTest, AnEmptiedEditGivesAnEmptyElement) {
  Build(Params(Param("I", "integer", "<defaultvalue>4</defaultvalue>\r\n") + Param("S", "string")));
  // ParamsList follows the description's order, so [0] is the integer.
  auto* edit = dynamic_cast<QLineEdit*>(loader_->ParamsList()[0].BaseParam->Component());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text().toStdString(), "4");
  // A lone blank counts as empty: the integer then gives an empty element, not "0".
  edit->setText(" ");
  TStringList lines;
  loader_->ReadParams(lines);
  EXPECT_EQ(lines[1], Member("I", "int", ""));
  EXPECT_EQ(lines[2], Member("S", "string", ""));
}

TEST_F(XMLParamsLoaderTest, AGroupPageThatIsNotActiveGivesEmptyValues) {
  const std::string group =
      "<group>\r\n" +
      Param("A", "integer", "<groupname>First</groupname>\r\n<defaultvalue>1</defaultvalue>\r\n") +
      Param("B", "integer", "<groupname>Second</groupname>\r\n<defaultvalue>2</defaultvalue>\r\n") +
      Param("C", "date",
            "<groupname>Second</groupname>\r\n<defaultvalue>20200101</defaultvalue>\r\n") +
      "<x>0</x>\r\n<y>0</y>\r\n<w>300</w>\r\n<h>150</h>\r\n</group>\r\n";
  // Only the current page, "First" at index 0, gives values; the editors on other pages give empty
  // elements of their kind.
  EXPECT_EQ(Values(Params(group)), Struct({Member("A", "int", "1"), Member("B", "int", ""),
                                           Member("C", "dateTime.iso8601", "")}));
  // Two editors share the page "Second": neither is transparent; "First" holds one that is.
  EXPECT_TRUE(loader_->ParamsList()[0].BaseParam->Transparent());
  EXPECT_FALSE(loader_->ParamsList()[1].BaseParam->Transparent());
  EXPECT_FALSE(loader_->ParamsList()[2].BaseParam->Transparent());
  auto* pages = host_.findChild<QTabWidget*>("GroupPages");
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->count(), 2);
  // Switching to "Second" swaps which values come out empty.
  pages->setCurrentIndex(1);
  TStringList lines;
  loader_->ReadParams(lines);
  EXPECT_EQ(lines[1], Member("A", "int", ""));
  EXPECT_EQ(lines[2], Member("B", "int", "2"));
  EXPECT_EQ(lines[3], Member("C", "dateTime.iso8601", "20200101T00:00:00"));
}

TEST_F(XMLParamsLoaderTest, GroupPagesAreNamedByGroupnameLabelOrUnknown) {
  // " one " is trimmed to "one". Three editors make only two pages, so B's label "ONE" does not
  // open a page of its own, and C, which has neither a groupname nor a label, goes to "Unknown".
  const std::string group = "<group>\r\n" +
                            Param("A", "string", "<groupname> one </groupname>\r\n") +
                            Param("B", "string", "<label>ONE</label>\r\n") + Param("C", "string") +
                            "<w>0</w>\r\n</group>\r\n";
  Build(Params(group));
  auto* pages = host_.findChild<QTabWidget*>("GroupPages");
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->count(), 2);
  EXPECT_EQ(pages->tabText(0).toStdString(), "one");
  EXPECT_EQ(pages->tabText(1).toStdString(), "Unknown");
  // A group width of 0 is 200; the default height is 100.
  EXPECT_EQ(loader_->Size(), QSize(200, 100));
}

TEST_F(XMLParamsLoaderTest, TopLevelTabsHideTheDirectParams) {
  // The label is escaped twice: XML parsing leaves "&amp;", the loader decodes that to "&", and
  // the tab has to double it to show it. OUT lies outside every tab, so it is left out of the
  // values.
  const std::string body = "<tab>\r\n<label>Sales &amp;amp; stock</label>\r\n" +
                           Param("IN", "string", "<defaultvalue>in</defaultvalue>\r\n") +
                           "</tab>\r\n" + Param("OUT", "string");
  EXPECT_EQ(Values(Params(body)), Struct({Member("IN", "string", "in")}));
  auto* pages = host_.findChild<QTabWidget*>("PageControl");
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(Shown(pages->tabText(0)), "Sales & stock");
}

TEST_F(XMLParamsLoaderTest, CaptionsShowAnAmpersandAsWritten) {
  // A's and B's groupnames differ only in case and share one page, which shows the first spelling.
  // The tab label "R&amp;amp;D" names the group's first page.
  const std::string group = "<group>\r\n<tab>\r\n<label>R&amp;amp;D</label>\r\n" +
                            Param("R", "string") + "</tab>\r\n" +
                            Param("A", "string", "<groupname>Sales &amp; stock</groupname>\r\n") +
                            Param("B", "string", "<groupname>sales &amp; STOCK</groupname>\r\n") +
                            "<w>300</w>\r\n<h>150</h>\r\n</group>\r\n";
  const std::string body =
      "<tab>\r\n<label>First &amp;amp; only</label>\r\n" + group +
      Param("C", "checkbox", "<label>Save &amp;amp; close</label>\r\n<w>250</w>\r\n") +
      "</tab>\r\n";
  Build(Params(body));
  host_.resize(500, 400);
  host_.show();
  auto* tabs = host_.findChild<QTabWidget*>("PageControl");
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(Shown(tabs->tabText(0)), "First & only");
  auto* pages = host_.findChild<QTabWidget*>("GroupPages");
  ASSERT_NE(pages, nullptr);
  // The two editors of one page share it, so neither is transparent.
  ASSERT_EQ(pages->count(), 2);
  EXPECT_EQ(Shown(pages->tabText(0)), "R&D");
  EXPECT_EQ(Shown(pages->tabText(1)), "Sales & stock");
  EXPECT_FALSE(loader_->ParamsList()[1].BaseParam->Transparent());
  // ParamsList holds R, A, B and C in that order, so [3] is the check box.
  const auto* box = dynamic_cast<const TDACParamCheckBox*>(loader_->ParamsList()[3].BaseParam);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Shown(box->CheckBox()->text()), "Save & close");
  // Caption holds the plain text, while the check box text carries the escaped "&".
  EXPECT_EQ(box->Caption(), "Save & close");
}

TEST_F(XMLParamsLoaderTest, ANarrowMultiSelectKeepsItsButtonStripInside) {
  Build(
      Params("<param>\r\n<name>M</name>\r\n<type>multiple</type>\r\n<label>Shops</label>\r\n"
             "<values>\r\n<item>\r\n<id>1</id>\r\n<text>One</text>\r\n</item>\r\n"
             "</values>\r\n<w>50</w>\r\n<h>120</h>\r\n</param>\r\n"));
  host_.resize(300, 300);
  host_.show();
  auto* multi = dynamic_cast<TDACParamMulti*>(loader_->ParamsList()[0].BaseParam);
  ASSERT_NE(multi, nullptr);
  const QWidget* strip = multi->ButtonsPanel();
  // A width of 50 cannot hold the button strip, so the editor widens to the strip plus 46, as the
  // tree does in ZeroSizesFallBackByKind.
  EXPECT_EQ(multi->Width(), strip->width() + 46);
  EXPECT_GE(strip->x(), 0);
  EXPECT_LE(strip->x() + strip->width(), multi->Width());
  // The loader's size grows with the widened editor.
  EXPECT_GE(loader_->Size().width(), multi->Width());
  QTest::mouseClick(multi->AllButton(), Qt::LeftButton);
  // "All" ticks the one item, so the value is its id.
  EXPECT_EQ(VarToStr(multi->GetValue()), "1");
}

TEST_F(XMLParamsLoaderTest, EmptyTabsGroupsAndParamsCountAsAbsent) {
  // An empty param has no type and still does not throw, unlike the cases in FailsWithoutType; no
  // tab or group widget is made for the empty elements.
  const std::string body = "<tab></tab>\r\n<group></group>\r\n<param></param>\r\n" +
                           Param("OUT", "string", "<defaultvalue>out</defaultvalue>\r\n");
  EXPECT_EQ(Values(Params(body)), Struct({Member("OUT", "string", "out")}));
  EXPECT_EQ(host_.findChild<QTabWidget*>("PageControl"), nullptr);
  EXPECT_EQ(host_.findChild<QWidget*>("GroupPanel"), nullptr);
}

TEST_F(XMLParamsLoaderTest, AHandWrittenTreeWithItsRootsOpens) {
  sqlparser::TSQLParser parser;
  // Hand-written text with an upper-case root and no geometry goes through the SQL parser's
  // conversion to the loader's layout.
  parser.Parse(
      "<PARAMS><param><name>T</name><type>tree</type><values>"
      "<item><id>1</id><parent_id></parent_id><text>Root</text></item>"
      "<item><id>2</id><parent_id>1</parent_id><text>Leaf</text></item>"
      "<item><id>3</id><parent_id></parent_id><text>Other root</text></item>"
      "</values><defaultvalue>2</defaultvalue></param></PARAMS>");
  TStringList lines;
  parser.GetParamsAsXML(lines);
  // Leaf 2 is root 1's only child, so ticking it also ticks the root: "1,2 ".
  EXPECT_EQ(Values(lines.Text()), Struct({Member("T", "string", "1,2 ")}));
  const auto* tree = host_.findChild<QTreeWidget*>();
  ASSERT_NE(tree, nullptr);
  // Both roots show as top-level items.
  EXPECT_EQ(tree->topLevelItemCount(), 2);
}

TEST_F(XMLParamsLoaderTest, SizeReplacesTheComputedWidthOrHeight) {
  struct Case {
    const char* name;
    std::string size;
    QSize expected;
  };
  // One edit at 10,20 without w and h keeps the size it was made with: 100 wide, at least
  // 40 high and high enough for its field.
  const std::string edit =
      "<param>\r\n<name>P</name>\r\n<type>string</type>\r\n<x>10</x>\r\n<y>20</y>\r\n</param>\r\n";
  Build(Params(edit));
  const int edit_height = loader_->ParamsList()[0].BaseParam->Height();
  EXPECT_GE(edit_height, 40);
  const std::vector<Case> cases = {
      {"none", "", QSize(110, 20 + edit_height)},
      {"width only", "<size>300</size>\r\n", QSize(300, 20 + edit_height)},
      {"height only", "<size>0,250</size>\r\n", QSize(110, 250)},
      {"both", "<size>320,240</size>\r\n", QSize(320, 240)},
      {"not numbers", "<size>a,b</size>\r\n", QSize(110, 20 + edit_height)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(Params(c.size + edit));
    EXPECT_EQ(loader_->Size(), c.expected);
  }
}

TEST_F(XMLParamsLoaderTest, ZeroSizesFallBackByKind) {
  // All five editors have w and h of 0, so each falls back to its kind's size.
  Build(Params(Param("M", "multiple") + Param("T", "tree") + Param("C", "checkbox") +
               Param("S", "single") + Param("CT", "combotree")));
  const auto& list = loader_->ParamsList();
  EXPECT_EQ(list[0].BaseParam->Width(), 200);
  EXPECT_EQ(list[0].BaseParam->Height(), 200);
  // The tree's 100 grows to hold its button strip and a little of the caption.
  const auto* tree = dynamic_cast<const TDACParamTree*>(list[1].BaseParam);
  // The tree's default width of 100 grows to the strip plus 46, and the strip starts at x 44.
  EXPECT_EQ(tree->Width(), tree->ButtonsPanel()->width() + 46);
  EXPECT_EQ(tree->ButtonsPanel()->x(), 44);
  EXPECT_EQ(list[1].BaseParam->Height(), 100);
  // Checkbox width 130, single width 200, combotree height 50.
  EXPECT_EQ(list[2].BaseParam->Width(), 130);
  EXPECT_EQ(list[3].BaseParam->Width(), 200);
  EXPECT_EQ(list[4].BaseParam->Height(), 50);
}

TEST_F(XMLParamsLoaderTest, AGroupGrowsToHoldItsEditors) {
  // A date editor at y 50 in a group 120 high.
  Build(
      Params("<group><x>0</x><y>0</y><w>120</w><h>120</h><param><name>D</name><type>date</type>"
             "<groupname>Dates</groupname><x>5</x><y>50</y><w>100</w><h>0</h></param></group>"));
  host_.resize(400, 400);
  host_.show();
  const TBaseParam& date = *loader_->ParamsList()[0].BaseParam;
  const QWidget* page = loader_->ParamsList()[0].GroupTab;
  EXPECT_EQ(date.Top(), 50);
  EXPECT_LE(date.Top() + date.Height(), page->height());
  EXPECT_LE(date.Left() + date.Width(), page->width());
  // The page's bottom edge, mapped onto the host, has to fit inside the loader's size.
  EXPECT_GE(loader_->Size().height(), page->mapTo(&host_, QPoint(0, page->height())).y());
}

TEST_F(XMLParamsLoaderTest, FalseFlagsDisableAndHideAndLabelsAreDecoded) {
  // "false" is matched ignoring case, so "FALSE" also hides. The label is escaped twice and
  // decodes to "R&D <north>".
  Build(Params(Param("E", "string",
                     "<label>R&amp;amp;D &amp;lt;north&amp;gt;</label>\r\n"
                     "<enabled>false</enabled>\r\n") +
               Param("M", "multiple",
                     "<showsearch>false</showsearch>\r\n"
                     "<showbuttons>FALSE</showbuttons>\r\n") +
               Param("T", "tree", "<showbuttons>false</showbuttons>\r\n") +
               Param("S", "single", "<showsearch>false</showsearch>\r\n")));
  host_.show();
  const auto& list = loader_->ParamsList();
  EXPECT_EQ(list[0].BaseParam->Caption(), "R&D <north>");
  EXPECT_FALSE(list[0].BaseParam->Component()->isEnabled());
  const auto* multi = dynamic_cast<const TDACParamMulti*>(list[1].BaseParam);
  // showsearch false hides the filter edit, and showbuttons false hides the All button, while the
  // grid stays visible.
  EXPECT_FALSE(multi->Filter()->FilterEdit()->isVisible());
  EXPECT_FALSE(multi->AllButton()->isVisible());
  EXPECT_TRUE(multi->Grid()->isVisible());
  const auto* tree = dynamic_cast<const TDACParamTree*>(list[2].BaseParam);
  EXPECT_FALSE(tree->ButtonsPanel()->isVisible());
  const auto* single = dynamic_cast<const TDACParamSingle*>(list[3].BaseParam);
  EXPECT_FALSE(single->ComboBox()->ShowSearch());
}

TEST_F(XMLParamsLoaderTest, ItemListsEscapeTheirSeparators) {
  const auto values = [](const std::string& items) {
    const auto root = xml::ParseXMLText("<param><values>" + items + "</values></param>", true);
    return std::pair{TXMLParamsLoader::GetValues(root->Child(0)),
                     TXMLParamsLoader::GetTreeValues(root->Child(0))};
  };
  // Each item gives "text=id;", with "=" and ";" inside a field turned into "*". An item with no
  // id gives an empty id, and an item with no text is dropped.
  EXPECT_EQ(values("<item><id>1;2</id><text>A=B</text></item><item><text>A</text></item>"
                   "<item><id>9</id></item>")
                .first,
            "A*B=1*2;A=;");
  // Every child element is read whatever its tag, so <x> counts. An entry with no parent_id
  // element is left out, and commas and semicolons in the text become blanks.
  EXPECT_EQ(values("<item><id>1</id><parent_id></parent_id><text>a,b;c</text></item>"
                   "<x><id>2</id><parent_id>1</parent_id><text>d</text></x>"
                   "<item><id>3</id><text>no parent</text></item>")
                .second,
            "\"1\",\"\",\"a b c\";\"2\",\"1\",\"d\";");
  // Every item is quoted: blanks stay inside it, its quotes are doubled.
  EXPECT_EQ(
      values("<item><id>x y</id><parent_id></parent_id><text>say \"hi\"</text></item>").second,
      "\"x y\",\"\",\"say \"\"hi\"\"\";");
  const auto none = xml::ParseXMLText("<param></param>", true);
  // A param without values gives an empty list.
  EXPECT_EQ(TXMLParamsLoader::GetValues(none->Child(0)), "");
}

TEST_F(XMLParamsLoaderTest, SavedSetsRoundTripByNameIgnoringCaseAndBlanks) {
  const std::string saved = "<saveconf>true</saveconf>\r\n";
  // Only the params marked saveconf are written, in order. Hidden, which is invisible, is left out
  // too, so the set holds Name, Count and Codes.
  Build(Params(Param("Name", "string", saved + "<defaultvalue>abc</defaultvalue>\r\n") +
               Param("Count", "integer", saved + "<defaultvalue>5</defaultvalue>\r\n") +
               Param("Hidden", "string", saved + "<visible>false</visible>\r\n") +
               Param("Codes", "multiple", saved + kItems + "<defaultvalue>2</defaultvalue>\r\n") +
               Param("Free", "string", "<defaultvalue>not saved</defaultvalue>\r\n")));
  ASSERT_TRUE(loader_->HasParamsToSaveConf());
  const std::string conf = loader_->GetParamsConf();
  EXPECT_EQ(conf,
            "<struct>\r\n<member>\r\n<name>Name</name>\r\n<value>\r\n<string>abc</string>\r\n"
            "</value>\r\n</member>\r\n<member>\r\n<name>Count</name>\r\n<value>\r\n<int>5</int>"
            "\r\n</value>\r\n</member>\r\n<member>\r\n<name>Codes</name>\r\n<value>\r\n<string>2"
            "</string>\r\n</value>\r\n</member>\r\n</struct>");

  Build(Params(Param("NAME", "string", saved) + Param("count", "integer", saved) +
               Param("Codes", "multiple", saved + kItems) + Param("Free", "string")));
  // Names match ignoring case and surrounding blanks, and so do the value element names, as with
  // STRING. For a name given twice, the first entry wins, 12 over 99. readonly true disables the
  // editor.
  loader_->SetParamsConf(
      "<struct><member><name>  name </name><value><STRING>xyz</STRING></value>"
      "<readonly>true</readonly></member>"
      "<member><name>COUNT</name><value><int>12</int></value></member>"
      "<member><name>count</name><value><int>99</int></value></member>"
      "<member><name>Codes</name><value><string>1,3</string></value></member>"
      "<member><name>Free</name><value><string></string></value></member></struct>");
  TStringList lines;
  loader_->ReadParams(lines);
  EXPECT_EQ(lines[1], Member("NAME", "string", "xyz"));
  EXPECT_EQ(lines[2], Member("count", "int", "12"));
  EXPECT_EQ(lines[3], Member("Codes", "string", "1,3"));
  EXPECT_EQ(lines[4], Member("Free", "string", ""));
  EXPECT_FALSE(loader_->ParamsList()[0].BaseParam->Enabled());
  EXPECT_TRUE(loader_->ParamsList()[1].BaseParam->Enabled());
}

TEST_F(XMLParamsLoaderTest, ASetWithoutSaveableParamsIsAnEmptyStruct) {
  // The only saveconf param lies at x -5, and the loader then counts nothing to save.
  Build(Params(Param("P", "string", "<saveconf>true</saveconf>\r\n<x>-5</x>\r\n")));
  EXPECT_FALSE(loader_->HasParamsToSaveConf());
  EXPECT_EQ(loader_->GetParamsConf(), "<struct>\r\n</struct>");
  // Text with no struct in it is ignored without throwing.
  loader_->SetParamsConf("no struct here");  // nothing happens
}

TEST_F(XMLParamsLoaderTest, FailsWithoutType) {
  struct Case {
    const char* name;
    std::string description;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no type", Params("<param><name>P</name></param>"), "\"type\" node not found."},
      {"empty type", Params("<param><name>P</name><type></type></param>"),
       "\"type\" node not found."},
      {"malformed", "<params><param></params>", "Expected </param> found '/params'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Build(c.description);
      ADD_FAILURE() << "built";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST_F(XMLParamsLoaderTest, ATextWithoutParamsBuildsNothing) {
  // With no params root, nothing is built: the struct is empty and the size is 0 by 0.
  EXPECT_EQ(Values("<other><param><type>string</type></param></other>"), Struct({}));
  EXPECT_EQ(loader_->Size(), QSize(0, 0));
}

}  // namespace
}  // namespace imp
