// Readers and writers of TODBCSQLVAR: each reader accepts a fixed set of C types, each
// writer picks the C type and layout from the holder's SQL type.
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "dac/ODBCDateStructs.h"
#include "dac/ODBCNumbers.h"
#include "dac/ODBCValues.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "rtl/Utf8.h"

namespace imp {
namespace {

// IsCharCType, AsString, AsBlob and AsVariant accept this as a narrow character C type alongside
// SQL_C_CHAR.
constexpr std::int16_t kCTypeVarchar = 12;  // SQL_VARCHAR used as a C type

// Every reader's refusal of a C type, or of text it cannot read, raises this one error.
[[noreturn]] void Refuse() { throw EDatabaseError("Invalid data conversion"); }

bool IsCharCType(std::int16_t c) { return c == SQL_C_CHAR || c == kCTypeVarchar; }
// Character text of either width, as a text-typed holder keeps a value.
bool IsTextCType(std::int16_t c) { return IsCharCType(c) || c == SQL_C_WCHAR; }

// The lead byte sets the length and the following bytes are taken as they come, as the
// bound parameters have always been converted.
std::u16string Utf8ToUtf16(std::string_view s) { return utf8::ToUtf16(s, utf8::TDecode::Blind); }

// Gives the value of one hex digit in either case, or -1 for any other character.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts only the braced 38-character form with dashes at positions 9, 14, 19 and 24. Its 32
// digits fill D1, D2 and D3 most significant byte first, and D4 in text order.
bool TryStringToGuid(std::string_view text, TGuid& out) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}' || text[9] != '-' ||
      text[14] != '-' || text[19] != '-' || text[24] != '-') {
    return false;
  }
  std::string hex;
  for (const char c : text.substr(1, 36)) {
    if (c == '-') continue;
    if (HexValue(c) < 0) return false;
    hex += c;
  }
  // Byte i is built from hex digits 2i and 2i+1: the digits "1A" give 26.
  const auto byte = [&](std::size_t i) {
    return static_cast<std::uint8_t>(HexValue(hex[2 * i]) * 16 + HexValue(hex[2 * i + 1]));
  };
  out.D1 = static_cast<std::uint32_t>(byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3));
  out.D2 = static_cast<std::uint16_t>(byte(4) << 8 | byte(5));
  out.D3 = static_cast<std::uint16_t>(byte(6) << 8 | byte(7));
  for (std::size_t i = 0; i < 8; ++i) out.D4[i] = byte(8 + i);
  return true;
}

// Reads the trimmed text with a point as the decimal separator, whatever the locale. Text that is
// no number gives 0 rather than an error.
double TextToFloatOrZero(std::string_view text) {
  double value = 0;
  return TryStrToFloat(Trim(text), value, PointFormatSettings()) ? value : 0;
}

// For SQL Server, dates in text are read as yyyy-mm-dd. Other drivers use the locale's format
// settings.
TFormatSettings DateSettings(TODBCDrvType driver) {
  TFormatSettings fs = FormatSettings();
  if (driver == drvtMsSqlServer) {
    fs.ShortDateFormat = "yyyy-mm-dd";
    fs.DateSeparator = '-';
  }
  return fs;
}

}  // namespace

// Writes the braced form that TryStringToGuid reads: D1, D2 and D3 as 8, 4 and 4 digits, then D4
// with a dash after its second byte.
std::string GuidToString(const TGuid& g) {
  std::string hex =
      "{" + IntToHex(g.D1, 8) + "-" + IntToHex(g.D2, 4) + "-" + IntToHex(g.D3, 4) + "-";
  for (std::size_t i = 0; i < 8; ++i) {
    if (i == 2) hex += "-";
    hex += IntToHex(g.D4[i], 2);
  }
  return hex + "}";
}

// A negative length becomes 0. The buffer is resized to the length, keeping its bytes up to the
// new size.
void TODBCSQLVAR::SetDataLength(std::int32_t length) {
  if (length < 0) length = 0;
  dataLength_ = length;
  data_.resize(static_cast<std::size_t>(length));
}

