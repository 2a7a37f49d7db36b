// TODBCParam and TODBCParams: typed changes of a parameter, copying between collections,
// lookup by name and the parsing of an SQL text into parameters.
#include <algorithm>

#include "dac/ODBCFunctions.h"
#include "dac/ODBCUtils.h"
#include "dac/ODBCValues.h"
#include "dac/ParamMarkers.h"
#include "rtl/AsciiCase.h"
#include "rtl/Exception.h"
#include "rtl/ResFmt.h"

namespace imp {

void TODBCParam::SetDataType(TFieldType value) {
  const TConversion conversion(*this);
  const bool fromShort = !IsNull() && CType == SQL_C_SSHORT && value == ftFloat;
  const bool fromDouble = !IsNull() && CType == SQL_C_DOUBLE &&
                          (value == ftBCD || value == ftFMTBcd || value == ftDate);
  const double held = fromShort ? AsSmallInt() : fromDouble ? AsFloat() : 0;
  const TODBCDrvType driver = GetDriver();
  // The new SQL type comes first so that the rewrite lands in the new layout. A marker
  // described as a real stays one as a float: a double is no real to the database.
  if (value != ftFloat || !IsSingleFloatSQLType(SQLType))
    SQLType = FieldTypeToSQLType(value, driver);
  if (fromShort) {
    SetAsFloat(held);
  } else if (fromDouble && value == ftDate) {
    SetAsDate(held);
  } else if (fromDouble) {
    SetAsBcd(FloatToBcd(held));
  }
  CType = FieldTypeToCType(value, driver);
}

void TODBCParam::AssignODBCParam(const TODBCParam& source) {
  SetName(source.Name());
  ParamType = source.ParamType;
  SetDataLength(source.DataLength());
  if (SQLType == 0) {
    CType = source.CType;
    SQLType = source.SQLType;
    ColumnSize = source.ColumnSize;
    DecimalDigits = source.DecimalDigits;
    StrLen_Or_Ind = source.StrLen_Or_Ind;
    IsAutoInc = source.IsAutoInc;
  }
  AssignValue(source);
}

TODBCParam& TODBCParams::Add(std::string name, TParamType paramType) {
  auto param = std::make_unique<TODBCParam>();
  param->SetName(std::move(name));
  param->ParamType = paramType;
  return Add(std::move(param));
}

TODBCParam& TODBCParams::Add(std::unique_ptr<TODBCParam> param) {
  param->SetCollection(this);
  items_.push_back(std::move(param));
  Modified = true;
  return *items_.back();
}

void TODBCParams::Delete(int index) {
  if (index < 0 || index >= Count())
    throw CreateResFmt<EListError>("List index out of bounds (%d)", {index});
  items_.erase(items_.begin() + index);
  Modified = true;
}

int TODBCParams::IndexOf(const TODBCParam* param) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == param) return static_cast<int>(i);
  }
  return -1;
}

void TODBCParams::TakeItems(TODBCParams& source) {
  items_ = std::move(source.items_);
  source.items_.clear();
  for (auto& p : items_) p->SetCollection(this);
  Modified = true;
}

TODBCDrvType TODBCParams::GetDriver() {
  if (ODBCDrvType != drvtUnspecified || owner_ == nullptr) return ODBCDrvType;
  ODBCDrvType = owner_->GetDriver();
  return ODBCDrvType;
}

TODBCParam* TODBCParams::FindParam(std::string_view name) const {
  for (const auto& p : items_) {
    if (AsciiSameText(p->Name(), name)) return p.get();
  }
  return nullptr;
}

TODBCParam& TODBCParams::ParamByName(std::string_view name) const {
  TODBCParam* param = FindParam(name);
  if (param == nullptr) throw CreateResFmt<EDatabaseError>("Parameter '%s' not found", {name});
  return *param;
}

void TODBCParams::AssignValues(const TODBCParams& source) {
  for (const auto& p : items_) {
    const TODBCParam* from = source.FindParam(p->Name());
    if (from == nullptr && p->Name().starts_with("OLD_")) {
      from = source.FindParam(std::string_view(p->Name()).substr(4));
    }
    if (from != nullptr) p->AssignValue(*from);
  }
}

bool TODBCParams::IsEqual(const TODBCParams& other) const {
  if (Count() != other.Count()) return false;
  for (int i = 0; i < Count(); ++i) {
    const TODBCParam& a = (*this)[i];
    const TODBCParam& b = other[i];
    if (a.CType != b.CType || !(a.AsVariant() == b.AsVariant()) || a.Name() != b.Name() ||
        a.SQLType != b.SQLType || a.ParamType != b.ParamType || a.IsNull() != b.IsNull() ||
        a.Bound != b.Bound) {
      return false;
    }
  }
  return true;
}

std::string TODBCParams::ParseSQL(std::string_view sql, bool doCreate) {
  TParsedSQL parsed = ConvertParamMarkers(sql, GetDriver(), true);
  if (doCreate) {
    Clear();
    for (auto& name : parsed.names) Add(std::move(name), ptInput);
  }
  return std::move(parsed.sql);
}

}  // namespace imp
