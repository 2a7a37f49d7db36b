#pragma once
// TODBCStoredProc: calls a stored procedure by name through the call escape
// "{?= call name (?,...)}", with its parameters read from the driver's catalog
// (SQLProcedureColumns). ExecProc leaves results in the output parameters; Open shows the
// rows the procedure returns.
#include <string>
#include <string_view>

#include "dac/ODBCDataSet.h"

namespace imp {

class TODBCStoredProc : public TODBCCustomDataSetEx {
 public:
  explicit TODBCStoredProc(TComponent* owner = nullptr);
  ~TODBCStoredProc() override;

  const std::string& StoredProcName() const { return storedProcName_; }
  // Closed only when it changes; with a connection the call text is built at once.
  virtual void SetStoredProcName(std::string_view name);
  virtual TODBCParams& Params() { return Statement().Params(); }
  // Replaces the parameters by copies of params'.
  virtual void SetParams(const TODBCParams& params);
  int ParamCount() { return Params().Count(); }

  bool Prepared() const { return prepared_; }
  // Closed only. Preparing builds the call text when there is none; unpreparing drops it,
  // so the next preparation reads the parameters anew.
  void SetPrepared(bool value);
  virtual void Prepare() { SetPrepared(true); }
  void Unprepare() { SetPrepared(false); }
  // Prepares first when unprepared and without parameters.
  virtual TODBCParam& ParamByName(std::string_view name);
  // The target becomes a copy of the parameters, preparing only for the copy if needed.
  void CopyParams(TODBCParams& target);
  // Closed only: prepares when needed and executes; output parameters hold the results.
  void ExecProc();

  // Provider operations: no table of its own, the command text names the procedure, and
  // the parameters are taken but never offered.
  std::string PSGetTableName() override { return ""; }
  void PSSetCommandText(std::string_view text) override;
  void PSExecute() override;
  TODBCParams* PSGetParams() override { return nullptr; }
  // Non-empty params replace the parameters; the data set is closed either way.
  void PSSetParams(const TODBCParams& params) override;

 protected:
  void InternalOpen() override;

 private:
  void ReadParams();
  std::string CallText();
  void BuildCallText();

  std::string storedProcName_;
  bool prepared_ = false;
};

}  // namespace imp
