#pragma once
// Delphi's text formatting and number conversions, independent of the C locale:
// Format with its full item grammar, FloatToStr, FormatFloat, integer and float parsing.
// Format texts come from scripts, so nothing here goes through printf.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/FormatSettings.h"

namespace imp {

class Variant;

// "%" [index ":"] ["-"] [width] ["." precision] letter, letters d u x e f g n m s p,
// "%%", "*" for width or precision from the arguments. Raises EConvertError
// "Format '%s' invalid or incompatible with argument" or "No argument for format '%s'".
// Widths and precisions above kMaxFormatWidth raise EConvertError "Width or precision
// above 65535 in format '%s'": format texts come from scripts and data.
inline constexpr long long kMaxFormatWidth = 65535;
std::string Format(std::string_view format, std::span<const Variant> args,
                   const TFormatSettings& fs = FormatSettings());
// Format over arguments some of which are exact decimals: args[i] with decimals[i] set holds
// the plain decimal text of a NUMERIC or DECIMAL ("-12.50", '.' as separator). e f g n m
// format its exact value (rounding half away from zero on its digits, no digit limit; e and g
// keep at least all its digits when no precision is given); d writes a whole value's digits,
// u and x a whole value in the Int64 range; any other letter, and a fraction under d u x,
// raise the format error as a float would.
std::string FormatWithDecimals(std::string_view format, std::span<const Variant> args,
                               const std::vector<bool>& decimals,
                               const TFormatSettings& fs = FormatSettings());
// Format("%d-%s", {1, "a"}).
std::string Format(std::string_view format, std::initializer_list<Variant> args,
                   const TFormatSettings& fs = FormatSettings());

// Delphi's FloatToStr: general format, 15 significant digits.
std::string FloatToStr(double value, const TFormatSettings& fs = FormatSettings());
// The shortest text that reads back as the same double, or single, whatever the process
// settings, with '.': plain from 0.0001 to below 1e17 ("100000", "0.7999999999999999",
// "1234567890123456", a whole value's own digits), else FloatToStr's exponent form with every
// digit it needs ("1E17", "1E-5"); "0" for either zero, FloatToStr's "NAN", "INF" and "-INF".
// The text of a float that goes to the database as text, and of a float key or edit.
std::string ShortestFloatText(double value);
std::string ShortestFloatText(float value);
// Delphi's FloatToStrF with ffGeneral/ffExponent/ffFixed/ffNumber/ffCurrency.
enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& fs = FormatSettings());
// Delphi's FormatFloat pattern ("0.00", "#,##0.00", "0.###E+00", sections with ";").
std::string FormatFloat(std::string_view pattern, double value,
                        const TFormatSettings& fs = FormatSettings());
// Currency is a 64-bit integer scaled by 10000.
std::string CurrToStr(std::int64_t currency, const TFormatSettings& fs = FormatSettings());

std::string IntToStr(std::int64_t value);
std::string IntToHex(std::int64_t value, int digits);
// As Delphi's Val: leading blanks, optional sign, decimal or "$"/"x"/"0x" hexadecimal
// (hexadecimal may set the sign bit), nothing after; EConvertError
// "'%s' is not a valid integer value".
bool TryStrToInt64(std::string_view text, std::int64_t& out);
// The same reading of a signed integer of `bits` bits, as Val reports it: the value, and
// Code 0 or the 1-based position of the character where reading stopped (an overflowing
// digit included).
struct TValInteger {
  std::int64_t Value = 0;
  int Code = 0;
};
TValInteger ValInteger(std::string_view text, int bits);
std::int64_t StrToInt64(std::string_view text);
int StrToInt(std::string_view text);
int StrToIntDef(std::string_view text, int def);
// Strict: only the settings' decimal separator, optional exponent, leading and trailing
// blanks allowed; EConvertError "'%s' is not a valid floating point value".
bool TryStrToFloat(std::string_view text, double& out,
                   const TFormatSettings& fs = FormatSettings());
double StrToFloat(std::string_view text, const TFormatSettings& fs = FormatSettings());
double StrToFloatDef(std::string_view text, double def,
                     const TFormatSettings& fs = FormatSettings());
// Currency scaled by 10000, rounded half away from zero at the fifth decimal.
bool TryStrToCurr(std::string_view text, std::int64_t& out,
                  const TFormatSettings& fs = FormatSettings());

// Banker's rounding as Delphi's Round; Trunc towards zero. Both raise EConvertError
// "Invalid floating point operation" outside the Int64 range.
std::int64_t Round(double value);
std::int64_t Trunc(double value);

}  // namespace imp
