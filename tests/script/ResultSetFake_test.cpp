// A SQL Server procedure call that returns rows, through the scripted driver: the query with
// SQL blocks and DS_Execute read the rows the driver gives, whatever the statement's first
// word and whatever row counts come before them, and run the call once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "dac/DACComponentsQuery.h"
#include "dac/DACDatabase.h"
#include "dac/DACTransaction.h"
#include "dac/ODBCApi.h"
#include "rtl/data/Field.h"
#include "script/Script.h"
#include "script/ZULDACQuery.h"
#include "tests/dac/FakeODBC.h"

namespace imp {
namespace {

using fake::Result;

class ResultSetFake : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    fake::State().driverName = "sqlncli10.dll";
    fake::State().dbmsName = "Microsoft SQL Server";
    fake::State().results = {Result{{{"name", SQL_VARCHAR, 128}}, {}}};
    db_.LoginPrompt = false;
    db_.SetParams({"Driver=SQL Server Native Client 10.0", "SERVER=srv", "DATABASE=shop"});
    db_.Open();
    fake::State().sent.clear();
  }
  // The procedure's one result set.
  static Result Stock() { return Result{{{"code", SQL_VARCHAR, 10}}, {{"A1"}, {"B2"}}, -1}; }
  // What the call answers: its rows alone, or first the row count of a command it ran (a
  // procedure without SET NOCOUNT ON); and the rows affected that the query then reports.
  struct TAnswer {
    const char* name;
    std::vector<Result> results;
    std::int64_t rowsAffected;
  };
  static std::vector<TAnswer> Answers() {
    Result updated;
    updated.rowCount = 3;
    updated.more = true;
    return {{"rows", {Stock()}, -1}, {"a row count, then rows", {updated, Stock()}, 3}};
  }
  // Statements sent that call the procedure (a text without sections ends in a line break).
  static long Calls() {
    return std::count_if(
        fake::State().sent.begin(), fake::State().sent.end(),
        [](const std::string& sql) { return sql.starts_with("exec stock_report"); });
  }

  fake::TFakeODBCOverride override_{fake::FakeODBCTable()};
  TDACDatabase db_;
};

TEST_F(ResultSetFake, AQueryReadsTheRowsOfAProcedureCall) {
  ASSERT_EQ(db_.DBType(), DBMsSqlServer);
  for (const TAnswer& answer : Answers()) {
    for (const char* sql : {"<SQL>exec stock_report</SQL>", "exec stock_report"}) {
      SCOPED_TRACE(std::string(answer.name) + ": " + sql);
      fake::State().sent.clear();
      fake::State().results = answer.results;
      TZULDACQuery query;
      query.SetDatabase(&db_);
      query.SetSQL(sql);
      query.Open();
      ASSERT_TRUE(query.Active());
      ASSERT_EQ(query.FieldCount(), 1);
      std::string codes;
      for (; !query.Eof(); query.Next()) codes += query.FieldByName("code")->AsString() + ";";
      EXPECT_EQ(codes, "A1;B2;");
      EXPECT_EQ(query.RowsAffected(), answer.rowsAffected);
      EXPECT_EQ(Calls(), 1);
    }
  }
}

TEST_F(ResultSetFake, DS_ExecuteReadsTheRowsOfAProcedureCall) {
  for (const TAnswer& answer : Answers()) {
    SCOPED_TRACE(answer.name);
    fake::State().sent.clear();
    fake::State().results = answer.results;
    script::TScript host;
    host.Database = &db_;
    const script::TScriptResult r = host.ExecuteScript(
        "program P; var d: HDataset; begin d := DS_Execute('exec stock_report');"
        "while not DS_EOF(d) do begin write(DS_GetFieldByName(d, 'code').AsString + ';');"
        "DS_Next(d); end; end.",
        nullptr);
    ASSERT_EQ(r.ResultCode, 0) << r.ResultString;
    EXPECT_EQ(r.ResultString, "A1;B2;");
    EXPECT_EQ(Calls(), 1);
  }
}

// A procedure whose statement after its row count fails (RAISERROR, a constraint): the call
// raises the driver's error instead of ending as a command.
TEST_F(ResultSetFake, AProcedureThatFailsAfterARowCountRaisesTheDriversError) {
  TODBCFunctions failing = fake::FakeODBCTable();
  failing.SQLMoreResults = [](SQLHSTMT) -> SQLRETURN { return SQL_ERROR; };
  const TODBCFunctionsOverride override(failing);
  fake::State().results = {Result{}};
  fake::State().diags = {{"42000", 50000, "[FreeTDS][SQL Server]The stock is closed"}};
  TZULDACQuery query;
  query.SetDatabase(&db_);
  query.SetSQL("exec stock_report");
  try {
    query.Open();
    FAIL() << "no error";
  } catch (const EODBCError& e) {
    EXPECT_STREQ(e.what(),
                 "[FreeTDS][SQL Server]The stock is closed\r\nSQLSTATE : 42000\r\n"
                 "Native error code: 50000\r\n");
  }
  EXPECT_FALSE(query.Active());
  EXPECT_EQ(Calls(), 1);
}

// RowsAffected is an Integer: a count beyond it stops the script, naming the conversion,
// instead of reading as another number; a count it holds reads whole.
TEST_F(ResultSetFake, RowsAffectedBeyondIntegerRaisesInsteadOfWrapping) {
  const struct {
    const char* name;
    SQLLEN rows;
    int code;
    const char* result;
  } cases[] = {
      {"Integer's highest", 2147483647, 0, "2147483647"},
      {"three billion", 3000000000, 3,
       "Error in P Line 1\n\rCould not convert variant of type (Int64) into type (Integer)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Result updated;
    updated.rowCount = c.rows;
    fake::State().results = {updated};
    TDACTransaction transaction;
    transaction.SetDefaultDatabase(&db_);
    TDACQuery query;
    query.Setup(&db_, &transaction, "update stock set counted = 1");
    query.ExecSQL();
    script::TScript host;
    host.Database = &db_;
    host.Query = &query;
    const script::TScriptResult r =
        host.ExecuteScript("program P; begin write(IntToStr(RowsAffected)) end.", nullptr);
    EXPECT_EQ(r.ResultCode, c.code);
    EXPECT_EQ(r.ResultString, c.result);
  }
}

}  // namespace
}  // namespace imp
