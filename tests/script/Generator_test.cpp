// The generator "GET_GEN_ID" in the shapes a database may give it, on the private PostgreSQL
// cluster: the temporary-table number and the script function GenID read its value from the
// return value or from the row the procedure returns.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "rtl/Exception.h"
#include "script/Script.h"
#include "tests/script/ScriptHostSupport.h"

namespace imp::script {
namespace {

using pgtest::RunSQL;
using pgtest::TPgDatabase;

constexpr const char* kDrop = "drop function if exists \"GET_GEN_ID\"(varchar, integer)";

// Replaces the shared generator for one test and puts the usual one back after it.
class TGeneratorShape {
 public:
  TGeneratorShape(TDACDatabase& db, const std::string& signature, const std::string& body)
      : db_(db) {
    RunSQL(db_, kDrop);
    RunSQL(db_, "drop table if exists imp_shape_counter");
    RunSQL(db_, "create table imp_shape_counter (name varchar(63) primary key, value bigint)");
    RunSQL(db_, "insert into imp_shape_counter values ('TMPTABLE_ID', 5000000000), ('G', 7)");
    RunSQL(db_, "create function \"GET_GEN_ID\"(name varchar, inc integer" + signature +
                    " language sql as $$ update imp_shape_counter set value = value + $2 "
                    "where name = $1 returning " +
                    body + " $$");
    db_.ClearCache();
  }
  ~TGeneratorShape() {
    RunSQL(db_, kDrop);
    RunSQL(db_, "drop table if exists imp_shape_counter");
    scripttest::CreateGenerator(db_);
  }
  TGeneratorShape(const TGeneratorShape&) = delete;
  TGeneratorShape& operator=(const TGeneratorShape&) = delete;

 private:
  TDACDatabase& db_;
};

TEST(Generator, ReadsTheValueOfEachProcedureShape) {
  IMP_REQUIRE_PG(pg);
  TPgDatabase db(pg);
  db->Open();
  struct TCase {
    const char* name;
    const char* signature;  // after the inputs
    const char* returning;
    std::int64_t tempTableID;
    const char* genID;  // the value, or the error
  };
  const TCase cases[] = {
      // A function's return value: executed; the number is read as a 32-bit integer.
      {"return value", ") returns integer", "cast(value % 1000000 as integer)", 1, "9"},
      // A row set: opened, its RETURN_VALUE field read whole.
      {"row set", ") returns table (\"RETURN_VALUE\" bigint)", "value", 5000000001,
       "Parameter 'RETURN_VALUE' not found"},
      // An output parameter RETURN_VALUE: GenID opens the procedure as a data set.
      {"output parameter", ", out \"RETURN_VALUE\" bigint)", "value", 5000000001, "9"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TGeneratorShape shape(*db, c.signature, c.returning);
    EXPECT_EQ(GetTempTableID(*db), c.tempTableID);
    TScript host;
    host.Database = &*db;
    try {
      EXPECT_EQ(std::to_string(host.GenID("G", 2)), c.genID);
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), c.genID);
    }
  }
}

}  // namespace
}  // namespace imp::script
