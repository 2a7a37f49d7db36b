// TDataSet: editing, posting and the field values of the current buffer.
#include "rtl/Exception.h"
#include "rtl/ResFmt.h"
#include "rtl/data/DataSet.h"

namespace imp {

void TDataSet::InternalPost() { throw EDatabaseError("Cannot modify a read-only dataset"); }

void TDataSet::InternalDelete() { throw EDatabaseError("Cannot modify a read-only dataset"); }

const TRecordBuffer* TDataSet::GetOldRecord() const { return state_ == dsEdit ? &old_ : nullptr; }

void TDataSet::UpdateRecord() {
  if (state_ != dsEdit && state_ != dsInsert)
    throw EDatabaseError("Dataset not in edit or insert mode");
  DataEvent(deUpdateRecord);
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode);
  if (state_ == dsEdit || state_ == dsInsert) {
    UpdateRecord();
    if (modified_)
      Post();
    else
      Cancel();
  }
}

void TDataSet::Edit() {
  if (state_ == dsEdit || state_ == dsInsert) return;
  if (!has_record_) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  DoEvent(BeforeEdit);
  UpdateCursorPos();
  InternalEdit();
  old_ = active_;
  SetState(dsEdit);
  DataEvent(deRecordChange);
  DoEvent(AfterEdit);
}

void TDataSet::Insert() { BeginInsert(false); }

void TDataSet::Append() { BeginInsert(true); }

void TDataSet::BeginInsert(bool append) {
  CheckBrowseMode();
  CheckCanModify();
  DoEvent(BeforeInsert);
  DoEvent(BeforeScroll);
  // A storage that refuses the new record does so before the cursor moves.
  InternalInsert();
  if (append) {
    InternalLast();
    cursor_on_active_ = false;
  } else {
    UpdateCursorPos();
  }
  InitRecord(active_);
  active_.BookmarkFlag = append ? bfEOF : bfInserted;
  has_record_ = true;
  bof_ = false;
  eof_ = append;
  SetState(dsInsert);
  try {
    DoEvent(OnNewRecord);
    CalculateFields(active_);
  } catch (const std::exception&) {
    InternalCancel();
    SetState(dsBrowse);
    Resync(false);
    throw;
  }
  modified_ = false;
  DataEvent(deDataSetChange);
  DoEvent(AfterInsert);
  DoEvent(AfterScroll);
}

void TDataSet::CheckRequiredFields() {
  for (TField* const field : fields_)
    if (field->Required && !field->ReadOnly && field->FieldKind == fkData && field->IsNull())
      throw CreateResFmt<EDatabaseError>("Field '%s' must have a value", {field->DisplayName()});
}

void TDataSet::Post() {
  UpdateRecord();
  DataEvent(deCheckBrowseMode);
  DoEvent(BeforePost);
  for (;;) {
    try {
      CheckRequiredFields();
      InternalPost();
      break;
    } catch (EDatabaseError& error) {
      TDataAction action = daFail;
      if (OnPostError) OnPostError(this, error, action);
      if (action == daFail) throw;
      if (action == daAbort) throw EAbort();
    }
  }
  SetState(dsBrowse);
  Resync(false);
  DoEvent(AfterPost);
}

void TDataSet::Cancel() {
  if (state_ != dsEdit && state_ != dsInsert) return;
  DataEvent(deCheckBrowseMode);
  DoEvent(BeforeCancel);
  const bool was_insert = state_ == dsInsert;
  UpdateCursorPos();
  InternalCancel();
  SetState(dsBrowse);
  Resync(false);
  DoEvent(AfterCancel);
  if (was_insert) DoEvent(AfterScroll);
}

void TDataSet::Delete() {
  CheckActive();
  if (state_ == dsInsert) {
    Cancel();
    return;
  }
  if (!has_record_) throw EDatabaseError("Cannot perform this operation on an empty dataset");
  CheckCanModify();
  DataEvent(deCheckBrowseMode);
  DoEvent(BeforeDelete);
  DoEvent(BeforeScroll);
  UpdateCursorPos();
  InternalDelete();
  SetState(dsBrowse);
  Resync(false);
  DoEvent(AfterDelete);
  DoEvent(AfterScroll);
}

const TRecordBuffer* TDataSet::CurrentBuffer() const {
  switch (state_) {
    case dsInactive: return nullptr;
    case dsBrowse: return has_record_ ? &active_ : nullptr;
    case dsCalcFields:
    case dsFilter: return temp_buffer_;
    default: return &active_;
  }
}

namespace {
const Variant& NullValue() {
  static const Variant null = Variant::Null();
  return null;
}
}  // namespace

const Variant& TDataSet::BufferValue(const TRecordBuffer& buffer, const TField& field) const {
  const std::vector<Variant>& values =
      field.FieldKind == fkData ? buffer.Values : buffer.CalcValues;
  const int index = field.FieldKind == fkData ? field.field_no_ - 1 : field.calc_slot_;
  if (index < 0 || index >= static_cast<int>(values.size())) return NullValue();
  return values[static_cast<std::size_t>(index)];
}

const Variant& TDataSet::CurrentValue(const TField& field) const {
  const TRecordBuffer* const buffer = CurrentBuffer();
  return buffer == nullptr ? NullValue() : BufferValue(*buffer, field);
}

Variant TDataSet::GetOldFieldValue(const TField& field) const {
  const TRecordBuffer* const old = GetOldRecord();
  return old == nullptr ? CurrentValue(field) : BufferValue(*old, field);
}

void TDataSet::SetFieldValue(TField& field, const Variant& value) {
  const bool calculating = state_ == dsCalcFields;
  const bool editing = state_ == dsEdit || state_ == dsInsert;
  if (!(editing || (calculating && field.FieldKind != fkData)))
    throw EDatabaseError("Dataset not in edit or insert mode");
  if (field.ReadOnly && !calculating)
    throw CreateResFmt<EDatabaseError>("Field '%s' cannot be modified", {field.DisplayName()});
  const Variant stored = value.IsClear() ? Variant::Null() : field.Normalize(value);
  TRecordBuffer& buffer = calculating ? *temp_buffer_ : active_;
  std::vector<Variant>& values = field.FieldKind == fkData ? buffer.Values : buffer.CalcValues;
  const int index = field.FieldKind == fkData ? field.field_no_ - 1 : field.calc_slot_;
  if (index < 0) throw CreateResFmt<EDatabaseError>("Field '%s' not found", {field.DisplayName()});
  if (index >= static_cast<int>(values.size()))
    values.resize(static_cast<std::size_t>(index) + 1, Variant::Null());
  values[static_cast<std::size_t>(index)] = stored;
  if (!calculating) DataEvent(deFieldChange, &field);
}

}  // namespace imp
