#include "script/UpdateRowCount.h"

#include <utility>
#include <vector>

#include "dac/DACComponents.h"
#include "dac/DACDatabase.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "script/SQLStatements.h"

namespace imp {
namespace {

std::string Statements(std::size_t count) {
  return IntToStr(static_cast<std::int64_t>(count)) + (count == 1 ? " statement" : " statements");
}

// psqlODBC passes the count PostgreSQL's command tag gives: rows changed only for these
// verbs (WITH ... UPDATE is read as UPDATE); CALL and DO answer 0 and SELECT its rows, whatever
// they changed.
bool CountsChangedRows(std::u32string_view verb) {
  return verb == U"UPDATE" || verb == U"INSERT" || verb == U"DELETE" || verb == U"MERGE";
}

// A single statement decides on psqlODBC only when its count is one of changed rows.
void RefuseUncountedVerb(const std::string& subject, std::u32string_view statement,
                         sqltext::TSQLDialect dialect) {
  const std::u32string verb = sqltext::StatementVerb(statement, dialect);
  if (CountsChangedRows(verb)) return;
  const bool vowel =
      !verb.empty() && std::u32string_view(U"AEIOU").find(verb[0]) != std::u32string_view::npos;
  const std::string what =
      verb.empty() ? "no UPDATE" : (vowel ? "an " : "a ") + sqltext::FromCodePoints(verb);
  throw EDatabaseError("The " + subject + " is " + what +
                       ": its count does not tell whether a row changed; write it as an UPDATE.");
}

// psqlODBC splits the text as PostgreSQL reads it, whatever kind the settings name.
sqltext::TSQLDialect DriverDialect(TDACSQL& statement, bool psqlODBC) {
  return sqltext::SQLDialectOf(
      psqlODBC || statement.Database() == nullptr ? DBPostgreSQL : statement.Database()->DBType());
}

}  // namespace

bool HoldsNoStatement(TDACSQL& statement) {
  return sqltext::HoldsNoStatement(
      sqltext::ToCodePoints(statement.SQL()),
      DriverDialect(statement, statement.GetDriver() == drvtPostgreSQL));
}

TUpdateRowCount::TUpdateRowCount(TDACSQL& statement, std::string subject)
    : statement_(statement), subject_(std::move(subject)) {
  byStatement_ = statement.GetDriver() == drvtPostgreSQL;
  const sqltext::TSQLDialect dialect = DriverDialect(statement, byStatement_);
  const std::vector<std::u32string> statements =
      sqltext::SplitSQLStatements(sqltext::ToCodePoints(statement.ProcessedSQL()), dialect);
  if (statements.size() <= 1) {
    // No statement (blanks and comments alone, or a /* */ comment left open): the server
    // answers it, or refuses it, when it runs; the writers run none for the former.
    if (byStatement_ && !statements.empty())
      RefuseUncountedVerb(subject_, statements.front(), dialect);
    return;
  }
  statements_ = statements.size();
  while (index_ < statements_ && sqltext::StatementVerb(statements[index_], dialect) != U"UPDATE")
    ++index_;
  if (index_ == statements_) {
    throw EDatabaseError("The " + subject_ + " holds " + Statements(statements_) +
                         " and none of them is an UPDATE: the rows it changes cannot be told "
                         "apart.");
  }
  if (!byStatement_) {
    throw EDatabaseError("The " + subject_ + " holds " + Statements(statements_) +
                         ": the database's driver does not tell their row counts apart.");
  }
}

std::int64_t TUpdateRowCount::Read() const {
  const std::vector<std::int64_t> counts = statement_.ReadResultRowCounts();
  if (!byStatement_) {
    // One statement: SQL Server passes the counts of the statements its triggers run
    // (without SET NOCOUNT ON) ahead of the statement's own.
    return counts.empty() ? statement_.RowsAffected() : counts.back();
  }
  if (counts.size() != statements_) {
    throw EDatabaseError("The " + subject_ + " holds " + Statements(statements_) +
                         ", but the database answered " +
                         IntToStr(static_cast<std::int64_t>(counts.size())) +
                         " results: the rows its UPDATE changed cannot be told apart.");
  }
  return counts[index_];
}

}  // namespace imp
