// TODBCCustomDataSetEx: the connection of the data set's statement and the registration
// with it.
#include "dac/ODBCDataSet.h"

#include "rtl/Exception.h"

namespace imp {

void TODBCCustomDataSet::CheckCachedEditing() const {
  if (CachedUpdates() && IsUniDirectional())
    throw EDatabaseError("Operation not allowed on a unidirectional dataset");
}

TODBCCustomDataSetEx::TODBCCustomDataSetEx(TComponent* owner) : TODBCCustomDataSet(owner) {}

TODBCCustomDataSetEx::TODBCCustomDataSetEx(TComponent* owner, TStatementFactory factory)
    : TODBCCustomDataSet(owner, factory) {}

TODBCCustomDataSetEx::~TODBCCustomDataSetEx() {
  CloseForDestroy();
  if (registered_ != nullptr) registered_->UnRegisterClient(this);
  registered_ = nullptr;
}

void TODBCCustomDataSetEx::SetConnection(TODBCConnection* connection) {
  if (connection == Connection() && connection == registered_) return;
  CheckInactive();
  if (registered_ != nullptr) registered_->UnRegisterClient(this);
  registered_ = nullptr;
  Statement().SetConnection(connection);
  if (connection == nullptr) return;
  connection->RegisterClient(this);
  registered_ = connection;
}

void TODBCCustomDataSetEx::CheckConnection() {
  TODBCConnection* const connection = Connection();
  if (connection == nullptr) throw EDatabaseError("Connection property not assigned");
  if (!connection->Connected()) connection->Open();
}

void TODBCCustomDataSetEx::OpenCursor() {
  CheckConnection();
  TODBCCustomDataSet::OpenCursor();
}

void TODBCCustomDataSetEx::ConnectionChanged(bool connected) {
  if (!connected && Active()) Close();
}

void TODBCCustomDataSetEx::ConnectionDestroyed() {
  if (Active()) Close();
  registered_ = nullptr;
  Statement().SetConnection(nullptr);
}

// ---- TODBCConnection ----

void TODBCConnection::ApplyUpdates(const std::vector<TODBCCustomDataSet*>& dataSets) {
  for (TODBCCustomDataSet* const dataSet : dataSets) dataSet->ApplyUpdates();
}

}  // namespace imp
