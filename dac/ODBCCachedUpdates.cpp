#include "dac/ODBCCachedUpdates.h"

#include <algorithm>

#include "dac/ODBCApi.h"
#include "rtl/Exception.h"

namespace imp {
namespace {

TUpdateKind KindOf(TUpdateStatus status) {
  if (status == usInserted) return ukInsert;
  return status == usDeleted ? ukDelete : ukModify;
}

}  // namespace

void TODBCCachedUpdates::CheckCached() const {
  if (!cached_) throw EDatabaseError("Not in cached update mode");
}

void TODBCCachedUpdates::SetCachedUpdates(bool value) {
  if (value == cached_) return;
  TDataSet& data_set = host_.HostDataSet();
  if (!data_set.Active()) {
    cached_ = value;
    return;
  }
  data_set.CheckBrowseMode();
  host_.HostUpdateCursorPos();
  if (!value && pending_) CancelUpdates();
  cached_ = value;
  host_.HostResync();
}

void TODBCCachedUpdates::SetUpdateObject(TODBCDataSetUpdateObject* object) {
  if (object == object_) return;
  TDataSet& data_set = host_.HostDataSet();
  if (object_ != nullptr) {
    data_set.RemoveFreeNotification(object_);
    if (object_->GetDataSet() == &data_set) object_->SetDataSet(nullptr);
  }
  if (object != nullptr && object->GetDataSet() != nullptr && object->GetDataSet() != &data_set) {
    if (auto* const other = dynamic_cast<TUpdateCacheHost*>(object->GetDataSet()))
      other->UpdateCache().SetUpdateObject(nullptr);
  }
  object_ = object;
  if (object_ != nullptr) {
    data_set.FreeNotification(object_);
    object_->SetDataSet(&data_set);
  }
}

void TODBCCachedUpdates::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component == object_) object_ = nullptr;
}

TUpdateStatus TODBCCachedUpdates::UpdateStatus() {
  if (!cached_) return usUnmodified;
  const TDataSet& data_set = host_.HostDataSet();
  if (data_set.State() == dsInsert) return usInserted;
  if (data_set.IsEmpty()) return usUnmodified;
  const int index = host_.CacheIndexOf(static_cast<int>(host_.HostActiveBuffer().Bookmark.Value()));
  return index < 0 ? usUnmodified : host_.CacheRecord(index).Status;
}

const std::vector<Variant>* TODBCCachedUpdates::SavedValues(int record_number) const {
  const auto it = old_versions_.find(record_number);
  return it == old_versions_.end() ? nullptr : &it->second.Values;
}

bool TODBCCachedUpdates::CanModify() const {
  return object_ != nullptr || (cached_ && OnUpdateRecord != nullptr);
}

void TODBCCachedUpdates::CheckQuery(TUpdateKind kind, const char* message) const {
  if (cached_ && OnUpdateRecord) return;
  if (object_ == nullptr || object_->GetSQL(kind).empty()) throw EDatabaseError(message);
}

void TODBCCachedUpdates::CheckDeleteQuery() const {
  CheckQuery(ukDelete, "Cannot delete from dataset. (No delete query)");
}
void TODBCCachedUpdates::CheckInsertQuery() const {
  CheckQuery(ukInsert, "Cannot insert into dataset. (No insert query)");
}
void TODBCCachedUpdates::CheckUpdateQuery() const {
  CheckQuery(ukModify, "Cannot update. (No update query)");
}

TODBCCachedUpdates::TSavedRecord TODBCCachedUpdates::Save(const TODBCCacheRecord& record) const {
  return {record.Status, record.RecordNumber,
          std::vector<Variant>(record.Values, record.Values + host_.CacheFieldCount())};
}

void TODBCCachedUpdates::Restore(TODBCCacheRecord& record, const TSavedRecord& saved) const {
  record.Status = saved.Status;
  std::copy(saved.Values.begin(), saved.Values.end(), record.Values);
}

void TODBCCachedUpdates::StoreBuffer(TODBCCacheRecord& record) const {
  const std::vector<Variant>& values = host_.HostActiveBuffer().Values;
  const std::size_t count =
      std::min(values.size(), static_cast<std::size_t>(host_.CacheFieldCount()));
  std::copy(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count), record.Values);
}