// True for a decimal or numeric column held as text of either width.
bool TODBCSQLVAR::IsNumericText() const {
  return IsTextCType(CType) && (SQLType == SQL_NUMERIC || SQLType == SQL_DECIMAL);
}

// The holder's own driver type wins. Only when it is unspecified is the collection asked; with no
// collection, the unspecified value is returned.
TODBCDrvType TODBCSQLVAR::GetDriver() const {
  if (ODBCDrvType != drvtUnspecified || collection_ == nullptr) return ODBCDrvType;
  return collection_->GetDriver();
}

// Fetched bytes replace any written value, so the given write and the held values are dropped.
// Length and indicator count only the fetched bytes, and terminatorBytes zeros follow them: 5
// bytes with 2 terminator bytes make a 7-byte buffer of length 5.
void TODBCSQLVAR::SetFetched(std::vector<std::uint8_t> bytes, std::size_t terminatorBytes) {
  given_ = nullptr;
  ForgetHeldValue();
  dataLength_ = static_cast<std::int32_t>(bytes.size());
  StrLen_Or_Ind = dataLength_;
  data_ = std::move(bytes);
  data_.resize(data_.size() + terminatorBytes, 0);
}

// The source's recorded write is set aside. Only in the outermost conversion is it put on this
// holder, after the nested setters have run. The same SQL type, or an untyped holder taking
// numeric text, copies the buffer and held values as they are. Other numeric text goes through its
// exact digits, and anything else through a Variant.
void TODBCSQLVAR::AssignValue(const TODBCSQLVAR& source) {
  const TConversion conversion(*this);
  TGivenWrite given = source.given_;
  if (conversion.Outermost()) given_ = nullptr;
  if (source.IsNull()) {
    Clear();
  } else if (source.SQLType == SQLType || (SQLType == 0 && source.IsNumericText())) {
    SQLType = source.SQLType;
    data_ = source.data_;
    dataLength_ = source.dataLength_;
    CType = source.CType;
    StrLen_Or_Ind = source.StrLen_Or_Ind;
    numberText_ = source.numberText_;
    moment_ = source.moment_;
    float_ = source.float_;
    Modified = true;
  } else if (source.IsNumericText()) {
    SetAsDecimalText(source.AsString());
  } else {
    SetAsVariant(source.AsVariant());
  }
  if (conversion.Outermost()) given_ = std::move(given);
}

// Tries the exact digits first. When the text or this holder's SQL type rules that out, the text's
// double value is used instead, 0 if the text is no number.
void TODBCSQLVAR::SetAsDecimalText(const std::string& text) {
  const TWriting writing(*this, &TODBCSQLVAR::SetAsDecimalText, text);
  if (!AssignDecimalText(text)) SetAsFloat(TextToFloatOrZero(text));
}

// An untyped holder keeps the text and marks it decimal, so AsVariant later returns it as exact
// decimal text.
void TODBCSQLVAR::SetAsExactDecimal(const std::string& text) {
  const TWriting writing(*this, &TODBCSQLVAR::SetAsExactDecimal, text);
  if (SQLType == 0)
    SetAsNumberText(text, TNumberText::Decimal);
  else
    SetAsDecimalText(text);
}

bool TODBCSQLVAR::HoldsText() const { return !IsNull() && IsTextCType(CType); }

void TODBCSQLVAR::ForgetHeldValue() {
  numberText_ = TNumberText::None;
  moment_.reset();
  float_.reset();
}

// The mark is set only when the value really ended up as text, and not on a numeric-text holder,
// whose type already makes it exact.
void TODBCSQLVAR::SetAsNumberText(const std::string& text, TNumberText kind) {
  SetAsString(text);
  if (HoldsText() && !IsNumericText()) numberText_ = kind;
}

// The moment is kept beside its text, so the readers return it exactly instead of parsing the text
// back.
void TODBCSQLVAR::SetAsMomentText(const std::string& text, TDateTime value,
                                  std::uint32_t subMsNanos) {
  SetAsString(text);
  if (HoldsText()) moment_ = {value, subMsNanos};
}

// The text is the shortest one for a float or for a double, as single asks. The value itself is
// kept beside it for the readers.
void TODBCSQLVAR::SetAsFloatText(double value, bool single) {
  SetAsString(single ? ShortestFloatText(static_cast<float>(value)) : ShortestFloatText(value));
  if (HoldsText()) float_ = THeldFloat{value, single};
}

