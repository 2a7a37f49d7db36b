/*
 * Implements Variant's conversions and equality, and the helpers that handle numbers exactly. Each
 * As* method switches on type_ and reads the field that kind stores. These are int_ for ordinals,
 * Boolean, Currency and a date's nanoseconds; dbl_ for floats and dates; str_ for texts and an
 * exact decimal's plain text; and bytes_ for byte arrays. A kind with no reading raises
 * EVariantError through CastError. ExactValue turns numbers, texts and finite floats into
 * decimal::TDecimal, and VarCompareNumbers and VarDecimalArithmetic both work on that value.
 * operator== falls back to that comparison after settling the Null, byte array and string cases.
 */
#include "rtl/Variant.h"

#include <cmath>
#include <limits>
#include <utility>

#include "rtl/Decimal.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/ResFmt.h"

namespace imp {
namespace {

// Declared noreturn so that a switch case may end with this call and need no return. The message
// names both types through VarTypeAsText.
[[noreturn]] void CastError(TVarType from, TVarType to) {
  throw CreateResFmt<EVariantError>("Could not convert variant of type (%s) into type (%s)",
                                    {VarTypeAsText(from), VarTypeAsText(to)});
}

// Currency's fixed scale: 12.5 is held as 125000.
constexpr double kCurrencyScale = 10000.0;

bool IsFloatKind(const Variant& v) {
  return v.VarType() == varSingle || v.VarType() == varDouble || v.VarType() == varDate;
}

// 1 or -1 for an infinite float, else 0.
int InfinitySign(const Variant& v) {
  // Only the float kinds can be infinite. ExactValue refuses infinities, so VarCompareNumbers
  // takes their sign from here instead.
  if (!IsFloatKind(v) || !std::isinf(v.RawDouble())) return 0;
  return v.RawDouble() < 0 ? -1 : 1;
}

// An exact decimal's text as a float of its value shows it: the process separator, a "0"
// before a bare point; every digit kept.
std::string DecimalDisplayText(const std::string& plain, const TFormatSettings& fs) {
  std::string text = plain;
  const std::size_t point = text.find('.');
  if (point == std::string::npos) return text;
  // Worked example: "-.5" under a comma separator becomes "-,5" and then "-0,5"; "12.50" becomes
  // "12,50", trailing zero kept.
  text[point] = fs.DecimalSeparator;
  if (point == 0 || (point == 1 && text[0] == '-')) text.insert(point, "0");
  return text;
}

// The value of an exact decimal; its text is always a plain decimal text.
decimal::TDecimal DecimalValue(const Variant& v) {
  decimal::TDecimal value;
  (void)decimal::TryParseDecimalText(v.RawString(), value);
  return value;
}

// The exact value of a number, of a finite float by its shortest decimal; false for anything
// else.
bool ExactValue(const Variant& v, decimal::TDecimal& out) {
  switch (v.VarType()) {
    case varEmpty: out = decimal::TDecimal(); return true;
    // Boolean True counts as -1, so True orders below False and below 0.
    case varBoolean: out = decimal::FromInt64(v.RawInt() ? -1 : 0); return true;
    // int_ is read back as unsigned, so values above the Int64 range keep their value.
    case varUInt64: out = decimal::FromUInt64(static_cast<std::uint64_t>(v.RawInt())); return true;
    case varCurrency: out = decimal::FromCurrency(v.RawInt()); return true;
    case varFMTBcd: out = DecimalValue(v); return true;
    case varSingle:
    case varDouble:
    case varDate:
      if (!std::isfinite(v.RawDouble())) return false;
      // A finite float is taken as its shortest decimal, so the double 0.1 equals an exact 0.1.
      out = decimal::ShortestOf(v.RawDouble());
      return true;
    default:
      // Strings are read with the process format settings. varInt64 and the other ordinal kinds
      // not listed above take their integer value.
      if (v.IsString()) return decimal::TryFromText(v.RawString(), FormatSettings(), out);
      if (!v.IsOrdinal()) return false;
      out = decimal::FromInt64(v.RawInt());
      return true;
  }
}

// The double nearest to an exact decimal; one beyond the double range is refused.
double DecimalToDouble(const Variant& v) {
  double d = 0;
  // The stored plain text always uses '.', hence PointFormatSettings. A text that does not parse,
  // or that parses to infinity, raises.
  if (!TryStrToFloat(v.RawString(), d, PointFormatSettings()) || !std::isfinite(d))
    CastError(varFMTBcd, varDouble);
  return d;
}

template <typename T>
bool Fits(std::int64_t v) {
  // Compares in int64, which holds every bound tested, up to uint32's 4294967295.
  return v >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
         v <= static_cast<std::int64_t>(std::numeric_limits<T>::max());
}

// Whether a whole number lies in the range of an integer kind.
bool FitsOrdinal(std::int64_t v, TVarType kind) {
  switch (kind) {
    case varShortInt: return Fits<std::int8_t>(v);
    case varByte: return Fits<std::uint8_t>(v);
    case varSmallint: return Fits<std::int16_t>(v);
    case varWord: return Fits<std::uint16_t>(v);
    case varInteger: return Fits<std::int32_t>(v);
    case varLongWord: return Fits<std::uint32_t>(v);
    // varInt64 and any other kind have no narrower range to test.
    default: return true;
  }
}

bool TextToBoolean(const std::string& s, bool& out) {
  std::string lower;
  // Lower-cases only ASCII A..Z, so "TRUE" and "True" both match.
  for (const char c : s) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  if (lower == "true") {
    out = true;
    return true;
  }
  if (lower == "false") {
    out = false;
    return true;
  }
  std::int64_t i = 0;
  // A whole-number text reads as nonzero-is-true: "0" gives false and "-1" gives true.
  if (TryStrToInt64(s, i)) {
    out = i != 0;
    return true;
  }
  return false;
}

}  // namespace

Variant Variant::Null() {
  Variant v;
  v.type_ = varNull;
  return v;
}
// int_ holds 1 for True; the conversions below turn it into -1 where a number is wanted.
Variant::Variant(bool v) : type_(varBoolean), int_(v ? 1 : 0) {}
Variant::Variant(int v) : type_(varInteger), int_(v) {}
Variant::Variant(std::int64_t v) : type_(varInt64), int_(v) {}
Variant::Variant(double v) : type_(varDouble), dbl_(v) {}
// A null pointer becomes an empty string.
Variant::Variant(const char* v) : type_(varUString), str_(v ? v : "") {}
Variant::Variant(std::string v) : type_(varUString), str_(std::move(v)) {}
Variant::Variant(std::string_view v) : type_(varUString), str_(v) {}

// Exchanges every field, both buffers included, without copying their contents.
void Variant::Swap(Variant& other) noexcept {
  std::swap(type_, other.type_);
  std::swap(int_, other.int_);
  std::swap(dbl_, other.dbl_);
  str_.swap(other.str_);
  bytes_.swap(other.bytes_);
}

// Zeroes the numeric fields and drops any byte buffer so nothing of the earlier kind lingers;
// assign can keep str_'s capacity.
void Variant::AssignText(std::string_view text) {
  type_ = varUString;
  int_ = 0;
  dbl_ = 0;
  str_.assign(text);
  bytes_.reset();
}

// Each factory stores the value widened to int64 under the given code. For UInt64, values above
// the Int64 range end up as a negative int_, which AsInt64 refuses.
#define IMP_INT_FACTORY(Name, CType, Code) \
  Variant Variant::Name(CType v) {         \
    Variant r;                             \
    r.type_ = Code;                        \
    r.int_ = static_cast<std::int64_t>(v); \
    return r;                              \
  }
IMP_INT_FACTORY(FromSmallInt, std::int16_t, varSmallint)
IMP_INT_FACTORY(FromShortInt, std::int8_t, varShortInt)
IMP_INT_FACTORY(FromByte, std::uint8_t, varByte)
IMP_INT_FACTORY(FromWord, std::uint16_t, varWord)
IMP_INT_FACTORY(FromLongWord, std::uint32_t, varLongWord)
IMP_INT_FACTORY(FromUInt64, std::uint64_t, varUInt64)
IMP_INT_FACTORY(FromCurrency, std::int64_t, varCurrency)
#undef IMP_INT_FACTORY

Variant Variant::FromSingle(float v) {
  Variant r;
  r.type_ = varSingle;
  r.dbl_ = v;
  return r;
}
// The nanoseconds share int_, which SubMsNanos reads only for varDate.
Variant Variant::FromDate(TDateTime v, std::uint32_t subMsNanos) {
  Variant r;
  r.type_ = varDate;
  r.dbl_ = v;
  r.int_ = subMsNanos;
  return r;
}
Variant Variant::FromBytes(TBlob bytes) {
  Variant r;
  r.type_ = varByteArray;
  // A null blob is replaced by an empty buffer. As a result bytes_ is non-null for every byte
  // array, which AsString, AsBytes and operator== rely on.
  r.bytes_ = bytes ? std::move(bytes) : std::make_shared<const TBytes>();
  return r;
}
Variant Variant::FromBytes(TBytes bytes) {
  return FromBytes(std::make_shared<const TBytes>(std::move(bytes)));
}
Variant Variant::FromDecimalText(std::string text) {
  Variant r(std::move(text));
  decimal::TDecimal value;
  // A text that fails the parse stays varUString.
  if (decimal::TryParseDecimalText(r.str_, value)) r.type_ = varFMTBcd;
  return r;
}

bool Variant::IsOrdinal() const {
  switch (type_) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64:
    case varBoolean: return true;
    default: return false;
  }
}

