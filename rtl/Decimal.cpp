#include "rtl/Decimal.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <vector>

namespace imp::decimal {
namespace {

// Delphi's extended type carries at most 18 significant decimal digits.
constexpr int kMaxPrecision = 18;

void Normalize(TDecimal& value, const std::string& digits, int pointPos) {
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    value.Digits.clear();
    value.Exponent = 0;
    return;
  }
  const std::size_t last = digits.find_last_not_of('0');
  value.Digits = digits.substr(first, last - first + 1);
  value.Exponent = pointPos - static_cast<int>(first);
}

std::string ExponentText(int exponent, int minDigits, bool plusSign) {
  std::string text = "E";
  if (exponent < 0) {
    text += '-';
  } else if (plusSign) {
    text += '+';
  }
  std::string number = std::to_string(exponent < 0 ? -exponent : exponent);
  if (static_cast<int>(number.size()) < minDigits) number.insert(0, minDigits - number.size(), '0');
  return text + number;
}

std::string GeneralText(TDecimal value, int precision, int expDigits, const TFormatSettings& fs,
                        int maxPrecision = kMaxPrecision) {
  precision = std::clamp(precision, 1, maxPrecision);
  RoundToDigits(value, precision);
  return GeneralLayout(value, precision, expDigits, fs);
}

std::string ExponentFormText(TDecimal value, int precision, int expDigits,
                             const TFormatSettings& fs, int maxPrecision = kMaxPrecision) {
  precision = std::clamp(precision, 1, maxPrecision);
  RoundToDigits(value, precision);
  std::string mantissa = value.Digits;
  mantissa.resize(precision, '0');
  std::string text = value.Negative && !value.IsZero() ? "-" : "";
  text += mantissa[0];
  if (precision > 1) text += fs.DecimalSeparator + mantissa.substr(1);
  const int exponent = value.IsZero() ? 0 : value.Exponent - 1;
  return text + ExponentText(exponent, std::clamp(expDigits, 0, 4), true);
}

// The decimals a value has after its point.
int Decimals(const TDecimal& value) {
  return std::max(0, static_cast<int>(value.Digits.size()) - value.Exponent);
}

// A nonzero magnitude times 10^scale as whole digits; scale is at least its decimals.
std::string ScaledDigits(const TDecimal& value, int scale) {
  std::string digits = value.Digits;
  digits.append(static_cast<std::size_t>(value.Exponent + scale) - value.Digits.size(), '0');
  return digits;
}

// Whole digit strings without leading zeros.
int CompareDigits(const std::string& x, const std::string& y) {
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  const int c = x.compare(y);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string SumDigits(const std::string& x, const std::string& y) {
  std::string sum;
  int carry = 0;
  for (std::size_t i = 0; i < std::max(x.size(), y.size()) || carry != 0; ++i) {
    const int d = carry + (i < x.size() ? x[x.size() - 1 - i] - '0' : 0) +
                  (i < y.size() ? y[y.size() - 1 - i] - '0' : 0);
    sum += static_cast<char>('0' + d % 10);
    carry = d / 10;
  }
  std::reverse(sum.begin(), sum.end());
  return sum;
}

// x - y for x >= y; leading zeros stay.
std::string DifferenceDigits(const std::string& x, const std::string& y) {
  std::string difference = x;
  int borrow = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    char& digit = difference[x.size() - 1 - i];
    int d = (digit - '0') - borrow - (i < y.size() ? y[y.size() - 1 - i] - '0' : 0);
    borrow = d < 0 ? 1 : 0;
    if (d < 0) d += 10;
    digit = static_cast<char>('0' + d);
  }
  return difference;
}

}  // namespace

std::string GeneralLayout(const TDecimal& value, int fixedDigits, int expDigits,
                          const TFormatSettings& fs) {
  if (value.IsZero()) return "0";
  std::string text = value.Negative ? "-" : "";
  const int size = static_cast<int>(value.Digits.size());
  if (value.Exponent > fixedDigits || value.Exponent < -3) {
    text += value.Digits[0];
    if (size > 1) text += fs.DecimalSeparator + value.Digits.substr(1);
    return text + ExponentText(value.Exponent - 1, std::clamp(expDigits, 0, 4), false);
  }
  if (value.Exponent <= 0) {
    return text + '0' + fs.DecimalSeparator + std::string(-value.Exponent, '0') + value.Digits;
  }
  if (value.Exponent >= size) return text + value.Digits + std::string(value.Exponent - size, '0');
  return text + value.Digits.substr(0, value.Exponent) + fs.DecimalSeparator +
         value.Digits.substr(value.Exponent);
}

