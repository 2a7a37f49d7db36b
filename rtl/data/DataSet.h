#pragma once
// TDataSet: the state machine, navigation, editing, search and events shared by every
// data set. The framework keeps one active record buffer; storage lives in descendants,
// which implement the protected Internal* hooks around a cursor that GetRecord moves one
// record at a time, so rows may be fetched lazily. Single-threaded, like its callers.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Component.h"
#include "rtl/data/DataSetTypes.h"
#include "rtl/data/Field.h"
#include "rtl/data/FieldDefs.h"
#include "rtl/data/Fields.h"

namespace imp {

class TDataSource;
class TBlobStream;
enum TBlobStreamMode : int;

class TDataSet : public TComponent {
 public:
  explicit TDataSet(TComponent* owner = nullptr);
  ~TDataSet() override;

  TDataSetState State() const { return state_; }
  bool Active() const { return state_ != dsInactive; }
  // Opening runs BeforeOpen, the cursor's open, moves to the first record, then
  // AfterOpen (and AfterScroll when there is a record); an open that leaves no cursor
  // (OpenCursor swallowed a silent abort) keeps the data set closed. Closing discards
  // pending edits.
  virtual void SetActive(bool value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }

  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Moves up to |distance| records; answers how many were moved (negative backwards).
  int MoveBy(int distance);
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  bool IsEmpty() const { return !has_record_; }
  // 1-based; -1 when the data set cannot tell. Setting moves there as the descendant says.
  int RecNo() { return state_ == dsInactive ? -1 : GetRecNo(); }
  void SetRecNo(int value) { InternalSetRecNo(value); }
  // -1 when the data set cannot tell.
  int RecordCount() { return GetRecordCount(); }
  void Refresh();

  // Empty when there is no current stored record.
  TBookmark GetBookmark() const;
  // An empty bookmark does nothing; one whose record is gone raises "Record not found".
  void GotoBookmark(const TBookmark& bookmark);
  virtual bool BookmarkValid(const TBookmark& bookmark) { return !bookmark.IsEmpty(); }
  // Two empty bookmarks are equal; an empty one sorts after any other.
  virtual int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;

  // Key fields separated by ';', one key value per field. The current record is tried
  // first, then the records from the first; no match leaves the position as it was.
  virtual bool Locate(std::string_view key_fields, const std::vector<Variant>& key_values,
                      TLocateOptions options);
  bool Locate(std::string_view key_fields, const Variant& key_value, TLocateOptions options);
  // The result fields of the first matching record, or Nulls; never moves the current record.
  virtual std::vector<Variant> LookupValues(std::string_view key_fields,
                                            const std::vector<Variant>& key_values,
                                            std::string_view result_fields);
  Variant Lookup(std::string_view key_fields, const Variant& key_value,
                 std::string_view result_field);

  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();
  bool CanModify() const { return GetCanModify(); }
  bool Modified() const { return modified_; }
  // Asks the data links to write their pending control values into the fields.
  void UpdateRecord();
  // Posts a modified edit, cancels an unmodified one.
  void CheckBrowseMode();

  TFields& Fields() { return fields_; }
  const TFields& Fields() const { return fields_; }
  TFieldDefs& FieldDefs() { return field_defs_; }
  int FieldCount() const { return fields_.Count(); }
  TField* FieldByName(std::string_view name) const { return fields_.FieldByName(name); }
  TField* FindField(std::string_view name) const { return fields_.FindField(name); }
  // A field's value in the current record, as TField::Value gives it but without a copy:
  // valid until the data set moves or a value changes.
  const Variant& CurrentValue(const TField& field) const;
  // The fields named in a ';'-separated list; a missing one raises "Field '%s' not found".
  std::vector<TField*> GetFieldList(std::string_view names) const;
  // True while the fields were created at open from the definitions.
  bool DefaultFields() const { return default_fields_; }

  virtual std::unique_ptr<TBlobStream> CreateBlobStream(TField* field, TBlobStreamMode mode);
  virtual std::unique_ptr<TLookupList> CreateLookupList() const;

