// FloatToStr, FloatToStrF and CurrToStr over the exact decimal digits; the shortest text
// that reads back as a float.
#include "rtl/Format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "rtl/Decimal.h"

namespace imp {
namespace {

// FloatToStr's precision.
constexpr int kFloatToStrDigits = 15;
// Up to this many integer digits (below 1e17) a float's text is plain, as psqlODBC writes a
// bound double: a stored code holds every digit, never an exponent.
constexpr int kPlainIntegerDigits = 17;

template <typename T>
std::string Shortest(T value) {
  const TFormatSettings& point = PointFormatSettings();
  if (!std::isfinite(value)) return FloatToStr(value, point);
  const decimal::TDecimal digits = decimal::ShortestOf(value);
  // From 0.0001 up to below 1e17: a text column compares 100000 with "100000", never with
  // "1e+05". Fixed notation keeps a whole value's own digits, where the fewest significant
  // digits padded with zeros would not read back as the code (2^56 is 72057594037927936).
  if (!digits.IsZero() && digits.Exponent >= -3 && digits.Exponent <= kPlainIntegerDigits) {
    std::array<char, 64> buffer{};
    const auto end =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed)
            .ptr;
    return std::string(buffer.data(), end);
  }
  // Outside that range FloatToStr's layout with every digit: "1E17", "1E-5".
  return decimal::GeneralLayout(digits, kFloatToStrDigits, 0, point);
}

}  // namespace

std::string FloatToStr(double value, const TFormatSettings& fs) {
  return decimal::FloatToText(value, TFloatFormat::ffGeneral, kFloatToStrDigits, 0, fs);
}

std::string ShortestFloatText(double value) { return Shortest(value); }
std::string ShortestFloatText(float value) { return Shortest(value); }

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& fs) {
  return decimal::FloatToText(value, format, precision, digits, fs);
}

std::string CurrToStr(std::int64_t currency, const TFormatSettings& fs) {
  // Every digit of a currency is shown: no rounding, no exponent, no trailing zeros.
  const decimal::TDecimal value = decimal::FromCurrency(currency);
  const int decimals = std::max(0, static_cast<int>(value.Digits.size()) - value.Exponent);
  const std::string text = decimal::FixedDigits(value, decimals, '\0', fs.DecimalSeparator);
  return currency < 0 ? '-' + text : text;
}

}  // namespace imp
