#pragma once
// One SQL text on a connection (TODBCCustomStatement, TODBCStatement), its forward-only
// cursor (TODBCCursor) and result columns (TODBCColumns, column 0 the bookmark column).
// Used by one thread at a time; events go to the process-wide SQL monitor when hooked.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dac/ODBCConnection.h"
#include "dac/ODBCValues.h"
#include "rtl/Component.h"

namespace imp {

class TODBCCursor;
class TODBCCustomStatement;

class TODBCColumn : public TODBCSQLVAR {
 public:
  bool Nullable = false;
  std::string_view Kind() const override { return "column"; }
  TFieldType DataType() const { return SQLTypeToFieldType(SQLType, ColumnSize); }
};

class TODBCColumns : public TODBCDriverSource {
 public:
  explicit TODBCColumns(TODBCCursor* owner) : owner_(owner) {}
  TODBCCursor* Owner() const { return owner_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TODBCColumn& operator[](int index) const { return *items_.at(static_cast<std::size_t>(index)); }
  TODBCColumn& Add();
  void Clear() { items_.clear(); }
  std::int64_t RecordSize() const;
  // First column of that name, a..z case ignored; nullptr when none.
  TODBCColumn* FindColumn(std::string_view name) const;
  // EDatabaseError "Cannot find SQLVar with name (%s)".
  TODBCColumn& ColumnByName(std::string_view name) const;
  TODBCDrvType GetDriver() override;

 private:
  TODBCCursor* owner_;
  std::vector<std::unique_ptr<TODBCColumn>> items_;
};

enum TODBCCursorType : std::uint8_t {
  ctUnspecified,
  ctOpenForwardOnly,
  ctKeyset,
  ctDynamic,
  ctStatic
};

class TODBCCursor : public TComponent {
 public:
  explicit TODBCCursor(TODBCCustomStatement* owner);

  // Describes and binds the result columns of the statement handle.
  void Init(void* statementHandle);
  void Open();
  // EDatabaseError on a closed cursor; EODBCError on a failed fetch.
  void Next();
  void Close();
  void Clear();
  TODBCDrvType GetDriver();

  void* Handle() const { return handle_; }
  TODBCColumns& Columns() { return columns_; }
  int BlobColumnCount() const { return static_cast<int>(blobColumns_.size()); }
  bool Active() const { return active_; }
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  int ColumnCount() const { return columnCount_; }
  int RecordCount() const { return recordCount_; }
  bool GoToFirstRecord = true;
  TODBCCursorType CursorType = ctUnspecified;

 private:
  friend class TODBCCustomStatement;
  void DescribeColumns();
  void BindColumns();
  void FetchBlobs();
  void ReadColumn(TODBCColumn& column, int number);
  // The state of a closed cursor without SQLCloseCursor, which would drop the results that
  // follow this one too.
  void MarkClosed();
  // The whole value of a column through SQLGetData; false for NULL.
  bool ReadValue(int number, std::int16_t cType, std::vector<std::uint8_t>& bytes);
  // Rereads the bound character columns the fetch cut, in a buffer grown to hold them and
  // bound for the next rows; false when no bound column was cut.
  bool ReadTruncated();
  void ResetDriver() { driverKnown_ = false; }

  TODBCCustomStatement* statement_;
  TODBCDrvType driver_ = drvtUnspecified;
  bool driverKnown_ = false;
  void* handle_ = nullptr;
  TODBCColumns columns_{this};
  // Columns read with SQLGetData after each fetch: long ones and those without a size.
  std::vector<int> blobColumns_;
  bool active_ = false, bof_ = false, eof_ = false;
  int columnCount_ = 0;
  int recordCount_ = 0;
};

class TODBCCustomStatement : public TComponent, public TODBCDriverSource {
 public:
  explicit TODBCCustomStatement(TComponent* owner = nullptr);
  ~TODBCCustomStatement() override;

  // The text as written; a change closes and unprepares.
  const std::string& SQL() const { return sql_; }
  void SetSQL(std::string_view sql);
  // What is sent to the driver: dialect rules applied and markers converted.
  const std::string& ProcessedSQL() const { return processedSQL_; }
  bool ParamCheck = true;
  // Prepares first when possible (connecting if needed), else processes a changed SQL.
  TODBCParams& Params();
  // The number of parameters without preparing or connecting: a changed SQL has its
  // markers counted in the text as written.
  int ParamCount() const;