// A held value counts only while the holder still holds non-null text. After a null or another C
// type it is ignored.
const TODBCSQLVAR::THeldFloat* TODBCSQLVAR::HeldFloat() const {
  return float_ && HoldsText() ? &*float_ : nullptr;
}

const TODBCSQLVAR::THeldMoment* TODBCSQLVAR::HeldMoment() const {
  return moment_ && HoldsText() ? &*moment_ : nullptr;
}

void TODBCSQLVAR::ForgetGivenWrite() {
  given_ = nullptr;
  ForgetHeldValue();
}

// Integer SQL types take the whole part only when the read is Ok. Numeric and text types keep the
// original text. Any other SQL type, and text that is no decimal, return false, so
// SetAsDecimalText falls back to a double.
bool TODBCSQLVAR::AssignDecimalText(const std::string& text) {
  // Truncated, as through a double, but on the exact digits.
  std::int64_t whole = 0;
  const TWholeRead read = DecimalTextToInt64(text, TWholeRounding::Truncate, whole);
  if (read == TWholeRead::NotDecimal) return false;
  switch (SQLType) {
    case SQL_BIGINT:
    case SQL_INTEGER:
    case SQL_SMALLINT:
      if (read != TWholeRead::Ok) return false;
      SetAsLargeInt(whole);
      return true;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR: SetAsNumberText(text, TNumberText::Decimal); return true;
    default: return false;
  }
}

// Nulls the value without freeing the buffer: the C type returns to the SQL type's default and the
// indicator marks null.
void TODBCSQLVAR::Clear() {
  const TWriting writing(*this, &TODBCSQLVAR::Clear);
  CType = DefaultCType(SQLType);
  StrLen_Or_Ind = kNullData;
  ForgetHeldValue();
}

// The writers here end in this: it allocates a zero-filled buffer of size bytes and drops the held
// values. The SQL type comes from the write only while it is untyped (0), and Modified is set. The
// returned pointer lasts until data_ next changes.
std::uint8_t* TODBCSQLVAR::Store(std::size_t size, std::int16_t cType, std::int16_t defaultSQLType,
                                 std::int64_t indicator) {
  data_.assign(size, 0);
  dataLength_ = static_cast<std::int32_t>(size);
  ForgetHeldValue();
  CType = cType;
  if (SQLType == 0) SQLType = defaultSQLType;
  StrLen_Or_Ind = indicator;
  Modified = true;
  return data_.data();
}

// Copies at most the buffer's size into a zeroed T, so a short buffer leaves the missing trailing
// bytes 0 and an empty one reads as T{}.
template <typename T>
T TODBCSQLVAR::Raw() const {
  T value{};
  std::memcpy(&value, data_.data(), std::min(sizeof(T), data_.size()));
  return value;
}

// Counts the bytes of the value: the smaller of the buffer and dataLength_, cut further to a
// non-negative indicator that is smaller. With buffer 10, length 10 and indicator 4 the result is
// 4; a negative indicator gives 10.
std::size_t TODBCSQLVAR::ValueBytes() const {
  const auto size = std::min<std::size_t>(data_.size(), static_cast<std::size_t>(dataLength_));
  if (StrLen_Or_Ind >= 0 && static_cast<std::size_t>(StrLen_Or_Ind) < size) {
    return static_cast<std::size_t>(StrLen_Or_Ind);
  }
  return size;
}

// Takes the text up to the first zero byte or the end of the buffer, whichever comes first.
std::string TODBCSQLVAR::CharText() const {
  const char* p = reinterpret_cast<const char*>(data_.data());
  return std::string(p, strnlen(p, data_.size()));
}

// Returns false only when the C type is not narrow text. Null text yields an empty view. The view
// points into data_ and lasts until data_ changes.
bool TODBCSQLVAR::CharView(std::string_view& text) const {
  if (!IsCharCType(CType)) return false;
  text = {};
  if (IsNull()) return true;
  const char* p = reinterpret_cast<const char*>(data_.data());
  text = std::string_view(p, strnlen(p, data_.size()));
  return true;
}

