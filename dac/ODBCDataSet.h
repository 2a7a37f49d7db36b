#pragma once
// TODBCCustomDataSet: a data set over one owned ODBC statement whose rows are fetched only
// as navigation reaches them and kept in a record cache until it closes. Edits go to an
// update object, or stay in the cache as pending changes in cached-update mode.
// TODBCCustomDataSetEx adds the connection; TODBCDataLink follows a master data source.
// Single-threaded, like the framework beneath it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dac/ODBCCachedUpdates.h"
#include "dac/ODBCProvider.h"
#include "dac/ODBCRecordCache.h"
#include "dac/ODBCStatement.h"
#include "rtl/data/DataSet.h"
#include "rtl/data/DataSource.h"

namespace imp {

class TODBCCustomDataSet;

// Reopens its data set when the master opens or moves to another record.
class TODBCDataLink : public TDetailDataLink {
 public:
  explicit TODBCDataLink(TODBCCustomDataSet* dataSet) : dataSet_(dataSet) {}
  TDataSet* DetailDataSet() const override;

 protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void RecordChanged(TField* field) override;

 private:
  TODBCCustomDataSet* dataSet_;
};

class TODBCCustomDataSet : public TDataSet, public TUpdateCacheHost, public IODBCProviderSupport {
 public:
  explicit TODBCCustomDataSet(TComponent* owner = nullptr);
  ~TODBCCustomDataSet() override;

  // Editing and cached updates (ODBCCachedUpdates.h).
  bool CachedUpdates() const { return updates_.CachedUpdates(); }
  void SetCachedUpdates(bool value) { updates_.SetCachedUpdates(value); }
  TODBCDataSetUpdateObject* UpdateObject() const { return updates_.UpdateObject(); }
  void SetUpdateObject(TODBCDataSetUpdateObject* object) { updates_.SetUpdateObject(object); }
  bool UpdatesPending() const { return updates_.UpdatesPending(); }
  TUpdateStatus UpdateStatus() { return updates_.UpdateStatus(); }
  void ApplyUpdates() { updates_.ApplyUpdates(); }
  void CancelUpdates() { updates_.CancelUpdates(); }
  void RevertRecord() { updates_.RevertRecord(); }
  // The framework's search by FindFirst and FindNext: "Unsupported feature".
  bool FindRecord(bool restart, bool goForward);

  // Provider support (ODBCProvider.h).
  std::string PSGetTableName() override;
  // Without an error, "Error mapping failed" stands for it.
  EUpdateError PSGetUpdateException(const std::exception* error, const EUpdateError* prev) override;
  bool PSIsSQLBased() override { return true; }
  bool PSIsSQLSupported() override { return true; }
  void PSReset() override;
  // Hands delta to OnUpdateRecord; false without a handler.
  bool PSUpdateRecord(TUpdateKind kind, TDataSet* delta) override;

  TODBCStatement& Statement() const { return *statement_; }

  // These three change only while closed (the framework's error for an open data set).
  bool CacheBlobs() const { return cacheBlobs_; }
  void SetCacheBlobs(bool value);
  int BufferChunks() const { return bufferChunks_; }
  // A value of 0 or less becomes 32.
  void SetBufferChunks(int value);
  bool UniDirectional() const { return IsUniDirectional(); }
  void SetUniDirectional(bool value);
  // Which records navigation shows; setting it on an open data set moves to the first.
  TUpdateStatusSet UpdateRecordTypes() const { return updateRecordTypes_; }
  void SetUpdateRecordTypes(TUpdateStatusSet value);

  // Reads every remaining row into the cache, keeping the current record.
  void FetchAll();
  // True for a record the cache holds and navigation shows.
  bool BookmarkValid(const TBookmark& bookmark) override;
  TDataSource* GetDataSource() const override;

  std::string Description;
  // After the fields are created at open / after each row is read into the cache.
  TDataSetNotifyEvent OnCreateFields, OnFetchRecord;

 private:
  TODBCCachedUpdates updates_{*this};  // declared before the two events that name its own

 public:
  TUpdateRecordEvent& OnUpdateRecord = updates_.OnUpdateRecord;
  TUpdateErrorEvent& OnUpdateError = updates_.OnUpdateError;

  // TUpdateCacheHost
  TDataSet& HostDataSet() override { return *this; }
  TODBCCachedUpdates& UpdateCache() override { return updates_; }
  int CacheCount() const override { return cache_.Count(); }
  TODBCCacheRecord& CacheRecord(int index) override { return cache_[index]; }
  int CacheIndexOf(int record_number) const override { return cache_.IndexOfRecord(record_number); }
  TODBCCacheRecord& CacheInsert(int index) override { return cache_.Insert(index); }
  void CacheRemove(int index) override;
  int CacheFieldCount() const override { return cache_.FieldCount(); }
  int RecordPos() const override { return recordPos_; }
  void SetRecordPos(int pos) override { recordPos_ = pos; }
  TRecordBuffer& HostActiveBuffer() override { return ActiveBuffer(); }
  bool HostShowRecord(bool shown) override { return SetHasRecord(shown); }
  void HostUpdateCursorPos() override { UpdateCursorPos(); }
  void HostResync() override { Resync(false); }

