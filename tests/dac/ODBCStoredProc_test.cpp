// Stored procedures called through the call escape, against the private PostgreSQL cluster,
// with the generator function the temporary-table numbering uses.
#include "dac/ODBCStoredProc.h"

#include <gtest/gtest.h>

#include <functional>

#include "rtl/DateTime.h"
#include "tests/dac/PgSupport.h"

namespace imp {
namespace {

using pgtest::PgConnect;
using pgtest::RunSQL;

// Creates the database objects each test calls. Every statement replaces or skips an existing
// object, so calling it again in each test is harmless.
void CreateFunctions(TODBCConnection& connection) {
  // Raising the message level hides the notices that "if not exists" and "or replace" can produce.
  RunSQL(connection, "set client_min_messages = warning");
  RunSQL(connection,
         "create table if not exists imp_generators (name varchar(31) primary key, "
         "value integer not null)");
  // Each call adds inc to the stored value for name and returns the new total. The first call for
  // a name stores inc itself.
  RunSQL(connection,
         "create or replace function \"GET_GEN_ID\"(name varchar, inc integer) returns integer "
         "language sql as $$ insert into imp_generators as g values ($1, $2) on conflict (name) "
         "do update set value = g.value + excluded.value returning value $$");
  RunSQL(connection,
         "create or replace function \"DOUBLE_IT\"(a integer, out b integer) language sql as "
         "$$ select $1 * 2 $$");
  RunSQL(connection,
         "create or replace function \"COUNT_TO\"(n integer) returns table (x integer) "
         "language sql as $$ select g from generate_series(1, $1) g $$");
  RunSQL(connection, "create or replace procedure \"DO_NOTHING\"() language sql as $$ $$");
}

TEST(ODBCStoredProc, GeneratorCallReturnsItsValue) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  CreateFunctions(*connection);
  // Emptying the table makes the first call return the increment itself, so the expected sequence
  // starts at 1.
  RunSQL(*connection, "delete from imp_generators");
  TODBCStoredProc proc;
  proc.SetConnection(connection.get());
  proc.SetStoredProcName("GET_GEN_ID");
  // The function's return value gets the leading "?=" marker, and each input gets one "?".
  EXPECT_EQ(proc.Statement().SQL(), "{?= call \"GET_GEN_ID\" (?,?)}");
  ASSERT_EQ(proc.ParamCount(), 3);
  EXPECT_EQ(proc.Params()[0].ParamType, ptResult);
  proc.ParamByName("name").SetAsString("TMPTABLE_ID");
  proc.ParamByName("inc").SetAsInteger(1);
  proc.Prepare();  // the values set after naming survive the preparation
  // With inc 1, the first call inserts 1 and the second adds 1, giving 2.
  for (const int expected : {1, 2}) {
    proc.ExecProc();
    EXPECT_EQ(proc.Params()[0].AsInteger(), expected);
  }
  proc.Unprepare();
  proc.Prepare();  // reads the parameters anew
  // Unprepare followed by Prepare rebuilds the parameters, so earlier values are lost and must be
  // set again.
  EXPECT_TRUE(proc.ParamByName("name").IsNull());
  proc.ParamByName("name").SetAsString("TMPTABLE_ID");
  proc.ParamByName("inc").SetAsInteger(5);
  proc.ExecProc();
  // The stored 2 plus the new increment 5 gives 7.
  EXPECT_EQ(proc.Params()[0].AsInteger(), 7);
}

TEST(ODBCStoredProc, CallTextHasAMarkerForEachInputOnly) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  CreateFunctions(*connection);
  const struct {
    const char* name;
    const char* proc;
    const char* call;
    std::vector<TParamType> types;
  } cases[] = {
      {"result and two inputs",
       "GET_GEN_ID",
       "{?= call \"GET_GEN_ID\" (?,?)}",
       {ptResult, ptInput, ptInput}},
      {"output without a marker", "DOUBLE_IT", "{ call \"DOUBLE_IT\" (?)}", {ptInput, ptOutput}},
      {"result columns are no parameters", "COUNT_TO", "{ call \"COUNT_TO\" (?)}", {ptInput}},
      {"no parameters", "DO_NOTHING", "{ call \"DO_NOTHING\" ()}", {}},
  };
  // The call text gets a marker only for the return value and for inputs. An out argument or a
  // table's result columns add none, though the out argument is still listed as a parameter.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TODBCStoredProc proc;
    proc.SetConnection(connection.get());
    proc.SetStoredProcName(c.proc);
    EXPECT_EQ(proc.Statement().SQL(), c.call);
    std::vector<TParamType> types;
    for (int i = 0; i < proc.ParamCount(); ++i) types.push_back(proc.Params()[i].ParamType);
    EXPECT_EQ(types, c.types);
  }
}

TEST(ODBCStoredProc, OpensOverTheRowsAProcedureReturns) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  CreateFunctions(*connection);
  TODBCStoredProc proc;
  proc.SetConnection(connection.get());
  proc.SetStoredProcName("COUNT_TO");
  proc.ParamByName("n").SetAsInteger(4);
  proc.Open();
  // The function yields one row per number from 1 to n, so n = 4 gives 4 records.
  EXPECT_EQ(proc.RecordCount(), 4);
  try {
    // A call that returns no rows is refused while the data set is open over rows.
    proc.ExecProc();
    ADD_FAILURE() << "executed while open";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Cannot perform this operation on an open dataset");
  }
}