// Reads little-endian UTF-16 units up to the first zero unit. A trailing odd byte is ignored.
std::u16string TODBCSQLVAR::WideText() const {
  std::u16string out;
  for (std::size_t i = 0; i + 1 < data_.size(); i += 2) {
    const auto unit = static_cast<char16_t>(data_[i] | data_[i + 1] << 8);
    if (unit == 0) break;
    out += unit;
  }
  return out;
}

// The buffer is one byte longer than the text, and that zeroed byte is the terminator. With
// data-at-exec the length leaves it out.
void TODBCSQLVAR::StoreCharText(std::string_view text, std::int64_t indicator) {
  std::memcpy(Store(text.size() + 1, SQL_C_CHAR, SQL_VARCHAR, indicator), text.data(), text.size());
  if (indicator == kDataAtExec) dataLength_ = static_cast<std::int32_t>(text.size());
}

// Two zero bytes end the little-endian UTF-16 text: 3 units take 8 bytes, and with data-at-exec
// the length is 6.
void TODBCSQLVAR::StoreWideText(std::string_view utf8, std::int64_t indicator) {
  const std::u16string wide = Utf8ToUtf16(utf8);
  std::uint8_t* p = Store(2 * wide.size() + 2, SQL_C_WCHAR, SQL_WVARCHAR, indicator);
  for (const char16_t unit : wide) {
    *p++ = static_cast<std::uint8_t>(unit & 0xFF);
    *p++ = static_cast<std::uint8_t>(unit >> 8);
  }
  if (indicator == kDataAtExec) dataLength_ = static_cast<std::int32_t>(2 * wide.size());
}

// ---- Readers ----

bool TODBCSQLVAR::AsBoolean() const {
  // Only a bit holder reads as a boolean, and null reads as false.
  if (IsNull()) return false;
  if (CType != SQL_C_BIT) Refuse();
  return data_[0] != 0;
}

// When shown is given, it is the text put into the range error in place of the number.
std::int64_t TODBCSQLVAR::Within(std::int64_t value, const TIntRange& range,
                                 std::string_view shown) const {
  if (!InRange(value, range))
    RaiseOutsideRange(shown.empty() ? IntToStr(value) : std::string(shown), Kind(), name_, range);
  return value;
}

// The range error shows the double's own text rather than a whole number.
std::int64_t TODBCSQLVAR::WholeWithin(double value, const TIntRange& range) const {
  std::int64_t whole = 0;
  if (!TruncInRange(value, range, whole))
    RaiseOutsideRange(FloatToStr(value), Kind(), name_, range);
  return whole;
}

// Only the maximum is checked, since an unsigned value cannot be below zero. Comparing before
// narrowing makes a value above range.Max raise instead of turning negative.
std::int64_t TODBCSQLVAR::UnsignedWithin(const TIntRange& range) const {
  const auto value = Raw<std::uint64_t>();
  if (value > static_cast<std::uint64_t>(range.Max))
    RaiseOutsideRange(std::to_string(value), Kind(), name_, range);
  return static_cast<std::int64_t>(value);
}

// Null reads as 0, as in the other number readers. Unsigned shorts are range-checked, and signed
// ones are returned as stored.
std::int16_t TODBCSQLVAR::AsSmallInt() const {
  if (IsNull()) return 0;
  switch (CType) {
    case SQL_C_CHAR: {
      std::int64_t v = 0;
      if (!TryStrToInt64(Trim(CharText()), v)) Refuse();
      return static_cast<std::int16_t>(Within(v, kSmallIntRange));
    }
    case SQL_C_SHORT:
    case SQL_C_SSHORT: return Raw<std::int16_t>();
    case SQL_C_USHORT:
      return static_cast<std::int16_t>(Within(Raw<std::uint16_t>(), kSmallIntRange));
    default: Refuse();
  }
}

// Unlike AsSmallInt, this accepts either narrow text type. Besides text, only unsigned shorts are
// read.
std::uint16_t TODBCSQLVAR::AsWord() const {
  if (IsNull()) return 0;
  if (IsCharCType(CType)) {
    std::int64_t v = 0;
    if (!TryStrToInt64(Trim(CharText()), v)) Refuse();
    return static_cast<std::uint16_t>(Within(v, kWordRange));
  }
  if (CType != SQL_C_USHORT) Refuse();
  return Raw<std::uint16_t>();
}

