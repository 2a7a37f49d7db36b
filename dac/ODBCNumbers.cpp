#include "dac/ODBCNumbers.h"

#include <cmath>

#include "rtl/Exception.h"
#include "rtl/Format.h"

namespace imp {
namespace {

bool DigitsOnly(std::string_view text) { return text.find_first_not_of("0123456789") == text.npos; }

std::string Quoted(std::string_view kind, std::string_view name) {
  return std::string(kind) + " '" + std::string(name) + "'";
}

std::string OutsideText(std::string_view value, std::string_view kind, std::string_view name,
                        std::string_view type, std::string_view min, std::string_view max) {
  return std::string(value) + " of " + Quoted(kind, name) + " is outside the " + std::string(type) +
         " range " + std::string(min) + " to " + std::string(max);
}

[[noreturn]] void RaiseOutside(std::string_view value, std::string_view kind, std::string_view name,
                               std::string_view type, std::string_view min, std::string_view max) {
  throw EDatabaseError(OutsideText(value, kind, name, type, min, max));
}

}  // namespace

bool TruncInRange(double value, const TIntRange& range, std::int64_t& whole) {
  const double truncated = std::trunc(value);
  // double(Max) + 1 is the exact bound: 2^15, 2^16, 2^31 or 2^63.
  if (!(truncated >= static_cast<double>(range.Min) &&
        truncated < static_cast<double>(range.Max) + 1)) {
    return false;
  }
  whole = static_cast<std::int64_t>(truncated);
  return true;
}

void RaiseNotInRange(std::string_view value, std::string_view kind, std::string_view name,
                     const TIntRange& range) {
  throw EDatabaseError(std::string(value) + " is not a valid value for " + Quoted(kind, name) +
                       ". The allowed range is " + std::to_string(range.Min) + " to " +
                       std::to_string(range.Max));
}

void RaiseOutsideRange(std::string_view value, std::string_view kind, std::string_view name,
                       const TIntRange& range) {
  RaiseOutside(value, kind, name, range.Type, std::to_string(range.Min), std::to_string(range.Max));
}

std::string OutsideRangeMessage(std::string_view value, std::string_view kind,
                                std::string_view name, const TIntRange& range) {
  return OutsideText(value, kind, name, range.Type, std::to_string(range.Min),
                     std::to_string(range.Max));
}

void RaiseOutsideCurrency(std::string_view value, std::string_view kind, std::string_view name) {
  RaiseOutside(value, kind, name, "Currency", CurrencyText(INT64_MIN), CurrencyText(INT64_MAX));
}

TWholeRead DecimalTextToInt64(std::string_view text, TWholeRounding rounding, std::int64_t& out) {
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  const auto point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == text.npos ? "" : text.substr(point + 1);
  if ((whole.empty() && fraction.empty()) || !DigitsOnly(whole) || !DigitsOnly(fraction))
    return TWholeRead::NotDecimal;
  const std::uint64_t limit = (std::uint64_t{1} << 63) - (negative ? 0 : 1);
  std::uint64_t magnitude = 0;
  for (const char c : whole) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (magnitude > (limit - digit) / 10) return TWholeRead::TooLarge;
    magnitude = magnitude * 10 + digit;
  }
  if (rounding == TWholeRounding::HalfEven && !fraction.empty()) {
    const bool aboveHalf = fraction.find_first_not_of('0', 1) != fraction.npos;
    if (fraction[0] > '5' || (fraction[0] == '5' && (aboveHalf || magnitude % 2 == 1))) {
      if (magnitude == limit) return TWholeRead::TooLarge;
      ++magnitude;
    }
  }
  out = static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
  return TWholeRead::Ok;
}

std::string CurrencyText(std::int64_t scaled) { return CurrToStr(scaled, PointFormatSettings()); }

}  // namespace imp
