#pragma once
// TDateTime: a double counting days since 30 December 1899, the fraction being the time
// of day. Encoding, decoding, day arithmetic and the date and time texts.
#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/FormatSettings.h"

namespace imp {

using TDateTime = double;

struct TDateParts {
  int Year = 0, Month = 0, Day = 0;
};
struct TTimeParts {
  int Hour = 0, Minute = 0, Second = 0, MSec = 0;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
// EConvertError "Invalid argument to date encode" when out of range.
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out);
// EConvertError "Invalid argument to time encode" when out of range.
TDateTime EncodeTime(int hour, int min, int sec, int msec);
TDateParts DecodeDate(TDateTime value);
TTimeParts DecodeTime(TDateTime value);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime value);
// Whole days: the value truncated towards zero, as Delphi's Trunc (a negative value keeps
// its day: -1.25 is 29 December 1899 06:00).
TDateTime DateOf(TDateTime value);
// The time of day as a fraction in [0, 1), milliseconds rounded.
TDateTime TimeOf(TDateTime value);
TDateTime IncDay(TDateTime value, int days);

// Pattern language of Delphi's FormatDateTime: d dd ddd dddd ddddd dddddd m mm mmm mmmm
// yy yyyy h hh n nn s ss z zzz t tt c am/pm a/p ampm, "/" and ":" from the settings,
// quoted literals; m right after h or hh means minutes.
std::string FormatDateTime(std::string_view pattern, TDateTime value,
                           const TFormatSettings& fs = FormatSettings());
std::string DateToStr(TDateTime value, const TFormatSettings& fs = FormatSettings());
std::string TimeToStr(TDateTime value, const TFormatSettings& fs = FormatSettings());
// Date only when the time is zero, as Delphi's DateTimeToStr.
std::string DateTimeToStr(TDateTime value, const TFormatSettings& fs = FormatSettings());

// A year written with one or two digits, placed in the century window of fs that ends
// TwoDigitYearCenturyWindow years before this year (Now()), as the date reader places it.
int WidenTwoDigitYear(int year, const TFormatSettings& fs = FormatSettings());

// Read a date in the order of ShortDateFormat with DateSeparator; EConvertError
// "'%s' is not a valid date" / "... valid time" / "... valid date and time".
bool TryStrToDate(std::string_view text, TDateTime& out,
                  const TFormatSettings& fs = FormatSettings());
TDateTime StrToDate(std::string_view text, const TFormatSettings& fs = FormatSettings());
bool TryStrToTime(std::string_view text, TDateTime& out,
                  const TFormatSettings& fs = FormatSettings());
TDateTime StrToTime(std::string_view text, const TFormatSettings& fs = FormatSettings());
bool TryStrToDateTime(std::string_view text, TDateTime& out,
                      const TFormatSettings& fs = FormatSettings());
TDateTime StrToDateTime(std::string_view text, const TFormatSettings& fs = FormatSettings());

}  // namespace imp
