// TFields and TFieldDefs: the two name-indexed lists of a data set.
#include "rtl/data/Fields.h"

#include <algorithm>
#include <string>

#include "rtl/AsciiCase.h"
#include "rtl/Exception.h"
#include "rtl/ResFmt.h"
#include "rtl/data/DataSet.h"
#include "rtl/data/FieldDefs.h"
#include "rtl/data/FieldTypes.h"

namespace imp {
namespace {

[[noreturn]] void IndexError(int index) {
  throw CreateResFmt<EListError>("List index out of bounds (%d)", {index});
}

[[noreturn]] void NotFound(std::string_view name) {
  throw CreateResFmt<EDatabaseError>("Field '%s' not found", {name});
}

}  // namespace

TField* TFields::operator[](int index) const {
  if (index < 0 || index >= Count()) IndexError(index);
  return items_[static_cast<std::size_t>(index)];
}

TField* TFields::FindField(std::string_view name) const {
  for (TField* const field : items_)
    if (AsciiSameText(field->FieldName(), name)) return field;
  return nullptr;
}

TField* TFields::FieldByName(std::string_view name) const {
  TField* const field = FindField(name);
  if (field == nullptr) NotFound(name);
  return field;
}

TField* TFields::FieldByNumber(int field_no) const {
  for (TField* const field : items_)
    if (field->FieldKind == fkData && field->FieldNo() == field_no) return field;
  return nullptr;
}

int TFields::IndexOf(const TField* field) const {
  const auto it = std::find(items_.begin(), items_.end(), field);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TFields::Add(TField* field) { items_.push_back(field); }

void TFields::Remove(TField* field) { std::erase(items_, field); }

TField* TFieldDef::CreateField(TComponent* owner) const {
  TField* const field = CreateFieldOfType(DataType, owner, Name);
  try {
    field->SetFieldName(Name);
    field->SetSize(Size);
    field->Precision = Precision;
    field->Required = Required;
    field->SetDataSet(owner_->DataSet());
  } catch (const std::exception&) {
    delete field;
    throw;
  }
  return field;
}

TFieldDef& TFieldDefs::operator[](int index) const {
  if (index < 0 || index >= Count()) IndexError(index);
  return *items_[static_cast<std::size_t>(index)];
}

TFieldDef& TFieldDefs::Add(std::string_view name, TFieldType type, int size, bool required) {
  if (name.empty()) throw EDatabaseError("Field name missing");
  if (IndexOf(name) >= 0) throw CreateResFmt<EDatabaseError>("Duplicate field name '%s'", {name});
  auto def = std::make_unique<TFieldDef>();
  def->Name = name;
  def->DataType = type;
  def->Size = size;
  def->Required = required;
  def->owner_ = this;
  def->field_no_ = Count() + 1;
  items_.push_back(std::move(def));
  return *items_.back();
}

void TFieldDefs::Clear() {
  items_.clear();
  Updated = false;
}

int TFieldDefs::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (AsciiSameText(items_[i]->Name, name)) return static_cast<int>(i);
  return -1;
}

TFieldDef* TFieldDefs::FindDef(std::string_view name) const {
  const int index = IndexOf(name);
  return index < 0 ? nullptr : items_[static_cast<std::size_t>(index)].get();
}

TFieldDef& TFieldDefs::Find(std::string_view name) const {
  TFieldDef* const def = FindDef(name);
  if (def == nullptr) NotFound(name);
  return *def;
}

void TFieldDefs::Update() {
  if (Updated || data_set_ == nullptr) return;
  data_set_->InitFieldDefs();
  Updated = true;
}

}  // namespace imp
