#include "rtl/data/KeyText.h"

#include <cmath>
#include <cstdint>
#include <functional>

#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/data/Field.h"

namespace imp {
namespace {

constexpr std::uint32_t kNanosPerMs = 1000000;
constexpr std::size_t kFractionDigits = 9;  // nanoseconds

std::string Padded(std::int64_t value, std::size_t width) {
  const std::string text = std::to_string(value);
  return text.size() < width ? std::string(width - text.size(), '0') + text : text;
}

// The nanoseconds of a date-time beyond its seconds.
std::uint32_t FractionNanos(const Variant& value) {
  return static_cast<std::uint32_t>(DecodeTime(value.AsDateTime()).MSec) * kNanosPerMs +
         value.SubMsNanos();
}

// "hh:nn:ss.f" or "yyyy-mm-dd hh:nn:ss.f" of a date-time with a fraction of a second; empty
// for one without.
std::string FractionalText(const Variant& value, bool withDate) {
  const TDateTime moment = value.AsDateTime();
  const TTimeParts time = DecodeTime(moment);
  const std::uint32_t nanos = FractionNanos(value);
  if (nanos == 0) return {};
  std::string fraction = Padded(nanos, kFractionDigits);
  fraction.erase(fraction.find_last_not_of('0') + 1);
  std::string text = Padded(time.Hour, 2) + ":" + Padded(time.Minute, 2) + ":" +
                     Padded(time.Second, 2) + "." + fraction;
  if (!withDate) return text;
  const TDateParts date = DecodeDate(moment);
  return Padded(date.Year, 4) + "-" + Padded(date.Month, 2) + "-" + Padded(date.Day, 2) + " " +
         text;
}

// Reads the fixed fields of the fractional form one by one.
class TFractionalReader {
 public:
  explicit TFractionalReader(std::string_view text) : text_(text) {}

  bool Number(std::size_t digits, int& out) {
    if (text_.size() - pos_ < digits) return false;
    out = 0;
    for (std::size_t i = 0; i < digits; ++i) {
      const char c = text_[pos_ + i];
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
    }
    pos_ += digits;
    return true;
  }
  bool Char(char c) {
    if (pos_ >= text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  // One to nine digits up to the end, as nanoseconds.
  bool Fraction(std::uint32_t& nanos) {
    const std::size_t count = text_.size() - pos_;
    if (count == 0 || count > kFractionDigits) return false;
    int digits = 0;
    if (!Number(count, digits)) return false;
    nanos = static_cast<std::uint32_t>(digits);
    for (std::size_t i = count; i < kFractionDigits; ++i) nanos *= 10;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

bool TryFractionalTimeText(std::string_view text, bool withDate, Variant& out) {
  TFractionalReader reader(text);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  TDateTime date = 0;
  if (withDate &&
      !(reader.Number(4, year) && reader.Char('-') && reader.Number(2, month) && reader.Char('-') &&
        reader.Number(2, day) && reader.Char(' ') && TryEncodeDate(year, month, day, date)))
    return false;
  std::uint32_t nanos = 0;
  TDateTime time = 0;
  if (!(reader.Number(2, hour) && reader.Char(':') && reader.Number(2, minute) &&
        reader.Char(':') && reader.Number(2, second) && reader.Char('.') &&
        reader.Fraction(nanos) &&
        TryEncodeTime(hour, minute, second, static_cast<int>(nanos / kNanosPerMs), time)))
    return false;
  // A day before 30 December 1899 counts its time away from zero, as the database layer does.
  out = Variant::FromDate(date < 0 ? date - time : date + time, nanos % kNanosPerMs);
  return true;
}

std::string RoundTripFloatText(double value, const std::function<std::string(int)>& text,
                               const TFormatSettings& fs) {
  // 17 significant digits always read back; fewer are tried first so that a value whose
  // 15-digit text is exact keeps that text.
  constexpr int kFewest = 15, kMost = 17;
  if (!std::isfinite(value)) return text(kFewest);
  for (int precision = kFewest; precision < kMost; ++precision) {
    std::string shorter = text(precision);
    double back = 0;
    if (TryStrToFloat(shorter, back, fs) && back == value) return shorter;
  }
  return text(kMost);
}

std::string KeyText(const TField& field) {
  const Variant value = field.Value();
  // An exact decimal by its plain text, which reads back whatever the process separator is.
  if (value.IsDecimal()) return value.RawString();
  if (!value.IsNull()) {
    switch (field.DataType()) {
      case ftFloat: return ShortestFloatText(value.AsDouble());
      case ftTime:
      case ftDateTime: {
        std::string text = FractionalText(value, field.DataType() == ftDateTime);
        if (!text.empty()) return text;
        break;
      }
      default: break;
    }
  }
  return field.AsString();
}

std::string ExactText(const Variant& value) {
  if (value.VarType() == varDouble) return ShortestFloatText(value.RawDouble());
  if (value.IsDecimal()) return value.RawString();
  if (value.VarType() == varDate) {
    std::string text = FractionalText(value, true);
    if (!text.empty()) return text;
  }
  return VarToStr(value);
}

bool HasFractionOfSecond(const Variant& value) {
  return value.VarType() == varDate && FractionNanos(value) != 0;
}

Variant TimeKeyValue(std::string_view text, TFieldType type) {
  Variant value;
  if (TryFractionalTimeText(text, type != ftTime, value)) return value;
  return Variant::FromDate(type == ftTime ? StrToTime(text) : StrToDateTime(text));
}

}  // namespace imp
