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
// A double as its shortest text from 15 to 17 significant digits that reads back as it
// (FloatToStr's text when its 15 digits do), always with '.'.
std::string PointFloatText(double value);
// The key text of a source column: a float as its shortest text that reads back as the same
// double (FloatToStr's text when its 15 digits do), always with '.', a time or date-time with
// a fraction of a second as "hh:nn:ss.f" or "yyyy-mm-dd hh:nn:ss.f" (up to nine fraction
// digits, no trailing zeros), anything else as the field's text. A column of reals needs
// RealKeyText: its field holds the double the driver read, not the real.
std::string KeyText(const TField& field);
// The key text of a real: its shortest text that reads back as the same real (FloatToStr's
// 7 digits when they do), with '.': 0.3, not the 0.30000001192092896 its double shows.
std::string RealKeyText(float value);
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
