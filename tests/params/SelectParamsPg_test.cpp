// The selection editors filled from PostgreSQL at the size of real lists, driven by the
// user's clicks and keys: the work grows with the rows, not with their square, and rows
// without an id load.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "dac/DACComponentsQuery.h"
#include "dac/DACTransaction.h"
#include "dac/ZULMemTable.h"
#include "params/DataSetFilter.h"
#include "params/DataSetTableModel.h"
#include "params/MultiParam.h"
#include "params/SelectParams.h"
#include "params/TreeParam.h"
#include "params/ZULTreeView.h"
#include "rtl/FormatSettings.h"
#include "tests/dac/DACSupport.h"

namespace imp {
namespace {

constexpr int kListRows = 10000;
constexpr int kChildren = 3000;

std::string Text(const Variant& value) { return value.IsNull() ? "(null)" : VarToStr(value); }

// Resets of the table models under control while work runs: each one reads every row again.
int ModelResets(QObject* control, const std::function<void()>& work) {
  int resets = 0;
  std::vector<QMetaObject::Connection> connections;
  for (TDataSetTableModel* model : control->findChildren<TDataSetTableModel*>())
    connections.push_back(
        QObject::connect(model, &QAbstractItemModel::modelReset, [&resets] { ++resets; }));
  work();
  for (const QMetaObject::Connection& connection : connections) QObject::disconnect(connection);
  return resets;
}

// Id, parent and text: node 0 at the top with n children.
std::string ParentWithChildren(int children) {
  return "select cast(g as varchar(12)), case when g = 0 then null else '0' end, "
         "'Node ' || g from generate_series(0, " +
         std::to_string(children) + ") g";
}

// Where a click ticks or clears the node's check box.
QPoint CheckBoxOf(QTreeWidget* tree, QTreeWidgetItem* node) {
  QStyleOptionViewItem option;
  option.initFrom(tree->viewport());
  option.rect = tree->visualItemRect(node);
  option.features |= QStyleOptionViewItem::HasCheckIndicator;
  return tree->style()
      ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree)
      .center();
}

// A shown window for the editors and the test database.
class SelectParamsPg : public ::testing::Test {
 protected:
  void SetUp() override {
    IMP_REQUIRE_PG(pg);
    db = std::make_unique<pgtest::TPgDatabase>(pg);
    (*db)->Open();
    host.resize(400, 400);
    host.show();
    QApplication::setActiveWindow(&host);
    (void)QTest::qWaitForWindowActive(&host);
  }
  TDACDatabase* Database() const { return &**db; }