bool Variant::IsFloat() const {
  // varDate is left out, although it is stored in dbl_ like Single and Double.
  return type_ == varSingle || type_ == varDouble || type_ == varCurrency || type_ == varFMTBcd;
}

std::string Variant::AsString() const {
  switch (type_) {
    case varEmpty: return "";
    // Null raises here, while Unassigned gives ''; VarToStr turns Null into '' before calling
    // this.
    case varNull: CastError(type_, varUString);
    case varBoolean: return int_ ? "True" : "False";
    case varUInt64: return std::to_string(static_cast<std::uint64_t>(int_));
    case varSingle:
    case varDouble: return FloatToStr(dbl_);
    case varCurrency: return CurrToStr(int_);
    case varFMTBcd: return DecimalDisplayText(str_, FormatSettings());
    case varDate: return DateTimeToStr(dbl_);
    case varString:
    case varUString:
    case varOleStr: return str_;
    // Byte arrays convert byte for byte, without any UTF-8 check.
    case varByteArray: return std::string(bytes_->begin(), bytes_->end());
    default:
      if (IsOrdinal()) return IntToStr(int_);
      CastError(type_, varUString);
  }
}

std::int64_t Variant::AsInt64() const {
  switch (type_) {
    case varEmpty: return 0;
    case varSingle:
    case varDouble:
    case varDate: {
      // 9.2e18 lies just below 2^63 (about 9.22e18), so a value that passes this test stays inside
      // int64 once rounded.
      if (!std::isfinite(dbl_) || std::fabs(dbl_) >= 9.2e18) CastError(type_, varInt64);
      return Round(dbl_);
    }
    case varCurrency: {
      std::int64_t whole = 0;
      (void)decimal::TryRoundToInt64(decimal::FromCurrency(int_), whole);  // always in range
      return whole;
    }
    case varFMTBcd: {
      std::int64_t whole = 0;
      if (!decimal::TryRoundToInt64(DecimalValue(*this), whole)) CastError(type_, varInt64);
      return whole;
    }
    case varString:
    case varUString:
    case varOleStr: {
      std::int64_t i = 0;
      // The text is tried as an integer, then as any number, then as true/false. A number text
      // that reads but does not fit Int64 raises at once rather than trying Boolean.
      if (TryStrToInt64(str_, i)) return i;
      // A number text rounds on its own digits.
      decimal::TDecimal exact;
      if (decimal::TryFromText(str_, FormatSettings(), exact)) {
        if (decimal::TryRoundToInt64(exact, i)) return i;
        CastError(type_, varInt64);
      }
      bool b = false;
      if (TextToBoolean(str_, b)) return b ? -1 : 0;
      CastError(type_, varInt64);
    }
    case varBoolean: return int_ ? -1 : 0;
    case varUInt64:
      if (int_ < 0) CastError(type_, varInt64);  // above the Int64 range
      return int_;
    default:
      if (IsOrdinal()) return int_;
      CastError(type_, varInt64);
  }
}

