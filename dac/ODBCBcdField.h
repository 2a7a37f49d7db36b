#pragma once
// TODBCBcdField: the field of a NUMERIC or DECIMAL column of the ODBC data sets. Its value
// is the exact decimal text ("-123.45", '.' as separator), so digits beyond a double's
// precision survive the record cache. Whole-number and currency reads are exact (rounding
// as the float field's do) and raise outside their range; AsFloat goes through a double.
#include "rtl/data/Field.h"

namespace imp {

struct TIntRange;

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

 private:
  // The value rounded to a whole number; EDatabaseError naming the field outside the range.
  std::int64_t Whole(const TIntRange& range) const;
};

}  // namespace imp