  std::unique_ptr<pgtest::TPgDatabase> db;
  QWidget host;
};

TEST_F(SelectParamsPg, ASingleSelectReadsALongQueryOnceAndFindsItsLastRow) {
  auto* single = new TDACParamSingle(&host);
  single->SetDatabase(Database());
  single->SetShowSearch(true);
  const int resets = ModelResets(single->ComboBox(), [&] {
    single->SetValues(Variant("select g, 'Item ' || g from generate_series(1, " +
                              std::to_string(kListRows) + ") g"));
  });
  EXPECT_LE(resets, 4);
  EXPECT_EQ(single->Table().RecordCount(), kListRows);
  EXPECT_EQ(Text(single->GetValue()), "1");

  // A click drops the list down; the search box finds the last row and Enter chooses it.
  QTest::mouseClick(single->ComboBox(), Qt::LeftButton);
  TLookupGridForm* form = single->ComboBox()->GridForm();
  ASSERT_TRUE(form->isVisible());
  QTest::keyClicks(form->ESearch(), "item 10000");
  form->Filter()->TimerTimer();
  ASSERT_EQ(form->Grid()->model()->rowCount(), 1);
  QTest::keyClick(form->Grid(), Qt::Key_Return);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(Text(single->GetValue()), std::to_string(kListRows));
  delete single;
}

TEST_F(SelectParamsPg, ADropDownTreeReadsALongQueryOnceAndChoosesByKeys) {
  auto* tree = new TDACParamDropDownTree(&host);
  tree->SetDatabase(Database());
  const int resets = ModelResets(tree->LookupTree(),
                                 [&] { tree->SetValues(Variant(ParentWithChildren(kListRows))); });
  EXPECT_LE(resets, 4);
  EXPECT_EQ(tree->Table().RecordCount(), kListRows + 1);
  EXPECT_EQ(Text(tree->GetValue()), "0");

  QTest::mouseClick(tree->LookupTree(), Qt::LeftButton);
  TZULTreeView* view = tree->LookupTree()->Tree();
  ASSERT_TRUE(view->isVisible());
  EXPECT_EQ(view->GetFirst()->childCount(), kListRows);
  QTest::keyClick(view, Qt::Key_Down);
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_FALSE(view->isVisible());
  // Siblings stand in the order of their texts: "Node 1", "Node 10", ...
  EXPECT_EQ(Text(tree->GetValue()), "1");
  delete tree;
}

TEST_F(SelectParamsPg, TickingAParentOfManyChildrenLooksAtEachNodeAFewTimes) {
  auto* editor = new TDACParamTree(&host);
  editor->SetParent(&host);
  editor->SetDatabase(Database());
  editor->SetWidth(300);
  editor->SetHeight(300);
  editor->SetValues(Variant(ParentWithChildren(kChildren)));
  TZULTreeView* tree = editor->Tree();
  QTreeWidgetItem* parent = tree->GetFirst();
  ASSERT_EQ(parent->childCount(), kChildren);

  const std::uint64_t before = tree->CheckWork();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, CheckBoxOf(tree, parent));
  ASSERT_EQ(parent->checkState(0), Qt::Checked);
  EXPECT_LE(tree->CheckWork() - before, 10u * kChildren);
  const std::string value = Text(editor->GetValue());
  EXPECT_EQ(std::count(value.begin(), value.end(), ','), kChildren);
  EXPECT_EQ(value.substr(0, 9), "0,1,10,10");

  // Clearing one child clears the parent and leaves the other children ticked.
  tree->expandItem(parent);
  QTreeWidgetItem* child = parent->child(1);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, CheckBoxOf(tree, child));
  EXPECT_EQ(child->checkState(0), Qt::Unchecked);
  EXPECT_EQ(parent->checkState(0), Qt::Unchecked);
  const std::string after = Text(editor->GetValue());
  EXPECT_EQ(std::count(after.begin(), after.end(), ','), kChildren - 2);  // 2999 ids
  delete editor;
}