void TODBCCachedUpdates::InternalEdit() {
  old_buffer_ = Save(host_.CacheRecord(host_.RecordPos()));
}

void TODBCCachedUpdates::InternalCancel() {
  if (host_.HostDataSet().State() != dsEdit) return;
  TRecordBuffer& buffer = host_.HostActiveBuffer();
  std::copy(old_buffer_.Values.begin(), old_buffer_.Values.end(), buffer.Values.begin());
  const int index = host_.CacheIndexOf(old_buffer_.RecordNumber);
  if (index >= 0) Restore(host_.CacheRecord(index), old_buffer_);
}

void TODBCCachedUpdates::ApplyDirect(TUpdateKind kind) {
  // The statement checks ran first, so the object is there.
  object_->Apply(kind);
}

void TODBCCachedUpdates::AddToHistory(TODBCCacheRecord& record) {
  if (std::find(history_.begin(), history_.end(), record.RecordNumber) == history_.end())
    history_.push_back(record.RecordNumber);
}

void TODBCCachedUpdates::RemoveFromHistory(int record_number) {
  std::erase(history_, record_number);
}

void TODBCCachedUpdates::InternalPost() {
  const TDataSetState state = host_.HostDataSet().State();
  if (state == dsEdit) {
    CheckUpdateQuery();
    TODBCCacheRecord& record = host_.CacheRecord(host_.RecordPos());
    if (!cached_) {
      ApplyDirect(ukModify);
      record.Status = usUnmodified;
      StoreBuffer(record);
      old_buffer_ = Save(record);
      return;
    }
    if (record.Status == usDeleted) throw EDatabaseError("Cannot modify deleted record");
    // The values from before the first pending change are what a revert brings back.
    if (old_buffer_.Status == usUnmodified)
      old_versions_.insert_or_assign(record.RecordNumber, old_buffer_);
    if (record.Status == usUnmodified) {
      record.Status = usModified;
      AddToHistory(record);
    }
    StoreBuffer(record);
    pending_ = true;
    return;
  }
  if (state != dsInsert) return;
  CheckInsertQuery();
  const int pos = std::clamp(host_.RecordPos(), 0, host_.CacheCount());
  if (!cached_) ApplyDirect(ukInsert);
  TODBCCacheRecord& record = host_.CacheInsert(pos);
  record.Status = cached_ ? usInserted : usUnmodified;
  StoreBuffer(record);
  host_.SetRecordPos(pos);
  if (cached_) {
    AddToHistory(record);
    pending_ = true;
  }
}

void TODBCCachedUpdates::InternalDelete() {
  CheckDeleteQuery();
  const int pos = host_.RecordPos();
  TODBCCacheRecord& record = host_.CacheRecord(pos);
  if (!cached_) {
    ApplyDirect(ukDelete);
    host_.CacheRemove(pos);
    return;
  }
  pending_ = true;
  switch (record.Status) {
    case usInserted:
      RemoveFromHistory(record.RecordNumber);
      host_.CacheRemove(pos);
      pending_ = !history_.empty();
      return;
    case usDeleted: return;
    case usUnmodified: AddToHistory(record); break;
    case usModified: break;
  }
  record.Status = usDeleted;
  ++deleted_count_;
}

void TODBCCachedUpdates::Clear() {
  history_.clear();
  old_versions_.clear();
  old_buffer_ = TSavedRecord();
  deleted_count_ = 0;
  pending_ = false;
}

void TODBCCachedUpdates::ApplyRecordUpdate(TODBCCacheRecord& record, TUpdateAction& action) {
  const TUpdateKind kind = KindOf(record.Status);
  TRecordBuffer& buffer = host_.HostActiveBuffer();
  buffer.Values.assign(record.Values, record.Values + host_.CacheFieldCount());
  buffer.Bookmark = TBookmark(record.RecordNumber);
  buffer.BookmarkFlag = bfCurrent;
  TDataSet* const data_set = &host_.HostDataSet();
  try {
    if (OnUpdateRecord) {
      OnUpdateRecord(data_set, kind, action);
    } else if (object_ != nullptr) {
      object_->Apply(kind);
      action = uaApplied;
    }
  } catch (EODBCError& error) {
    if (OnUpdateError) OnUpdateError(data_set, error, kind, action);
    if (action == uaFail) throw;
  } catch (const std::exception&) {
    // A handler that failed has not applied its change, whatever it answered before.
    action = uaFail;
    throw;
  }
}