TDecimal FromDouble(double value) {
  TDecimal result;
  result.Negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  if (magnitude == 0) return result;
  int exponent = 0;
  const double mantissa = std::frexp(magnitude, &exponent);
  const auto bits = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
  // Every binary fraction digit adds exactly one decimal fraction digit.
  const int lowest = exponent - 53 + std::countr_zero(bits);
  const int fractionDigits = lowest < 0 ? -lowest : 0;
  char buffer[1500];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                 std::chars_format::fixed, fractionDigits)
                       .ptr;
  std::string digits(buffer, end);
  const std::size_t point = digits.find('.');
  const int pointPos = static_cast<int>(point == std::string::npos ? digits.size() : point);
  if (point != std::string::npos) digits.erase(point, 1);
  Normalize(result, digits, pointPos);
  return result;
}

TDecimal FromCurrency(std::int64_t scaled) {
  TDecimal result;
  result.Negative = scaled < 0;
  const std::uint64_t magnitude =
      scaled < 0 ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
  const std::string digits = std::to_string(magnitude);
  Normalize(result, digits, static_cast<int>(digits.size()) - 4);
  return result;
}

TDecimal FromUInt64(std::uint64_t value) {
  TDecimal result;
  const std::string digits = std::to_string(value);
  Normalize(result, digits, static_cast<int>(digits.size()));
  return result;
}

TDecimal FromInt64(std::int64_t value) {
  TDecimal result = FromUInt64(value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                         : static_cast<std::uint64_t>(value));
  result.Negative = value < 0;
  return result;
}

namespace {

template <typename T>
TDecimal Shortest(T value) {
  TDecimal result;
  result.Negative = std::signbit(value);
  char buffer[64];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific)
          .ptr;
  // d[.ddd]e±x: the point stands after the first digit, moved by the exponent.
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e = text.find('e');
  std::string digits(text.substr(0, e));
  if (digits.size() > 1) digits.erase(1, 1);
  int exponent = 0;
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                  exponent);
  Normalize(result, digits, exponent + 1);
  if (result.IsZero()) result.Negative = false;
  return result;
}

}  // namespace

TDecimal ShortestOf(double value) { return Shortest(value); }
TDecimal ShortestOf(float value) { return Shortest(value); }

TDecimal FromDigits(bool negative, const std::string& digits, int pointPos) {
  TDecimal result;
  Normalize(result, digits, pointPos);
  result.Negative = negative && !result.IsZero();
  return result;
}

