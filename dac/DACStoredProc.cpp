// TDACStoredProc's binding and the overrides that bind before the procedure's own steps.
#include "dac/DACStoredProc.h"

#include <string>

#include "dac/DACDatabase.h"
#include "dac/DACTransaction.h"

namespace imp {

void TDACStoredProc::Notification(TComponent* component, TOperation operation) {
  TODBCStoredProc::Notification(component, operation);
  links_.Forget(component, operation);
}

void TDACStoredProc::SetDatabase(TDACDatabase* database) {
  // A procedure keeps its transaction whatever the database.
  links_.LinkDatabase(*this, database);
}

void TDACStoredProc::SetTransaction(TDACTransaction* transaction) {
  links_.LinkTransaction(*this, transaction);
}

void TDACStoredProc::BindConnection() {
  // Any transaction binds, so one without a database raises its own error.
  links_.Bind(
      false, [this] { return Connection(); },
      [this](TODBCConnection* connection) { TODBCStoredProc::SetConnection(connection); });
}

void TDACStoredProc::SetStoredProcName(std::string_view name) {
  BindConnection();
  TODBCStoredProc::SetStoredProcName(name);
}

TDACParam& TDACStoredProc::ParamByName(std::string_view name) {
  if (links_.database != nullptr && links_.database->DBType() == DBMsSqlServer)
    return TODBCStoredProc::ParamByName("@" + std::string(name));
  return TODBCStoredProc::ParamByName(name);
}

void TDACStoredProc::Prepare() {
  BindConnection();
  TODBCStoredProc::Prepare();
}

void TDACStoredProc::CheckConnection() {
  BindConnection();
  TODBCStoredProc::CheckConnection();
}

}  // namespace imp
