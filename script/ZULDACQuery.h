#pragma once
// TZULDACQuery: a query whose text holds several <SQL> sections run in order on opening
// (statements that return rows opened, the rest executed), <NAME> sections that become
// temporary tables, script blocks and <PARAMS> declarations. It keeps its own text and
// parameters; the inherited ones hold only the statement being run. One thread at a time.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "dac/DACComponentsQuery.h"
#include "rtl/StringList.h"
#include "script/SQLText.h"

namespace imp {

class TDACTransaction;
class IWindowControl;

enum TVisibleParams : std::uint8_t { prNew, prAll, prNone };

// A temporary table was made: the name the text used and the generated name.
using TCreateTableName =
    std::function<void(TComponent* sender, const std::string& oldName, const std::string& newName)>;

class TZULDACQuery : public TDACQuery {
 public:
  explicit TZULDACQuery(TComponent* owner = nullptr);
  ~TZULDACQuery() override;

  // The full text, sections included.
  void SetSQL(std::string_view sql) override;
  const TStringList& SQLLines() const { return FSQL; }
  // Refreshes the parameters, then the own ones; the statement's own while sections run.
  TODBCParams& Params() override;
  void SetParams(const TODBCParams& params) override;
  int ParamCount() { return Params().Count(); }
  TDACParam& ParamByName(std::string_view name) { return Params().ParamByName(name); }

  // Closes the data set, unprepares the statement and drops the temporary tables.
  void Close();

  // Lines new-name=old-name of the temporary tables this query (or its scripts) made.
  const TStringList& TemporaryTableNames() const { return FTemporaryTableNames; }

  // A control that accepts child controls, or none; anything else raises Exception
  // "The component is not a container!" and keeps the old one.
  IWindowControl* Container() const { return FContainer; }
  void SetContainer(IWindowControl* container);

  bool AbortOnException = true;
  bool ShowExceptionMessages = true;
  bool ExecuteScripts = true;
  TVisibleParams VisibleParams = prNew;
  // Stored with the component; nothing reads them.
  std::string FormCaption;
  int UserParamCount = 0;
  TCreateTableName OnCreateTable;
  std::function<void(TZULDACQuery& sender)> ONAfterExecuteQuery;

 protected:
  std::string GetSQL() const override { return FSQL.Text(); }
  std::string GetText() const override { return FSQL.Text(); }
  void OpenCursor() override;
  void InternalOpen() override;

 private:
  TDACDatabase* EffectiveDatabase() const;
  // The quoting of the database the sections run on.
  sqltext::TSQLDialect Dialect() const;
  void RefreshParams();
  void CopyParamsToStatement();
  void RunSections();
  std::string FailureText(int n, const std::exception& e) const;
  void RunStatement(const std::string& statement);
  void MakeTemporaryTable(const std::string& name, const std::string& query, std::string& rest);
  std::string TableStatement(const std::string& newName, TDACDatabase& database);
  void DropTemporaryTables();
  void RecordTable(const std::string& oldName, const std::string& newName);

  bool FSQLChanged = false;
  TStringList FSQL;
  TStringList FPreparedSQL;
  TStringList FTemporaryTableNames;
  TDACParams FParams;
  // While the sections run, Params() is the statement's own collection, so that the
  // master's values reach the statement being run.
  bool FRunning = false;
  IWindowControl* FContainer = nullptr;  // not owned
};

}  // namespace imp