int Compare(const TDecimal& a, const TDecimal& b) {
  const bool negativeA = a.Negative && !a.IsZero();
  const bool negativeB = b.Negative && !b.IsZero();
  if (negativeA != negativeB) return negativeA ? -1 : 1;
  int magnitude = 0;
  if (a.IsZero() || b.IsZero()) {
    magnitude = a.IsZero() == b.IsZero() ? 0 : (a.IsZero() ? -1 : 1);
  } else if (a.Exponent != b.Exponent) {
    magnitude = a.Exponent < b.Exponent ? -1 : 1;
  } else {
    // Digits without trailing zeros: a longer text sharing the shorter one's start is larger.
    const int c = a.Digits.compare(b.Digits);
    magnitude = c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  return negativeA ? -magnitude : magnitude;
}

bool TryRoundToInt64(const TDecimal& value, std::int64_t& out) {
  if (value.IsZero() || value.Exponent < 0) {
    out = 0;
    return true;
  }
  if (value.Exponent > 19) return false;
  const auto size = static_cast<int>(value.Digits.size());
  std::uint64_t whole = 0;
  // At most 19 digits: the whole part fits, and so does one more after rounding.
  for (int i = 0; i < value.Exponent; ++i)
    whole = whole * 10 + (i < size ? static_cast<std::uint64_t>(value.Digits[i] - '0') : 0);
  // The fraction's first digit, and whether any digit follows it.
  if (value.Exponent < size) {
    const char first = value.Digits[value.Exponent];
    const bool more = value.Exponent + 1 < size;
    if (first > '5' || (first == '5' && (more || whole % 2 != 0))) ++whole;
  }
  const std::uint64_t limit = (std::uint64_t{1} << 63) - (value.Negative ? 0 : 1);
  if (whole > limit) return false;
  out = static_cast<std::int64_t>(value.Negative ? 0 - whole : whole);
  return true;
}

void RoundToDigits(TDecimal& value, int count) {
  const int size = static_cast<int>(value.Digits.size());
  if (count >= size) return;
  if (count < 0) {
    value.Digits.clear();
    value.Exponent = 0;
    return;
  }
  const bool up = value.Digits[count] >= '5';
  value.Digits.resize(count);
  if (up) {
    int i = count - 1;
    while (i >= 0 && value.Digits[i] == '9') value.Digits[i--] = '0';
    if (i >= 0) {
      ++value.Digits[i];
    } else {
      value.Digits.insert(value.Digits.begin(), '1');
      ++value.Exponent;
    }
  }
  const std::size_t last = value.Digits.find_last_not_of('0');
  value.Digits.resize(last == std::string::npos ? 0 : last + 1);
  if (value.Digits.empty()) value.Exponent = 0;
}

void RoundToDecimals(TDecimal& value, int decimals) {
  if (!value.IsZero()) RoundToDigits(value, value.Exponent + decimals);
}

std::string FixedDigits(const TDecimal& value, int decimals, char thousandSep, char decimalSep) {
  const int size = static_cast<int>(value.Digits.size());
  auto digitAt = [&](int i) { return i >= 0 && i < size ? value.Digits[i] : '0'; };
  std::string integer;
  for (int i = 0; i < value.Exponent; ++i) integer += digitAt(i);
  if (integer.empty()) integer = "0";
  std::string text;
  const int count = static_cast<int>(integer.size());
  for (int i = 0; i < count; ++i) {
    if (thousandSep != '\0' && i > 0 && (count - i) % 3 == 0) text += thousandSep;
    text += integer[i];
  }
  if (decimals > 0) {
    text += decimalSep;
    for (int i = 0; i < decimals; ++i) text += digitAt(value.Exponent + i);
  }
  return text;
}

std::string PlaceCurrency(const std::string& amount, bool negative, const TFormatSettings& fs) {
  const std::string& c = fs.CurrencyString;
  if (!negative) {
    switch (fs.CurrencyFormat) {
      case 0: return c + amount;
      case 1: return amount + c;
      case 2: return c + ' ' + amount;
      default: return amount + ' ' + c;
    }
  }
  switch (fs.NegCurrFormat) {
    case 0: return '(' + c + amount + ')';
    case 1: return '-' + c + amount;
    case 2: return c + '-' + amount;
    case 3: return c + amount + '-';
    case 4: return '(' + amount + c + ')';
    case 5: return '-' + amount + c;
    case 6: return amount + '-' + c;
    case 7: return amount + c + '-';
    case 8: return '-' + amount + ' ' + c;
    case 9: return '-' + c + ' ' + amount;
    case 10: return amount + ' ' + c + '-';
    case 11: return c + ' ' + amount + '-';
    case 12: return c + ' ' + '-' + amount;
    case 13: return amount + '-' + ' ' + c;
    case 14: return '(' + c + ' ' + amount + ')';
    default: return '(' + amount + ' ' + c + ')';
  }
}

bool TryParseDecimalText(std::string_view text, TDecimal& out) {
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto digits = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if ((whole.empty() && fraction.empty()) || !digits(whole) || !digits(fraction)) return false;
  std::string all(whole);
  all += fraction;
  Normalize(out, all, static_cast<int>(whole.size()));
  out.Negative = negative && !out.IsZero();
  return true;
}

std::string PlainText(const TDecimal& value) {
  if (value.IsZero()) return "0";
  const int size = static_cast<int>(value.Digits.size());
  std::string text = value.Negative ? "-" : "";
  if (value.Exponent <= 0) return text + "0." + std::string(-value.Exponent, '0') + value.Digits;
  if (value.Exponent >= size) return text + value.Digits + std::string(value.Exponent - size, '0');
  return text + value.Digits.substr(0, value.Exponent) + '.' + value.Digits.substr(value.Exponent);
}

TDecimal Add(const TDecimal& a, const TDecimal& b) {
  if (a.IsZero()) return b;
  if (b.IsZero()) return a;
  const int scale = std::max(Decimals(a), Decimals(b));
  const std::string x = ScaledDigits(a, scale), y = ScaledDigits(b, scale);
  if (a.Negative == b.Negative) {
    const std::string sum = SumDigits(x, y);
    return FromDigits(a.Negative, sum, static_cast<int>(sum.size()) - scale);
  }
  const int order = CompareDigits(x, y);
  if (order == 0) return TDecimal();
  const std::string difference = order > 0 ? DifferenceDigits(x, y) : DifferenceDigits(y, x);
  return FromDigits(order > 0 ? a.Negative : b.Negative, difference,
                    static_cast<int>(difference.size()) - scale);
}

TDecimal Subtract(const TDecimal& a, const TDecimal& b) {
  TDecimal negated = b;
  negated.Negative = !b.Negative && !b.IsZero();
  return Add(a, negated);
}

TDecimal Multiply(const TDecimal& a, const TDecimal& b) {
  if (a.IsZero() || b.IsZero()) return TDecimal();
  const std::size_t n = a.Digits.size(), m = b.Digits.size();
  // Schoolbook product, least significant digit first.
  std::vector<int> product(n + m, 0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < m; ++j)
      product[i + j] += (a.Digits[n - 1 - i] - '0') * (b.Digits[m - 1 - j] - '0');
  }
  for (std::size_t k = 0; k + 1 < product.size(); ++k) {
    product[k + 1] += product[k] / 10;
    product[k] %= 10;
  }
  std::string digits;
  for (auto it = product.rbegin(); it != product.rend(); ++it)
    digits += static_cast<char>('0' + *it);
  // 0.A x 10^Ea times 0.B x 10^Eb is A x B x 10^(Ea + Eb - n - m).
  const int pointPos = static_cast<int>(digits.size()) + a.Exponent + b.Exponent -
                       static_cast<int>(n) - static_cast<int>(m);
  return FromDigits(a.Negative != b.Negative, digits, pointPos);
}