 protected:
  using TStatementFactory = TODBCStatement* (*)(TComponent* owner);
  // The statement comes from factory, owned by this data set.
  TODBCCustomDataSet(TComponent* owner, TStatementFactory factory);

  // Prepares the statement unless it is prepared.
  virtual void InternalPrepare();
  // Closed only: unprepares the statement and clears the field definitions.
  virtual void InternalUnPrepare();
  virtual void InternalExecute();
  TODBCDataLink& DataLink() const { return *dataLink_; }
  TODBCRecordCache& Cache() { return cache_; }

  void OpenCursor() override;
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return open_; }
  void InternalFirst() override { recordPos_ = -1; }
  void InternalLast() override;
  TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode) override;
  void InternalGotoBookmark(const TBookmark& bookmark) override;
  void InternalInitFieldDefs() override;
  // NUMERIC and DECIMAL fields keep their exact value (TODBCBcdField).
  void CreateFields() override;
  void InternalRefresh() override;
  int GetRecordCount() override;
  int GetRecNo() override;
  void InternalSetRecNo(int value) override;
  void InternalEdit() override {
    CheckCachedEditing();
    updates_.InternalEdit();
  }
  void InternalInsert() override { CheckCachedEditing(); }
  void InternalCancel() override { updates_.InternalCancel(); }
  void InternalPost() override { updates_.InternalPost(); }
  void InternalDelete() override {
    CheckCachedEditing();
    updates_.InternalDelete();
  }
  // A unidirectional cache reuses the slots of passed records, pending changes with them.
  void CheckCachedEditing() const;
  bool GetCanModify() const override { return updates_.CanModify(); }
  // The saved version of the record the fields show, from before its first pending change;
  // else, while editing, the record as the edit began; else nullptr (the record itself).
  const TRecordBuffer* GetOldRecord() const override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TODBCDataLink;
  enum class TValueKind : std::uint8_t {
    Text,
    Integer,
    LargeInt,
    Float,
    Bcd,  // exact decimal text
    Boolean,
    Date,
    Time,
    DateTime,
    Bytes,
    Memo
  };
  TGetResult PlainStep(TRecordBuffer& buffer, TGetMode mode);
  bool Shown(const TODBCCacheRecord& record) const;
  void CopyRecord(int index, TRecordBuffer& buffer) const;
  // Reads the driver's next row into the cache; false at the end of the result.
  bool FetchRow();
  void FetchRemaining();
  // Reads rows until the record of that number is cached and stands there; false if none.
  bool SeekRecord(std::int64_t number);
  bool AtEnd() const;
  void MasterChanged();

  TODBCStatement* statement_;
  std::unique_ptr<TODBCDataLink> dataLink_;
  TODBCRecordCache cache_;
  std::vector<TValueKind> kinds_;    // by field number - 1
  std::vector<Variant> row_;         // the row being read, reused
  mutable TRecordBuffer oldRecord_;  // what GetOldRecord last answered, filled on demand
  bool open_ = false;
  bool cacheBlobs_ = true;
  int bufferChunks_ = 32;
  int recordPos_ = -1;
  TUpdateStatusSet updateRecordTypes_ =
      UpdateStatusBit(usUnmodified) | UpdateStatusBit(usModified) | UpdateStatusBit(usInserted);
};

// The data set with the connection its statement runs on; registered with that connection
// as a data-set client, so a disconnect closes it.
class TODBCCustomDataSetEx : public TODBCCustomDataSet, public TODBCConnectionClient {
 public:
  explicit TODBCCustomDataSetEx(TComponent* owner = nullptr);
  ~TODBCCustomDataSetEx() override;

  TODBCConnection* Connection() const { return Statement().Connection(); }
  // Closed only; moves the registration from the old connection to the new one.
  virtual void SetConnection(TODBCConnection* connection);
  // "Connection property not assigned" without a connection; opens a closed one.
  virtual void CheckConnection();
  void* Handle() const { return Statement().Handle(); }

  // Provider support on the connection: parameters without a kind become input ones; a
  // new query on this connection runs sql (ODBCProvider.h).
  std::int64_t PSExecuteStatement(std::string_view sql, TODBCParams& params,
                                  std::unique_ptr<TDataSet>* resultSet) override;
  std::string PSGetQuoteChar() override;
  void PSStartTransaction() override;
  void PSEndTransaction(bool commit) override;
  bool PSInTransaction() override;

  void ConnectionChanged(bool connected) override;
  void ConnectionDestroyed() override;
  bool IsDataSetClient() const override { return true; }
  bool ClientActive() const override { return Active(); }
  void CloseClient() override { Close(); }

 protected:
  TODBCCustomDataSetEx(TComponent* owner, TStatementFactory factory);
  void OpenCursor() override;

 private:
  TODBCConnection* registered_ = nullptr;
};

}  // namespace imp
