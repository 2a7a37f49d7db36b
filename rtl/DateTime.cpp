#include "rtl/DateTime.h"

#include <cstdint>

#include "rtl/Clock.h"
#include "rtl/DateTimeScan.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/ResFmt.h"

namespace imp {
namespace {

// Days from 1 January of year 1 (day 1) to 30 December 1899 (day 0 of TDateTime).
constexpr std::int64_t kDateDelta = 693594;
constexpr std::int64_t kMSecsPerDay = 86400000;

constexpr int kDaysBeforeMonth[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

// Delphi's time stamp: Date counts days from 1 January of year 1 (= 1), Time the
// milliseconds of the day. The milliseconds are rounded first, so 23:59:59.9996 is the
// next day; a negative value keeps its whole days and reads its fraction as a positive time.
struct TTimeStamp {
  std::int64_t Date = 0;
  int Time = 0;
};

TTimeStamp ToTimeStamp(TDateTime value) {
  const std::int64_t msecs = Round(value * static_cast<double>(kMSecsPerDay));
  TTimeStamp stamp;
  stamp.Date = kDateDelta + msecs / kMSecsPerDay;
  stamp.Time = static_cast<int>((msecs < 0 ? -msecs : msecs) % kMSecsPerDay);
  return stamp;
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  const int* table = kDaysBeforeMonth[IsLeapYear(year) ? 1 : 0];
  return table[month] - table[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    return false;
  const std::int64_t y = year - 1;
  const std::int64_t days = y * 365 + y / 4 - y / 100 + y / 400 +
                            kDaysBeforeMonth[IsLeapYear(year) ? 1 : 0][month - 1] + day;
  out = static_cast<double>(days - kDateDelta);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime value = 0;
  if (!TryEncodeDate(year, month, day, value))
    throw EConvertError("Invalid argument to date encode");
  return value;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
    return false;
  out = static_cast<double>(((hour * 60 + min) * 60 + sec) * 1000 + msec) /
        static_cast<double>(kMSecsPerDay);
  return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime value = 0;
  if (!TryEncodeTime(hour, min, sec, msec, value))
    throw EConvertError("Invalid argument to time encode");
  return value;
}

TDateParts DecodeDate(TDateTime value) {
  const TTimeStamp stamp = ToTimeStamp(value);
  TDateParts parts;
  if (stamp.Date <= 0) return parts;  // before year 1: all zero, as Delphi
  constexpr std::int64_t kD1 = 365, kD4 = 1461, kD100 = 36524, kD400 = 146097;
  std::int64_t t = stamp.Date - 1;
  std::int64_t year = 1 + t / kD400 * 400;
  t %= kD400;
  std::int64_t n = t / kD100;
  if (n == 4) n = 3;
  year += n * 100;
  t -= n * kD100;
  year += t / kD4 * 4;
  t %= kD4;
  n = t / kD1;
  if (n == 4) n = 3;
  year += n;
  t -= n * kD1;
  const int* table = kDaysBeforeMonth[IsLeapYear(static_cast<int>(year)) ? 1 : 0];
  int month = 1;
  while (month < 12 && t >= table[month]) ++month;
  parts.Year = static_cast<int>(year);
  parts.Month = month;
  parts.Day = static_cast<int>(t - table[month - 1] + 1);
  return parts;
}

TTimeParts DecodeTime(TDateTime value) {
  const int ms = ToTimeStamp(value).Time;
  return TTimeParts{ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000};
}

int DayOfWeek(TDateTime value) {
  // Day 1 of the time stamp, 1 January of year 1, was a Monday.
  const std::int64_t date = ToTimeStamp(value).Date;
  return static_cast<int>(((date % 7) + 7) % 7) + 1;
}

TDateTime DateOf(TDateTime value) { return static_cast<double>(Trunc(value)); }

TDateTime TimeOf(TDateTime value) {
  return static_cast<double>(ToTimeStamp(value).Time) / static_cast<double>(kMSecsPerDay);
}

TDateTime IncDay(TDateTime value, int days) { return value + days; }

std::string DateToStr(TDateTime value, const TFormatSettings& fs) {
  return FormatDateTime("ddddd", value, fs);
}

std::string TimeToStr(TDateTime value, const TFormatSettings& fs) {
  return FormatDateTime("tt", value, fs);
}

std::string DateTimeToStr(TDateTime value, const TFormatSettings& fs) {
  return FormatDateTime("c", value, fs);
}

bool TryStrToDate(std::string_view text, TDateTime& out, const TFormatSettings& fs) {
  datescan::TScanner scan(text, fs);
  TDateTime date = 0;
  if (!scan.Date(date) || !scan.AtEnd()) return false;
  out = date;
  return true;
}

TDateTime StrToDate(std::string_view text, const TFormatSettings& fs) {
  TDateTime value = 0;
  if (!TryStrToDate(text, value, fs))
    throw CreateResFmt<EConvertError>("'%s' is not a valid date", {text});
  return value;
}

bool TryStrToTime(std::string_view text, TDateTime& out, const TFormatSettings& fs) {
  datescan::TScanner scan(text, fs);
  TDateTime time = 0;
  if (!scan.Time(time) || !scan.AtEnd()) return false;
  out = time;
  return true;
}

TDateTime StrToTime(std::string_view text, const TFormatSettings& fs) {
  TDateTime value = 0;
  if (!TryStrToTime(text, value, fs))
    throw CreateResFmt<EConvertError>("'%s' is not a valid time", {text});
  return value;
}

bool TryStrToDateTime(std::string_view text, TDateTime& out, const TFormatSettings& fs) {
  datescan::TScanner scan(text, fs);
  TDateTime date = 0;
  TDateTime time = 0;
  if (!scan.Date(date) || !(scan.AtEnd() || (scan.Time(time) && scan.AtEnd())))
    return TryStrToTime(text, out, fs);
  // A negative date carries its time as a positive fraction.
  out = date >= 0 ? date + time : date - time;
  return true;
}

TDateTime StrToDateTime(std::string_view text, const TFormatSettings& fs) {
  TDateTime value = 0;
  if (!TryStrToDateTime(text, value, fs))
    throw CreateResFmt<EConvertError>("'%s' is not a valid date and time", {text});
  return value;
}

int WidenTwoDigitYear(int year, const TFormatSettings& fs) {
  const int window = fs.TwoDigitYearCenturyWindow;
  const int base = DecodeDate(Now()).Year - window;
  year += base / 100 * 100;
  if (window > 0 && year < base) year += 100;
  return year;
}

}  // namespace imp
