// TDACQuery's binding and the overrides that bind before the data set's own steps.
#include "dac/DACComponentsQuery.h"

#include "dac/DACDatabase.h"
#include "dac/DACTransaction.h"

namespace imp {

void TDACQuery::Notification(TComponent* component, TOperation operation) {
  TODBCQuery::Notification(component, operation);
  links_.Forget(component, operation);
}

void TDACQuery::SetDatabase(TDACDatabase* database) {
  // Unlike a statement, the same database again still drops a foreign transaction.
  links_.LinkDatabase(*this, database);
  links_.DropForeignTransaction(*this, Loading);
}

void TDACQuery::SetTransaction(TDACTransaction* transaction) {
  links_.LinkTransaction(*this, transaction);
}

void TDACQuery::Setup(TDACDatabase* database, TDACTransaction* transaction, std::string_view sql) {
  SetDatabase(database);
  SetTransaction(transaction);
  if (!sql.empty()) SetSQL(sql);
}

void TDACQuery::BindConnection() {
  links_.Bind(
      true, [this] { return Connection(); },
      [this](TODBCConnection* connection) { SetConnection(connection); });
}

TODBCParams& TDACQuery::Params() {
  BindConnection();
  return TODBCQuery::Params();
}

TDACParam& TDACQuery::ParamByName(std::string_view name) { return Params().ParamByName(name); }

void TDACQuery::CheckConnection() {
  BindConnection();
  TODBCQuery::CheckConnection();
}

void TDACQuery::InternalPrepare() {
  BindConnection();
  TODBCQuery::InternalPrepare();
  if (Connection() == nullptr) BindConnection();
}

void TDACQuery::OpenCursor() {
  CheckConnection();
  if (!Prepared()) InternalPrepare();
  if (Connection() == nullptr) BindConnection();
  TODBCQuery::OpenCursor();
}

}  // namespace imp