std::int32_t TODBCSQLVAR::AsInteger() const {
  if (IsNull()) return 0;
  switch (CType) {
    case SQL_C_CHAR:
    case SQL_C_WCHAR: {
      // Held values come first, so text written from a moment or a number reads back without
      // parsing. A moment gives its whole days.
      if (const THeldMoment* moment = HeldMoment())
        return static_cast<std::int32_t>(Trunc(moment->value));
      if (const THeldFloat* held = HeldFloat()) {
        // A held single is refused rather than truncated.
        if (held->single) Refuse();
        return static_cast<std::int32_t>(WholeWithin(held->value, kIntegerRange));
      }
      if (IsNumericText()) {
        // Wide numeric text is refused; only narrow digits are read exactly.
        if (CType == SQL_C_WCHAR) Refuse();
        // The exact whole part; a text in another form (an exponent) goes through a double.
        const std::string text = Trim(CharText());
        std::int64_t whole = 0;
        const TWholeRead read = DecimalTextToInt64(text, TWholeRounding::Truncate, whole);
        // TooLarge raises with the text itself. NotDecimal, such as an exponent form, is read
        // through a double.
        if (read == TWholeRead::TooLarge) RaiseOutsideRange(text, Kind(), name_, kIntegerRange);
        if (read == TWholeRead::NotDecimal) {
          double v = 0;
          if (!TryStrToFloat(text, v, PointFormatSettings())) Refuse();
          return static_cast<std::int32_t>(WholeWithin(v, kIntegerRange));
        }
        return static_cast<std::int32_t>(Within(whole, kIntegerRange, text));
      }
      std::int64_t v = 0;
      const std::string text = CType == SQL_C_CHAR ? CharText() : utf8::FromUtf16(WideText());
      if (!TryStrToInt64(Trim(text), v)) Refuse();
      return static_cast<std::int32_t>(Within(v, kIntegerRange));
    }
    case SQL_C_LONG:
    case SQL_C_SLONG: return Raw<std::int32_t>();
    case SQL_C_ULONG: return static_cast<std::int32_t>(Within(Raw<std::uint32_t>(), kIntegerRange));
    case SQL_C_SBIGINT:
      return static_cast<std::int32_t>(Within(Raw<std::int64_t>(), kIntegerRange));
    case SQL_C_UBIGINT: return static_cast<std::int32_t>(UnsignedWithin(kIntegerRange));
    case SQL_C_SHORT:
    case SQL_C_SSHORT: return AsSmallInt();
    case SQL_C_DOUBLE: return static_cast<std::int32_t>(WholeWithin(Raw<double>(), kIntegerRange));
    case SQL_C_DATE:
    case SQL_C_TYPE_DATE:
    // Date and timestamp holders give their whole day number, and time holders give 0.
    case SQL_C_TYPE_TIMESTAMP: return static_cast<std::int32_t>(Trunc(AsDateTime()));
    case SQL_C_TIME:
    case SQL_C_TYPE_TIME: return 0;
    case SQL_C_UTINYINT:
    case SQL_C_BIT: return data_[0];
    // The byte is sign-extended, so a stored 0xFF reads as -1.
    case SQL_C_STINYINT: return static_cast<std::int8_t>(data_[0]);
    case SQL_C_USHORT: return Raw<std::uint16_t>();
    default: Refuse();
  }
}

// Narrower than AsInteger: wide text, floats, dates, tiny integers and unsigned longs are refused.
std::int64_t TODBCSQLVAR::AsLargeInt() const {
  if (IsNull()) return 0;
  switch (CType) {
    case SQL_C_CHAR: {
      std::int64_t v = 0;
      if (!TryStrToInt64(Trim(CharText()), v)) Refuse();
      return v;
    }
    case SQL_C_LONG:
    case SQL_C_SLONG: return Raw<std::int32_t>();
    case SQL_C_SHORT:
    case SQL_C_SSHORT: return AsSmallInt();
    case SQL_C_USHORT: return Raw<std::uint16_t>();
    case SQL_C_SBIGINT: return Raw<std::int64_t>();
    case SQL_C_UBIGINT: return UnsignedWithin(kInt64Range);
    default: Refuse();
  }
}

