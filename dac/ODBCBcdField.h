#pragma once
// TODBCBcdField: the field of a NUMERIC or DECIMAL column of the ODBC data sets. Its value
// is the exact decimal text ("-123.45", '.' as separator), so digits beyond a double's
// precision survive the record cache; numeric readers convert as the float field does.
#include "rtl/data/Field.h"

namespace imp {

class TODBCBcdField : public TField {
 public:
  explicit TODBCBcdField(TComponent* owner, TFieldType type = ftFMTBcd);
  // The exact value with the format settings' decimal separator.
  std::string AsString() const override;
  // Accepts '.' or the format settings' separator; an empty text clears the value.
  void SetAsString(std::string_view value) override;
  int AsInteger() const override;
  std::int64_t AsLargeInt() const override;
  double AsFloat() const override;
  std::int64_t AsCurrency() const override;

 protected:
  Variant Normalize(const Variant& value) const override;
};

}  // namespace imp