  // Records pass OnFilterRecord while Filtered is set; changing it moves to the first.
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool value);

  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disable_count_ > 0; }

  // The master data source, if the data set has one.
  virtual TDataSource* GetDataSource() const { return nullptr; }
  // Whether this data set feeds source, directly or through masters.
  bool IsLinkedTo(const TDataSource* source) const;

  bool AutoCalcFields = true;

  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeRefresh, AfterRefresh, BeforePost, AfterPost, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeDelete, AfterDelete, BeforeCancel,
      AfterCancel;
  TDataSetNotifyEvent OnNewRecord, OnCalcFields;
  TFilterRecordEvent OnFilterRecord;
  TDataSetErrorEvent OnPostError;

 protected:
  // Storage hooks. The cursor stands on a record or at the crack before the first or
  // after the last; GetRecord(next/prior) moves it and copies the record there into the
  // buffer (Values sized to FieldDefs().Count(), Bookmark set), gmCurrent re-reads it.
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual bool IsCursorOpen() const = 0;
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  virtual TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode) = 0;
  virtual void InternalGotoBookmark(const TBookmark& bookmark) = 0;
  virtual void InternalSetToRecord(const TRecordBuffer& buffer) {
    InternalGotoBookmark(buffer.Bookmark);
  }
  // Fills FieldDefs from the storage; the default keeps given definitions and otherwise
  // builds them from the data fields.
  virtual void InternalInitFieldDefs();
  // Field definitions for a closed data set: opens the cursor only for that.
  virtual void InitFieldDefs();
  // Sets the new record's values (all Null on entry).
  virtual void InternalInitRecord(TRecordBuffer& /*buffer*/) {}
  virtual void InternalEdit() {}
  // Called before Insert or Append moves the cursor; raising refuses the new record.
  virtual void InternalInsert() {}
  // Stores ActiveBuffer(): in dsEdit over the cursor's record, in dsInsert before it (or
  // at the end when its flag is bfEOF), leaving the cursor on the stored record.
  virtual void InternalPost();
  // Removes the cursor's record, leaving the cursor on the record that followed it.
  virtual void InternalDelete();
  virtual void InternalCancel() {}
  virtual void InternalRefresh() {}
  virtual bool GetCanModify() const { return false; }
  virtual int GetRecordCount() { return -1; }
  virtual int GetRecNo() { return -1; }
  virtual void InternalSetRecNo(int /*value*/) {}
  // The record as it was before editing, for OldValue; nullptr reads the current one.
  virtual const TRecordBuffer* GetOldRecord() const;
  // InternalOpen, field definitions, default fields, binding; closes again on failure.
  virtual void OpenCursor();
  virtual void CloseCursor();
  virtual void CreateFields();

  // Helpers for descendants.
  TRecordBuffer& ActiveBuffer() { return active_; }
  const TRecordBuffer& ActiveBuffer() const { return active_; }
  void SetState(TDataSetState value);
  void DataEvent(TDataEvent event, TField* field = nullptr, int distance = 0);
  // Re-reads the current record from the cursor (exact: the record must be there,
  // else "Record not found"; otherwise the next or prior one is taken).
  void Resync(bool exact);
  // Whether the active buffer counts as the current record in browse state, also when
  // navigation shows none; answers the previous value.
  bool SetHasRecord(bool value) {
    const bool was = has_record_;
    has_record_ = value;
    return was;
  }
  // The cursor may no longer stand on the active record; the next move puts it back.
  void CursorPosChanged() { cursor_on_active_ = false; }
  void UpdateCursorPos();
  void CheckActive() const;
  void CheckInactive() const;
  void CheckCanModify() const;
  void CheckBiDirectional() const;
  bool IsUniDirectional() const { return uni_directional_; }
  void SetUniDirectional(bool value) { uni_directional_ = value; }
  // GetRecord with calculated fields and the filter applied.
  TGetResult FetchRecord(TRecordBuffer& buffer, TGetMode mode);
  void CalculateFields(TRecordBuffer& buffer);
  // Descendants that hold storage call this first in their destructor: it closes
  // without events while their hooks still exist.
  void CloseForDestroy() noexcept;
  // The buffer that field reads use in the current state; nullptr when there is none.
  const TRecordBuffer* CurrentBuffer() const;
  // A field's value in a given buffer, without regard to the state.
  const Variant& BufferValue(const TRecordBuffer& buffer, const TField& field) const;

 private:
  friend class TField;
  friend class TFieldDefs;
  friend class TDataSource;

  // Switches to dsCalcFields or dsFilter over one buffer for the life of the object,
  // without telling the data links.
  class TTempState {
   public:
    TTempState(TDataSet* data_set, TDataSetState state, TRecordBuffer* buffer)
        : data_set_(data_set), state_(data_set->state_), buffer_(data_set->temp_buffer_) {
      data_set->state_ = state;
      data_set->temp_buffer_ = buffer;
    }
    ~TTempState() {
      data_set_->state_ = state_;
      data_set_->temp_buffer_ = buffer_;
    }
    TTempState(const TTempState&) = delete;
    TTempState& operator=(const TTempState&) = delete;

   private:
    TDataSet* data_set_;
    TDataSetState state_;
    TRecordBuffer* buffer_;
  };

  void DoEvent(const TDataSetNotifyEvent& event);
  void ClearBuffers();
  void InitRecord(TRecordBuffer& buffer);
  void BindFields(bool binding);
  void DestroyFields();
  void CheckRequiredFields();
  void BeginInsert(bool append);
  bool FilterActive() const { return filtered_ && OnFilterRecord != nullptr; }
  bool RecordMatches(const TRecordBuffer& buffer, const std::vector<TField*>& fields,
                     const std::vector<Variant>& values, TLocateOptions options) const;
  bool FindRecord(const std::vector<TField*>& fields, const std::vector<Variant>& values,
                  TLocateOptions options, TRecordBuffer& found, bool& was_current);
  Variant GetOldFieldValue(const TField& field) const;
  void SetFieldValue(TField& field, const Variant& value);

  TDataSetState state_ = dsInactive;
  TFields fields_;
  TFieldDefs field_defs_;
  TRecordBuffer active_;
  // The record a scroll reads into before it becomes active_: kept so that walking many
  // records reuses its storage.
  TRecordBuffer scroll_;
  TRecordBuffer old_;
  TRecordBuffer* temp_buffer_ = nullptr;  // the buffer of dsCalcFields and dsFilter
  std::vector<TDataSource*> data_sources_;
  int calc_count_ = 0;
  int disable_count_ = 0;
  TDataSetState disable_state_ = dsInactive;
  TDataEvent enable_event_ = deDataSetChange;
  bool has_record_ = false;
  bool bof_ = true;
  bool eof_ = true;
  bool modified_ = false;
  bool filtered_ = false;
  bool default_fields_ = false;
  bool cursor_on_active_ = false;
  bool uni_directional_ = false;
};

// Disables a data set's controls for its lifetime: the links hear of the changes made
// meanwhile once, when it ends.
class TControlsDisabled {
 public:
  explicit TControlsDisabled(TDataSet& data_set) : data_set_(data_set) {
    data_set_.DisableControls();
  }
  ~TControlsDisabled() { data_set_.EnableControls(); }
  TControlsDisabled(const TControlsDisabled&) = delete;
  TControlsDisabled& operator=(const TControlsDisabled&) = delete;

 private:
  TDataSet& data_set_;
};

}  // namespace imp
