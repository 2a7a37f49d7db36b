#include "rtl/data/Params.h"

#include <algorithm>

#include "rtl/AsciiCase.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/ResFmt.h"
#include "rtl/data/Field.h"

namespace imp {

TFieldType VarTypeToDataType(TVarType type) {
  switch (type) {
    case varSmallint: return ftSmallint;
    case varInteger: return ftInteger;
    case varSingle: return ftSingle;
    case varDouble: return ftFloat;
    case varCurrency: return ftCurrency;
    case varFMTBcd: return ftFMTBcd;
    case varDate: return ftDateTime;
    case varBoolean: return ftBoolean;
    case varShortInt: return ftShortint;
    case varByte: return ftByte;
    case varWord: return ftWord;
    case varLongWord: return ftLongWord;
    case varInt64:
    case varUInt64: return ftLargeint;
    case varString: return ftString;
    case varOleStr:
    case varUString: return ftWideString;
    case varByteArray: return ftBlob;
    default: return ftUnknown;
  }
}

void TParam::SetValue(const Variant& value) {
  if (DataType == ftUnknown) DataType = VarTypeToDataType(value.VarType());
  value_ = value.IsEmpty() ? Variant::Null() : value;
  Bound = true;
}

void TParam::SetTyped(TFieldType type, Variant value) {
  DataType = type;
  value_ = std::move(value);
  Bound = true;
}

std::string TParam::AsString() const { return IsNull() ? std::string() : value_.AsString(); }
int TParam::AsInteger() const { return IsNull() ? 0 : value_.AsInteger(); }
std::int64_t TParam::AsLargeInt() const { return IsNull() ? 0 : value_.AsInt64(); }
double TParam::AsFloat() const { return IsNull() ? 0 : value_.AsDouble(); }
std::int64_t TParam::AsCurrency() const { return IsNull() ? 0 : value_.AsCurrency(); }
bool TParam::AsBoolean() const { return IsNull() ? false : value_.AsBoolean(); }
TDateTime TParam::AsDateTime() const { return IsNull() ? 0 : value_.AsDateTime(); }

void TParam::SetAsString(std::string_view value) { SetTyped(ftString, Variant(value)); }
void TParam::SetAsInteger(int value) { SetTyped(ftInteger, Variant(value)); }
void TParam::SetAsLargeInt(std::int64_t value) { SetTyped(ftLargeint, Variant(value)); }
void TParam::SetAsFloat(double value) { SetTyped(ftFloat, Variant(value)); }
void TParam::SetAsCurrency(std::int64_t value) {
  SetTyped(ftCurrency, Variant::FromCurrency(value));
}
void TParam::SetAsBoolean(bool value) { SetTyped(ftBoolean, Variant(value)); }
void TParam::SetAsDateTime(TDateTime value) { SetTyped(ftDateTime, Variant::FromDate(value)); }
void TParam::SetAsDate(TDateTime value) { SetTyped(ftDate, Variant::FromDate(DateOf(value))); }
void TParam::SetAsTime(TDateTime value) { SetTyped(ftTime, Variant::FromDate(TimeOf(value))); }
void TParam::SetAsMemo(std::string_view value) { SetTyped(ftMemo, Variant(value)); }
void TParam::SetAsBlob(TBlob value) { SetTyped(ftBlob, Variant::FromBytes(std::move(value))); }

void TParam::AssignField(const TField& field) {
  Name = field.FieldName();
  AssignFieldValue(field, field.Value());
}

void TParam::AssignFieldValue(const TField& field, const Variant& value) {
  DataType = field.DataType();
  value_ = value.IsClear() ? Variant::Null() : value;
  Bound = true;
}

void TParam::Assign(const TParam& source) {
  Name = source.Name;
  DataType = source.DataType;
  ParamType = source.ParamType;
  Bound = source.Bound;
  value_ = source.value_;
}

bool TParam::IsEqual(const TParam& other) const {
  return Name == other.Name && DataType == other.DataType && ParamType == other.ParamType &&
         Bound == other.Bound && value_.VarType() == other.value_.VarType() &&
         value_ == other.value_;
}

TParam& TParams::operator[](int index) const {
  if (index < 0 || index >= Count())
    throw CreateResFmt<EListError>("List index out of bounds (%d)", {index});
  return *items_[static_cast<std::size_t>(index)];
}

TParam& TParams::CreateParam(TFieldType data_type, std::string_view name, TParamType param_type) {
  items_.push_back(std::make_unique<TParam>(name, data_type, param_type));
  return *items_.back();
}

void TParams::AddParam(std::unique_ptr<TParam> param) { items_.push_back(std::move(param)); }

void TParams::RemoveParam(const TParam* param) {
  std::erase_if(items_, [&](const std::unique_ptr<TParam>& p) { return p.get() == param; });
}

TParam* TParams::FindParam(std::string_view name) const {
  for (const auto& param : items_)
    if (AsciiSameText(param->Name, name)) return param.get();
  return nullptr;
}

TParam& TParams::ParamByName(std::string_view name) const {
  TParam* const param = FindParam(name);
  if (param == nullptr) throw CreateResFmt<EDatabaseError>("Parameter '%s' not found", {name});
  return *param;
}

void TParams::AssignValues(const TParams& source) {
  for (const auto& param : source.items_) {
    TParam* const target = FindParam(param->Name);
    if (target != nullptr) target->Assign(*param);
  }
}

void TParams::Assign(const TParams& source) {
  if (&source == this) return;
  items_.clear();
  for (const auto& param : source.items_) {
    auto copy = std::make_unique<TParam>();
    copy->Assign(*param);
    items_.push_back(std::move(copy));
  }
}

bool TParams::IsEqual(const TParams& other) const {
  return std::equal(items_.begin(), items_.end(), other.items_.begin(), other.items_.end(),
                    [](const auto& a, const auto& b) { return a->IsEqual(*b); });
}

}  // namespace imp
