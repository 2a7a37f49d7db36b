#pragma once
// TDACParams and TDACSQL: a statement that takes its connection from a Transaction (whose
// pooled connection it starts) or else from its Database, bound lazily right before it
// prepares, executes or hands out parameters. One thread at a time.
#include <cstdint>
#include <string>
#include <string_view>

#include "dac/DACLinks.h"
#include "dac/ODBCStatement.h"

namespace imp {

class TDACDatabase;
class TDACTransaction;

using TDACParam = TODBCParam;

class TDACParams final : public TODBCParams {
 public:
  TDACParams() = default;
  // Appends a parameter of that type, name and direction.
  TDACParam& CreateParam(TFieldType fldType, std::string_view paramName, TParamType paramType);
  TDACParam& GetItem(int index) const { return (*this)[index]; }
};

enum TDACSQLTypes : std::uint8_t {
  SQLUnknown,
  SQLSelect,
  SQLInsert,
  SQLUpdate,
  SQLDelete,
  SQLDDL,
  SQLGetSegment,
  SQLPutSegment,
  SQLExecProcedure,
  SQLStartTransaction,
  SQLCommit,
  SQLRollback,
  SQLSelectForUpdate,
  SQLSetGenerator
};

// Kind of the first word after leading blanks and control characters; only SELECT,
// INSERT, UPDATE and DELETE are told apart.
TDACSQLTypes StatementTypeOf(std::string_view sql);

class TDACSQL : public TODBCStatement {
 public:
  explicit TDACSQL(TComponent* owner = nullptr) : TODBCStatement(owner) {}

  TDACDatabase* Database() const { return links_.database; }
  // A different database clears a Transaction of another database (unless Loading).
  void SetDatabase(TDACDatabase* database);
  TDACTransaction* Transaction() const { return links_.transaction; }
  // A different transaction unprepares, so the next run binds again.
  void SetTransaction(TDACTransaction* transaction);
  // Database, Transaction and, when not empty, the SQL text.
  void Setup(TDACDatabase* database, TDACTransaction* transaction, std::string_view sql);
  // While set (reading a stored form), SetDatabase keeps the Transaction.
  bool Loading = false;

  // The transaction's connection (starting it when it holds none), else the database.
  void BindConnection();

  void ExecQuery();
  void ExecuteImediate() override;
  TODBCParams& Params();
  TDACParam& ParamByName(std::string_view name);
  int ParamCount() { return TODBCStatement::Params().Count(); }

  bool Active() const { return IsCursorOpen(); }
  // EOF and BOF (EOF is a C macro): at the end or not open; at the beginning.
  bool Eof() const { return !Cursor().Active() || Cursor().Eof(); }
  bool Bof() const { return Cursor().Bof(); }
  bool IsEmpty() const { return Eof() && Bof(); }
  void Next() { Cursor().Next(); }
  int RecordCount() const { return Cursor().RecordCount(); }
  TODBCColumns& FieldList() const { return Cursor().Columns(); }
  TODBCColumn& FieldByName(std::string_view name) const;
  // Data columns only: the bookmark column 0 is not counted.
  int FieldCount() const;
  TODBCColumn& GetField(int index) const { return FieldList()[index + 1]; }

 protected:
  void InternalPrepare() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  // The connection comes only from Database or Transaction.
  using TODBCStatement::SetConnection;

  TDACLinks links_;
};

}  // namespace imp