TEST_F(SelectParamsPg, ADefaultListingManyChildrenLooksAtEachNodeAFewTimes) {
  struct Case {
    const char* name;
    int skipped;  // the child left out of the list, 0 for none
    Qt::CheckState parent;
    long ids;  // in the editor's value
  };
  const Case cases[] = {
      {"every child in order", 0, Qt::Checked, kChildren + 1},
      {"a saved set: the parent ticked, one child cleared", 2, Qt::Unchecked, kChildren - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* editor = new TDACParamTree(&host);
    editor->SetParent(&host);
    editor->SetDatabase(Database());
    editor->SetValues(Variant(ParentWithChildren(kChildren)));
    editor->SetCurrentNodeToRoot();
    std::string ids;
    for (int g = 1; g <= kChildren; ++g)
      if (g != c.skipped) ids += (ids.empty() ? "" : ",") + std::to_string(g);
    TZULTreeView* tree = editor->Tree();
    const std::uint64_t before = tree->CheckWork();
    editor->SetDefaultValue(Variant(ids));
    EXPECT_LE(tree->CheckWork() - before, 10u * kChildren);
    EXPECT_EQ(tree->GetFirst()->checkState(0), c.parent);
    const std::string value = Text(editor->GetValue());
    EXPECT_EQ(std::count(value.begin(), value.end(), ','), c.ids - 1);
    delete editor;
  }
}

TEST_F(SelectParamsPg, RowsWithoutAnIdAreLeavesAndTheRestLoads) {
  const std::string rows =
      "select cast(id as varchar(5)), cast(parent as varchar(5)), name from (values "
      "(1, null, 'A'), (null, null, 'No id'), (2, 1, 'B'), (null, 1, 'Loose'), "
      "(3, null, 'C'), (4, 3, 'D'), (null, 4, 'Deep')) as t(id, parent, name)";
  auto* editor = new TDACParamTree(&host);
  editor->SetParent(&host);
  editor->SetDatabase(Database());
  ASSERT_NO_THROW(editor->SetValues(Variant(rows)));
  std::string shape;
  for (QTreeWidgetItem* n = editor->Tree()->GetFirst(); n != nullptr;
       n = editor->Tree()->GetNextNode(n)) {
    for (QTreeWidgetItem* p = n->parent(); p != nullptr; p = p->parent()) shape += "  ";
    shape += n->text(0).toStdString() + ";";
  }
  EXPECT_EQ(shape, "A;  B;  Loose;C;  D;    Deep;No id;");
  // Ticking C ticks D and Deep; a node without an id gives no id and shares no state
  // with the other nodes without one.
  editor->SetCurrentNodeToRoot();
  editor->SetDefaultValue(Variant("3"));
  EXPECT_EQ(Text(editor->GetValue()), "3,4 ");
  int ticked = 0;
  for (QTreeWidgetItem* n = editor->Tree()->GetFirst(); n != nullptr;
       n = editor->Tree()->GetNextNode(n))
    ticked += n->checkState(0) == Qt::Checked ? 1 : 0;
  EXPECT_EQ(ticked, 3);

  auto* drop_down = new TDACParamDropDownTree(&host);
  drop_down->SetDatabase(Database());
  ASSERT_NO_THROW(drop_down->SetValues(Variant(rows)));
  QTest::mouseClick(drop_down->LookupTree(), Qt::LeftButton);
  EXPECT_EQ(drop_down->LookupTree()->Tree()->topLevelItemCount(), 3);
  delete drop_down;
  delete editor;
}

// Ids holding blanks (time stamps, texts of words), from a query or from an item list, build
// the whole tree of a drop-down tree; the chosen id is the one passed on.
TEST_F(SelectParamsPg, TreeIdsHoldingBlanksBuildTheWholeTree) {
  struct Case {
    const char* name;
    const char* source;
    const char* chosen;
  };
  const Case cases[] = {
      {"words",
       "select id, parent, name from (values ('a b', null, 'Top'), ('c d', 'a b', 'Mid'), "
       "('e f', 'c d', 'Leaf')) as t(id, parent, name)",
       "e f"},
      {"time stamps",
       "select cast(id as timestamp), cast(parent as timestamp), name from (values "
       "('2026-03-01 08:00:00', null, 'Top'), ('2026-03-02 09:30:00', '2026-03-01 08:00:00', "
       "'Mid'), ('2026-03-03 10:45:00', '2026-03-02 09:30:00', 'Leaf')) as t(id, parent, name)",
       "03/03/2026 10:45:00"},
      {"an item list", "\"a b\",\"\",\"Top\";\"c d\",\"a b\",\"Mid\";\"e f\",\"c d\",\"Leaf\";",
       "e f"},
  };
  const TFormatSettingsGuard settings;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* drop_down = new TDACParamDropDownTree(&host);
    drop_down->SetDatabase(Database());
    drop_down->SetValues(Variant(c.source));
    QTest::mouseClick(drop_down->LookupTree(), Qt::LeftButton);
    TZULTreeView* view = drop_down->LookupTree()->Tree();
    std::string shape;
    for (QTreeWidgetItem* n = view->GetFirst(); n != nullptr; n = view->GetNextNode(n)) {
      for (QTreeWidgetItem* p = n->parent(); p != nullptr; p = p->parent()) shape += "  ";
      shape += n->text(0).toStdString() + ";";
    }
    EXPECT_EQ(shape, "Top;  Mid;    Leaf;");
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(Text(drop_down->GetValue()), c.chosen);
    delete drop_down;
  }
}