double TODBCSQLVAR::AsFloat() const {
  if (IsNull()) return 0;
  // A moment is no number, as a TIMESTAMP holder's is not.
  if (HeldMoment() != nullptr) Refuse();
  // A held float returns its exact value, not the parse of its shortest text.
  if (const THeldFloat* held = HeldFloat()) return held->value;
  switch (CType) {
    // Text that is no number reads as 0, not as an error.
    case SQL_C_CHAR: return TextToFloatOrZero(CharText());
    case SQL_C_WCHAR: return TextToFloatOrZero(utf8::FromUtf16(WideText()));
    case SQL_C_DOUBLE: return Raw<double>();
    case SQL_C_FLOAT: return Raw<float>();
    case SQL_C_SBIGINT: return static_cast<double>(AsLargeInt());
    case SQL_C_SLONG:
    // Short holders go through AsInteger, which reads them via AsSmallInt.
    case SQL_C_SSHORT: return AsInteger();
    default: Refuse();
  }
}

// Returns currency as a whole number scaled by 10000, so a held 1.23456 rounds to 12346.
std::int64_t TODBCSQLVAR::AsCurrency() const {
  if (IsNull()) return 0;
  if (HeldMoment() != nullptr) Refuse();
  if (const THeldFloat* held = HeldFloat()) return Round(held->value * 10000);
  switch (CType) {
    // Exact from the digits; a text that is no number reads as 0.
    case SQL_C_CHAR: {
      const std::string text = Trim(CharText());
      std::int64_t scaled = 0;
      if (TryStrToCurr(text, scaled, PointFormatSettings())) return scaled;
      double v = 0;
      // Text that reads as a float but not as currency raises the currency range error. Text that
      // is neither reads as 0.
      if (TryStrToFloat(text, v, PointFormatSettings())) RaiseOutsideCurrency(text, Kind(), name_);
      return 0;
    }
    case SQL_C_FLOAT:
    case SQL_C_DOUBLE: return Round(AsFloat() * 10000);
    default: Refuse();
  }
}

// Numbers go through text. A double is written with 14 significant digits, so a value more precise
// than that is rounded before it becomes BCD.
TBcd TODBCSQLVAR::AsBcd() const {
  TBcd bcd;
  if (IsNull()) return bcd;
  std::string text;
  switch (CType) {
    case SQL_C_CHAR: text = Trim(CharText()); break;
    case SQL_C_LONG:
    case SQL_C_SLONG: text = IntToStr(Raw<std::int32_t>()); break;
    case SQL_C_DOUBLE:
      text = FloatToStrF(Raw<double>(), TFloatFormat::ffGeneral, 14, 0, PointFormatSettings());
      break;
    default: Refuse();
  }
  if (!TryStrToBcd(text, '.', bcd)) Refuse();
  return bcd;
}

TDateTime TODBCSQLVAR::AsDateTime() const {
  if (IsNull()) return 0;
  // A held float is taken as a date-time number.
  if (const THeldMoment* moment = HeldMoment()) return moment->value;
  if (const THeldFloat* held = HeldFloat()) return held->value;
  switch (CType) {
    case SQL_C_CHAR:
    case SQL_C_WCHAR: {
      const std::string text = CType == SQL_C_CHAR ? CharText() : utf8::FromUtf16(WideText());
      TDateTime value = 0;
      if (!TryStrToDateTime(Trim(text), value, DateSettings(GetDriver()))) Refuse();
      return value;
    }
    case SQL_C_FLOAT:
    case SQL_C_DOUBLE: return AsFloat();
    case SQL_C_DATE:
    case SQL_C_TYPE_DATE: return DateStructToDateTime(Raw<SQL_DATE_STRUCT>());
    case SQL_C_TIME:
    case SQL_C_TYPE_TIME: return TimeStructToDateTime(Raw<SQL_TIME_STRUCT>());
    // A time column is read, and a time with milliseconds written, in this structure.
    case SQL_C_TIMESTAMP:
    case SQL_C_TYPE_TIMESTAMP:
      // For a time column the timestamp's date part is dropped, leaving only the time of day.
      return SQLType == SQL_TYPE_TIME ? TimestampStructTimeOf(Raw<SQL_TIMESTAMP_STRUCT>())
                                      : TimestampStructToDateTime(Raw<SQL_TIMESTAMP_STRUCT>());
    // Any binary holder is read as a TIME2 structure, whatever its SQL type.
    case SQL_C_BINARY: return Time2StructToDateTime(Raw<TTime2Struct>());
    default: Refuse();
  }
}

