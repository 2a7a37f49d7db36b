#pragma once
// Exact decimal digits of doubles, currency values, whole numbers and number texts, their
// order, rounding on those digits, and the float renderings (general, exponent, fixed,
// number, currency) that Format, FloatToStrF and FormatFloat share. Internal to the
// run-time layer.
#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/Format.h"

namespace imp::decimal {

// 0.d1 d2 ... dn times 10^Exponent; Digits carry no leading or trailing zeros and are
// empty for zero.
struct TDecimal {
  bool Negative = false;
  std::string Digits;
  int Exponent = 0;
  bool IsZero() const { return Digits.empty(); }
};

// The exact value of a finite double.
TDecimal FromDouble(double value);
// The exact value of a currency scaled by 10000.
TDecimal FromCurrency(std::int64_t scaled);
// digits (leading and trailing zeros allowed) with the decimal point after pointPos of them.
TDecimal FromDigits(bool negative, const std::string& digits, int pointPos);
// The exact value of a whole number.
TDecimal FromInt64(std::int64_t value);
TDecimal FromUInt64(std::uint64_t value);
// The shortest decimal that reads back as the finite double, or single: the number its
// literal says.
TDecimal ShortestOf(double value);
TDecimal ShortestOf(float value);
// The exact value of a text that TryStrToFloat reads with fs; false for any other text.
bool TryFromText(std::string_view text, const TFormatSettings& fs, TDecimal& out);
// -1, 0 or 1 as a is less than, equal to or greater than b.
int Compare(const TDecimal& a, const TDecimal& b);
// The whole number nearest to value, halves to even as Delphi's Round; false outside the
// Int64 range.
bool TryRoundToInt64(const TDecimal& value, std::int64_t& out);

// Keeps `count` significant digits, rounding half away from zero (count <= 0 keeps at most
// a carry into a new leading digit).
void RoundToDigits(TDecimal& value, int count);
// Keeps `decimals` digits after the decimal point, rounding half away from zero.
void RoundToDecimals(TDecimal& value, int decimals);

// The integer digits ("0" when none) and `decimals` fraction digits of an already rounded
// value, with a thousand separator every three integer digits when sep is not '\0'.
std::string FixedDigits(const TDecimal& value, int decimals, char thousandSep, char decimalSep);

// The value of a plain decimal text: an optional '-' and digits with at most one '.' among
// them, as the exact decimal fields and the drivers give it ("-12.50", "0.001", "-.5");
// false for any other text.
bool TryParseDecimalText(std::string_view text, TDecimal& out);
// The plain decimal text of a value: '-' when negative, no exponent, no leading or trailing
// zeros beyond a single "0" before the point ("-12.5", "0.001", "0").
std::string PlainText(const TDecimal& value);

// Exact sums, differences and products.
TDecimal Add(const TDecimal& a, const TDecimal& b);
TDecimal Subtract(const TDecimal& a, const TDecimal& b);
TDecimal Multiply(const TDecimal& a, const TDecimal& b);

// FloatToText of a value that is exact in itself (a NUMERIC or DECIMAL): no 18-digit limit
// and no exponent for large fixed values. ffGeneral and ffExponent keep `precision`
// significant digits, ffFixed, ffNumber and ffCurrency every integer digit and `digits`
// decimals; rounding is half away from zero on the value's own digits.
std::string ExactToText(const TDecimal& value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& fs);

// Every digit of value laid out as the general format lays it out: fixed while the value
// has at most fixedDigits integer digits and is 0.0001 or more, else one digit, the others
// after the separator and "E" with the exponent (at least expDigits digits).
std::string GeneralLayout(const TDecimal& value, int fixedDigits, int expDigits,
                          const TFormatSettings& fs);

// Delphi's FloatToText on an exact value.
std::string FloatToText(TDecimal value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& fs);
// As above for a double, with "NAN", "INF" and "-INF" for the non-finite values.
std::string FloatToText(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& fs);

// The amount text placed with the currency string by CurrencyFormat/NegCurrFormat.
std::string PlaceCurrency(const std::string& amount, bool negative, const TFormatSettings& fs);

}  // namespace imp::decimal