// A default, given by a query or written, names its row of a char(n) key: the padding of
// either is no part of the comparison.
TEST_F(SelectParamsPg, ADefaultFromAQueryFindsItsFixedCharKey) {
  auto* single = new TDACParamSingle(&host);
  single->SetDatabase(Database());
  single->SetValues(Variant("select cast(k as char(5)), k from (values ('ab'), ('abc')) as t(k)"));
  // The key passed on is the list's own, padding and all.
  EXPECT_EQ(Text(single->GetValue()), "ab   ");
  single->SetDefaultValue(Variant("<SQL>select cast('abc' as char(5))<\\SQL>"));
  EXPECT_EQ(Text(single->GetValue()), "abc  ");
  EXPECT_EQ(single->ComboBox()->Text().toStdString(), "abc");
  single->SetDefaultValue(Variant("ab"));
  EXPECT_EQ(Text(single->GetValue()), "ab   ");

  auto* drop_down = new TDACParamDropDownTree(&host);
  drop_down->SetDatabase(Database());
  drop_down->SetValues(
      Variant("select cast(k as char(5)), cast(p as char(5)), k from (values ('ab', null), "
              "('abc', 'ab')) as t(k, p)"));
  drop_down->SetDefaultValue(Variant("<SQL>select cast('abc' as char(5))<\\SQL>"));
  EXPECT_EQ(Text(drop_down->GetValue()), "abc  ");
  drop_down->SetDefaultValue(Variant("ab"));
  EXPECT_EQ(Text(drop_down->GetValue()), "ab   ");
  delete drop_down;
  delete single;
}

// How many rows of the one-row source "select cast(key as type) as k" the value finds when
// a query is given it as a parameter.
int RowsFound(TDACDatabase* db, const std::string& key, const std::string& type,
              const Variant& value) {
  TDACTransaction transaction;
  transaction.SetDefaultDatabase(db);
  TDACQuery query;
  query.Setup(
      db, &transaction,
      "select count(*) from (select cast('" + key + "' as " + type + ") as k) t " + "where k = :P");
  query.Params().ParamByName("P").SetValue(value);
  query.Open();
  const int found = query.Fields()[0]->AsInteger();
  query.Close();
  transaction.Commit();
  return found;
}

