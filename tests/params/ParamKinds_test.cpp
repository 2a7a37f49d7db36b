// The parameter editors on their own: defaults, values, buttons and list sources.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "dac/ZULMemTable.h"
#include "params/DataSetFilter.h"
#include "params/DateParam.h"
#include "params/ListSources.h"
#include "params/MultiParam.h"
#include "params/ScalarParams.h"
#include "params/SelectParams.h"
#include "params/TreeParam.h"
#include "params/ZULDateTimePicker.h"
#include "rtl/Clock.h"
#include "rtl/DateTime.h"

namespace imp {
namespace {

// Same helper as the database tests: a null value prints as "(null)", so it differs from an empty
// string.
std::string Text(const Variant& value) { return value.IsNull() ? "(null)" : VarToStr(value); }

TEST(ParamKinds, CheckBoxTicksOnTheTrueValue) {
  QWidget host;
  auto* box = new TDACParamCheckBox(&host);
  box->SetParent(&host);
  // After SetValues("1") the editor answers 1 and shows TRUE. Once a field name is given, it
  // builds (F = 1) from that value.
  box->SetValues(Variant("1"));
  EXPECT_EQ(Text(box->GetValue()), "1");
  EXPECT_EQ(box->GetTextValues(), "TRUE");
  box->SetFieldName("F");
  EXPECT_EQ(box->GetExpression(), "(F = 1)");
  // Giving 0 to SetValues changes what the editor answers to 0.
  box->SetValues(Variant(0));
  EXPECT_EQ(Text(box->GetValue()), "0");
  box->SetDefaultValue(Variant(true));
  EXPECT_TRUE(box->CheckBox()->isChecked());
  // The asked height of 500 is not kept. The editor fits itself to the check box's bottom edge
  // plus 5 pixels.
  box->SetHeight(500);
  EXPECT_EQ(box->Height(), box->CheckBox()->y() + box->CheckBox()->height() + 5);
}

TEST(ParamKinds, IntegerEditShowsZeroForABlankDefaultAndAnswersNullWhenEmpty) {
  QWidget host;
  auto* edit = new TDACParamEdit(&host);
  edit->SetParent(&host);
  edit->SetDatatype(eekInteger);
  // For an integer edit a blank default becomes 0 in the text and in the value.
  edit->SetDefaultValue(Variant(""));
  EXPECT_EQ(edit->Edit()->text().toStdString(), "0");
  EXPECT_EQ(Text(edit->GetValue()), "0");
  // Once the text is emptied, the value is null and the expression is empty.
  edit->Edit()->clear();
  EXPECT_EQ(Text(edit->GetValue()), "(null)");
  EXPECT_EQ(edit->GetExpression(), "");
}

TEST(ParamKinds, DateEditorBlankDefaultIsNowAndDeleteEmptiesIt) {
  // The clock is pinned to noon on 4 May 2026. A blank default takes that moment, and the value
  // keeps only the day, so the 0.5 is dropped.
  const TClockGuard clock = SetClockForTesting([] { return EncodeDate(2026, 5, 4) + 0.5; });
  QWidget host;
  auto* date = new TDACParamData(&host);
  date->SetParent(&host);
  date->SetDefaultValue(Variant(" "));
  EXPECT_EQ(date->GetValue().AsDouble(), EncodeDate(2026, 5, 4));
  date->SetDefaultValue(Variant("not a date"));  // dropped: the date stays
  EXPECT_EQ(date->GetValue().AsDouble(), EncodeDate(2026, 5, 4));
  // With nulls allowed, releasing Delete on the picker empties the value.
  date->SetAllowNull(true);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
  QCoreApplication::sendEvent(date->Picker(), &release);
  EXPECT_TRUE(date->GetValue().IsNull());
}

TEST(ParamKinds, TransparentAndHiddenEditorsHideFrameAndLabel) {
  QWidget host;
  // isVisible needs shown ancestors, so the host is shown first.
  host.show();
  auto* edit = new TDACParamEdit(&host);
  edit->SetParent(&host);
  EXPECT_TRUE(edit->Frame()->isVisible());
  EXPECT_TRUE(edit->CaptionLabel()->isVisible());
  edit->SetTransparent(true);
  EXPECT_FALSE(edit->Frame()->isVisible());
  EXPECT_FALSE(edit->CaptionLabel()->isVisible());
  edit->SetTransparent(false);
  edit->SetVisible(false);
  EXPECT_FALSE(edit->Box()->isVisible());
  // Once the box is hidden, isVisible would be false for every child anyway. isVisibleTo(Box)
  // checks that the frame and label were hidden themselves.
  EXPECT_FALSE(edit->Frame()->isVisibleTo(edit->Box()));
  EXPECT_FALSE(edit->CaptionLabel()->isVisibleTo(edit->Box()));
}

TEST(ParamKinds, ListTextsAndDefaultOrder) {
  QWidget host;
  auto* single = new TDACParamSingle(&host);
  single->SetParent(&host);
  // Items are text=code pairs split by ';'. Two rows load, and the first code, 1, is chosen.
  single->SetValues(Variant("A=1;B=2"));
  EXPECT_EQ(single->Table().RecordCount(), 2);
  EXPECT_EQ(Text(single->GetValue()), "1");
  single->SetDefaultValue(Variant("2"));
  EXPECT_EQ(Text(single->GetValue()), "2");
  // A code the list does not hold is dropped, and the chosen row stays 2.
  single->SetDefaultValue(Variant("9"));
  EXPECT_EQ(Text(single->GetValue()), "2");
  auto* none = new TDACParamSingle(&host);
  // Neither an item with an empty text nor one without '=' makes a row. The list is empty, and the
  // value is null.
  none->SetValues(Variant("=3;C"));
  EXPECT_EQ(none->Table().RecordCount(), 0);
  EXPECT_EQ(Text(none->GetValue()), "(null)");

  // A query without an ORDER BY, in any letter case, gets ORDER BY 2, its text column. A blank
  // query is left as it is.
  EXPECT_EQ(AddDefaultOrder("select a, b from t"), "select a, b from t ORDER BY 2");
  EXPECT_EQ(AddDefaultOrder("select a from t Order by 1"), "select a from t Order by 1");
  EXPECT_EQ(AddDefaultOrder("  "), "  ");
  EXPECT_TRUE(IsQuerySource("select a from t"));
  // A trailing semicolon means the text is not taken as a query.
  EXPECT_FALSE(IsQuerySource("select a from t;"));
}

class MultiParamTest : public ::testing::Test {
 protected:
  // Each test starts with a 200 by 200 editor in a shown 300 by 300 window. The editor holds the
  // codes 1 to 3 and shows its search and buttons.
  void SetUp() override {
    host_.resize(300, 300);
    multi_ = new TDACParamMulti(&host_);
    multi_->SetWidth(200);
    multi_->SetHeight(200);
    multi_->SetValues(Variant("One=1;Two=2;Three=3"));
    multi_->SetShowSearch(true);
    multi_->SetShowButtons(true);
    host_.show();
  }
  // Editors go before the window that hosts them, as the dialog frees them.
  void TearDown() override { delete multi_; }
  QWidget host_;
  // A raw pointer, so TearDown can free the editor before host_ is destroyed.
  TDACParamMulti* multi_ = nullptr;
};

TEST_F(MultiParamTest, DefaultsCheckByCode) {
  struct Case {
    const char* name;
    const char* value;
    const char* expected;
  };
  // The cases run in order on one editor, so "Invert" flips the 1 left by the case before it into
  // 2,3. In "1, 3" the blank stops " 3" from matching. Blanks around the whole list are trimmed. A
  // repeated code counts once, and an unknown code is dropped.
  const Case cases[] = {{"list", "1,3", "1,3"},
                        {"blank after comma", "1, 3", "1"},
                        {"invert", "Invert", "2,3"},
                        {"all", "all", "1,2,3"},
                        {"blank clears", " ", "(null)"},
                        {"blanks around the list", " 1,3 ", "1,3"},
                        {"a code twice, an unknown code", "3,9,3", "3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    multi_->SetDefaultValue(Variant(c.value));
    EXPECT_EQ(Text(multi_->GetValue()), c.expected);
  }
  // The text values list every row's code in grid order, ticked or not. Here the value is 3, but
  // the text is 1, 2, 3.
  EXPECT_EQ(multi_->GetTextValues(), "1, 2, 3");
  multi_->SetDefaultValue(Variant("2"));
  multi_->SetFieldName("F");
  // The IN list ends with a blank before its closing bracket.
  EXPECT_EQ(multi_->GetExpression(), "F IN (2 )");
}

// A code that holds a comma is listed by the items it spans, and only by them.
TEST_F(MultiParamTest, ACodeHoldingACommaIsCheckedByTheItemsItSpans) {
  // The code of Pair is "1,2". A default ticks an item only when every part of its code is listed.
  multi_->SetValues(Variant("Pair=1,2;Two=2;Twelve=12"));
  multi_->SetDefaultValue(Variant("1,2"));
  // "1,2" ticks Pair and Two, which gives 1,2,2. "2,12" does not cover Pair's 1, so only Two and
  // Twelve are ticked.
  EXPECT_EQ(Text(multi_->GetValue()), "1,2,2");
  multi_->SetDefaultValue(Variant("2,12"));
  EXPECT_EQ(Text(multi_->GetValue()), "2,12");
}

TEST_F(MultiParamTest, ButtonsAndClicksCheckRows) {
  int exits = 0;
  multi_->SetOnExit([&](TBaseParam&) { ++exits; });
  // Each click on All and on None runs the exit handler once, which makes exits 2.
  QTest::mouseClick(multi_->AllButton(), Qt::LeftButton);
  EXPECT_EQ(Text(multi_->GetValue()), "1,2,3");
  QTest::mouseClick(multi_->NoneButton(), Qt::LeftButton);
  EXPECT_EQ(Text(multi_->GetValue()), "(null)");
  EXPECT_EQ(exits, 2);
  QTableView* grid = multi_->Grid();
  // A click in the check column of the third row ticks code 3 alone, since None has cleared the
  // rest.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->model()->index(2, 0)).center());
  EXPECT_EQ(Text(multi_->GetValue()), "3");
  grid->setCurrentIndex(grid->model()->index(0, 1));
  // Space ticks the current row even when the current cell is in the text column.
  QTest::keyClick(grid, Qt::Key_Space);
  EXPECT_EQ(Text(multi_->GetValue()), "1,3");
}

// Checking a row by its keys changes that row alone: the grid's current row and its scroll
// position stay, so Down and Space check the next row.
TEST_F(MultiParamTest, KeyboardChecksStayOnTheCurrentRowAndItsScroll) {
  std::string items;
  for (int i = 1; i <= 30; ++i)
    items += "Item " + std::to_string(i) + "=" + std::to_string(i) + ";";
  multi_->SetValues(Variant(items));
  multi_->SetDefaultValue(Variant("2,4"));
  QTableView* grid = multi_->Grid();
  // A click in the text column of row 4 (code 5) makes it current without ticking it. Space then
  // ticks 5, and Down and Space tick 6.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->model()->index(4, 1)).center());
  QTest::keyClick(grid, Qt::Key_Space);
  QTest::keyClick(grid, Qt::Key_Down);
  QTest::keyClick(grid, Qt::Key_Space);
  EXPECT_EQ(Text(multi_->GetValue()), "2,4,5,6");

  // Far down the list: the rows shown stay where they are.
  grid->scrollToBottom();
  const int scrolled = grid->verticalScrollBar()->value();
  // This guards the scroll check that follows: without a scrolled list, an unchanged scroll value
  // would prove nothing.
  ASSERT_GT(scrolled, 0);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->model()->index(27, 1)).center());
  QTest::keyClick(grid, Qt::Key_Space);
  EXPECT_EQ(grid->verticalScrollBar()->value(), scrolled);
  EXPECT_EQ(grid->currentIndex().row(), 27);
  QTest::keyClick(grid, Qt::Key_Up);
  QTest::keyClick(grid, Qt::Key_Space);
  // 28 is ticked before 27, yet the value lists 27,28. The value follows row order, not the order
  // of the ticks.
  EXPECT_EQ(Text(multi_->GetValue()), "2,4,5,6,27,28");
}

TEST_F(MultiParamTest, MovingRowsSwapsThemAndKeepsThePosition) {
  multi_->SetDefaultValue(Variant("1"));
  TZULMemTable& table = multi_->Table();
  table.First();
  // From the first row, moving up has no neighbour, and the order stays 1, 2, 3.
  multi_->SwapRows(-1);
  EXPECT_EQ(multi_->GetTextValues(), "1, 2, 3");
  table.First();
  multi_->SwapRows(1);
  // After the swap the table stays at record 1, which now holds code 2. The tick on 1 travels with
  // its row, so the value is still 1.
  EXPECT_EQ(table.RecNo(), 1);
  EXPECT_EQ(table.FieldByName("CODE")->AsString(), "2");
  EXPECT_EQ(multi_->GetTextValues(), "2, 1, 3");
  EXPECT_EQ(Text(multi_->GetValue()), "1");
}

TEST(ParamKinds, TreeAnswersFullyCheckedNodes) {
  QWidget host;
  auto* tree = new TDACParamTree(&host);
  tree->SetParent(&host);
  // Each item is id, parent and quoted text. An empty parent makes a root.
  tree->SetValues(Variant("1,,\"Root\";2,1,\"A\";3,1,\"B\";4,,\"Other\";"));
  // With the root as current node, the keywords below act on the whole tree.
  tree->SetCurrentNodeToRoot();
  tree->SetDefaultValue(Variant("2"));
  EXPECT_EQ(Text(tree->GetValue()), "2 ");  // the root is only partly checked
  tree->SetDefaultValue(Variant("3"));
  // The earlier tick on 2 stays. Once 3 is ticked too, both children of Root are ticked, Root
  // counts as fully checked and joins the value.
  EXPECT_EQ(Text(tree->GetValue()), "1,2,3 ");
  tree->SetDefaultValue(Variant("NONE"));
  EXPECT_EQ(Text(tree->GetValue()), "");
  tree->SetDefaultValue(Variant("all"));  // read as the id 0: no node
  EXPECT_EQ(Text(tree->GetValue()), "");
  tree->SetDefaultValue(Variant("ALL"));
  // Siblings stand in the order of their texts: Other before Root.
  EXPECT_EQ(Text(tree->GetValue()), "4,1,2,3 ");
  tree->SetFieldName("F");
  EXPECT_EQ(tree->GetExpression(), "F IN (4,1,2,3 )");
  // The tree-wide None button clears every tick.
  QTest::mouseClick(tree->TreeNoneButton(), Qt::LeftButton);
  EXPECT_EQ(Text(tree->GetValue()), "");
}

TEST_F(MultiParamTest, SearchLooksInTheTextsNotInTheCodes) {
  multi_->SetValues(Variant("Apple=1;Banana=2;Cherry=21"));
  const struct {
    const char* typed;
    int rows;
  } cases[] = {{"1", 0}, {"an", 1}, {"", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    multi_->Filter()->FilterEdit()->setText(c.typed);
    // TimerTimer runs the filter at once instead of waiting for the timer. "1" matches no text,
    // even though the codes 1 and 21 hold it.
    multi_->Filter()->TimerTimer();
    EXPECT_EQ(multi_->Grid()->model()->rowCount(), c.rows);
  }
}

TEST_F(MultiParamTest, SearchLooksOnlyAtWhatIsShown) {
  multi_->SetValues(Variant("Apple=1;Banana=2;Cherry=3"));
  QLineEdit* search = multi_->Filter()->FilterEdit();
  // The check column's own text, "False" or "True", is not shown.
  const struct {
    const char* ticked;
    const char* typed;
    const char* rows;
  } cases[] = {{"", "a", "Apple Banana "},
               {"3", "true", ""},
               {"3", "false", ""},
               {"3", "", "Apple Banana Cherry "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    multi_->SetDefaultValue(Variant(c.ticked));
    search->setFocus();
    search->selectAll();
    // Selecting all and pressing Backspace clears the previous case's search before the new text
    // is typed.
    QTest::keyClick(search, Qt::Key_Backspace);
    QTest::keyClicks(search, c.typed);
    // The filter waits on a timer, so the rows are read only after it has stopped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !multi_->Filter()->Timer()->isActive(); }));
    std::string rows;
    const QAbstractItemModel* model = multi_->Grid()->model();
    for (int r = 0; r < model->rowCount(); ++r)
      rows += model->index(r, 1).data().toString().toStdString() + " ";
    EXPECT_EQ(rows, c.rows);
  }
}

TEST_F(MultiParamTest, MoveButtonsSwapTheCurrentRowWithItsNeighbour) {
  // Changing the order must be allowed before the move buttons are shown.
  multi_->SetChangeOrder(true);
  EXPECT_TRUE(multi_->MoveUpButton()->isVisible());
  multi_->SetDefaultValue(Variant("1"));
  // The default leaves row One current, and Move Down swaps it with Two.
  QTest::mouseClick(multi_->MoveDownButton(), Qt::LeftButton);
  EXPECT_EQ(multi_->GetTextValues(), "2, 1, 3");
  multi_->Table().Last();
  QTest::mouseClick(multi_->MoveUpButton(), Qt::LeftButton);
  EXPECT_EQ(multi_->GetTextValues(), "2, 3, 1");
  // Moving rows leaves the ticks alone, so the value is still 1.
  EXPECT_EQ(Text(multi_->GetValue()), "1");
}

// Two roots with one child each; roots stand in the order of their texts.
TDACParamTree* NewTree(QWidget& host) {
  auto* tree = new TDACParamTree(&host);
  tree->SetParent(&host);
  // A root (1) has A child (2), and B root (3) has B child (4).
  tree->SetValues(Variant("1,,\"A root\";2,1,\"A child\";3,,\"B root\";4,3,\"B child\";"));
  return tree;
}

TEST(ParamKinds, TreeKeywordsWithoutANodeActOnTheFirstTopLevelNode) {
  struct Case {
    const char* name;
    bool from_root;
    const char* before;
    const char* keyword;
    const char* expected;
  };
  // "before" is set with the root current, so "4" ticks B child and B root follows it. With no
  // current node a keyword acts on A root only. ALL then ticks 1,2, NONE leaves 3,4, and INVERT
  // adds 1,2 to 3,4. From the root, INVERT turns 3,4 into 1,2.
  const Case cases[] = {
      {"all from no node", false, "", "ALL", "1,2 "},
      {"all from the root", true, "", "ALL", "1,2,3,4 "},
      {"none from no node", false, "ALL", "NONE", "3,4 "},
      {"invert from no node", false, "4", "INVERT", "1,2,3,4 "},
      {"invert from the root", true, "4", "INVERT", "1,2 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget host;
    TDACParamTree* tree = NewTree(host);
    tree->SetCurrentNodeToRoot();
    tree->SetDefaultValue(Variant(c.before));
    if (c.from_root)
      tree->SetCurrentNodeToRoot();
    else
      tree->SetCurrentNode(nullptr);
    tree->SetDefaultValue(Variant(c.keyword));
    EXPECT_EQ(Text(tree->GetValue()), c.expected);
  }
}

TEST(ParamKinds, TreeNodeButtonsActOnTheFocusedNodeAndExpandToItsLevel) {
  QWidget host;
  TDACParamTree* tree = NewTree(host);
  host.show();
  int exits = 0;
  tree->SetOnExit([&](TBaseParam&) { ++exits; });
  // With no node focused, the node buttons act on the first top-level node.
  QTest::mouseClick(tree->NodeAllButton(), Qt::LeftButton);  // no node focused
  EXPECT_EQ(Text(tree->GetValue()), "1,2 ");
  QTreeWidgetItem* b_root = tree->Tree()->topLevelItem(1);
  tree->Tree()->setCurrentItem(b_root);
  QTest::mouseClick(tree->NodeAllButton(), Qt::LeftButton);
  EXPECT_EQ(Text(tree->GetValue()), "1,2,3,4 ");
  tree->Tree()->setCurrentItem(b_root->child(0));
  // Clearing B child also clears B root, which has no other child.
  QTest::mouseClick(tree->NodeNoneButton(), Qt::LeftButton);
  EXPECT_EQ(Text(tree->GetValue()), "1,2 ");
  tree->Tree()->setCurrentItem(nullptr);
  QTest::mouseClick(tree->NodeNoneButton(), Qt::LeftButton);
  EXPECT_EQ(Text(tree->GetValue()), "");
  QTest::mouseClick(tree->TreeAllButton(), Qt::LeftButton);
  EXPECT_EQ(Text(tree->GetValue()), "1,2,3,4 ");

  tree->Tree()->setCurrentItem(b_root->child(0));
  // With B child focused, Expand opens every node down to that child's level. With B root focused,
  // it collapses to the top level.
  QTest::mouseClick(tree->ExpandButton(), Qt::LeftButton);
  EXPECT_TRUE(tree->Tree()->topLevelItem(0)->isExpanded());
  EXPECT_TRUE(b_root->isExpanded());
  tree->Tree()->setCurrentItem(b_root);
  QTest::mouseClick(tree->ExpandButton(), Qt::LeftButton);
  EXPECT_FALSE(b_root->isExpanded());
  // Five check-button clicks and two Expand clicks run the exit handler once each, which makes 7.
  EXPECT_EQ(exits, 7);
}

TEST(ParamKinds, NarrowCaptionsEndInAnEllipsisWithTheWholeTextInTheirTip) {
  QWidget host;
  auto* multi = new TDACParamMulti(&host);
  multi->SetParent(&host);
  multi->SetWidth(120);
  multi->SetCaption("Stores of the region");
  auto* box = new TDACParamCheckBox(&host);
  box->SetParent(&host);
  box->SetWidth(130);
  box->SetCaption("Only the active stores of the region");
  host.show();
  for (QWidget* control :
       {static_cast<QWidget*>(multi->CaptionLabel()), static_cast<QWidget*>(box->CheckBox())}) {
    const QString shown = control->property("text").toString();
    // The text cut to fit ends with the ellipsis character U+2026, and the tool tip holds the
    // whole caption.
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_EQ(control->toolTip(), control == box->CheckBox()
                                      ? "Only the active stores of the region"
                                      : "Stores of the region");
  }
  // Once the caption fits, it is shown whole and the tool tip is emptied.
  multi->SetWidth(400);
  EXPECT_EQ(multi->CaptionLabel()->text(), "Stores of the region");
  EXPECT_EQ(multi->CaptionLabel()->toolTip(), "");
  EXPECT_EQ(multi->Grid()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  delete multi;
  delete box;
}

TEST(ParamKinds, EveryEditorGoesWithTheWidgetThatOwnsIt) {
  struct Case {
    const char* name;
    std::function<TBaseParam*(QWidget&)> make;
  };
  const Case cases[] = {
      {"multi-select with a search typed",
       [](QWidget& host) {
         auto* multi = new TDACParamMulti(&host);
         multi->SetShowSearch(true);
         multi->SetValues(Variant("One=1;Two=2"));
         QTest::keyClicks(multi->FilterEdit(), "tw");
         return multi;
       }},
      {"check tree",
       [](QWidget& host) {
         auto* tree = new TDACParamTree(&host);
         tree->SetParent(&host);
         tree->SetValues(Variant("1,,\"Root\";2,1,\"A\";"));
         tree->SetCurrentNodeToRoot();
         tree->SetDefaultValue(Variant("2"));
         return tree;
       }},
      {"single-select",
       [](QWidget& host) {
         auto* single = new TDACParamSingle(&host);
         single->SetParent(&host);
         single->SetValues(Variant("One=1;Two=2"));
         return single;
       }},
      {"drop-down tree",
       [](QWidget& host) {
         auto* tree = new TDACParamDropDownTree(&host);
         tree->SetParent(&host);
         tree->SetValues(Variant("1,,\"Root\";2,1,\"A\";"));
         return tree;
       }},
      {"check box",
       [](QWidget& host) {
         auto* box = new TDACParamCheckBox(&host);
         box->SetParent(&host);
         return box;
       }},
      {"edit",
       [](QWidget& host) {
         auto* edit = new TDACParamEdit(&host);
         edit->SetParent(&host);
         return edit;
       }},
      {"date",
       [](QWidget& host) {
         auto* date = new TDACParamData(&host);
         date->SetParent(&host);
         return date;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto host = std::make_unique<QWidget>();
    // QPointer turns null when the editor is destroyed. Freeing the host must also free each
    // editor, whatever its state, such as a search typed into the multi-select.
    const QPointer<TBaseParam> editor = c.make(*host);
    host->show();
    host.reset();
    EXPECT_TRUE(editor.isNull());
  }
}

TEST(ParamKinds, DropDownTreeSelectsTheFirstRoot) {
  QWidget host;
  auto* tree = new TDACParamDropDownTree(&host);
  tree->SetParent(&host);
  // Node 5 comes before its parent 7 yet is not taken as a root. The value starts at 7, the only
  // node without a parent.
  tree->SetValues(Variant("5,7,\"Orphan\";7,,\"Root\";8,7,\"Leaf\";"));
  EXPECT_EQ(Text(tree->GetValue()), "7");
  // A default picks the leaf 8 by its id.
  tree->SetDefaultValue(Variant("8"));
  EXPECT_EQ(Text(tree->GetValue()), "8");
}

}  // namespace
}  // namespace imp