// Gives the part of the fraction below a millisecond. Only a held moment, a timestamp or a TIME2
// holder carries it; every other holder gives 0.
std::uint32_t TODBCSQLVAR::SubMsNanos() const {
  if (IsNull()) return 0;
  if (const THeldMoment* moment = HeldMoment()) return moment->subMsNanos;
  switch (CType) {
    case SQL_C_TIMESTAMP:
    case SQL_C_TYPE_TIMESTAMP: return imp::SubMsNanos(Raw<SQL_TIMESTAMP_STRUCT>().fraction);
    case SQL_C_BINARY:
      return SQLType == kSQL_SS_TIME2 ? imp::SubMsNanos(Raw<TTime2Struct>().fraction) : 0;
    default: return 0;
  }
}

TGuid TODBCSQLVAR::AsGuid() const {
  TGuid guid;
  if (IsNull()) return guid;
  // A GUID holder is copied bytewise, while text must be the braced form after trimming.
  if (CType == SQL_C_GUID) return Raw<TGuid>();
  if (CType != SQL_C_CHAR || !TryStringToGuid(Trim(CharText()), guid)) Refuse();
  return guid;
}

std::string TODBCSQLVAR::AsString() const {
  if (IsNull()) return "";
  // The default date-time text, as of a TIMESTAMP holder; the held text is what is bound.
  if (const THeldMoment* moment = HeldMoment()) return DateTimeToStr(moment->value);
  // FloatToStr's text, as of a float holder; the held text is what is bound.
  if (const THeldFloat* held = HeldFloat()) return FloatToStr(held->value);
  switch (CType) {
    case SQL_C_CHAR:
    case kCTypeVarchar: return CharText();
    case SQL_C_LONG:
    case SQL_C_SHORT:
    case SQL_C_SLONG:
    case SQL_C_SSHORT: return IntToStr(AsInteger());
    case SQL_C_ULONG: return IntToStr(Raw<std::uint32_t>());
    case SQL_C_FLOAT:
    case SQL_C_DOUBLE: return FloatToStr(AsFloat());
    case SQL_C_DATE:
    case SQL_C_TIME:
    case SQL_C_TIMESTAMP:
    case SQL_C_TYPE_DATE:
    case SQL_C_TYPE_TIME:
    case SQL_C_TYPE_TIMESTAMP: return DateTimeToStr(AsDateTime());
    case SQL_C_SBIGINT: return IntToStr(AsLargeInt());
    case SQL_C_GUID: return GuidToString(AsGuid());
    case SQL_C_WCHAR: {
      const std::u16string wide = WideText();
      // Firebird's driver hands UTF-8 long text one byte per wide character.
      if (GetDriver() == drvtInterbase && IsBlob()) {
        std::string bytes;
        for (const char16_t unit : wide) bytes += static_cast<char>(unit & 0xFF);
        return bytes;
      }
      return utf8::FromUtf16(wide);
    }
    case SQL_C_BINARY:
      // Binary bytes are returned as they are, counted by ValueBytes, zeros included.
      return std::string(reinterpret_cast<const char*>(data_.data()), ValueBytes());
    default: Refuse();
  }
}

