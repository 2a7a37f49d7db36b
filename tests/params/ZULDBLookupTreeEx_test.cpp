/*
 * Exercises the lookup combo that drops a tree of its list rows. A fixture fills an in-memory
 * table of groceries, points a data source at it, and sets the combo's key, list and tree fields
 * to the ID, PARENT_ID and TEXT columns. Each test drops the tree down or drives the control with
 * keys and the mouse. It then checks the tree form, the chosen key, the shown text and how many
 * OnClick calls were counted.
 */
#include "params/ZULDBLookupTreeEx.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "params/ZULTreeView.h"
#include "tests/params/LookupSupport.h"

namespace imp {
namespace {

using lookuptest::THost;

// ID, PARENT_ID, TEXT: Fruit > (Apple, Pear), Vegetables > Bean, and a top leaf Salt.
std::unique_ptr<TZULMemTable> Groceries() {
  auto table = std::make_unique<TZULMemTable>();
  table->FieldDefs().Add("ID", ftWideString, 100);
  table->FieldDefs().Add("PARENT_ID", ftWideString, 100);
  table->FieldDefs().Add("TEXT", ftWideString, 100);
  table->Open();
  const char* rows[][3] = {{"1", nullptr, "Fruit"}, {"2", "1", "Apple"},
                           {"3", "1", "Pear"},      {"4", nullptr, "Vegetables"},
                           {"5", "4", "Bean"},      {"6", nullptr, "Salt"}};
  for (const auto& row : rows) {
    table->Append();
    table->FieldByName("ID")->SetAsString(row[0]);
    // Rows without a parent leave PARENT_ID unset, and they become the top-level nodes: Fruit,
    // Vegetables and Salt.
    if (row[1] != nullptr) table->FieldByName("PARENT_ID")->SetAsString(row[1]);
    table->FieldByName("TEXT")->SetAsString(row[2]);
    table->Post();
  }
  table->First();
  return table;
}

class TTreeCombo : public ::testing::Test {
 protected:
  void SetUp() override {
    table = Groceries();
    source.SetDataSet(table.get());
    combo = host.Add(new TZULDBLookupTreeEx());
    combo->SetListSource(&source);
    combo->SetKeyField("ID");
    combo->SetListField("TEXT");
    combo->SetTreeKeyField("ID");
    combo->SetTreeParentField("PARENT_ID");
    combo->SetTreeTextField("TEXT");
    // Counts OnClick calls. The tests expect none for a refused choice, one per accepted choice,
    // and one per arrow step on the control.
    combo->OnClick = [this](TDBLookupComboBox*) { ++clicks; };
    // The combo takes the focus so that key clicks sent to it are handled.
    combo->setFocus();
  }
  // Walks every node in tree order, starting from the root. On a miss it records a test failure
  // and returns null, so the caller's comparison fails too.
  QTreeWidgetItem* Node(const char* caption) {
    TZULTreeView* tree = combo->Tree();
    for (QTreeWidgetItem* n = tree->GetNextNode(tree->RootNode()); n != nullptr;
         n = tree->GetNextNode(n))
      if (n->text(0) == caption) return n;
    ADD_FAILURE() << "no node " << caption;
    return nullptr;
  }