std::string ExactToText(const TDecimal& value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& fs) {
  // Limited only by the widths that Format accepts.
  constexpr int kNoLimit = static_cast<int>(kMaxFormatWidth);
  switch (format) {
    case TFloatFormat::ffGeneral: return GeneralText(value, precision, digits, fs, kNoLimit);
    case TFloatFormat::ffExponent: return ExponentFormText(value, precision, digits, fs, kNoLimit);
    default: break;
  }
  digits = std::clamp(digits, 0, kNoLimit);
  TDecimal rounded = value;
  RoundToDecimals(rounded, digits);
  const bool negative = rounded.Negative && !rounded.IsZero();
  const char thousands = format == TFloatFormat::ffFixed ? '\0' : fs.ThousandSeparator;
  const std::string amount = FixedDigits(rounded, digits, thousands, fs.DecimalSeparator);
  if (format == TFloatFormat::ffCurrency) return PlaceCurrency(amount, negative, fs);
  return negative ? '-' + amount : amount;
}

std::string FloatToText(TDecimal value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& fs) {
  switch (format) {
    case TFloatFormat::ffGeneral: return GeneralText(value, precision, digits, fs);
    case TFloatFormat::ffExponent: return ExponentFormText(value, precision, digits, fs);
    default: break;
  }
  precision = std::clamp(precision, 1, kMaxPrecision);
  digits = std::clamp(digits, 0, kMaxPrecision);
  TDecimal rounded = value;
  if (!rounded.IsZero()) RoundToDigits(rounded, std::min(precision, rounded.Exponent + digits));
  // More integer digits than the precision holds: general form instead.
  if (rounded.Exponent > precision) return GeneralText(value, precision, 0, fs);
  const bool negative = rounded.Negative && !rounded.IsZero();
  const char thousands = format == TFloatFormat::ffFixed ? '\0' : fs.ThousandSeparator;
  const std::string amount = FixedDigits(rounded, digits, thousands, fs.DecimalSeparator);
  if (format == TFloatFormat::ffCurrency) return PlaceCurrency(amount, negative, fs);
  return negative ? '-' + amount : amount;
}

std::string FloatToText(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& fs) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  return FloatToText(FromDouble(value), format, precision, digits, fs);
}

}  // namespace imp::decimal
