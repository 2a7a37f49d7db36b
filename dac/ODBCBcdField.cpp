// TODBCBcdField: exact decimal values held as text.
#include "dac/ODBCBcdField.h"

#include <array>
#include <charconv>
#include <memory>
#include <string>
#include <utility>

#include "dac/ODBCNumbers.h"
#include "dac/ODBCUtils.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/ResFmt.h"
#include "rtl/StrUtils.h"
#include "rtl/data/DataSet.h"
#include "rtl/data/FieldDefs.h"

namespace imp {
namespace {

// The decimal text of value, or nothing when it holds anything else.
bool TryNormalText(std::string_view text, char separator, std::string& out) {
  TBcd bcd;
  if (text.empty() || !TryStrToBcd(text, separator, bcd)) return false;
  out = BcdToStr(bcd, '.');
  return true;
}

// The shortest fixed-point text that reads back as the same double.
std::string DoubleText(double value) {
  std::array<char, 400> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  if (result.ec != std::errc()) throw EConvertError("Invalid floating point value");
  const std::string_view digits(buffer.data(),
                                static_cast<std::size_t>(result.ptr - buffer.data()));
  std::string out;
  if (!TryNormalText(digits, '.', out)) {
    throw CreateResFmt<EBcdException>("%s is not a valid BCD value", {digits});
  }
  return out;
}

// A decimal text cut into sign, whole digits without leading zeros and fraction digits
// without trailing zeros; zero has no digits and no sign.
struct TDecimalParts {
  bool Negative = false;
  std::string_view Whole, Fraction;
};

TDecimalParts DecimalParts(std::string_view text) {
  TDecimalParts parts;
  parts.Negative = text.starts_with('-');
  if (parts.Negative || text.starts_with('+')) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  parts.Whole = text.substr(0, point);
  if (point != std::string_view::npos) parts.Fraction = text.substr(point + 1);
  while (parts.Whole.starts_with('0')) parts.Whole.remove_prefix(1);
  while (parts.Fraction.ends_with('0')) parts.Fraction.remove_suffix(1);
  if (parts.Whole.empty() && parts.Fraction.empty()) parts.Negative = false;
  return parts;
}

int CompareMagnitudes(const TDecimalParts& a, const TDecimalParts& b) {
  if (a.Whole.size() != b.Whole.size()) return a.Whole.size() < b.Whole.size() ? -1 : 1;
  if (const int c = a.Whole.compare(b.Whole); c != 0) return c < 0 ? -1 : 1;
  // Fractions without trailing zeros compare as texts: a longer one that shares the shorter
  // one's digits is the greater.
  if (const int c = a.Fraction.compare(b.Fraction); c != 0) return c < 0 ? -1 : 1;
  return 0;
}

}  // namespace

TField* CreateExactField(const TFieldDef& def, TDataSet* data_set) {
  if (def.DataType != ftBCD && def.DataType != ftFMTBcd) return def.CreateField(data_set);
  auto field = std::make_unique<TODBCBcdField>(data_set, def.DataType);
  field->SetFieldName(def.Name);
  field->SetSize(def.Size);
  field->Precision = def.Precision;
  field->Required = def.Required;
  field->SetDataSet(data_set);
  return field.release();  // owned by the data set from here on
}

int CompareDecimalTexts(std::string_view a, std::string_view b) {
  const TDecimalParts x = DecimalParts(a), y = DecimalParts(b);
  if (x.Negative != y.Negative) return x.Negative ? -1 : 1;
  const int c = CompareMagnitudes(x, y);
  return x.Negative ? -c : c;
}

TODBCBcdField::TODBCBcdField(TComponent* owner, TFieldType type) : TField(owner, type) {}

Variant TODBCBcdField::Normalize(const Variant& value) const {
  std::string text;
  switch (value.VarType()) {
    case varFMTBcd:
      return TryNormalText(value.RawString(), '.', text) ? Variant::FromDecimalText(std::move(text))
                                                         : value;
    case varString:
    case varUString:
    case varOleStr: {
      const std::string raw = Trim(value.AsString());
      if (TryNormalText(raw, '.', text) ||
          TryNormalText(raw, FormatSettings().DecimalSeparator, text)) {
        return Variant::FromDecimalText(std::move(text));
      }
      throw CreateResFmt<EConvertError>("'%s' is not a valid BCD value", {raw});
    }
    case varCurrency: return Variant::FromDecimalText(CurrencyText(value.RawInt()));
    case varSingle:
    case varDouble: return Variant::FromDecimalText(DoubleText(value.AsDouble()));
    default:
      if (value.IsOrdinal()) return Variant::FromDecimalText(std::to_string(value.AsInt64()));
      return Variant::FromDecimalText(DoubleText(value.AsDouble()));
  }
}

std::string TODBCBcdField::AsString() const {
  const Variant v = Value();
  if (v.IsNull()) return std::string();
  std::string text = v.RawString();
  const auto point = text.find('.');
  if (point != std::string::npos) text[point] = FormatSettings().DecimalSeparator;
  return text;
}

void TODBCBcdField::SetAsString(std::string_view value) {
  if (Trim(value).empty())
    Clear();
  else
    SetValue(Variant(value));
}

double TODBCBcdField::AsFloat() const {
  const Variant v = Value();
  if (v.IsNull()) return 0;
  return StrToFloat(v.RawString(), PointFormatSettings());
}

// Whole numbers round half to even, as a float field's do, but on the exact digits.
std::int64_t TODBCBcdField::Whole(const TIntRange& range) const {
  const Variant v = Value();
  if (v.IsNull()) return 0;
  const std::string& text = v.RawString();
  std::int64_t whole = 0;
  if (DecimalTextToInt64(text, TWholeRounding::HalfEven, whole) != TWholeRead::Ok ||
      !InRange(whole, range)) {
    RaiseOutsideRange(text, "field", DisplayName(), range);
  }
  return whole;
}

int TODBCBcdField::AsInteger() const { return static_cast<int>(Whole(kIntegerRange)); }

std::int64_t TODBCBcdField::AsLargeInt() const { return Whole(kInt64Range); }

std::int64_t TODBCBcdField::AsCurrency() const {
  const Variant v = Value();
  if (v.IsNull()) return 0;
  std::int64_t scaled = 0;
  if (!TryStrToCurr(v.RawString(), scaled, PointFormatSettings()))
    RaiseOutsideCurrency(v.RawString(), "field", DisplayName());
  return scaled;
}

}  // namespace imp
