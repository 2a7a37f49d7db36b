#pragma once
// The texts that keys of value lists travel as (the declaration parser's items, the list
// editors' rows): the source column's own text, except that floats keep every digit and
// times with a fraction of a second keep the fraction, so that a key read back is the value
// the database gave. Free functions without state.
#include <functional>
#include <string>
#include <string_view>

#include "rtl/FieldType.h"
#include "rtl/FormatSettings.h"
#include "rtl/Variant.h"

namespace imp {

class TField;

// text(precision) of a double at the fewest significant digits from 15 to 17 that read back
// (with fs) as value; text(15) for an infinity or NaN.
std::string RoundTripFloatText(double value, const std::function<std::string(int)>& text,
                               const TFormatSettings& fs = FormatSettings());
// The key text of a source column: a float as ShortestFloatText writes it, a time or date-time with
// a fraction of a second as "hh:nn:ss.f" or "yyyy-mm-dd hh:nn:ss.f" (up to nine fraction
// digits, no trailing zeros), anything else as the field's text. A column of reals needs
// the real's ShortestFloatText: its field holds the double the driver read, not the real.
std::string KeyText(const TField& field);
// The text of a value that reads back as it: a double and a date-time with a fraction of a
// second as KeyText writes them (a double with '.'), any other value as VarToStr.
std::string ExactText(const Variant& value);
// Whether a date-time value has milliseconds or nanoseconds beyond its seconds.
bool HasFractionOfSecond(const Variant& value);
// Reads the fractional form above, "yyyy-mm-dd hh:nn:ss.f" (withDate) or "hh:nn:ss.f", with
// every digit of its fraction; false for any other text.
bool TryFractionalTimeText(std::string_view text, bool withDate, Variant& out);
// A time or date-time key text read back: the fractional form above with every digit, else the
// settings' time (ftTime) or date and time text; EConvertError when it is neither.
Variant TimeKeyValue(std::string_view text, TFieldType type);

}  // namespace imp