// Goes through AsOrdinal with varInteger, so a value outside 32 bits raises and the cast below
// never drops bits.
int Variant::AsInteger() const { return static_cast<int>(AsOrdinal(varInteger)); }

std::int64_t Variant::AsOrdinal(TVarType kind) const {
  std::int64_t v = 0;
  // An EVariantError from AsInt64 is replaced by one naming kind; exceptions of other types pass
  // through unchanged.
  try {
    v = AsInt64();
  } catch (const EVariantError&) {
    CastError(type_, kind);  // name the type that was asked for
  }
  // Worked example: 300 asked for as varByte passes AsInt64 but fails Fits<std::uint8_t> and
  // raises.
  if (!FitsOrdinal(v, kind)) CastError(type_, kind);
  return v;
}

double Variant::AsDouble() const {
  switch (type_) {
    case varEmpty: return 0;
    case varSingle:
    case varDouble:
    case varDate: return dbl_;
    // Worked example: 125000 / 10000 = 12.5.
    case varCurrency: return static_cast<double>(int_) / kCurrencyScale;
    case varFMTBcd: return DecimalToDouble(*this);
    case varUInt64: return static_cast<double>(static_cast<std::uint64_t>(int_));
    case varBoolean: return int_ ? -1 : 0;
    case varString:
    case varUString:
    case varOleStr: {
      double d = 0;
      // A text is tried as a number, then as a date-time, then as true/false.
      if (TryStrToFloat(str_, d)) return d;
      TDateTime t = 0;
      if (TryStrToDateTime(str_, t)) return t;
      bool b = false;
      if (TextToBoolean(str_, b)) return b ? -1 : 0;
      CastError(type_, varDouble);
    }
    default:
      if (IsOrdinal()) return static_cast<double>(int_);
      CastError(type_, varDouble);
  }
}

