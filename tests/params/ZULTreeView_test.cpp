/*
 * Tests the tree view that builds nodes from rows carrying an identifier, a parent identifier and
 * a caption, read from an in-memory table or a SQL statement. Helpers turn the tree into a
 * bracketed caption string and list the checked captions in walk order. The tests cover tree order
 * and walking, a failed load, text filtering, and expansion. They also cover check states passed
 * down to children, up to parents and across nodes sharing one identifier, plus float identifiers
 * read from a database.
 */
#include "params/ZULTreeView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dac/DACComponents.h"
#include "dac/ZULMemTable.h"
#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "tests/dac/DACSupport.h"

namespace imp {
namespace {

struct TRow {
  const char* id;
  const char* parent;  // nullptr: no parent
  const char* text;
};

// ID, PARENT_ID, TEXT as the tree editors keep them.
std::unique_ptr<TZULMemTable> TreeTable(const std::vector<TRow>& rows) {
  // Builds the table row by row, so tests can give rows in any order, children before their
  // parents included.
  auto table = std::make_unique<TZULMemTable>();
  table->FieldDefs().Add("ID", ftWideString, 100);
  table->FieldDefs().Add("PARENT_ID", ftWideString, 100);
  table->FieldDefs().Add("TEXT", ftWideString, 100);
  table->Open();
  for (const TRow& row : rows) {
    table->Append();
    table->FieldByName("ID")->SetAsString(row.id);
    // A null parent leaves PARENT_ID unset.
    if (row.parent != nullptr) table->FieldByName("PARENT_ID")->SetAsString(row.parent);
    table->FieldByName("TEXT")->SetAsString(row.text);
    table->Post();
  }
  return table;
}

void Load(TZULTreeView& tree, TDataSet& table) {
  // Loads with ID, PARENT_ID and TEXT as the identifier, parent and caption columns.
  tree.LoadFromDataSet(&table, "ID", "PARENT_ID", "TEXT", "");
}

// "A[B[C],D]": captions in tree order, children in brackets; hidden nodes with "-".
std::string Shape(const QTreeWidgetItem* parent) {
  // Recurses only into nodes that have children, so a leaf never gets empty brackets. The hidden
  // mark is read per node, not inherited from parents.
  std::string out;
  for (int i = 0; i < parent->childCount(); ++i) {
    const QTreeWidgetItem* child = parent->child(i);
    if (!out.empty()) out += ",";
    out += (child->isHidden() ? "-" : "") + child->text(0).toStdString();
    if (child->childCount() > 0) out += "[" + Shape(child) + "]";
  }
  return out;
}

// Walks with GetNextNode from the root. On a miss it adds a test failure and returns null.
QTreeWidgetItem* Find(TZULTreeView& tree, const char* caption) {
  for (QTreeWidgetItem* n = tree.GetNextNode(tree.RootNode()); n != nullptr;
       n = tree.GetNextNode(n))
    if (n->text(0) == caption) return n;
  ADD_FAILURE() << "no node " << caption;
  return nullptr;
}

// What the user's click on a check box does: the view writes the check state into the item.
void Click(TZULTreeView& tree, const char* caption, Qt::CheckState state) {
  // Setting CheckStateRole is enough to start the tree's passing of states, as the check tests
  // below rely on.
  Find(tree, caption)->setData(0, Qt::CheckStateRole, state);
}

std::string Checked(TZULTreeView& tree) {
  std::string out;
  for (QTreeWidgetItem* n = tree.GetNextNode(tree.RootNode()); n != nullptr;
       n = tree.GetNextNode(n))
    if (n->checkState(0) == Qt::Checked) out += n->text(0).toStdString() + " ";
  return out;
}

TEST(ZULTreeView, BuildsTheTreeFromParentIdentifiers) {
  auto table = TreeTable({{"3", "2", "C"},
                          {"1", nullptr, "A"},
                          {"2", "1", "B"},
                          {"4", "1", "Apple"},
                          {"5", "99", "Orphan"},
                          {"6", nullptr, "Top"}});
  TZULTreeView tree;
  Load(tree, *table);
  // Children sort by caption, so Apple comes before B. C loads under B even though its row comes
  // first. Orphan, whose parent 99 is not in the table, appears nowhere.
  EXPECT_EQ(Shape(tree.RootNode()), "A[Apple,B[C]],Top");
  const TDBNodeInfo* info = TZULTreeView::GetNode(Find(tree, "C"))->DBInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->ID.AsString(), "3");
  // C is the table's first row, and its node carries RECORD_NO 1.
  EXPECT_EQ(info->RECORD_NO, 1u);
  // The root carries no node object, so GetNode gives null for it.
  EXPECT_EQ(TZULTreeView::GetNode(tree.RootNode()), nullptr);
}

TEST(ZULTreeView, TheNextNodeFollowsTheTreeAsItChanges) {
  auto table = TreeTable({{"1", nullptr, "A"},
                          {"2", "1", "B"},
                          {"3", "2", "C"},
                          {"4", "1", "D"},
                          {"5", nullptr, "E"}});
  TZULTreeView tree;
  Load(tree, *table);
  QTreeWidgetItem* const c = Find(tree, "C");
  ASSERT_EQ(tree.GetNextNode(c)->text(0), "D");
  // A node put in front of B and one taken out after C move the nodes a walk passes.
  QTreeWidgetItem* const a = Find(tree, "A");
  // Inserting X before B leaves D as C's next node, and deleting D makes E the next one. The walk
  // therefore reads the current tree rather than a list built at load.
  a->insertChild(0, new QTreeWidgetItem(QStringList{"X"}));
  EXPECT_EQ(tree.GetNextNode(c)->text(0), "D");
  delete Find(tree, "D");
  EXPECT_EQ(tree.GetNextNode(c)->text(0), "E");
  EXPECT_EQ(tree.GetNextNode(Find(tree, "E")), nullptr);
  std::string order;
  for (QTreeWidgetItem* n = tree.GetNextNode(tree.RootNode()); n != nullptr;
       n = tree.GetNextNode(n))
    order += n->text(0).toStdString();
  EXPECT_EQ(order, "AXBCE");
}

TEST(ZULTreeView, ARowUnderItsOwnIdentifierStopsTheLoad) {
  auto table = TreeTable({{"1", nullptr, "A"}, {"1", "1", "B"}});
  TZULTreeView tree;
  try {
    Load(tree, *table);
    ADD_FAILURE() << "nothing raised";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.ClassName(), "Exception");
    // A row under its own identifier fails the load with a plain Exception. The nodes already
    // added, B included, stay in the tree, and the table's controls are enabled again.
    EXPECT_EQ(std::string(e.what()), "Error loading tree.");
  }
  EXPECT_EQ(Shape(tree.RootNode()), "A[B]");
  EXPECT_FALSE(table->ControlsDisabled());
}