  void Prepare();
  void UnPrepare() { SetPrepared(false); }
  bool Prepared() const { return prepared_; }
  void SetPrepared(bool value);
  void Execute();
  // The SQL as it is: no dialect rules, no markers, no cursor.
  virtual void ExecuteImediate();
  void Close();
  bool IsCursorOpen() const { return cursor_->Active(); }
  // After an execution that passed row counts (a batch, a procedure without SET NOCOUNT ON):
  // their sum, counts the driver does not know left out. Otherwise SQLRowCount, 0 when that
  // fails.
  std::int64_t RowsAffected() const;
  // The row count of every result of the last execution, in order (psqlODBC gives one result
  // per statement of the text; SQL Server one per count, its triggers' too). Reads on past the
  // result set the execution stands on, which closes the cursor and drops the rows; a result
  // set counts what SQLRowCount says of it.
  [[nodiscard]] std::vector<std::int64_t> ReadResultRowCounts();
  void GetAttribute(std::int32_t attribute, void* value, std::int32_t bufferLength,
                    std::int32_t* stringLength);
  void SetAttribute(std::int32_t attribute, void* value, std::int32_t stringLength);

  TODBCCursor& Cursor() const { return *cursor_; }
  void* Handle() const { return handle_; }
  TODBCDrvType GetDriver() override;
  virtual void* GetConnectionHandle() = 0;

 protected:
  virtual void InternalPrepare();
  virtual void InternalUnPrepare();
  void ForgetDriver();
  void SetParamsDriver(TODBCDrvType driver) { params_.ODBCDrvType = driver; }
  // For statements whose result comes from a call other than SQLPrepare (catalog calls):
  // the handle they allocated and their prepared state.
  void SetHandle(void* handle) { handle_ = handle; }
  void SetPreparedState(bool value) { prepared_ = value; }

 private:
  void ProcessSQL();
  // Unprepares for a new SQL text; the parameters keep their values for the text's new ones.
  void UnPrepareForNewSQL();
  void DescribeParams();
  void BindParams();
  // Sends the long values the driver asks for; true when the execution then answered
  // SQL_NO_DATA.
  bool PutBlobData();
  // Moves past the executed statement's results without columns (row counts) to its first
  // result set, keeping their counts; true when none follows. SQL Server sends a procedure's
  // output parameters only once the driver has answered SQL_NO_DATA here. noRows: the
  // execution answered SQL_NO_DATA.
  bool SkipCommandResults(bool noRows);
  // SQLRowCount of the current result, 0 when that fails.
  std::int64_t CurrentRowCount() const;
  void ShareRepeatedParams();
  std::string ValuesReport() const;
  std::string OwnerText() const;
  void ReportExecute(const std::string& text) const;

  TODBCDrvType driver_ = drvtUnspecified;
  bool driverKnown_ = false;
  void* handle_ = nullptr;
  bool sqlChanged_ = false;
  std::unique_ptr<TODBCCursor> cursor_;
  TODBCParams params_{this};
  std::string sql_;
  std::string processedSQL_;
  bool prepared_ = false;
  bool paramsBinded_ = false;
  // The sum of the row counts the last execution passed; none when it stood on a result set
  // at once.
  std::optional<std::int64_t> commandRows_;
  // The count of each result of the last execution read so far, and whether results after
  // them may follow (the execution stands on a result set).
  std::vector<std::int64_t> resultRows_;
  bool resultsPending_ = false;
};

class TODBCStatement : public TODBCCustomStatement, public TODBCConnectionClient {
 public:
  explicit TODBCStatement(TComponent* owner = nullptr) : TODBCCustomStatement(owner) {}
  ~TODBCStatement() override;

  TODBCConnection* Connection() const { return connection_; }
  // Leaves the old connection (unprepared) and registers with the new one, connecting it to
  // learn its driver kind.
  void SetConnection(TODBCConnection* connection);
  // Opens the connection when closed; EDatabaseError "Connection property not assigned".
  void* GetConnectionHandle() override;

  void ConnectionChanged(bool connected) override;
  void ConnectionDestroyed() override { SetConnection(nullptr); }

 private:
  TODBCConnection* connection_ = nullptr;
};

}  // namespace imp
