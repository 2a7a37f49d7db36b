// FloatToStr, FloatToStrF and CurrToStr over the exact decimal digits; the shortest text
// that reads back as a float.
#include "rtl/Format.h"

#include <algorithm>
#include <cmath>

#include "rtl/Decimal.h"

namespace imp {
namespace {

// FloatToStr's precision, which also sets where its text turns to the exponent form.
constexpr int kFloatToStrDigits = 15;

template <typename T>
std::string Shortest(T value) {
  const TFormatSettings& point = PointFormatSettings();
  if (!std::isfinite(value)) return FloatToStr(value, point);
  // Every digit the value needs, in FloatToStr's layout: a text column compares 100000 with
  // "100000", never with "1e+05".
  return decimal::GeneralLayout(decimal::ShortestOf(value), kFloatToStrDigits, 0, point);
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