// The key a single-select or a drop-down tree passes on is the one the database gave,
// whatever the type of the key column: every digit of an exact decimal or a float, texts of
// every string kind, dates as dates with every digit of their fraction of a second.
TEST_F(SelectParamsPg, AChosenKeyOfEveryColumnTypeReachesAQueryWhole) {
  const TFormatSettingsGuard settings;
  struct Case {
    const char* type;
    const char* key;
    const char* value;            // the value's text
    const char* exact = nullptr;  // the expression's text when the value's text rounds
  };
  const Case cases[] = {
      {"numeric(20,0)", "123456789012345678", "123456789012345678"},
      {"numeric(10,2)", "12345678.25", "12345678.25"},
      {"numeric(30,10)", "-12345678901234567890.0123456789", "-12345678901234567890.0123456789"},
      {"bigint", "9007199254740993", "9007199254740993"},
      {"integer", "42", "42"},
      {"double precision", "2.5", "2.5"},
      {"varchar(10)", "north", "north"},
      {"char(5)", "north", "north"},
      {"text", "north", "north"},
      {"date", "2026-03-15", "15/03/2026"},
      {"timestamp", "2026-03-15 08:30:00", "15/03/2026 08:30:00"},
      {"double precision", "0.30000000000000004", "0.3", "0.30000000000000004"},
      {"double precision", "1234567890.1234567", "1234567890.12346", "1234567890.1234567"},
      {"double precision", "0.7999999999999999", "0.8", "0.7999999999999999"},
      {"double precision", "-1.2345678901234567e-200", "-1.23456789012346E-200",
       "-1.2345678901234567E-200"},
      {"timestamp", "2026-03-01 10:00:00.123456", "01/03/2026 10:00:00",
       "2026-03-01 10:00:00.123456"},
      {"timestamp", "2026-03-01 00:00:00.000001", "01/03/2026", "2026-03-01 00:00:00.000001"},
      {"timestamp", "1800-01-01 10:00:00.25", "01/01/1800 10:00:00", "1800-01-01 10:00:00.25"},
      {"time", "10:00:00.5", "30/12/1899 10:00:00", "1899-12-30 10:00:00.5"},
      // A real's key is its own text; its value reaches a real marker as a real, and its
      // expression names the real's double, which is what a real column equals in SQL.
      {"real", "0.3", "0.3", "0.30000001192092896"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string key = std::string("cast('") + c.key + "' as " + c.type + ")";
    auto* single = new TDACParamSingle(&host);
    single->SetDatabase(Database());
    single->SetFieldName("K");
    single->SetValues(Variant("select " + key + ", 'Item' from generate_series(1, 1)"));
    auto* drop_down = new TDACParamDropDownTree(&host);
    drop_down->SetDatabase(Database());
    drop_down->SetFieldName("K");
    drop_down->SetValues(Variant("select " + key + ", null, 'Item' from generate_series(1, 1)"));
    for (TBaseParam* editor : std::initializer_list<TBaseParam*>{single, drop_down}) {
      const Variant value = editor->GetValue();
      EXPECT_EQ(Text(value), c.value);
      EXPECT_EQ(value.IsDecimal(), std::string_view(c.type).starts_with("numeric"));
      EXPECT_EQ(editor->GetExpression(), std::string("K = ") + (c.exact ? c.exact : c.value));
      EXPECT_EQ(RowsFound(Database(), c.key, c.type, value), 1);
    }
    delete drop_down;
    delete single;
  }
}

// Keys whose field texts are the same but whose values differ (a float past 15 digits, a
// time past its seconds) stay apart: a default names one of them, its value finds it, and a
// drop-down tree hangs a child under the parent it names.
TEST_F(SelectParamsPg, KeysThatDifferPastTheirFieldTextStayApart) {
  const TFormatSettingsGuard settings;
  struct Case {
    const char* type;
    const char* first;
    const char* second;  // the same field text as first
    const char* child;
  };
  const Case cases[] = {
      {"double precision", "0.3", "0.30000000000000004", "2.5"},
      {"timestamp", "2026-03-01 10:00:00.123", "2026-03-01 10:00:00.123456", "2026-03-02 10:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const auto key = [&c](const char* k) {
      return std::string("cast('") + k + "' as " + c.type + ")";
    };
    const std::string list = "select k, t from (values (" + key(c.first) + ", 'A'), (" +
                             key(c.second) + ", 'B')) v(k, t)";

    auto* multi = new TDACParamMulti(&host);
    multi->SetDatabase(Database());
    multi->SetValues(Variant(list));
    multi->SetDefaultValue(Variant(c.second));
    EXPECT_EQ(Text(multi->GetValue()), c.second);
    EXPECT_EQ(multi->GetTextValues(), std::string(c.first) + ", " + c.second);

    auto* single = new TDACParamSingle(&host);
    single->SetDatabase(Database());
    single->SetFieldName("K");
    single->SetValues(Variant(list));
    single->SetDefaultValue(Variant(c.second));
    EXPECT_EQ(single->GetExpression(), std::string("K = ") + c.second);
    EXPECT_EQ(RowsFound(Database(), c.second, c.type, single->GetValue()), 1);
    EXPECT_EQ(RowsFound(Database(), c.first, c.type, single->GetValue()), 0);

    auto* drop_down = new TDACParamDropDownTree(&host);
    drop_down->SetDatabase(Database());
    drop_down->SetValues(Variant(
        "select k, p, t from (values (" + key(c.first) + ", null, 'A'), (" + key(c.second) +
        ", null, 'B'), (" + key(c.child) + ", " + key(c.second) + ", 'C')) v(k, p, t) order by t"));
    QTest::mouseClick(drop_down->LookupTree(), Qt::LeftButton);
    const QTreeWidget* tree = drop_down->LookupTree()->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(tree->topLevelItem(1)->childCount(), 1);
    delete drop_down;
    delete single;
    delete multi;
  }
}

// A master single-select keyed by a date, a time of day with its fraction of a second or an
// exact decimal feeds the query of the editor that depends on it with that very value.
TEST_F(SelectParamsPg, AMastersDateOrDecimalKeyFeedsTheDependentQuery) {
  const TFormatSettingsGuard settings;
  struct Case {
    const char* type;
    const char* key;
  };
  const Case cases[] = {{"date", "2026-03-14"},
                        {"numeric(20,0)", "123456789012345678"},
                        {"timestamp", "2026-03-14 10:00:00.123456"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string key = std::string("cast('") + c.key + "' as " + c.type + ")";
    auto* master = new TDACParamSingle(&host);
    master->SetDatabase(Database());
    master->SetValues(Variant("select " + key + ", 'Day' from generate_series(1, 1)"));
    auto* multi = new TDACParamMulti(&host);
    multi->SetDatabase(Database());
    multi->SetDataSource(master);
    multi->SetValues(
        Variant("select 1, 'Found' from generate_series(1, 1) where " + key + " = :M"));
    EXPECT_EQ(multi->GetTextValues(), "1");
    delete multi;
    delete master;
  }
}

// The multi-select and the check tree pass exact decimal keys with every digit too.
TEST_F(SelectParamsPg, TickedExactDecimalKeysReachTheValueWhole) {
  auto* multi = new TDACParamMulti(&host);
  multi->SetDatabase(Database());
  multi->SetValues(
      Variant("select cast(k as numeric(20,2)), 'Item ' || k from (values "
              "('123456789012345678.25'), ('2.50')) t(k)"));
  multi->SetDefaultValue(Variant("ALL"));
  EXPECT_EQ(Text(multi->GetValue()), "123456789012345678.25,2.5");

  auto* tree = new TDACParamTree(&host);
  tree->SetParent(&host);
  tree->SetDatabase(Database());
  tree->SetValues(
      Variant("select cast(k as numeric(20,0)), null, 'Item ' || k from (values "
              "('123456789012345678')) t(k)"));
  tree->SetCurrentNodeToRoot();
  tree->SetDefaultValue(Variant("ALL"));
  EXPECT_EQ(Text(tree->GetValue()), "123456789012345678 ");
  delete tree;
  delete multi;
}

// Under ',' as decimal separator a NUMERIC key still passes as its number, and its
// expression has the exact text with '.': the database takes both.
TEST_F(SelectParamsPg, ANumericKeyPassesAsANumberUnderACommaSeparator) {
  const TFormatSettingsGuard settings;
  FormatSettings().DecimalSeparator = ',';
  FormatSettings().ThousandSeparator = '.';
  auto* single = new TDACParamSingle(&host);
  single->SetDatabase(Database());
  single->SetFieldName("K");
  single->SetValues(
      Variant("select cast(12.50 as numeric(10,2)), 'Item' from generate_series(1, 1)"));
  auto* drop_down = new TDACParamDropDownTree(&host);
  drop_down->SetDatabase(Database());
  drop_down->SetFieldName("K");
  drop_down->SetValues(
      Variant("select cast(12.50 as numeric(10,2)), null, 'Item' from generate_series(1, 1)"));
  for (TBaseParam* editor : std::initializer_list<TBaseParam*>{single, drop_down}) {
    const Variant value = editor->GetValue();
    EXPECT_TRUE(value.IsDecimal());
    EXPECT_EQ(VarToStr(value), "12,5");
    EXPECT_EQ(editor->GetExpression(), "K = 12.5");
    EXPECT_EQ(RowsFound(Database(), "12.50", "numeric(10,2)", value), 1);
  }
  delete drop_down;
  delete single;
}

// The texts of the rows that meet condition, in order, joined by ","; the value given to
// the marker :P when the condition has one.
std::string ItemsWhere(TDACDatabase* db, const std::string& rows, const std::string& condition,
                       const Variant& value = Variant()) {
  TDACTransaction transaction;
  transaction.SetDefaultDatabase(db);
  TDACQuery query;
  query.Setup(db, &transaction,
              "select string_agg(t, ',' order by t) from " + rows + " where " + condition);
  if (condition.find(":P") != std::string::npos) query.Params().ParamByName("P").SetValue(value);
  query.Open();
  const std::string items = query.Fields()[0]->AsString();
  query.Close();
  transaction.Commit();
  return items;
}

// Under ',' as decimal separator, as an earlier script's DECIMALSEPARATOR leaves it, the keys
// of float, real and exact decimal lists keep '.': a default, written, given by a query or as
// a number, names its row, and the key chosen finds that row at a marker and in the
// expression.
TEST_F(SelectParamsPg, KeysKeepTheirPointUnderACommaSeparator) {
  const TFormatSettingsGuard settings;
  FormatSettings().DecimalSeparator = ',';
  struct Case {
    const char* name;
    const char* type;
    Variant given;  // names item B
    const char* key;
  };
  const Case cases[] = {
      {"double", "double precision", Variant("0.3"), "0.3"},
      {"double by query", "double precision",
       Variant("<SQL>select cast(0.3 as double precision)<\\SQL>"), "0.3"},
      {"double as a number", "double precision", Variant(0.3), "0.3"},
      {"real", "real", Variant("0.3"), "0.3"},
      {"real by query", "real", Variant("<SQL>select cast(0.3 as real)<\\SQL>"), "0.3"},
      {"numeric by query", "numeric(10,2)",
       Variant("<SQL>select cast(0.3 as numeric(10,2))<\\SQL>"), "0.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string rows = std::string("(select cast(k as ") + c.type +
                             ") as k, t from (values ('1.5', 'A'), ('0.3', 'B'), ('1', 'C'), "
                             "('5', 'D'), ('3', 'E')) v(k, t)) r";
    auto* single = new TDACParamSingle(&host);
    auto* drop_down = new TDACParamDropDownTree(&host);
    auto* multi = new TDACParamMulti(&host);
    for (TBaseParam* editor : std::initializer_list<TBaseParam*>{single, drop_down, multi}) {
      editor->SetDatabase(Database());
      editor->SetFieldName("K");
    }
    single->SetValues(Variant("select k, t from " + rows));
    drop_down->SetValues(Variant("select k, null, t from " + rows));
    for (TBaseParam* editor : std::initializer_list<TBaseParam*>{single, drop_down}) {
      editor->SetDefaultValue(c.given);
      EXPECT_EQ(editor->GetTextValues(), c.key);
      EXPECT_EQ(ItemsWhere(Database(), rows, "k = :P", editor->GetValue()), "B");
      EXPECT_EQ(ItemsWhere(Database(), rows, editor->GetExpression()), "B");
    }
    EXPECT_EQ(single->ComboBox()->Text().toStdString(), "B");
    // The multi-select takes its defaults as written.
    if (c.given.IsString() && !VarToStr(c.given).starts_with("<SQL>")) {
      multi->SetValues(Variant("select k, t from " + rows));
      multi->SetDefaultValue(Variant("1.5," + VarToStr(c.given)));
      EXPECT_EQ(Text(multi->GetValue()), std::string("1.5,") + c.key);
      // An IN list of numbers compares reals as doubles, which no real 0.3 equals.
      if (std::string_view(c.type) != "real") {
        EXPECT_EQ(ItemsWhere(Database(), rows, multi->GetExpression()), "A,B");
      }
    }
    delete multi;
    delete drop_down;
    delete single;
  }
}

}  // namespace
}  // namespace imp
