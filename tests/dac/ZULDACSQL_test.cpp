// The multi-statement runner: comment removal and splitting as pure functions, then runs
// on the private PostgreSQL cluster that commit around a failing statement or stop at it.
#include "dac/ZULDACSQL.h"

#include <gtest/gtest.h>

#include "common/MessageUi.h"
#include "dac/DACTransaction.h"
#include "dac/ODBCApi.h"
#include "tests/dac/DACSupport.h"
#include "tests/dac/PgSupport.h"

namespace imp {
namespace {

using pgtest::RunSQL;
using pgtest::TPgDatabase;
using Lines = std::vector<std::string>;

TEST(ZULDACSQL, RemovesBlockComments) {
  const struct {
    const char* name;
    const char* text;
    const char* expected;
  } cases[] = {
      {"two comments", "a/* x */b/*y*/c", "abc"},
      {"inside a literal all the same", "select '/* no */' x", "select '' x"},
      {"line comments stay", "-- note\nselect 1", "-- note\nselect 1"},
      {"no nesting", "a/* /* */b", "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RemoveComments(c.text), c.expected);
  }
  for (const char* bad : {"a */ b /* c", "a /* b"}) {
    SCOPED_TRACE(bad);
    try {
      RemoveComments(bad);
      ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Coment\xC3\xA1rios no SQL mal definidos");
    }
  }
}

TEST(ZULDACSQL, SplitsAtTheDelimiterOutsideQuotes) {
  const struct {
    const char* name;
    const char* script;
    char delimiter;
    Lines statements;
  } cases[] = {
      {"last without delimiter", "a;b", ';', {"a", "b"}},
      {"trailing delimiter and blanks", " a ;\n b;\n", ';', {"a ", "\n b"}},
      {"delimiter inside a literal",
       "insert into t values ('a;b');x",
       ';',
       {"insert into t values ('a;b')", "x"}},
      {"doubled quote keeps the state", "select 'it''s;ok';y", ';', {"select 'it''s;ok'", "y"}},
      {"other delimiter", "a;b^c", '^', {"a;b", "c"}},
      {"empty", "  ", ';', {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitStatements(c.script, c.delimiter), c.statements);
  }
}

std::string Rows(TDACDatabase& db, const std::string& table) {
  TDACSQL statement;
  statement.Setup(&db, nullptr, "select string_agg(v, ',' order by v) from " + table);
  statement.ExecQuery();
  return statement.GetField(0).AsString();
}

TEST(ZULDACSQL, ContinueModeCommitsTheGoodStatementsAroundAFailingOne) {
  IMP_REQUIRE_PG(pg);
  TPgDatabase db(pg);
  db->Open();
  RunSQL(*db, "drop table if exists imp_zul_run");
  RunSQL(*db, "create table imp_zul_run (v varchar(20))");
  TDACTransaction transaction;
  transaction.SetDefaultDatabase(&*db);
  TZULDACSQL runner;
  runner.Setup(&*db, &transaction, "");
  runner.SetSQL(
      "/* load */ insert into imp_zul_run values ('a;b');\n"
      "insert into imp_zul_missing values ('x');\n"
      "insert into imp_zul_run values (:V)");
  runner.Params().CreateParam(ftString, "v", ptInput).SetAsString("c");
  runner.DefaultAction = acComint;
  runner.BreakOnException = false;
  std::vector<std::string> failures;
  runner.OnSQLException = [&](TZULDACSQL&, std::exception& e) { failures.push_back(e.what()); };
  int after = 0;
  runner.AfterExecute = [&](TZULDACSQL&) { ++after; };
  transaction.StartTransaction();
  runner.ExecQuery();

  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].substr(failures[0].find("\r\non SQL :")),
            "\r\non SQL :\"insert into imp_zul_missing values ('x')\"");
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(transaction.Active());
  EXPECT_EQ(Rows(*db, "imp_zul_run"), "a;b,c");
  RunSQL(*db, "drop table imp_zul_run");
}

TEST(ZULDACSQL, BreakModeStopsWithTheStatementInTheMessage) {
  IMP_REQUIRE_PG(pg);
  TPgDatabase db(pg);
  db->Open();
  RunSQL(*db, "drop table if exists imp_zul_stop");
  RunSQL(*db, "create table imp_zul_stop (v varchar(20))");
  TDACTransaction transaction;
  transaction.SetDefaultDatabase(&*db);
  TZULDACSQL runner;
  runner.Setup(&*db, &transaction, "");
  runner.SetSQL(
      "insert into imp_zul_stop values ('1'); select * from imp_zul_nothing ;"
      "insert into imp_zul_stop values ('3')");
  int after = 0;
  runner.AfterExecute = [&](TZULDACSQL&) { ++after; };
  try {
    runner.ExecQuery();
    ADD_FAILURE() << "no failure";
  } catch (const EODBCError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("imp_zul_nothing"), std::string::npos);
    EXPECT_TRUE(message.ends_with("\r\non SQL :\"select * from imp_zul_nothing\""));
  }
  EXPECT_EQ(after, 0);
  transaction.Rollback();  // without acComint the first insert was still open
  EXPECT_EQ(Rows(*db, "imp_zul_stop"), "");
  RunSQL(*db, "drop table imp_zul_stop");
}

class TRecordedBoxes : public IMessageUi {
 public:
  void ShowCVMessage(TMsgType, const std::string&, const std::string&, const std::string&,
                     const std::exception*) override {}
  void MessageBox(TMsgType type, const std::string& caption, const std::string& text,
                  const std::string&) override {
    boxes.push_back((type == TMsgType::mtError ? "error|" : "other|") + caption + "|" + text);
  }
  std::vector<std::string> boxes;
};

TEST(ZULDACSQL, DisplayExceptionsErrorsShowsEachFailureAndGoesOn) {
  IMP_REQUIRE_PG(pg);
  TPgDatabase db(pg);
  db->Open();
  for (const bool display : {false, true}) {
    SCOPED_TRACE(display);
    TRecordedBoxes ui;
    SetMessageUi(&ui);
    TZULDACSQL runner;
    runner.Setup(&*db, nullptr, "");
    runner.SetSQL("select * from imp_zul_none; select 1");
    runner.BreakOnException = false;
    runner.DisplayExceptionsErrors = display;
    int after = 0;
    runner.AfterExecute = [&](TZULDACSQL&) { ++after; };
    runner.ExecQuery();
    SetMessageUi(nullptr);
    EXPECT_EQ(after, 1);
    ASSERT_EQ(ui.boxes.size(), display ? 1u : 0u);
    if (!display) continue;
    const std::string& box = ui.boxes[0];
    EXPECT_TRUE(box.starts_with("error|Erro|")) << box;
    EXPECT_NE(box.find("imp_zul_none"), std::string::npos) << box;
    EXPECT_TRUE(
        box.ends_with("\r\non SQL :\"select * from imp_zul_none\"\n\rselect * from "
                      "imp_zul_none"))
        << box;
  }
}

}  // namespace
}  // namespace imp
