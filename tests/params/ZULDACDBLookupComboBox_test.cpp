#include "params/ZULDACDBLookupComboBox.h"

#include <gtest/gtest.h>

#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "dac/DACComponentsQuery.h"
#include "dac/DACTransaction.h"
#include "rtl/Exception.h"
#include "tests/dac/DACSupport.h"
#include "tests/params/LookupSupport.h"
#include "tests/support/VectorDataSet.h"

namespace imp {
namespace {

using lookuptest::CodeTextTable;
using lookuptest::Numbered;
using lookuptest::THost;

TEST(ZULDACDBLookupComboBox, ListsOfMoreThanTenRowsShowTwenty) {
  for (const int rows : {10, 11}) {
    SCOPED_TRACE(rows);
    THost host;
    auto table = CodeTextTable(Numbered(rows));
    TDataSource source;
    source.SetDataSet(table.get());
    auto* combo = host.Add(new TZULDACDBLookupComboBox());
    combo->SetListSource(&source);
    combo->SetKeyField("CODE");
    combo->SetListField("TEXT");
    combo->DropDown();
    EXPECT_EQ(combo->DropDownRows(), rows > 10 ? 20 : 7);
    EXPECT_TRUE(combo->ListVisible());
    EXPECT_TRUE(combo->IsDown());
    // The platform's list: a click chooses.
    auto* list = combo->findChild<QTableView*>();
    ASSERT_NE(list, nullptr);
    const QRect cell = list->visualRect(list->model()->index(2, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_FALSE(combo->ListVisible());
    EXPECT_EQ(combo->KeyValue().AsString(), "C3");
    EXPECT_EQ(combo->Text(), "Row 3");
  }
}

TEST(ZULDACDBLookupComboBox, TheEditButtonSitsInsideTheControl) {
  THost host;
  auto* combo = host.Add(new TZULDACDBLookupComboBox());
  QToolButton* edit = combo->EditButtonControl();
  QToolButton* drop = combo->DropButtonControl();
  EXPECT_FALSE(edit->isVisible());
  int clicks = 0;
  combo->OnEditClick = [&](TZULDACDBLookupComboBox*) { ++clicks; };
  combo->SetEditButton(true);
  EXPECT_TRUE(edit->isVisible());
  EXPECT_TRUE(drop->isVisible());
  EXPECT_EQ(edit->geometry(), QRect(200 - 16 - 4, 0, 16, 18));
  EXPECT_EQ(drop->geometry(), QRect(200 - 32 - 4, 0, 16, 18));
  QTest::mouseClick(edit, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  combo->setEnabled(false);
  combo->setEnabled(true);
  combo->SetReadOnly(true);
  QTest::mouseClick(edit, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  combo->SetEditButton(false);
  EXPECT_FALSE(edit->isVisible());
}

TEST(ZULDACDBLookupComboBox, ReadingTheSQLEmptiesTheParameterValues) {
  TZULDACDBLookupComboBox combo;
  combo.SetLookupSQL("select 1 from rdb$database where 1 = :x");
  combo.LookupParam("X").SetValue(Variant(5));
  EXPECT_EQ(combo.LookupParam("x").Value().AsInteger(), 5);
  EXPECT_EQ(combo.LookupSQL(), "select 1 from rdb$database where 1 = :x\r\n");
  EXPECT_TRUE(combo.LookupParam("X").Value().IsClear());
}

TEST(ZULDACDBLookupComboBox, AQueryWithoutADatabaseFails) {
  TZULDACDBLookupComboBox combo;
  combo.SetLookupSQL("select 1");
  test::ExpectError<EDatabaseError>([&] { combo.SetActive(true); }, "Database not defined");
  EXPECT_FALSE(combo.Active());
}

class TPgCombo : public ::testing::Test {
 protected:
  static void Exec(TDACDatabase& db, const std::string& sql) {
    TDACSQL statement;
    statement.SetDatabase(&db);
    statement.ParamCheck = false;
    statement.SetSQL(sql);
    statement.ExecQuery();
  }
};

TEST_F(TPgCombo, CopiesItsQueryIntoTheInMemoryTable) {
  IMP_REQUIRE_PG(pg);
  pgtest::TPgDatabase db(pg);
  db->Open();
  Exec(*db, "drop table if exists lookup_fruit");
  Exec(*db, "create table lookup_fruit (code integer, text varchar(20), kind integer)");
  Exec(*db, "insert into lookup_fruit values (1, 'Apple', 1), (2, 'Banana', 2), (3, 'Cherry', 1)");
  THost host;
  auto* combo = host.Add(new TZULDACDBLookupComboBox());
  combo->SetKeyField("code");
  combo->SetListField("text");
  combo->SetLookupSQL("select code, text from lookup_fruit where kind = :kind order by code");
  combo->LookupParam("kind").SetValue(Variant(1));
  combo->ActivateLookup(&*db);
  EXPECT_TRUE(combo->Active());
  ASSERT_EQ(combo->LookupData(), combo->InternalDataset());
  EXPECT_EQ(combo->LookupData()->RecordCount(), 2);
  EXPECT_FALSE(combo->IntQuery()->Active());
  EXPECT_EQ(combo->IntQuery()->Transaction(), nullptr);
  combo->SetKeyValue(Variant(3));
  EXPECT_EQ(combo->Text(), "Cherry");
  QTest::keyClick(combo, Qt::Key_P);  // the contains-search: "apple"
  EXPECT_EQ(combo->KeyValue().AsInteger(), 1);

  // The refresh event reruns the query when its code is the control's.
  Exec(*db, "insert into lookup_fruit values (4, 'Damson', 1)");
  combo->SetRefreshMessage(7);
  TRefreshMessageEvent other(8);
  QApplication::sendEvent(combo, &other);
  EXPECT_EQ(combo->LookupData()->RecordCount(), 2);
  TRefreshMessageEvent mine(7);
  QApplication::sendEvent(combo, &mine);
  EXPECT_EQ(combo->LookupData()->RecordCount(), 3);

  // A failing query leaves Active as it was.
  combo->SetActive(false);
  combo->SetLookupSQL("select code, text from no_such_table");
  EXPECT_THROW(combo->SetActive(true), Exception);
  EXPECT_FALSE(combo->Active());
  EXPECT_EQ(combo->IntQuery()->Transaction(), nullptr);
  Exec(*db, "drop table lookup_fruit");
}

// A key beyond a double's digits is taken from the list as the database gave it and reaches
// a query with every digit.
TEST_F(TPgCombo, NumericKeysKeepEveryDigit) {
  IMP_REQUIRE_PG(pg);
  pgtest::TPgDatabase db(pg);
  db->Open();
  Exec(*db, "drop table if exists lookup_big");
  Exec(*db, "create table lookup_big (id numeric(20,0), text varchar(20))");
  Exec(*db,
       "insert into lookup_big values (12345678901234567, 'Odd'), (12345678901234568, 'Even')");
  THost host;
  auto* combo = host.Add(new TZULDACDBLookupComboBox());
  combo->SetKeyField("id");
  combo->SetListField("text");
  combo->SetLookupSQL("select id, text from lookup_big order by text");
  combo->ActivateLookup(&*db);
  QTest::keyClick(combo, Qt::Key_O);  // the contains-search: "Odd"
  EXPECT_EQ(combo->Text(), "Odd");
  EXPECT_EQ(combo->KeyValue().AsString(), "12345678901234567");

  TDACTransaction transaction;
  transaction.SetDefaultDatabase(&*db);
  TDACQuery query;
  query.Setup(&*db, &transaction, "select text from lookup_big where id = :id");
  query.Params().ParamByName("id").SetValue(combo->KeyValue());
  query.Open();
  EXPECT_EQ(query.FieldByName("text")->AsString(), "Odd");
  query.Close();
  transaction.Commit();
  Exec(*db, "drop table lookup_big");
}

TEST_F(TPgCombo, SearchIgnoresTheCaseOfAccentedLetters) {
  IMP_REQUIRE_PG(pg);
  pgtest::TPgDatabase db(pg);
  db->Open();
  THost host;
  auto* combo = host.Add(new TZULDACDBLookupComboBox());
  combo->SetKeyField("code");
  combo->SetListField("text");
  combo->SetLookupSQL(
      "select * from (values (1, 'LIMÃO'), (2, 'CORAÇÃO DE BOI')) t(code, text) order by code");
  combo->ActivateLookup(&*db);
  ASSERT_TRUE(combo->Active());
  EXPECT_TRUE(combo->SearchForText("coração"));
  EXPECT_EQ(combo->ListDataSet()->FieldByName("code")->AsInteger(), 2);
  EXPECT_FALSE(combo->SearchForText("coracao"));
}

TEST_F(TPgCombo, RunsOnTheDatabaseOfTheEditedQuery) {
  IMP_REQUIRE_PG(pg);
  pgtest::TPgDatabase db(pg);
  db->Open();
  TDACTransaction transaction;
  transaction.SetDefaultDatabase(&*db);
  TDACQuery record;
  record.Setup(&*db, &transaction, "select 2 as fruit");
  record.Open();
  TDataSource record_source;
  record_source.SetDataSet(&record);
  TZULDACDBLookupComboBox combo;
  combo.SetDataSource(&record_source);
  combo.SetDataField("fruit");
  combo.SetKeyField("code");
  combo.SetListField("text");
  combo.SetLookupSQL("select 2 as code, cast('Two' as varchar(10)) as text");
  combo.SetActive(true);
  EXPECT_EQ(combo.KeyValue().AsInteger(), 2);
  EXPECT_EQ(combo.Text(), "Two");
  record.Close();
  transaction.Commit();
}

}  // namespace
}  // namespace imp
