#include "rtl/data/Field.h"

#include "rtl/Exception.h"
#include "rtl/ResFmt.h"
#include "rtl/data/DataSet.h"

namespace imp {

void TLookupList::Add(const Variant& key, const Variant& value) {
  entries_.push_back({key, value});
}

void TLookupList::Clear() { entries_.clear(); }

Variant TLookupList::ValueOfKey(const Variant& key) {
  for (const TEntry& entry : entries_)
    if (entry.Key == key) return entry.Value;
  return Variant::Null();
}

TField::TField(TComponent* owner, TFieldType type) : TComponent(owner), data_type_(type) {}

TField::~TField() {
  if (data_set_ != nullptr) data_set_->fields_.Remove(this);
}

void TField::SetDataSet(TDataSet* data_set) {
  if (data_set == data_set_) return;
  if (data_set != nullptr) {
    data_set->CheckInactive();
    if (!field_name_.empty() && data_set->FindField(field_name_) != nullptr)
      throw CreateResFmt<EDatabaseError>("Duplicate field name '%s'", {field_name_});
  }
  if (data_set_ != nullptr) {
    data_set_->CheckInactive();
    data_set_->fields_.Remove(this);
  }
  data_set_ = data_set;
  if (data_set_ != nullptr) data_set_->fields_.Add(this);
}

void TField::SetFieldName(std::string_view name) {
  if (name == field_name_) return;
  if (data_set_ != nullptr) {
    data_set_->CheckInactive();
    const TField* const other = data_set_->FindField(name);
    if (other != nullptr && other != this)
      throw CreateResFmt<EDatabaseError>("Duplicate field name '%s'", {name});
  }
  field_name_ = name;
}

void TField::SetSize(int size) {
  if (data_set_ != nullptr) data_set_->CheckInactive();
  if (size < 0) throw EDatabaseError("Invalid field size");
  size_ = size;
}

int TField::DisplayWidth() const {
  if (display_width_ > 0) return display_width_;
  const bool text = data_type_ == ftString || data_type_ == ftFixedChar ||
                    data_type_ == ftWideString || data_type_ == ftFixedWideChar ||
                    data_type_ == ftGuid;
  return text && size_ > 0 ? size_ : 10;
}

int TField::Index() const { return data_set_ == nullptr ? -1 : data_set_->fields_.IndexOf(this); }

Variant TField::Value() const { return CurrentValue(); }

const Variant& TField::CurrentValue() const {
  if (data_set_ == nullptr)
    throw CreateResFmt<EDatabaseError>("Field '%s' has no dataset", {DisplayName()});
  return data_set_->CurrentValue(*this);
}

void TField::SetValue(const Variant& value) {
  if (data_set_ == nullptr)
    throw CreateResFmt<EDatabaseError>("Field '%s' has no dataset", {DisplayName()});
  data_set_->SetFieldValue(*this, value);
}

Variant TField::OldValue() const {
  if (data_set_ == nullptr)
    throw CreateResFmt<EDatabaseError>("Field '%s' has no dataset", {DisplayName()});
  return data_set_->GetOldFieldValue(*this);
}

void TField::AccessError(const char* type_name) const {
  throw CreateResFmt<EDatabaseError>("Cannot access field '%s' as type %s",
                                     {DisplayName(), type_name});
}

// Null reads as the empty text, 0, False and an empty byte array.
std::string TField::AsString() const {
  const Variant& v = CurrentValue();
  return v.IsNull() ? std::string() : v.AsString();
}
int TField::AsInteger() const {
  const Variant& v = CurrentValue();
  return v.IsNull() ? 0 : v.AsInteger();
}
std::int64_t TField::AsLargeInt() const {
  const Variant& v = CurrentValue();
  return v.IsNull() ? 0 : v.AsInt64();
}
double TField::AsFloat() const {
  const Variant& v = CurrentValue();
  return v.IsNull() ? 0 : v.AsDouble();
}
std::int64_t TField::AsCurrency() const {
  const Variant& v = CurrentValue();
  return v.IsNull() ? 0 : v.AsCurrency();
}
bool TField::AsBoolean() const {
  const Variant& v = CurrentValue();
  return v.IsNull() ? false : v.AsBoolean();
}
TDateTime TField::AsDateTime() const {
  const Variant& v = CurrentValue();
  return v.IsNull() ? 0 : v.AsDateTime();
}
TBlob TField::AsBytes() const {
  const Variant& v = CurrentValue();
  return v.IsNull() ? std::make_shared<const TBytes>() : v.AsBytes();
}

void TField::SetAsString(std::string_view value) { SetValue(Variant(value)); }
void TField::SetAsInteger(int value) { SetValue(Variant(value)); }
void TField::SetAsLargeInt(std::int64_t value) { SetValue(Variant(value)); }
void TField::SetAsFloat(double value) { SetValue(Variant(value)); }
void TField::SetAsCurrency(std::int64_t value) { SetValue(Variant::FromCurrency(value)); }
void TField::SetAsBoolean(bool value) { SetValue(Variant(value)); }
void TField::SetAsDateTime(TDateTime value) { SetValue(Variant::FromDate(value)); }
void TField::SetAsBytes(TBlob value) { SetValue(Variant::FromBytes(std::move(value))); }

void TField::SetLookupDataSet(TDataSet* data_set) {
  if (data_set == lookup_data_set_) return;
  if (data_set_ != nullptr) data_set_->CheckInactive();
  if (lookup_data_set_ != nullptr) RemoveFreeNotification(lookup_data_set_);
  lookup_data_set_ = data_set;
  if (lookup_data_set_ != nullptr) FreeNotification(lookup_data_set_);
}

void TField::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == lookup_data_set_) lookup_data_set_ = nullptr;
}

TLookupList* TField::LookupList() {
  if (!lookup_list_)
    lookup_list_ =
        data_set_ != nullptr ? data_set_->CreateLookupList() : std::make_unique<TLookupList>();
  return lookup_list_.get();
}

void TField::RefreshLookupList() {
  TLookupList* const list = LookupList();
  list->Clear();
  TDataSet* const source = lookup_data_set_;
  if (source == nullptr || !source->Active()) return;
  TField* const key = source->FieldByName(LookupKeyFields);
  TField* const result = source->FieldByName(LookupResultField);
  const TControlsDisabled controls(*source);
  const TBookmark bookmark = source->GetBookmark();
  for (source->First(); !source->Eof(); source->Next()) list->Add(key->Value(), result->Value());
  source->GotoBookmark(bookmark);
}

}  // namespace imp
