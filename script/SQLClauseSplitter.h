#pragma once
// The clause splitter: indexes the clauses of one SELECT text by their keywords and
// replaces, inserts or removes one clause, keeping the text in CR LF lines. Keywords count
// only in code outside brackets, never in string literals, quoted names or comments.
// Positions are 1-based and count characters (code points). Made per use; not thread-safe.
#include <string>
#include <string_view>
#include <vector>

#include "script/SQLText.h"

namespace imp {

// One clause of the indexed text; record i belongs to keyword i.
struct TSQLParseRec {
  int A = 0;      // position of the keyword, 0 when absent
  int B = 0;      // position of the clause's last character, 0 while open
  std::string W;  // the keyword
  bool operator==(const TSQLParseRec&) const = default;
};

class TSQLClauseSplitter {
 public:
  // The dialect tells which quotes hide keywords besides '...', "..." and comments.
  explicit TSQLClauseSplitter(sqltext::TSQLDialect dialect = {}) : FDialect(dialect) {}
  // SELECT, FROM, WHERE, GROUP BY, HAVING, UNION, PLAN, ORDER, COMPUTE, FOR, INTO.
  static const std::vector<std::string>& Keywords();

  // Makes text the current text (blank lines removed) and indexes its clauses. A blank
  // text empties the splitter.
  void SplitSQLClauses(std::string_view text);
  // Replaces the clause named by clauseText's first word with clauseText, inserts it when
  // absent, or removes it when clauseText is the keyword alone; then indexes again. An
  // unknown keyword changes nothing.
  void ReplaceSQLClause(std::string_view clauseText);
  // Inserts clauseText after the nearest earlier clause that is present, if any.
  void InsertSQLClause(std::string_view keyword, std::string_view clauseText);
  // The current lines, each followed by CR LF.
  [[nodiscard]] std::string SQLClausesText() const;
  // Whether the ORDER clause decides which rows the query returns: a row limit follows it
  // (LIMIT, OFFSET, FETCH, ROWS) or the select list starts with one (TOP, FIRST, SKIP) or
  // with DISTINCT ON.
  [[nodiscard]] bool OrderChoosesRows() const;
  [[nodiscard]] const std::vector<TSQLParseRec>& Clauses() const { return FClauses; }

 private:
  [[nodiscard]] std::u32string CurrentText() const;
  void IndexClauses();
  // Removes blank lines, stores the lines and indexes them.
  void Store(std::u32string_view text);
  void InsertClause(int keyword, std::u32string_view clauseText);

  sqltext::TSQLDialect FDialect;
  std::vector<std::u32string> FLines;
  std::u32string FLastText;
  std::vector<TSQLParseRec> FClauses = std::vector<TSQLParseRec>(Keywords().size());
  bool FIndexed = false;
};

}  // namespace imp
