// TODBCCustomDataSetEx: the connection of the data set's statement and the registration
// with it; the editing checks and old values of TODBCCustomDataSet.
#include "dac/ODBCDataSet.h"

#include <cstdint>

#include "rtl/Exception.h"

namespace imp {

void TODBCCustomDataSet::CheckCachedEditing() const {
  if (CachedUpdates() && IsUniDirectional())
    throw EDatabaseError("Operation not allowed on a unidirectional dataset");
}

const TRecordBuffer* TODBCCustomDataSet::GetOldRecord() const {
  const TRecordBuffer* const shown = CurrentBuffer();
  // A new record has no saved version, whatever its buffer's bookmark says.
  if (shown != nullptr && shown->BookmarkFlag == bfCurrent && !shown->Bookmark.IsEmpty() &&
      shown->Bookmark.Value() >= 0 && shown->Bookmark.Value() <= INT32_MAX) {
    const std::vector<Variant>* const saved =
        updates_.SavedValues(static_cast<int>(shown->Bookmark.Value()));
    if (saved != nullptr) {
      oldRecord_.Values = *saved;
      oldRecord_.CalcValues = shown->CalcValues;
      oldRecord_.Bookmark = shown->Bookmark;
      return &oldRecord_;
    }
  }
  return TDataSet::GetOldRecord();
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
