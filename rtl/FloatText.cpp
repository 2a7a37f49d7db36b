// FloatToStr, FloatToStrF and CurrToStr over the exact decimal digits; the shortest text
// that reads back as a float.
#include "rtl/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "rtl/Decimal.h"

namespace imp {

std::string FloatToStr(double value, const TFormatSettings& fs) {
  return decimal::FloatToText(value, TFloatFormat::ffGeneral, 15, 0, fs);
}

namespace {

template <typename T>
std::string Shortest(T value) {
  if (!std::isfinite(value)) return FloatToStr(value, PointFormatSettings());
  if (value == 0) return "0";  // negative zero too, as FloatToStr writes it
  // The shorter of the two notations, fixed on a tie: at most 17 digits, a sign, the point
  // and a five-character exponent.
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

}  // namespace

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