TEST(ZULTreeView, FilterShowsMatchingParentsWithTheirLeavesAndKeepsTopLeaves) {
  auto table = TreeTable({{"1", nullptr, "XYZ group"},
                          {"2", "1", "first"},
                          {"3", "1", "second"},
                          {"4", nullptr, "Other"},
                          {"5", "4", "nothing"},
                          {"6", nullptr, "Lonely leaf"},
                          {"7", nullptr, "Deep"},
                          {"8", "7", "Middle"},
                          {"9", "8", "has xy inside"},
                          {"10", "8", "plain"}});
  TZULTreeView tree;
  Load(tree, *table);
  // The filter text is trimmed and matched without regard to case. A matching parent shows all its
  // children. A matching leaf shows its ancestors, expanded, with its non-matching siblings
  // hidden. A top-level leaf stays shown even though it does not match.
  tree.Filter("  xy ");
  EXPECT_EQ(
      Shape(tree.RootNode()),
      "Deep[Middle[has xy inside,-plain]],Lonely leaf,-Other[-nothing],XYZ group[first,second]");
  EXPECT_TRUE(Find(tree, "Middle")->isExpanded());
  // An empty filter shows every node again.
  tree.Filter("");
  EXPECT_EQ(Shape(tree.RootNode()),
            "Deep[Middle[has xy inside,plain]],Lonely leaf,Other[nothing],XYZ group[first,second]");
}

TEST(ZULTreeView, FilterIgnoresTheCaseOfAccentedLetters) {
  auto table = TreeTable({{"1", nullptr, "Frutas"},
                          {"2", "1", "LIMÃO"},
                          {"3", "1", "Maçã"},
                          {"4", nullptr, "Carnes"},
                          {"5", "4", "CORAÇÃO"}});
  TZULTreeView tree;
  Load(tree, *table);
  // Lower-case coração matches CORAÇÃO, so case folding covers accented letters. Frutas and its
  // children are hidden.
  tree.Filter("coração");
  EXPECT_EQ(Shape(tree.RootNode()), "Carnes[CORAÇÃO],-Frutas[-LIMÃO,-Maçã]");
}

class TCheckTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // Identifier 3 is both c2 under P and "twin of c2" under Q, so those two nodes share a check
    // state.
    table = TreeTable({{"1", nullptr, "P"},
                       {"2", "1", "c1"},
                       {"3", "1", "c2"},
                       {"4", "1", "c3"},
                       {"5", nullptr, "Q"},
                       {"3", "5", "twin of c2"}});
    tree.SetCheckSupport(true);
    tree.SetMarkChilds(true);
    tree.SetMarkParents(true);
    Load(tree, *table);
  }
  std::unique_ptr<TZULMemTable> table;
  TZULTreeView tree;
};

TEST_F(TCheckTree, AParentFollowsItsEnabledChildren) {
  Click(tree, "c1", Qt::Checked);
  EXPECT_EQ(Checked(tree), "c1 ");
  Click(tree, "c2", Qt::Checked);
  Click(tree, "c3", Qt::Checked);
  // P is checked only once all three children are, and unchecking any one child unchecks it again.
  EXPECT_EQ(Checked(tree), "P c1 c2 c3 ");
  Click(tree, "c3", Qt::Unchecked);
  EXPECT_EQ(Checked(tree), "c1 c2 ");
}

TEST_F(TCheckTree, DisabledChildrenDoNotHoldTheParentBack) {
  // A read-only child is left out of the parent's count, so checking c1 and c2 is enough.
  TZULTreeView::GetNode(Find(tree, "c3"))->SetReadOnly(true);
  EXPECT_TRUE(TZULTreeView::GetNode(Find(tree, "c3"))->ReadOnly());
  Click(tree, "c1", Qt::Checked);
  Click(tree, "c2", Qt::Checked);
  EXPECT_EQ(Checked(tree), "P c1 c2 ");
}

TEST_F(TCheckTree, ChildrenFollowTheirParent) {
  Click(tree, "P", Qt::Checked);
  // Checking P checks its children. c2 carries the state to its twin, and Q, whose only child is
  // the twin, follows.
  EXPECT_EQ(Checked(tree), "P c1 c2 c3 Q twin of c2 ");
  Click(tree, "P", Qt::Unchecked);
  EXPECT_EQ(Checked(tree), "");
}

TEST_F(TCheckTree, NodesOfOneIdentifierFollowEachOther) {
  // Q passes its state down to the twin, c2 follows the twin, P waits for c1 and c3.
  Click(tree, "Q", Qt::Checked);
  EXPECT_EQ(Checked(tree), "c2 Q twin of c2 ");
  // Mark finds nodes by identifier and accepts the integer 2 as well as the string 4 for these
  // text identifiers.
  tree.Mark(Variant(std::int64_t{2}), Qt::Checked);
  tree.Mark(Variant("4"), Qt::Checked);
  EXPECT_EQ(Checked(tree), "P c1 c2 c3 Q twin of c2 ");
}

TEST_F(TCheckTree, SettingAStateDirectlyPassesNothing) {
  // SetCheckState changes only P. UpdateChildsNode with these arguments then passes the state on
  // as a click would.
  tree.SetCheckState(Find(tree, "P"), Qt::Checked);
  EXPECT_EQ(Checked(tree), "P ");
  tree.UpdateChildsNode(Find(tree, "P"), true, false, true);
  EXPECT_EQ(Checked(tree), "P c1 c2 c3 Q twin of c2 ");
}

TEST(ZULTreeView, NodesOfOneInternalIdentifierShareTheirStateAndComeToRest) {
  TZULTreeView tree;
  tree.SetCheckSupport(true);
  tree.SetUseInternalID(true);
  tree.SetMarkChilds(true);
  tree.SetMarkParents(true);
  // Both pairs share internal identifiers: a1 and b1 are 7, and a and b are 1.
  TZULTreeNode* a = tree.Add(nullptr, "a");
  TZULTreeNode* b = tree.Add(nullptr, "b");
  TZULTreeNode* a1 = tree.Add(a, "a1");
  TZULTreeNode* b1 = tree.Add(b, "b1");
  a1->SetInternalID(7);
  b1->SetInternalID(7);
  a->SetInternalID(1);
  b->SetInternalID(1);
  // Checking a1 reaches a as its parent, b as a's twin, and b1 through b or through a1. The
  // passing comes to rest even though these links form a cycle.
  a1->VirtualNode->setData(0, Qt::CheckStateRole, Qt::Checked);
  EXPECT_EQ(Checked(tree), "a a1 b b1 ");
  b->VirtualNode->setData(0, Qt::CheckStateRole, Qt::Unchecked);
  EXPECT_EQ(Checked(tree), "");
}