bool Variant::AsBoolean() const {
  switch (type_) {
    case varEmpty: return false;
    case varSingle:
    case varDouble:
    case varDate: return dbl_ != 0;
    case varString:
    case varUString:
    case varOleStr: {
      bool b = false;
      if (TextToBoolean(str_, b)) return b;
      double d = 0;
      // The Boolean words are tried first; a number text such as "0.0" still gives false.
      if (TryStrToFloat(str_, d)) return d != 0;
      CastError(type_, varBoolean);
    }
    // Tests the value rather than the text, so "0.00" gives false.
    case varFMTBcd: return !DecimalValue(*this).IsZero();
    default:
      // Currency joins the nonzero test because its scaled zero is 0.
      if (IsOrdinal() || type_ == varCurrency) return int_ != 0;
      CastError(type_, varBoolean);
  }
}

TDateTime Variant::AsDateTime() const {
  switch (type_) {
    case varString:
    case varUString:
    case varOleStr: {
      TDateTime t = 0;
      // Unlike AsDouble, a date-time is tried before a number, and true/false is not accepted.
      if (TryStrToDateTime(str_, t)) return t;
      double d = 0;
      if (TryStrToFloat(str_, d)) return d;
      CastError(type_, varDate);
    }
    case varNull:
    case varByteArray: CastError(type_, varDate);
    // Every other kind, varEmpty included, reads through AsDouble, so Unassigned gives 0.
    default: return AsDouble();
  }
}

std::int64_t Variant::AsCurrency() const {
  switch (type_) {
    case varCurrency: return int_;
    case varFMTBcd: {
      std::int64_t c = 0;
      // Parses the decimal's own '.' text, so no digit passes through a double.
      if (!TryStrToCurr(str_, c, PointFormatSettings())) CastError(type_, varCurrency);
      return c;
    }
    case varString:
    case varUString:
    case varOleStr: {
      std::int64_t c = 0;
      if (TryStrToCurr(str_, c)) return c;
      CastError(type_, varCurrency);
    }
    default: {
      // Worked example: 1.23456 scales to 12345.6 and llround gives 12346. The 9.2e18 bound keeps
      // llround inside int64.
      const double d = AsDouble() * kCurrencyScale;
      if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) CastError(type_, varCurrency);
      return static_cast<std::int64_t>(std::llround(d));
    }
  }
}

TBlob Variant::AsBytes() const {
  switch (type_) {
    case varEmpty: return std::make_shared<const TBytes>();
    // Returns the shared buffer itself, not a new one.
    case varByteArray: return bytes_;
    case varString:
    case varUString:
    // A text gives its UTF-8 bytes.
    case varOleStr: return std::make_shared<const TBytes>(str_.begin(), str_.end());
    default: CastError(type_, varByteArray);
  }
}