int TODBCCachedUpdates::LimitedPos() const {
  return std::min(host_.RecordPos(), host_.CacheCount() - 1);
}

void TODBCCachedUpdates::ApplyUpdates() {
  CheckCached();
  TDataSet& data_set = host_.HostDataSet();
  const TDataSetState state = data_set.State();
  if (state == dsEdit || state == dsInsert || state == dsSetKey) data_set.Post();
  if (!pending_) return;
  {
    const TControlsDisabled controls(data_set);
    host_.HostUpdateCursorPos();
    struct TSettle {
      TODBCCachedUpdates* self;
      ~TSettle() { self->pending_ = !self->history_.empty(); }
    } settle{this};
    // Each record is shown while it is applied, also one that navigation hides.
    struct TShown {
      TUpdateCacheHost& host;
      TRecordBuffer buffer;
      bool was;
      ~TShown() {
        host.HostActiveBuffer() = std::move(buffer);
        host.HostShowRecord(was);
      }
    } shown{host_, host_.HostActiveBuffer(), host_.HostShowRecord(true)};
    std::size_t i = 0;
    while (i < history_.size()) {
      const int number = history_[i];
      const int index = host_.CacheIndexOf(number);
      TODBCCacheRecord& record = host_.CacheRecord(index);
      TUpdateAction action = uaFail;
      ApplyRecordUpdate(record, action);
      switch (action) {
        case uaFail: throw EDatabaseError("User abort");
        case uaAbort: throw EAbort();
        case uaRetry: continue;
        case uaSkip: ++i; continue;
        case uaApplied: break;
      }
      if (record.Status == usDeleted) {
        host_.CacheRemove(index);
        --deleted_count_;
      } else {
        record.Status = usUnmodified;
      }
      old_versions_.erase(number);
      history_.erase(history_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  host_.SetRecordPos(LimitedPos());
  host_.HostResync();
}

void TODBCCachedUpdates::Revert(TODBCCacheRecord& record) {
  const int number = record.RecordNumber;
  RemoveFromHistory(number);
  const auto old = old_versions_.find(number);
  switch (record.Status) {
    case usModified:
      if (old != old_versions_.end()) Restore(record, old->second);
      record.Status = usUnmodified;
      break;
    case usInserted: host_.CacheRemove(host_.CacheIndexOf(number)); break;
    case usDeleted:
      --deleted_count_;
      if (old != old_versions_.end()) Restore(record, old->second);
      record.Status = usUnmodified;
      break;
    case usUnmodified: break;
  }
  if (old != old_versions_.end()) old_versions_.erase(old);
}

void TODBCCachedUpdates::LeaveEditing() {
  TDataSet& data_set = host_.HostDataSet();
  const TDataSetState state = data_set.State();
  if (state == dsEdit || state == dsInsert || state == dsSetKey) data_set.Cancel();
}

void TODBCCachedUpdates::CancelUpdates() {
  CheckCached();
  LeaveEditing();
  if (pending_) {
    const TControlsDisabled controls(host_.HostDataSet());
    while (!history_.empty()) {
      const int index = host_.CacheIndexOf(history_.back());
      Revert(host_.CacheRecord(index));
    }
    pending_ = false;
    old_versions_.clear();
  }
  host_.SetRecordPos(LimitedPos());
  host_.HostResync();
}

void TODBCCachedUpdates::RevertRecord() {
  CheckCached();
  LeaveEditing();
  if (!pending_) return;
  host_.HostUpdateCursorPos();
  const int pos = host_.RecordPos();
  if (pos >= 0 && pos < host_.CacheCount()) {
    TODBCCacheRecord& record = host_.CacheRecord(pos);
    if (std::find(history_.begin(), history_.end(), record.RecordNumber) != history_.end())
      Revert(record);
  }
  host_.HostResync();
  pending_ = !history_.empty();
}

}  // namespace imp