  THost host;
  std::unique_ptr<TZULMemTable> table;
  TDataSource source;
  TZULDBLookupTreeEx* combo = nullptr;
  int clicks = 0;
};

TEST_F(TTreeCombo, DropsDownTheTreeOnTheKeysNode) {
  combo->SetKeyValue(Variant("3"));
  combo->DropDown();
  TLookupTreeForm* form = combo->TreeForm();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->objectName(), "LookupTreeForm");
  EXPECT_EQ(combo->Tree()->objectName(), "Tree");
  // The three top-level items are Fruit, Vegetables and Salt, the rows without a parent.
  EXPECT_EQ(combo->Tree()->topLevelItemCount(), 3);
  EXPECT_EQ(combo->Tree()->currentItem(), Node("Pear"));
  EXPECT_EQ(combo->Text(), "Pear");
}

TEST_F(TTreeCombo, EnterChoosesTheFocusedNodeButNotAParentWithSelectOnlyLeaf) {
  combo->DropDown();
  TLookupTreeForm* form = combo->TreeForm();
  form->SetSelectOnlyLeaf(true);
  combo->Tree()->setCurrentItem(Node("Fruit"));
  // With SelectOnlyLeaf on, Enter on the parent Fruit chooses nothing: the form stays open and no
  // click is counted.
  QTest::keyClick(combo->Tree(), Qt::Key_Return);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(clicks, 0);
  combo->Tree()->setCurrentItem(Node("Apple"));
  QTest::keyClick(combo->Tree(), Qt::Key_Return);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(combo->KeyValue().AsString(), "2");
  EXPECT_EQ(combo->Text(), "Apple");
  EXPECT_EQ(clicks, 1);
}

TEST_F(TTreeCombo, APressOnANodesLabelChoosesIt) {
  combo->DropDown();
  TZULTreeView* tree = combo->Tree();
  tree->expandAll();
  // A press on the expander of a parent only opens or closes it.
  const QRect parent = tree->visualItemRect(Node("Fruit"));
  // Eight pixels left of Fruit's item rectangle lies its expander, so a press there must leave the
  // form open.
  QTest::mousePress(tree->viewport(), Qt::LeftButton, {},
                    QPoint(parent.left() - 8, parent.center().y()));
  EXPECT_TRUE(combo->TreeForm()->isVisible());
  const QRect label = tree->visualItemRect(Node("Bean"));
  QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, label.center());
  EXPECT_FALSE(combo->TreeForm()->isVisible());
  EXPECT_EQ(combo->KeyValue().AsString(), "5");
}

TEST_F(TTreeCombo, TypingALetterInTheTreeStartsTheSearchAndFilters) {
  combo->DropDown();
  TLookupTreeForm* form = combo->TreeForm();
  // A letter typed into the tree goes to the search edit, which takes the focus with the caret
  // after it. The filter then hides Vegetables, since neither it nor its child Bean holds a p.
  QTest::keyClick(combo->Tree(), Qt::Key_P);
  EXPECT_EQ(form->ESearch()->text(), "p");
  EXPECT_EQ(form->ESearch()->cursorPosition(), 1);
  EXPECT_TRUE(form->ESearch()->hasFocus());
  EXPECT_FALSE(Node("Pear")->isHidden());
  EXPECT_FALSE(Node("Apple")->isHidden());  // "Apple" holds a "p"
  EXPECT_TRUE(Node("Vegetables")->isHidden());
  EXPECT_FALSE(Node("Salt")->isHidden());  // top-level leaves stay
  QTest::keyClick(form->ESearch(), Qt::Key_E);
  EXPECT_TRUE(Node("Apple")->isHidden());
  // Down in the search edit hands the focus back to the tree.
  QTest::keyClick(form->ESearch(), Qt::Key_Down);
  EXPECT_TRUE(combo->Tree()->hasFocus());
}

TEST_F(TTreeCombo, ArrowKeysOnTheControlWalkTheShownNodes) {
  combo->DropDown();
  // Closing without a choice leaves the arrow keys to the control itself. Select then puts the key
  // on Apple (2).
  combo->CloseUp(false);
  combo->Select(Variant("2"));
  // The arrows walk the nodes in tree order. Down from Apple reaches Pear (3), and two Ups go back
  // past Apple to Fruit (1), giving one click for each of the three steps.
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(combo->KeyValue().AsString(), "3");
  QTest::keyClick(combo, Qt::Key_Up);
  QTest::keyClick(combo, Qt::Key_Up);
  EXPECT_EQ(combo->KeyValue().AsString(), "1");
  EXPECT_EQ(clicks, 3);
}

TEST_F(TTreeCombo, ChoosingWritesTheKeyIntoTheEditedRecord) {
  TZULMemTable record;
  record.FieldDefs().Add("GROUP_ID", ftWideString, 100);
  record.Open();
  TDataSource record_source;
  record_source.SetDataSet(&record);
  combo->SetDataSource(&record_source);
  combo->SetDataField("GROUP_ID");
  combo->DropDown();
  // Choosing Vegetables puts the empty edited record into insert state and writes its key 4 into
  // GROUP_ID.
  combo->TreeForm()->ChooseNode(Node("Vegetables"));
  EXPECT_EQ(record.State(), dsInsert);
  EXPECT_EQ(record.FieldByName("GROUP_ID")->AsString(), "4");
  EXPECT_EQ(combo->Text(), "Vegetables");
}

}  // namespace
}  // namespace imp
