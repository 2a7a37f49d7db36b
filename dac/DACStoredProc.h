#pragma once
// TDACStoredProc: the stored-procedure data set that takes its connection from a Transaction
// (starting it) or else from its Database, bound right before it prepares, checks its
// connection or is given a procedure name. One thread at a time.
#include <string_view>

#include "dac/DACComponents.h"
#include "dac/DACLinks.h"
#include "dac/ODBCStoredProc.h"

namespace imp {

class TDACStoredProc : public TODBCStoredProc {
 public:
  explicit TDACStoredProc(TComponent* owner = nullptr) : TODBCStoredProc(owner) {}

  TDACDatabase* Database() const { return links_.database; }
  void SetDatabase(TDACDatabase* database);
  TDACTransaction* Transaction() const { return links_.transaction; }
  void SetTransaction(TDACTransaction* transaction);

  // The transaction's connection whenever one is set (EDatabaseError "Default Database not
  // set" without its database), else the database; the procedure must be closed for a change.
  void BindConnection();
  // Binds first, then names the procedure (which reads its parameters).
  void SetStoredProcName(std::string_view name) override;
  // On SQL Server the parameters are named with a leading "@".
  TDACParam& ParamByName(std::string_view name) override;
  void Prepare() override;
  void CheckConnection() override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  // The connection comes only from Database or Transaction.
  using TODBCStoredProc::SetConnection;

  TDACLinks links_;
};

}  // namespace imp