// Narrow text and binary give their value bytes. Wide text gives its UTF-16 units low byte first,
// without a terminator.
TBytes TODBCSQLVAR::AsBlob() const {
  if (IsNull()) return {};
  switch (CType) {
    case SQL_C_CHAR:
    case kCTypeVarchar:
    case SQL_C_BINARY:
      return TBytes(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(ValueBytes()));
    case SQL_C_WCHAR: {
      std::u16string wide = WideText();
      // Firebird's long wide text is first narrowed by AsString and then decoded again, so the
      // bytes are real UTF-16.
      if (SQLType == SQL_WLONGVARCHAR && GetDriver() == drvtInterbase)
        wide = Utf8ToUtf16(AsString());
      TBytes bytes;
      for (const char16_t unit : wide) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
      }
      return bytes;
    }
    default: Refuse();
  }
}

Variant TODBCSQLVAR::AsVariant() const {
  if (IsNull()) return Variant::Null();
  switch (CType) {
    case SQL_C_CHAR:
    case kCTypeVarchar:
    // Numeric text as its own exact text, as the decimal fields hold it; a text in another
    // form (an exponent, NaN) as the number it reads as.
    case SQL_C_WCHAR: {
      if (const THeldMoment* moment = HeldMoment())
        return Variant::FromDate(moment->value, moment->subMsNanos);
      // Text written as a whole number reads back as an Integer when it fits, else as an Int64;
      // 3000000000 becomes an Int64.
      if (numberText_ == TNumberText::Whole) {
        std::int64_t whole = 0;
        if (TryStrToInt64(Trim(AsString()), whole))
          return InRange(whole, kIntegerRange) ? Variant(static_cast<int>(whole)) : Variant(whole);
      }
      if (const THeldFloat* held = HeldFloat())
        return held->single ? Variant::FromSingle(static_cast<float>(held->value))
                            : Variant(held->value);
      // Plain text stays a string; only numeric holders and text marked decimal are turned into
      // numbers.
      if (!IsNumericText() && numberText_ != TNumberText::Decimal) return Variant(AsString());
      std::string text = Trim(AsString());
      TBcd bcd;
      // Valid BCD text keeps its exact digits. Other text, such as an exponent form, becomes a
      // double, and 0 when it is unreadable.
      return TryStrToBcd(text, '.', bcd) ? Variant::FromDecimalText(std::move(text))
                                         : Variant(AsFloat());
    }
    case SQL_C_LONG:
    case SQL_C_SLONG: return Variant(static_cast<int>(AsInteger()));
    // Above the Integer range as Int64.
    case SQL_C_ULONG: {
      const std::uint32_t v = Raw<std::uint32_t>();
      // 3000000000 exceeds INT32_MAX and becomes an Int64; 5 stays an Integer.
      return v > INT32_MAX ? Variant(std::int64_t{v}) : Variant(static_cast<int>(v));
    }
    case SQL_C_SHORT:
    case SQL_C_SSHORT: return Variant::FromSmallInt(AsSmallInt());
    case SQL_C_UTINYINT:
    // Both tiny integer types widen to SmallInt variants through AsInteger.
    case SQL_C_STINYINT: return Variant::FromSmallInt(static_cast<std::int16_t>(AsInteger()));
    // A single stays one, so that a marker described later as text takes its own digits.
    case SQL_C_FLOAT: return Variant::FromSingle(Raw<float>());
    case SQL_C_DOUBLE: return Variant(AsFloat());
    case SQL_C_DATE:
    case SQL_C_TIME:
    case SQL_C_TIMESTAMP:
    case SQL_C_TYPE_DATE:
    case SQL_C_TYPE_TIME:
    case SQL_C_TYPE_TIMESTAMP: return Variant::FromDate(AsDateTime(), SubMsNanos());
    case SQL_C_SBIGINT:
    case SQL_C_UBIGINT: return Variant(static_cast<std::int64_t>(Raw<std::int64_t>()));
    case SQL_C_USHORT: return Variant::FromWord(Raw<std::uint16_t>());
    case SQL_C_BIT: return Variant(data_[0] != 0);
    // SQL Server's time(7) arrives in its TIME2 structure.
    case SQL_C_BINARY:
      return SQLType == kSQL_SS_TIME2 ? Variant::FromDate(AsDateTime(), SubMsNanos())
                                      : Variant::FromBytes(AsBlob());
    default:
      // Unlike Refuse, this error names the holder and its C type.
      throw Exception("Invalid data conversion\n\r" + name_ + "\n\r" + std::to_string(CType));
  }
}

}  // namespace imp
