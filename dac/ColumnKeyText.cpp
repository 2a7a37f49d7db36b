#include "dac/ColumnKeyText.h"

#include "dac/ODBCDataSet.h"
#include "dac/ODBCStatement.h"
#include "dac/ODBCUtils.h"
#include "rtl/Format.h"
#include "rtl/data/Field.h"
#include "rtl/data/KeyText.h"

namespace imp {

bool IsRealColumn(const TODBCCustomDataSet& data, const TField& field) {
  const TODBCColumns& columns = data.Statement().Cursor().Columns();
  // A data field's number is its column's: column 0 is the bookmark column.
  const int column = field.FieldNo();
  return column >= 1 && column < columns.Count() && IsSingleFloatSQLType(columns[column].SQLType);
}

std::string ColumnKeyText(const TODBCCustomDataSet& data, const TField& field) {
  if (field.IsNull() || !IsRealColumn(data, field)) return KeyText(field);
  // psqlODBC reads a real 0.3 as the double 0.3, other drivers as 0.30000001192092896: both
  // are the same real.
  return ShortestFloatText(static_cast<float>(field.AsFloat()));
}

}  // namespace imp
