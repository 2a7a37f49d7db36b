#pragma once
// TODBCQuery: the data set over one SQL text with parameters. ExecSQL runs statements that
// return no rows; with a DataSource, parameters that are not bound take the values of the
// master's fields of the same name before every open and execution.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dac/ODBCDataSet.h"

namespace imp {

class TODBCQuery : public TODBCCustomDataSetEx {
 public:
  explicit TODBCQuery(TComponent* owner = nullptr);
  ~TODBCQuery() override;

  std::string SQL() const { return GetSQL(); }
  // Closes the query, then replaces the statement's text.
  virtual void SetSQL(std::string_view sql);
  std::string Text() const { return GetText(); }
  // The statement's parameters (reading them may prepare the statement).
  virtual TODBCParams& Params();
  // Copies values from the same-named parameters of params.
  virtual void SetParams(const TODBCParams& params);
  bool ParamCheck() const { return Statement().ParamCheck; }
  void SetParamCheck(bool value) { Statement().ParamCheck = value; }

  bool Prepared() const { return Statement().Prepared(); }
  // Closed only (the framework's error for an open data set).
  void SetPrepared(bool value);
  void Prepare() { SetPrepared(true); }
  void UnPrepare() { SetPrepared(false); }
  // The statement's affected-row count; 0 when the driver cannot tell.
  std::int64_t RowsAffected() const { return Statement().RowsAffected(); }

  TDataSource* DataSource() const { return GetDataSource(); }
  // "Circular datalinks are not allowed" when source's data set takes its master from here.
  void SetDataSource(TDataSource* source);
  // Closed only: prepares, takes the master's values and executes; the query stays closed.
  virtual void ExecSQL();
  // For each parameter, the master's field of its name and this query's field of that name.
  void GetDetailLinkFields(std::vector<TField*>& masterFields, std::vector<TField*>& detailFields);
  // A non-empty text replaces the SQL / ExecSQL.
  void PSSetCommandText(std::string_view text) override;
  void PSExecute() override;

  // The framework's check constraints: kept with the query, checked by no one here.
  struct TCheckConstraint {
    std::string CustomConstraint, ErrorMessage, ImportedConstraint;
    bool FromDictionary = true;
  };
  std::vector<TCheckConstraint> Constraints;

 protected:
  virtual std::string GetSQL() const { return Statement().SQL(); }
  virtual std::string GetText() const { return Statement().SQL(); }
  void InternalOpen() override;

 private:
  void SetParamsFromMaster();
};

}  // namespace imp
