#pragma once
// Variant: the dynamically typed value of fields, parameters and scripts, with Delphi's
// VarType codes and its conversions in one place. Strings are UTF-8; byte arrays are
// shared immutable buffers.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/DateTime.h"

namespace imp {

using TBytes = std::vector<std::uint8_t>;
using TBlob = std::shared_ptr<const TBytes>;

// Delphi's VarType codes, reported in messages.
enum TVarType : std::uint16_t {
  varEmpty = 0x0000,
  varNull = 0x0001,
  varSmallint = 0x0002,
  varInteger = 0x0003,
  varSingle = 0x0004,
  varDouble = 0x0005,
  varCurrency = 0x0006,
  varDate = 0x0007,
  varOleStr = 0x0008,
  varBoolean = 0x000B,
  varShortInt = 0x0010,
  varByte = 0x0011,
  varWord = 0x0012,
  varLongWord = 0x0013,
  varInt64 = 0x0014,
  varUInt64 = 0x0015,
  varString = 0x0100,
  varUString = 0x0102,
  // The exact decimal kind (NUMERIC, DECIMAL): the first custom code, as the framework's
  // FMTBcd variant has it.
  varFMTBcd = 0x010F,
  varArray = 0x2000,
  varByteArray = varArray | varByte,
};

class Variant {
 public:
  Variant() = default;  // Unassigned
  static Variant Null();
  Variant(bool v);
  Variant(int v);
  Variant(std::int64_t v);
  Variant(double v);
  Variant(const char* v);
  Variant(std::string v);
  Variant(std::string_view v);
  // Typed constructors for the kinds that share a C++ type.
  static Variant FromSmallInt(std::int16_t v);
  static Variant FromShortInt(std::int8_t v);
  static Variant FromByte(std::uint8_t v);
  static Variant FromWord(std::uint16_t v);
  static Variant FromLongWord(std::uint32_t v);
  static Variant FromUInt64(std::uint64_t v);
  static Variant FromSingle(float v);
  // A date-time read from a database may carry the nanoseconds its value has beyond the
  // milliseconds of v (0..999999), so that handing it on keeps every digit; any value
  // computed from it is a new one without them.
  static Variant FromDate(TDateTime v, std::uint32_t subMsNanos = 0);
  // Currency as a 64-bit integer scaled by 10000.
  static Variant FromCurrency(std::int64_t scaled);
  static Variant FromBytes(TBlob bytes);
  static Variant FromBytes(TBytes bytes);
  // An exact decimal (NUMERIC, DECIMAL) from its plain text ('-', digits, at most one '.'):
  // a number of its own kind that keeps every digit, so that conversions, comparisons and the
  // scripts' arithmetic take it by value and no digit passes through a double. A text of any
  // other form gives a plain string.
  static Variant FromDecimalText(std::string text);
  // Makes this a string holding text, reusing the storage it already has.
  void AssignText(std::string_view text);
  void Swap(Variant& other) noexcept;

  TVarType VarType() const { return type_; }
  bool IsEmpty() const { return type_ == varEmpty; }
  bool IsNull() const { return type_ == varNull; }
  // Unassigned or Null.
  bool IsClear() const { return type_ == varEmpty || type_ == varNull; }
  bool IsOrdinal() const;
  bool IsFloat() const;  // Single, Double, Currency, FMTBcd
  bool IsNumeric() const { return IsOrdinal() || IsFloat(); }
  bool IsString() const { return type_ == varString || type_ == varUString || type_ == varOleStr; }
  // An exact decimal; RawString holds its plain text ('.' as separator).
  bool IsDecimal() const { return type_ == varFMTBcd; }

  // Strict conversions as Delphi performs them; Null and Unassigned and impossible
  // conversions raise EVariantError "Could not convert variant of type (%s) into type (%s)",
  // unparsable text raises EConvertError. Unassigned reads as 0, '' and False. An exact
  // decimal converts as a float of its value would, but on its own digits: its text has the
  // process decimal separator, whole numbers round half to even, Currency at the fifth place.
  std::string AsString() const;
  std::int64_t AsInt64() const;
  int AsInteger() const;
  // The value as a whole number of an integer kind (varShortInt, varByte, varSmallint,
  // varWord, varInteger, varLongWord or varInt64), read as AsInt64 reads it. A value outside
  // the kind's range raises EVariantError naming that kind, as a failed conversion does: it
  // is never wrapped to the kind's width.
  std::int64_t AsOrdinal(TVarType kind) const;
  double AsDouble() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;
  // The nanoseconds of a date-time beyond its milliseconds; 0 for every other kind.
  std::uint32_t SubMsNanos() const {
    return type_ == varDate ? static_cast<std::uint32_t>(int_) : 0;
  }
  std::int64_t AsCurrency() const;
  TBlob AsBytes() const;

  // Raw access for the holder's own kind (no conversion).
  std::int64_t RawInt() const { return int_; }
  double RawDouble() const { return dbl_; }
  const std::string& RawString() const { return str_; }

  // Delphi's variant comparison: Null equals only Null; numbers compare as numbers, and a
  // text against a number as a number when it reads as one (VarCompareNumbers); exact
  // decimals compare by value (12.50 equals 12.5); strings compare as strings; dates compare
  // to the nanosecond.
  bool operator==(const Variant& other) const;

 private:
  TVarType type_ = varEmpty;
  // Ordinals, Boolean (0/1), Currency (scaled), Date's SubMsNanos.
  std::int64_t int_ = 0;
  double dbl_ = 0;   // Single, Double, Date
  std::string str_;  // strings, an exact decimal's plain text
  TBlob bytes_;
};

// The order of two numbers by value, exactly: whole numbers, Currency, exact decimals
// and texts that read as numbers by their decimal digits, a float in such a pair as the
// shortest decimal that reads back as it (its literal), two floats as doubles and two dates
// then by their nanoseconds; Unassigned is 0 and Boolean True is -1. False, result
// untouched, when a side is no number (Null, a byte array, a text that does not read as
// one) or a float is NaN.
bool VarCompareNumbers(const Variant& a, const Variant& b, int& result);

enum class TDecimalOp { Add, Subtract, Multiply };
// The significant digits an exact result keeps, as the framework's BCD holds them; digits
// beyond are rounded half away from zero, so repeated arithmetic stays bounded.
inline constexpr int kMaxDecimalDigits = 64;
// a op b exactly (up to kMaxDecimalDigits), as an exact decimal, each side taken as
// VarCompareNumbers takes it. False, result untouched, when a side is no number or a float
// is not finite.
bool VarDecimalArithmetic(TDecimalOp op, const Variant& a, const Variant& b, Variant& result);

// The text of a VarType for messages: "Null", "Integer", "String", ...
std::string VarTypeAsText(TVarType type);
// Delphi's VarToStr: Null and Unassigned give ''.
std::string VarToStr(const Variant& v);
inline bool VarIsNull(const Variant& v) { return v.IsNull(); }
inline bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }

}  // namespace imp
