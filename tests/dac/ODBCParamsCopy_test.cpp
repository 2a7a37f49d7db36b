// Parameter values copied from and to fields and framework parameters, on a real query.
#include <gtest/gtest.h>

#include <sql.h>

#include "dac/ODBCQuery.h"
#include "dac/ODBCValues.h"
#include "rtl/data/Field.h"
#include "rtl/data/Params.h"
#include "tests/dac/PgSupport.h"

namespace imp {
namespace {

using pgtest::PgConnect;

// Cached mode together with an OnUpdateRecord handler makes the query modifiable, so Edit can
// change the name in the record buffer while the fetched value stays as the old value. A parameter
// whose name carries the old_ prefix then reads that old value. Names match regardless of case, so
// "NAME" finds the field "name".
TEST(ODBCParamsCopy, FromAFieldOldNamesTakeTheValueBeforeTheEdit) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  TODBCQuery query;
  query.SetConnection(connection.get());
  query.SetSQL(
      "select cast('before' as varchar(12)) as name, cast(1.25 as numeric(9,2)) as price, "
      "cast('2024-02-29 10:00' as timestamp) as at");
  query.Open();
  query.SetCachedUpdates(true);
  query.OnUpdateRecord = [](TDataSet*, TUpdateKind, TUpdateAction&) {};
  query.Edit();
  query.FieldByName("name")->SetAsString("after");

  TODBCParams params;
  TODBCParam& name = params.Add("NAME");
  TODBCParam& old = params.Add("old_name");
  TODBCParam& price = params.Add("PRICE");
  TODBCParam& at = params.Add("AT");
  name.AssignField(*query.FieldByName("name"));
  old.AssignField(*query.FieldByName("name"));
  price.AssignField(*query.FieldByName("price"));
  at.AssignField(*query.FieldByName("at"));
  EXPECT_EQ(name.AsString(), "after");
  EXPECT_EQ(old.AsString(), "before");
  // ColumnSize follows the declared column: varchar(12) gives 12, and numeric(9,2) gives its
  // precision, 9.
  EXPECT_EQ(name.ColumnSize, 12u);
  EXPECT_EQ(price.DataType(), ftFMTBcd);
  EXPECT_EQ(price.AsString(), "1.25");
  EXPECT_EQ(price.ColumnSize, 9u);
  EXPECT_EQ(at.SQLType, SQL_TYPE_TIMESTAMP);
  // The size counts the full text "yyyy-mm-dd hh:mm:ss" (19) plus a point and 6 fraction digits,
  // 26 in all, even though the value itself has no fraction.
  EXPECT_EQ(at.ColumnSize, 26u);
  EXPECT_EQ(at.DecimalDigits, 6);
  // Cancel returns to browse state, so the AssignValues below sees a record that is no longer
  // being edited.
  query.Cancel();

  // From the fields: OLD_ falls back to the field of the plain name outside edit state.
  TODBCParams fromFields;
  fromFields.Add("OLD_NAME");
  fromFields.Add("PRICE");
  fromFields.AssignValues(query.Fields());
  EXPECT_EQ(fromFields[0].AsString(), "before");
  // Copied from the fields, the price keeps its exact BCD type, just as it does through
  // AssignField.
  EXPECT_EQ(fromFields[1].DataType(), ftFMTBcd);
}

// AssignValues matches framework parameters by name regardless of case, so "id" takes ID. OLD_NAME
// takes the plain NAME, because a framework parameter has no separate old value. "missing" finds
// no match and stays null.
TEST(ODBCParamsCopy, ToAndFromFrameworkParameters) {
  TParams framework;
  framework.CreateParam(ftInteger, "ID", ptInput).SetAsInteger(7);
  framework.CreateParam(ftString, "NAME", ptInput).SetAsString("x");
  TParam& nothing = framework.CreateParam(ftString, "GONE", ptOutput);
  nothing.Clear();

  TODBCParams params;
  params.Add("id");
  params.Add("OLD_NAME");
  params.Add("missing");
  params.AssignValues(framework);
  EXPECT_EQ(params[0].AsInteger(), 7);
  EXPECT_EQ(params[1].AsString(), "x");
  EXPECT_TRUE(params[2].IsNull());

  TODBCParam copy;
  // AssignParam copies the name, the direction and the null state, even from an output parameter
  // that was cleared.
  copy.AssignParam(nothing);
  EXPECT_EQ(copy.Name(), "GONE");
  EXPECT_EQ(copy.ParamType, ptOutput);
  EXPECT_TRUE(copy.IsNull());
  copy.AssignParam(framework[0]);
  EXPECT_EQ(copy.DataType(), ftInteger);
  EXPECT_EQ(copy.AsInteger(), 7);

  TParam back;
  // AssignTo writes the name, type and value back into a framework parameter, so the copy returns
  // unchanged.
  copy.AssignTo(back);
  EXPECT_EQ(back.Name, "ID");
  EXPECT_EQ(back.DataType, ftInteger);
  EXPECT_EQ(back.Value(), Variant(7));
}

}  // namespace
}  // namespace imp