TEST(ZULTreeView, ExpandsByToggleAndToANodesLevel) {
  auto table = TreeTable({{"1", nullptr, "A"},
                          {"2", "1", "B"},
                          {"3", "2", "C"},
                          {"4", "3", "D"},
                          {"5", nullptr, "E"},
                          {"6", "5", "F"}});
  TZULTreeView tree;
  Load(tree, *table);
  QTreeWidgetItem* a = Find(tree, "A");
  tree.Expand(a, true);
  EXPECT_TRUE(a->isExpanded());
  EXPECT_TRUE(Find(tree, "C")->isExpanded());
  tree.Expand(a, false);
  EXPECT_FALSE(a->isExpanded());
  // Expand with true had opened C as well, and Expand with false closed A. ExpandToNodeLevel then
  // opens every node above C's depth, E included, but not C itself.
  tree.ExpandToNodeLevel(Find(tree, "C"));
  EXPECT_TRUE(a->isExpanded());
  EXPECT_TRUE(Find(tree, "B")->isExpanded());
  EXPECT_FALSE(Find(tree, "C")->isExpanded());
  EXPECT_TRUE(Find(tree, "E")->isExpanded());
}

}  // namespace
}  // namespace imp

namespace imp {
namespace {

TEST(ZULTreeViewPg, LoadsFromAStatementFromItsCurrentRow) {
  IMP_REQUIRE_PG(pg);
  pgtest::TPgDatabase db(pg);
  db->Open();
  TDACSQL statement;
  statement.SetDatabase(&*db);
  statement.SetSQL(
      "select * from (values (0, cast(null as integer), cast('skipped' as varchar(20))),"
      " (1, null, 'Root'), (2, 1, 'Child'), (3, 1, 'Another')) as t(id, parent_id, text)"
      " order by id");
  statement.ExecQuery();
  // The load starts from the statement's current row, so the row passed by Next is not loaded and
  // Root gets RECORD_NO 0.
  statement.Next();  // the first row is already read
  TZULTreeView tree;
  tree.LoadFromDACSQL(&statement, "id", "parent_id", "text", "");
  EXPECT_EQ(Shape(tree.RootNode()), "Root[Another,Child]");
  EXPECT_EQ(TZULTreeView::GetNode(tree.topLevelItem(0))->DBInfo()->RECORD_NO, 0u);
}

// Float ids, as a statement gives them, are told apart by every digit and named with '.'
// under ',' as decimal separator: a key marks its own node, and nodes apart stay apart.
TEST(ZULTreeViewPg, FloatIdsKeepEveryDigitAndTheirPoint) {
  IMP_REQUIRE_PG(pg);
  const TFormatSettingsGuard settings;
  // The guard restores the format settings once the test ends.
  FormatSettings().DecimalSeparator = ',';
  pgtest::TPgDatabase db(pg);
  db->Open();
  TDACSQL statement;
  statement.SetDatabase(&*db);
  statement.SetSQL(
      "select * from (values (cast(0.3 as double precision), cast(null as integer), 'A'), "
      "(0.30000000000000004, null, 'B')) as t(id, parent_id, text)");
  statement.ExecQuery();
  TZULTreeView tree;
  tree.SetCheckSupport(true);
  tree.LoadFromDACSQL(&statement, "id", "parent_id", "text", "");
  // Only B's identifier equals this text, so A stays unchecked here, and unmarking it later leaves
  // the clicked A checked.
  tree.Mark(Variant("0.30000000000000004"), Qt::Checked);
  EXPECT_EQ(Checked(tree), "B ");
  Click(tree, "A", Qt::Checked);
  tree.Mark(Variant("0.30000000000000004"), Qt::Unchecked);
  EXPECT_EQ(Checked(tree), "A ");
}

}  // namespace
}  // namespace imp
