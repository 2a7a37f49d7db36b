// The provider operations of the ODBC data sets on the private PostgreSQL cluster.
#include "dac/ODBCProvider.h"

#include <gtest/gtest.h>

#include "dac/ODBCQuery.h"
#include "rtl/data/Field.h"
#include "tests/dac/PgSupport.h"

namespace imp {
namespace {

using pgtest::PgConnect;
using pgtest::RunSQL;

// A name is returned only for a select with exactly one table after FROM. A schema prefix is kept
// and an alias is dropped. A comma list, a join, a statement without FROM and a non-select
// statement all give an empty string.
TEST(ODBCProvider, TableNameIsTheOneTableAfterFrom) {
  const struct {
    const char* sql;
    const char* table;
  } cases[] = {
      {"select * from items where id = 1", "items"},
      {"SELECT a FROM shop.items i ORDER BY a", "shop.items"},
      {"select * from a, b", ""},
      {"select * from a join b on a.x = b.x", ""},
      {"select * from a x left join b on a.x = b.x", ""},
      {"select 1", ""},
      {"update items set a = 1", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(TableNameFromSQL(c.sql), c.table);
  }
}

TEST(ODBCProvider, StatementsRunOnTheQuerysConnectionAndItsTransaction) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  RunSQL(*connection, "create temporary table provided (id integer, name varchar(10))");
  TODBCQuery query;
  query.SetConnection(connection.get());
  query.SetSQL("select id, name from provided");
  // The provider reports the single table, reports that the set is SQL based, and gives
  // PostgreSQL's double quote as the identifier quote.
  EXPECT_EQ(query.PSGetTableName(), "provided");
  EXPECT_TRUE(query.PSIsSQLBased());
  EXPECT_EQ(query.PSGetQuoteChar(), "\"");

  query.PSStartTransaction();
  EXPECT_TRUE(query.PSInTransaction());
  TODBCParams params;
  params.Add("id", ptUnknown).SetAsInteger(1);
  params.Add("name", ptUnknown).SetAsString("one");
  // Parameters bind to the markers by name. The return value is the count of rows affected, 1 for
  // this insert.
  EXPECT_EQ(query.PSExecuteStatement("insert into provided values (:id, :name)", params, nullptr),
            1);
  // A parameter added as ptUnknown comes back from the call as ptInput.
  EXPECT_EQ(params[0].ParamType, ptInput);
  std::unique_ptr<TDataSet> result;
  // Given a result pointer, the select's rows come back as a new data set that the caller owns. It
  // is released here before the transaction ends.
  query.PSExecuteStatement("select name from provided where id = :id", params, &result);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->FieldByName("name")->AsString(), "one");
  result.reset();
  // Passing false rolls back, which is why the count after reopening is one row and not two.
  query.PSEndTransaction(false);
  EXPECT_FALSE(query.PSInTransaction());

  // An empty command text leaves the query's SQL as it was.
  query.PSSetCommandText("");
  EXPECT_EQ(query.SQL(), "select id, name from provided");
  query.PSSetCommandText("insert into provided values (2, 'two')");
  query.PSExecute();
  query.PSSetCommandText("select id, name from provided");
  query.Open();
  EXPECT_EQ(query.RecordCount(), 1);  // the rolled-back row is gone
  query.PSReset();
  EXPECT_TRUE(query.Active());
  try {
    query.FindRecord(true, true);
    FAIL() << "searched";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Unsupported feature");
  }

  int handled = 0;
  // Without a handler PSUpdateRecord returns false. With one, it passes the data set and kind with
  // uaFail as the starting action, and returns true once the handler sets uaApplied.
  EXPECT_FALSE(query.PSUpdateRecord(ukModify, &query));
  query.OnUpdateRecord = [&](TDataSet* delta, TUpdateKind kind, TUpdateAction& action) {
    handled += delta == &query && kind == ukDelete && action == uaFail;
    action = uaApplied;
  };
  EXPECT_TRUE(query.PSUpdateRecord(ukDelete, &query));
  EXPECT_EQ(handled, 1);
}

}  // namespace
}  // namespace imp
