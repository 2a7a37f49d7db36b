#include <gtest/gtest.h>

#include "dac/ODBCQuery.h"
#include "dac/ZULMemTable.h"
#include "rtl/FormatSettings.h"
#include "tests/dac/PgSupport.h"

namespace imp {
namespace {

TEST(ZULMemTablePg, LoadsTheRowsOfAnOdbcQuery) {
  IMP_REQUIRE_PG(pg);
  auto connection = pgtest::PgConnect(pg);
  TODBCQuery query;
  query.SetConnection(connection.get());
  query.SetSQL(
      "select g as id, cast('n' || g as varchar(10)) as name, g * 0.5 as half, "
      "case when g = 3 then null else date '2024-01-01' + g end as day "
      "from generate_series(1, 12) g order by g");

  TZULMemTable table;
  EXPECT_EQ(table.LoadFromDataSet(&query, 0, lmCopy), 12);
  EXPECT_FALSE(query.Active()) << "a source that was closed is closed again";
  ASSERT_EQ(table.FieldCount(), 4);
  EXPECT_EQ(table.FieldByName("name")->DataType(), ftString);
  EXPECT_EQ(table.FieldByName("name")->Size(), 10);
  table.SetRecNo(3);
  EXPECT_EQ(table.FieldByName("id")->AsInteger(), 3);
  EXPECT_EQ(table.FieldByName("name")->AsString(), "n3");
  EXPECT_DOUBLE_EQ(table.FieldByName("half")->AsFloat(), 1.5);
  EXPECT_TRUE(table.FieldByName("day")->IsNull());
  table.Last();
  EXPECT_DOUBLE_EQ(table.FieldByName("day")->AsDateTime(), EncodeDate(2024, 1, 13));

  query.Open();
  query.MoveBy(9);
  EXPECT_EQ(table.LoadFromDataSet(&query, 5, lmAppend), 3) << "rows 10 to 12, then the end";
  EXPECT_TRUE(query.Active());
  EXPECT_EQ(table.RecordCount(), 15);
}

// Decimals beyond a double's digits, both signs, a null and values whose text order is not
// their numeric order.
TEST(ZULMemTablePg, CopiedDecimalsKeepEveryDigit) {
  IMP_REQUIRE_PG(pg);
  const TFormatSettingsGuard settings;
  FormatSettings().DecimalSeparator = ',';
  auto connection = pgtest::PgConnect(pg);
  TODBCQuery query;
  query.SetConnection(connection.get());
  query.SetSQL(
      "select * from (values (1, cast(123456789012345678 as numeric(18,0)), "
      "cast(12345678901234.567891 as numeric(20,6))), "
      "(2, -9007199254740993, -0.000001), (3, 10, 9.5), (4, 9, null), (5, -10, 100)) "
      "t(id, whole, part) order by id");
  TZULMemTable table;
  ASSERT_EQ(table.LoadFromDataSet(&query, 0, lmCopy), 5);
  query.Open();
  for (const char* name : {"whole", "part"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(table.FieldByName(name)->DataType(), query.FieldByName(name)->DataType());
    for (query.First(), table.First(); !query.Eof(); query.Next(), table.Next()) {
      const TField* const source = query.FieldByName(name);
      EXPECT_EQ(table.FieldByName(name)->AsString(), source->AsString());
      if (source->IsNull()) continue;
      EXPECT_TRUE(table.Locate(name, source->Value(), TLocateOptions{})) << source->AsString();
      EXPECT_EQ(table.FieldByName("id")->AsInteger(), query.FieldByName("id")->AsInteger());
    }
  }
  table.First();
  EXPECT_EQ(table.FieldByName("whole")->AsString(), "123456789012345678");
  EXPECT_EQ(table.FieldByName("whole")->AsLargeInt(), 123456789012345678);
  EXPECT_EQ(table.FieldByName("part")->AsString(), "12345678901234,567891");

  // Sorted by value, not by text.
  table.SortOnFields("whole");
  std::string order;
  for (table.First(); !table.Eof(); table.Next()) order += table.FieldByName("id")->AsString();
  EXPECT_EQ(order, "25431");
  table.SortOnFields("part", false, true);
  order.clear();
  for (table.First(); !table.Eof(); table.Next()) order += table.FieldByName("id")->AsString();
  EXPECT_EQ(order, "15324");
}

}  // namespace
}  // namespace imp