bool Variant::operator==(const Variant& other) const {
  // Checked first, so no conversion is attempted on Null and none can raise.
  if (IsNull() || other.IsNull()) return IsNull() && other.IsNull();
  if (type_ == varByteArray || other.type_ == varByteArray) {
    if (type_ != other.type_) return false;
    // Byte arrays equal only byte arrays holding the same bytes.
    return *bytes_ == *other.bytes_;
  }
  if (IsString() && other.IsString()) return str_ == other.str_;
  if (IsEmpty() && other.IsEmpty()) return true;
  int order = 0;
  // Compares by value, so an exact 12.50 equals the text "12.5" and the Integer 3 equals the
  // Double 3.0.
  if (VarCompareNumbers(*this, other, order)) return order == 0;
  // A text that reads as no number against a number compares as texts.
  if (IsString() || other.IsString())
    return IsString() ? str_ == other.AsString() : AsString() == other.str_;
  // Reached only when a float is NaN or a side has no exact reading; AsDouble raises for a kind it
  // cannot convert.
  return AsDouble() == other.AsDouble();  // NaN equals nothing
}

bool VarCompareNumbers(const Variant& a, const Variant& b, int& result) {
  if (IsFloatKind(a) && IsFloatKind(b)) {
    const double x = a.RawDouble(), y = b.RawDouble();
    // NaN has no order, so this reports false and the caller falls back.
    if (std::isnan(x) || std::isnan(y)) return false;
    // Two floats of any float kind compare as doubles, without going through decimals.
    result = x < y ? -1 : (y < x ? 1 : 0);
    // The same millisecond: the nanoseconds beyond it decide.
    if (result == 0 && a.VarType() == varDate && b.VarType() == varDate)
      result = a.SubMsNanos() < b.SubMsNanos() ? -1 : (b.SubMsNanos() < a.SubMsNanos() ? 1 : 0);
    return true;
  }
  decimal::TDecimal x, y;
  const int infiniteA = InfinitySign(a), infiniteB = InfinitySign(b);
  // An infinite side skips ExactValue, which would refuse it.
  if ((infiniteA == 0 && !ExactValue(a, x)) || (infiniteB == 0 && !ExactValue(b, y))) return false;
  // An infinite a decides alone; otherwise an infinite b decides with its sign flipped, so 5
  // against +inf gives -1. Two floats never get here, so both sides are never infinite together.
  result = infiniteA != 0 ? infiniteA : infiniteB != 0 ? -infiniteB : decimal::Compare(x, y);
  return true;
}

bool VarDecimalArithmetic(TDecimalOp op, const Variant& a, const Variant& b, Variant& result) {
  decimal::TDecimal x, y;
  // An infinite or NaN float fails ExactValue, so the caller gets false and result is left as it
  // was.
  if (!ExactValue(a, x) || !ExactValue(b, y)) return false;
  decimal::TDecimal value = op == TDecimalOp::Add        ? decimal::Add(x, y)
                            : op == TDecimalOp::Subtract ? decimal::Subtract(x, y)
                                                         : decimal::Multiply(x, y);
  // Cuts the value to kMaxDecimalDigits significant digits before it is stored as text, so
  // repeated products stay bounded.
  decimal::RoundToDigits(value, kMaxDecimalDigits);
  result = Variant::FromDecimalText(decimal::PlainText(value));
  return true;
}

// Codes without a case, a bare varArray among them, give "Unknown".
std::string VarTypeAsText(TVarType type) {
  switch (type) {
    case varEmpty: return "Empty";
    case varNull: return "Null";
    case varSmallint: return "SmallInt";
    case varInteger: return "Integer";
    case varSingle: return "Single";
    case varDouble: return "Double";
    case varCurrency: return "Currency";
    case varDate: return "Date";
    case varOleStr: return "OleStr";
    case varBoolean: return "Boolean";
    case varShortInt: return "ShortInt";
    case varByte: return "Byte";
    case varWord: return "Word";
    case varLongWord: return "LongWord";
    case varInt64: return "Int64";
    case varUInt64: return "UInt64";
    case varString: return "String";
    case varUString: return "UnicodeString";
    case varFMTBcd: return "FMTBcdVariantType";
    case varByteArray: return "Array Byte";
    default: return "Unknown";
  }
}

// Null is handled here because AsString raises for it.
std::string VarToStr(const Variant& v) { return v.IsNull() ? std::string() : v.AsString(); }

}  // namespace imp
