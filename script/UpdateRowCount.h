#pragma once
// The rows that the UPDATE statement of an executed text changed, for the choice between
// updating a row and inserting it (the database writer, the log table): which result of the
// execution holds that statement's count. One per prepared text, used by its thread.
#include <cstddef>
#include <cstdint>
#include <string>

namespace imp {

class TDACSQL;

class TUpdateRowCount {
 public:
  // Reads the statements of the prepared statement's text as the driver received it; subject
  // names the text in messages ("UPDATE statement of ITEMS"). The deciding statement is the
  // text's only one, else its first UPDATE (WITH ... UPDATE too). EDatabaseError when
  // several statements hold no UPDATE, or stand on a driver other than psqlODBC, and on
  // psqlODBC when the only statement is no UPDATE, INSERT, DELETE or MERGE (a CALL, a SELECT,
  // a DO block): its count does not tell whether a row changed. A text of no statement (a
  // /* */ comment left open) is the server's to refuse when it runs.
  TUpdateRowCount(TDACSQL& statement, std::string subject);
  TUpdateRowCount(const TUpdateRowCount&) = delete;
  TUpdateRowCount& operator=(const TUpdateRowCount&) = delete;

  // After an execution of the statement: the rows its deciding statement changed. Reads the
  // execution's results to the end, closing the cursor. EDatabaseError when psqlODBC
  // answered another number of results than the text holds statements.
  [[nodiscard]] std::int64_t Read() const;

 private:
  TDACSQL& statement_;
  std::string subject_;
  std::size_t statements_ = 1;
  std::size_t index_ = 0;
  bool byStatement_ = false;  // psqlODBC: one result per statement, in order
};

// Whether the text of the statement, bound to its connection, holds no statement as its
// driver reads it: blanks, ';' and closed comments alone, as an element commented out.
[[nodiscard]] bool HoldsNoStatement(TDACSQL& statement);

}  // namespace imp
