#pragma once
// Editing of the ODBC data set: each posted change goes at once to an update object, or, in
// cached mode, stays in the record cache as a pending change (update history, saved old
// versions, deleted count) until ApplyUpdates, CancelUpdates or RevertRecord. The data set
// owns one TODBCCachedUpdates and implements TUpdateCacheHost for its cache list and the
// framework's protected steps. Single-threaded, like the data set.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dac/ODBCRecordCache.h"
#include "rtl/Component.h"
#include "rtl/data/DataSet.h"

namespace imp {

class EDatabaseError;

enum TUpdateKind { ukModify, ukInsert, ukDelete };
enum TUpdateAction { uaFail, uaAbort, uaSkip, uaRetry, uaApplied };

using TUpdateRecordEvent = std::function<void(TDataSet*, TUpdateKind, TUpdateAction&)>;
using TUpdateErrorEvent =
    std::function<void(TDataSet*, EDatabaseError&, TUpdateKind, TUpdateAction&)>;

// Writes the current record's change of one kind; the fields show the record, OldValue
// the values before an edit.
class TODBCDataSetUpdateObject : public TComponent {
 public:
  using TComponent::TComponent;
  virtual TDataSet* GetDataSet() const = 0;
  virtual void SetDataSet(TDataSet* data_set) = 0;
  virtual void Apply(TUpdateKind kind) = 0;
  // The statement lines for the kind; only tested for being empty.
  virtual std::vector<std::string> GetSQL(TUpdateKind kind) const = 0;
};

class TODBCCachedUpdates;

// What the update cache needs from its data set.
class TUpdateCacheHost {
 public:
  virtual ~TUpdateCacheHost() = default;
  virtual TDataSet& HostDataSet() = 0;
  virtual TODBCCachedUpdates& UpdateCache() = 0;
  // The cache list in data-set order, deleted records included.
  virtual int CacheCount() const = 0;
  virtual TODBCCacheRecord& CacheRecord(int index) = 0;
  virtual int CacheIndexOf(int record_number) const = 0;
  // Stores a new record (values Null) under the next record number, listed at index.
  virtual TODBCCacheRecord& CacheInsert(int index) = 0;
  // Takes the record at index out of the list and releases its values.
  virtual void CacheRemove(int index) = 0;
  virtual int CacheFieldCount() const = 0;
  // Position of the current record in the list: -1 before the first, CacheCount() after.
  virtual int RecordPos() const = 0;
  virtual void SetRecordPos(int pos) = 0;
  // The framework's active buffer, UpdateCursorPos and Resync(false).
  virtual TRecordBuffer& HostActiveBuffer() = 0;
  // Makes the active buffer the shown record or not; answers whether it was.
  virtual bool HostShowRecord(bool shown) = 0;
  virtual void HostUpdateCursorPos() = 0;
  virtual void HostResync() = 0;
};

class TODBCCachedUpdates {
 public:
  explicit TODBCCachedUpdates(TUpdateCacheHost& host) : host_(host) {}
  TODBCCachedUpdates(const TODBCCachedUpdates&) = delete;
  TODBCCachedUpdates& operator=(const TODBCCachedUpdates&) = delete;

  bool CachedUpdates() const { return cached_; }
  // On an open data set: browse mode first; switching off cancels pending updates.
  void SetCachedUpdates(bool value);
  TODBCDataSetUpdateObject* UpdateObject() const { return object_; }
  // Links both ways, taking the object away from a data set it served before.
  void SetUpdateObject(TODBCDataSetUpdateObject* object);
  // The data set forwards its Notification here, so a freed object is dropped.
  void Notification(TComponent* component, TOperation operation);

  TUpdateRecordEvent OnUpdateRecord;
  TUpdateErrorEvent OnUpdateError;

  bool UpdatesPending() const { return pending_; }
  int DeletedRecordCount() const { return deleted_count_; }
  // The values of a record from before its first pending change; nullptr without one.
  const std::vector<Variant>* SavedValues(int record_number) const;
  // The current record's status in cached mode (inserted while inserting), else unmodified.
  TUpdateStatus UpdateStatus();
  bool CanModify() const;
  // "Cannot delete from dataset. (No delete query)" and the like; in cached mode an
  // OnUpdateRecord handler stands in for the statement.
  void CheckDeleteQuery() const;
  void CheckInsertQuery() const;
  void CheckUpdateQuery() const;

  // The data set's InternalEdit, InternalCancel, InternalPost and InternalDelete.
  void InternalEdit();
  void InternalCancel();
  void InternalPost();
  void InternalDelete();
  // Close and refresh: pending changes are dropped unapplied.
  void Clear();

  // All three need cached mode: "Not in cached update mode".
  void ApplyUpdates();
  void CancelUpdates();
  void RevertRecord();
  // Hands one record's change to OnUpdateRecord or the update object.
  void ApplyRecordUpdate(TODBCCacheRecord& record, TUpdateAction& action);

 private:
  struct TSavedRecord {
    TUpdateStatus Status = usUnmodified;
    int RecordNumber = -1;
    std::vector<Variant> Values;
  };
  void CheckCached() const;
  void CheckQuery(TUpdateKind kind, const char* message) const;
  TSavedRecord Save(const TODBCCacheRecord& record) const;
  void Restore(TODBCCacheRecord& record, const TSavedRecord& saved) const;
  void StoreBuffer(TODBCCacheRecord& record) const;
  void ApplyDirect(TUpdateKind kind);
  void AddToHistory(TODBCCacheRecord& record);
  void RemoveFromHistory(int record_number);
  void Revert(TODBCCacheRecord& record);
  void LeaveEditing();
  int LimitedPos() const;

  TUpdateCacheHost& host_;
  bool cached_ = false;
  TODBCDataSetUpdateObject* object_ = nullptr;
  bool pending_ = false;
  int deleted_count_ = 0;
  std::vector<int> history_;                  // record numbers, in the order of first change
  std::map<int, TSavedRecord> old_versions_;  // by record number
  TSavedRecord old_buffer_;                   // the record as editing began
};

}  // namespace imp
