// Copying between ODBC parameters and the framework's fields and parameters.
#include <algorithm>

#include "dac/ODBCFunctions.h"
#include "dac/ODBCValues.h"
#include "rtl/AsciiCase.h"
#include "rtl/data/DataSet.h"
#include "rtl/data/Field.h"
#include "rtl/data/Fields.h"
#include "rtl/data/Params.h"

namespace imp {
namespace {

bool IsTimeLike(std::int16_t sqlType) {
  return sqlType == SQL_TYPE_TIME || sqlType == SQL_TYPE_TIMESTAMP || sqlType == 106 ||
         sqlType == 110 || sqlType == 112 || sqlType == 113;
}

bool IsTextType(std::int16_t sqlType) {
  return sqlType == SQL_CHAR || sqlType == SQL_VARCHAR || sqlType == SQL_WVARCHAR ||
         sqlType == SQL_WCHAR;
}

// Values of the long types are already sent at execution by the writers that store them.
void SetSizes(TODBCParam& param, std::uint32_t textSize, std::uint32_t numericSize) {
  if (IsTextType(param.SQLType)) {
    param.ColumnSize = textSize;
  } else if (param.SQLType == SQL_NUMERIC || param.SQLType == SQL_DECIMAL) {
    if (numericSize != 0) param.ColumnSize = numericSize;
  } else if (IsTimeLike(param.SQLType)) {
    param.ColumnSize = 26;
    param.DecimalDigits = 6;
  } else if (IsLongSQLType(param.SQLType)) {
    param.ColumnSize = 0;
    param.DecimalDigits = 0;
  }
}

void SetValueOrClear(TODBCParam& param, const Variant& value) {
  if (value.IsClear())
    param.Clear();
  else
    param.SetAsVariant(value);
}

}  // namespace

void TODBCParam::AssignField(const TField& field) {
  if (DataType() == ftUnknown) SetDataType(field.DataType());
  const TDataSet* const dataSet = field.DataSet();
  const bool old = AsciiUpper(Name()).starts_with("OLD_") && dataSet != nullptr &&
                   dataSet->State() == dsEdit;
  SetValueOrClear(*this, old ? field.OldValue() : field.Value());
  const bool bcd = field.DataType() == ftBCD || field.DataType() == ftFMTBcd;
  SetSizes(*this, static_cast<std::uint32_t>(std::max(0, field.Size())),
           bcd ? static_cast<std::uint32_t>(std::max(0, field.Precision)) : 0);
}

void TODBCParam::AssignParam(const TParam& source) {
  SetName(source.Name);
  ParamType = source.ParamType;
  // The type first, so that the value is stored in the layout it calls for.
  SQLType = FieldTypeToSQLType(source.DataType, drvtUnspecified);
  CType = FieldTypeToCType(source.DataType, drvtUnspecified);
  SetValueOrClear(*this, source.Value());
  SetSizes(*this, 0, 0);
}

void TODBCParam::AssignTo(TField& field) const { field.SetValue(AsVariant()); }

void TODBCParam::AssignTo(TParam& param) const {
  param.Name = Name();
  param.ParamType = ParamType;
  param.DataType = DataType();
  param.SetValue(AsVariant());
}

void TODBCParams::AssignValues(const TParams& source) {
  for (const auto& p : items_) {
    const TParam* from = source.FindParam(p->Name());
    if (from == nullptr && p->Name().starts_with("OLD_")) {
      from = source.FindParam(std::string_view(p->Name()).substr(4));
    }
    if (from != nullptr) SetValueOrClear(*p, from->Value());
  }
}

void TODBCParams::AssignValues(const TFields& source) {
  for (const auto& p : items_) {
    const TField* from = source.FindField(p->Name());
    if (from == nullptr && p->Name().starts_with("OLD_")) {
      from = source.FindField(std::string_view(p->Name()).substr(4));
    }
    if (from == nullptr) continue;
    if (p->DataType() == ftUnknown) p->SetDataType(from->DataType());
    SetValueOrClear(*p, from->Value());
  }
}

}  // namespace imp
