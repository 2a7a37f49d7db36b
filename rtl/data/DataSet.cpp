#include "rtl/data/DataSet.h"

#include <utility>

#include "rtl/AsciiCase.h"
#include "rtl/Exception.h"
#include "rtl/ResFmt.h"
#include "rtl/data/BlobStream.h"
#include "rtl/data/DataSource.h"

namespace imp {

TDataSet::TDataSet(TComponent* owner) : TComponent(owner), fields_(this), field_defs_(this) {}

TDataSet::~TDataSet() {
  // Descendants closed already (CloseForDestroy); only the framework's links remain.
  BeginDestroy();
  while (!data_sources_.empty()) {
    TDataSource* const source = data_sources_.back();
    data_sources_.pop_back();
    source->data_set_ = nullptr;
    source->UpdateState();
  }
  for (TField* const field : fields_.items_) field->data_set_ = nullptr;
  fields_.items_.clear();
}

void TDataSet::CloseForDestroy() noexcept {
  BeginDestroy();
  try {
    SetActive(false);
  } catch (const std::exception&) {
    // A failing close on destruction has nobody left to report to.
  }
}

void TDataSet::DoEvent(const TDataSetNotifyEvent& event) {
  if (event) event(this);
}

void TDataSet::CheckActive() const {
  if (state_ == dsInactive)
    throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckInactive() const {
  if (state_ != dsInactive)
    throw EDatabaseError("Cannot perform this operation on an open dataset");
}

void TDataSet::CheckCanModify() const {
  if (!GetCanModify()) throw EDatabaseError("Cannot modify a read-only dataset");
}

void TDataSet::CheckBiDirectional() const {
  if (uni_directional_) throw EDatabaseError("Operation not allowed on a unidirectional dataset");
}

void TDataSet::SetActive(bool value) {
  if (value == Active()) return;
  if (value) {
    DoEvent(BeforeOpen);
    try {
      OpenCursor();
      if (!IsCursorOpen()) {
        // A descendant's open that produced no cursor (a statement without a result set)
        // leaves the data set closed without an error.
        CloseCursor();
        return;
      }
      InternalFirst();
      has_record_ = FetchRecord(active_, gmNext) == grOK;
    } catch (const std::exception&) {
      try {
        CloseCursor();
      } catch (const std::exception&) {
        // The open's own error is the one to report.
      }
      throw;
    }
    bof_ = true;
    eof_ = !has_record_;
    cursor_on_active_ = true;
    SetState(dsBrowse);
    DoEvent(AfterOpen);
    if (has_record_) DoEvent(AfterScroll);
  } else {
    if (!Destroying()) DoEvent(BeforeClose);
    SetState(dsInactive);
    CloseCursor();
    if (!Destroying()) DoEvent(AfterClose);
  }
}

void TDataSet::OpenCursor() {
  InternalOpen();
  field_defs_.Updated = false;
  InternalInitFieldDefs();
  field_defs_.Updated = true;
  if (fields_.Count() == 0) {
    CreateFields();
    default_fields_ = true;
  }
  BindFields(true);
}

void TDataSet::CloseCursor() {
  ClearBuffers();
  struct TUnbind {
    TDataSet* self;
    ~TUnbind() {
      self->BindFields(false);
      if (self->default_fields_) self->DestroyFields();
    }
  } unbind{this};
  InternalClose();
}

void TDataSet::InternalInitFieldDefs() {
  if (field_defs_.Count() > 0) return;
  for (TField* const field : fields_)
    if (field->FieldKind == fkData)
      field_defs_.Add(field->FieldName(), field->DataType(), field->Size(), field->Required);
}

void TDataSet::InitFieldDefs() {
  if (IsCursorOpen()) {
    InternalInitFieldDefs();
    return;
  }
  InternalOpen();
  try {
    InternalInitFieldDefs();
  } catch (const std::exception&) {
    InternalClose();
    throw;
  }
  InternalClose();
}

void TDataSet::CreateFields() {
  for (int i = 0; i < field_defs_.Count(); ++i) field_defs_[i].CreateField(this);
}

void TDataSet::DestroyFields() {
  while (!fields_.items_.empty()) delete fields_.items_.back();
  default_fields_ = false;
}

void TDataSet::BindFields(bool binding) {
  calc_count_ = 0;
  for (TField* const field : fields_) {
    field->field_no_ = 0;
    field->calc_slot_ = -1;
    if (field->lookup_list_) field->lookup_list_->Clear();
    if (!binding) continue;
    if (field->FieldKind == fkData) {
      field->field_no_ = field_defs_.Find(field->FieldName()).FieldNo();
      continue;
    }
    field->calc_slot_ = calc_count_++;
    if (field->FieldKind == fkLookup &&
        (field->LookupDataSet() == nullptr || field->KeyFields.empty() ||
         field->LookupKeyFields.empty() || field->LookupResultField.empty()))
      throw CreateResFmt<EDatabaseError>("Lookup information for field '%s' is incomplete",
                                         {field->DisplayName()});
  }
  if (!binding) return;
  for (TField* const field : fields_)
    if (field->FieldKind == fkLookup && field->LookupCache) field->RefreshLookupList();
}

std::vector<TField*> TDataSet::GetFieldList(std::string_view names) const {
  std::vector<TField*> result;
  std::size_t start = 0;
  while (start <= names.size()) {
    std::size_t end = names.find(';', start);
    if (end == std::string_view::npos) end = names.size();
    std::string_view name = names.substr(start, end - start);
    while (!name.empty() && static_cast<unsigned char>(name.front()) <= ' ') name.remove_prefix(1);
    while (!name.empty() && static_cast<unsigned char>(name.back()) <= ' ') name.remove_suffix(1);
    if (!name.empty()) result.push_back(FieldByName(name));
    start = end + 1;
  }
  return result;
}

void TDataSet::SetState(TDataSetState value) {
  if (state_ == value) return;
  state_ = value;
  modified_ = false;
  DataEvent(deUpdateState);
}

void TDataSet::DataEvent(TDataEvent event, TField* field, int distance) {
  if (event == deFieldChange && field != nullptr) {
    if (field->FieldKind == fkData) {
      modified_ = true;
      if (AutoCalcFields && calc_count_ > 0) CalculateFields(active_);
    }
    if (field->OnChange) field->OnChange(field);
  }
  if (disable_count_ == 0) {
    const std::vector<TDataSource*> sources = data_sources_;
    for (TDataSource* const source : sources) source->DataEvent(event, field, distance);
  } else if ((event == deUpdateState && state_ == dsInactive) || event == deLayoutChange) {
    enable_event_ = deLayoutChange;
  }
}

void TDataSet::DisableControls() {
  if (disable_count_ == 0) {
    disable_state_ = state_;
    enable_event_ = deDataSetChange;
  }
  ++disable_count_;
}

void TDataSet::EnableControls() {
  if (disable_count_ == 0) return;
  if (--disable_count_ > 0) return;
  if (disable_state_ != state_) DataEvent(deUpdateState);
  if (disable_state_ != dsInactive && state_ != dsInactive) DataEvent(enable_event_);
}

bool TDataSet::IsLinkedTo(const TDataSource* source) const {
  while (source != nullptr) {
    const TDataSet* const data_set = source->DataSet();
    if (data_set == nullptr) return false;
    if (data_set == this) return true;
    source = data_set->GetDataSource();
  }
  return false;
}

void TDataSet::ClearBuffers() {
  active_ = TRecordBuffer();
  scroll_ = TRecordBuffer();
  old_ = TRecordBuffer();
  has_record_ = false;
  bof_ = eof_ = true;
  cursor_on_active_ = false;
}

void TDataSet::InitRecord(TRecordBuffer& buffer) {
  buffer = TRecordBuffer();
  buffer.Values.assign(static_cast<std::size_t>(field_defs_.Count()), Variant::Null());
  buffer.CalcValues.assign(static_cast<std::size_t>(calc_count_), Variant::Null());
  InternalInitRecord(buffer);
}

void TDataSet::UpdateCursorPos() {
  if (cursor_on_active_ || !has_record_ || active_.BookmarkFlag != bfCurrent) return;
  InternalSetToRecord(active_);
  cursor_on_active_ = true;
}

TGetResult TDataSet::FetchRecord(TRecordBuffer& buffer, TGetMode mode) {
  for (;;) {
    const TGetResult result = GetRecord(buffer, mode);
    if (result != grOK) return result;
    buffer.BookmarkFlag = bfCurrent;
    CalculateFields(buffer);
    if (!FilterActive()) return grOK;
    bool accept = true;
    {
      TTempState temp(this, dsFilter, &buffer);
      OnFilterRecord(this, accept);
    }
    if (accept) return grOK;
    if (mode == gmCurrent) return grError;
  }
}

void TDataSet::First() {
  CheckBrowseMode();
  DoEvent(BeforeScroll);
  InternalFirst();
  TRecordBuffer buffer;
  has_record_ = FetchRecord(buffer, gmNext) == grOK;
  if (has_record_) active_ = std::move(buffer);
  bof_ = true;
  eof_ = !has_record_;
  cursor_on_active_ = true;
  DataEvent(deDataSetChange);
  DoEvent(AfterScroll);
}

void TDataSet::Last() {
  CheckBiDirectional();
  CheckBrowseMode();
  DoEvent(BeforeScroll);
  InternalLast();
  TRecordBuffer buffer;
  has_record_ = FetchRecord(buffer, gmPrior) == grOK;
  if (has_record_) active_ = std::move(buffer);
  eof_ = true;
  bof_ = !has_record_;
  cursor_on_active_ = true;
  DataEvent(deDataSetChange);
  DoEvent(AfterScroll);
}

int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  if (distance < 0) CheckBiDirectional();
  if (!((distance > 0 && !eof_) || (distance < 0 && !bof_))) return 0;
  bof_ = eof_ = false;
  DoEvent(BeforeScroll);
  UpdateCursorPos();
  const TGetMode mode = distance > 0 ? gmNext : gmPrior;
  const int step = distance > 0 ? 1 : -1;
  int moved = 0;
  while (moved != distance) {
    scroll_.CalcValues.clear();
    if (FetchRecord(scroll_, mode) != grOK) {
      (distance > 0 ? eof_ : bof_) = true;
      cursor_on_active_ = false;
      break;
    }
    std::swap(active_, scroll_);
    moved += step;
  }
  DataEvent(deDataSetScroll, nullptr, moved);
  DoEvent(AfterScroll);
  return moved;
}

void TDataSet::Resync(bool exact) {
  TRecordBuffer buffer;
  if (exact) {
    if (FetchRecord(buffer, gmCurrent) != grOK) throw EDatabaseError("Record not found");
    has_record_ = true;
  } else {
    has_record_ = FetchRecord(buffer, gmCurrent) == grOK || FetchRecord(buffer, gmNext) == grOK ||
                  FetchRecord(buffer, gmPrior) == grOK;
  }
  if (has_record_) active_ = std::move(buffer);
  bof_ = eof_ = !has_record_;
  cursor_on_active_ = true;
  DataEvent(deDataSetChange);
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  DoEvent(BeforeRefresh);
  UpdateCursorPos();
  InternalRefresh();
  Resync(false);
  DoEvent(AfterRefresh);
}

void TDataSet::SetFiltered(bool value) {
  if (filtered_ == value) return;
  if (!Active()) {
    filtered_ = value;
    return;
  }
  CheckBrowseMode();
  filtered_ = value;
  First();
}

std::unique_ptr<TBlobStream> TDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  return std::make_unique<TBlobStream>(field, mode);
}

std::unique_ptr<TLookupList> TDataSet::CreateLookupList() const {
  return std::make_unique<TLookupList>();
}

}  // namespace imp