TEST(ODBCStoredProc, NamingWithoutAConnectionWaitsForPreparation) {
  IMP_REQUIRE_PG(pg);
  TODBCStoredProc proc;
  proc.SetStoredProcName("GET_GEN_ID");
  // Without a connection the procedure cannot be described, so no call text is built yet.
  EXPECT_EQ(proc.Statement().SQL(), "");
  try {
    proc.Prepare();
    ADD_FAILURE() << "prepared without a connection";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Connection property not assigned");
  }
  auto connection = PgConnect(pg);
  CreateFunctions(*connection);
  proc.SetConnection(connection.get());
  TODBCParams copy;
  // After the connection is set, CopyParams reads the procedure's three parameters without
  // preparing it.
  proc.CopyParams(copy);
  EXPECT_EQ(copy.Count(), 3);
  EXPECT_FALSE(proc.Prepared());
  EXPECT_EQ(copy.ParamByName("inc").ParamType, ptInput);
}

TEST(ODBCStoredProc, ProviderNamesTheProcedureAndTakesItsParameters) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  CreateFunctions(*connection);
  TODBCStoredProc proc;
  proc.SetConnection(connection.get());
  proc.PSSetCommandText("COUNT_TO");
  EXPECT_EQ(proc.StoredProcName(), "COUNT_TO");
  proc.PSSetCommandText("");  // an empty text keeps the name
  EXPECT_EQ(proc.StoredProcName(), "COUNT_TO");
  // A stored procedure names no table and offers no provider parameter list.
  EXPECT_EQ(proc.PSGetTableName(), "");
  EXPECT_EQ(proc.PSGetParams(), nullptr);

  proc.ParamByName("n").SetAsInteger(2);
  proc.Open();
  proc.PSSetParams(TODBCParams());  // no parameters: the old ones stay, the data set closes
  EXPECT_FALSE(proc.Active());
  EXPECT_EQ(proc.ParamByName("n").AsInteger(), 2);

  RunSQL(*connection, "delete from imp_generators where name = 'PROVIDED_ID'");
  // A new name rebuilds the call text and parameters for GET_GEN_ID.
  proc.PSSetCommandText("GET_GEN_ID");
  TODBCParams params;
  proc.CopyParams(params);
  params.ParamByName("name").SetAsString("PROVIDED_ID");
  params.ParamByName("inc").SetAsInteger(42);
  proc.PSSetParams(params);
  proc.PSExecute();
  // Deleting PROVIDED_ID beforehand makes this the first call, so the result is the increment, 42.
  EXPECT_EQ(proc.Params()[0].AsInteger(), 42);
}

// An in-out text parameter given a moment or an exact decimal, which it keeps as text, reads
// the text the procedure answered after the call, not the value given.
TEST(ODBCStoredProc, AnInOutParameterReadsTheAnswerInsteadOfTheValueGiven) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  RunSQL(*connection,
         "create or replace function \"ANSWER_SEEN\"(inout v varchar) language sql as "
         "$$ select cast('seen' as varchar) $$");
  const struct {
    const char* name;
    // Each case sets the parameter through a different setter before the call.
    std::function<void(TODBCParam&)> give;
  } cases[] = {
      {"a moment with a fraction",
       [](TODBCParam& p) { p.SetAsDateTime(EncodeDate(2026, 3, 1) + EncodeTime(10, 0, 0, 250)); }},
      {"an exact decimal", [](TODBCParam& p) { p.SetAsCurrency(125000); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TODBCStoredProc proc;
    proc.SetConnection(connection.get());
    proc.SetStoredProcName("ANSWER_SEEN");
    TODBCParam& v = proc.ParamByName("v");
    // An inout argument in the function's signature becomes an input-output parameter.
    ASSERT_EQ(v.ParamType, ptInputOutput);
    c.give(v);
    proc.ExecProc();
    EXPECT_EQ(v.AsString(), "seen");
    const Variant answer = v.AsVariant();
    EXPECT_TRUE(answer.IsString());
    // After the call the value is read back as a string variant, not as the date-time or decimal
    // given.
    EXPECT_EQ(VarToStr(answer), "seen");
  }
}

TEST(ODBCStoredProc, UpdateErrorStandsForTheErrorGiven) {
  TODBCStoredProc proc;
  // With no cause and no earlier error, the result carries a fixed mapping-failure message.
  const EUpdateError first = proc.PSGetUpdateException(nullptr, nullptr);
  EXPECT_STREQ(first.what(), "Error mapping failed");
  EXPECT_STREQ(first.ClassName(), "EUpdateError");
  const EUpdateError earlier("before", 7, 0);
  const EDatabaseError cause("key violated");
  const EUpdateError second = proc.PSGetUpdateException(&cause, &earlier);
  EXPECT_STREQ(second.what(), "key violated");
  // The message comes from the cause, and the 7 given to the earlier error comes back as
  // PreviousError.
  EXPECT_EQ(second.PreviousError(), 7);
}

}  // namespace
}  // namespace imp
