// Date and time functions of the standard library, over the run-time layer's TDateTime.
#include <algorithm>
#include <cmath>

#include "pascal/StdLib.h"
#include "rtl/Clock.h"
#include "rtl/DateTime.h"

namespace imp::pascal {

namespace {

using TArgs = std::vector<Value>;

// Narrows the i-th argument to int for the rtl encode functions.
int Arg(const TArgs& a, std::size_t i) { return static_cast<int>(a[i].I()); }

}  // namespace

void AddDateFunctions(TLibrary& lib) {
  // Now, Date and Time hand the rtl clock readings back as TDateTime floats.
  lib.AddNative("function Now: TDateTime",
                [](TMachine&, TArgs&) { return Value::Float(imp::Now()); });
  lib.AddNative("function Date: TDateTime",
                [](TMachine&, TArgs&) { return Value::Float(imp::Date()); });
  lib.AddNative("function Time: TDateTime",
                [](TMachine&, TArgs&) { return Value::Float(imp::Time()); });
  lib.AddNative("function EncodeDate(Year, Month, Day: Word): TDateTime", [](TMachine&, TArgs& a) {
    return Value::Float(EncodeDate(Arg(a, 0), Arg(a, 1), Arg(a, 2)));
  });
  // The var parameters get their results by overwriting argument slots a[1] to a[3]; the returned
  // Value is empty.
  lib.AddNative("procedure DecodeDate(DateTime: TDateTime; var Year, Month, Day: Word)",
                [](TMachine&, TArgs& a) {
                  const TDateParts d = DecodeDate(a[0].F());
                  a[1] = Value::Int(d.Year);
                  a[2] = Value::Int(d.Month);
                  a[3] = Value::Int(d.Day);
                  return Value();
                });
  lib.AddNative("function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime",
                [](TMachine&, TArgs& a) {
                  return Value::Float(EncodeTime(Arg(a, 0), Arg(a, 1), Arg(a, 2), Arg(a, 3)));
                });
  // DecodeTime fills four slots the same way, a[1] to a[4].
  lib.AddNative("procedure DecodeTime(DateTime: TDateTime; var Hour, Min, Sec, MSec: Word)",
                [](TMachine&, TArgs& a) {
                  const TTimeParts t = DecodeTime(a[0].F());
                  a[1] = Value::Int(t.Hour);
                  a[2] = Value::Int(t.Minute);
                  a[3] = Value::Int(t.Second);
                  a[4] = Value::Int(t.MSec);
                  return Value();
                });
  lib.AddNative("function DayOfWeek(DateTime: TDateTime): Integer",
                [](TMachine&, TArgs& a) { return Value::Int(DayOfWeek(a[0].F())); });
  lib.AddNative("function DateToStr(DateTime: TDateTime): String",
                [](TMachine&, TArgs& a) { return Value::Str(DateToStr(a[0].F())); });
  lib.AddNative("function TimeToStr(DateTime: TDateTime): String",
                [](TMachine&, TArgs& a) { return Value::Str(TimeToStr(a[0].F())); });
  lib.AddNative("function DateTimeToStr(DateTime: TDateTime): String",
                [](TMachine&, TArgs& a) { return Value::Str(DateTimeToStr(a[0].F())); });
  lib.AddNative("function StrToDate(S: String): TDateTime",
                [](TMachine&, TArgs& a) { return Value::Float(StrToDate(a[0].S())); });
  lib.AddNative("function StrToDateTime(S: String): TDateTime",
                [](TMachine&, TArgs& a) { return Value::Float(StrToDateTime(a[0].S())); });
  // YearOf, MonthOf and DayOf each decode the whole date and keep one part.
  lib.AddNative("function YearOf(DateTime: TDateTime): Word",
                [](TMachine&, TArgs& a) { return Value::Int(DecodeDate(a[0].F()).Year); });
  lib.AddNative("function MonthOf(DateTime: TDateTime): Word",
                [](TMachine&, TArgs& a) { return Value::Int(DecodeDate(a[0].F()).Month); });
  lib.AddNative("function DayOf(DateTime: TDateTime): Word",
                [](TMachine&, TArgs& a) { return Value::Int(DecodeDate(a[0].F()).Day); });
  // The day is cut to the length of the new month; the time of day stays.
  lib.AddNative("function IncMonth(DateTime: TDateTime; NumberOfMonths: Integer): TDateTime",
                [](TMachine&, TArgs& a) {
                  const TDateParts d = DecodeDate(a[0].F());
                  // Counts months from year 0 so a signed offset carries across years: 2023-01-15
                  // with -1 gives 2023*12 + 0 - 1 = 24275, which splits into year 2022 and month
                  // 12.
                  const std::int64_t months = d.Year * 12LL + (d.Month - 1) + a[1].I();
                  const int year = static_cast<int>(months / 12);
                  const int month = static_cast<int>(months % 12) + 1;
                  // Rejecting totals below 12 keeps the year at 1 or more, so the division and
                  // remainder already taken are the plain non-negative ones; years past 9999 are
                  // rejected as well.
                  if (months < 12 || year > 9999)
                    throw EScriptError(seOutOfRange, "Invalid argument to date encode");
                  // A day such as 31 moved into a shorter month is cut to what DaysInMonth returns
                  // for that month.
                  const double date =
                      EncodeDate(year, month, std::min(d.Day, DaysInMonth(year, month)));
                  // Takes the magnitude of the fraction and puts it back on the far side of zero
                  // from the whole-day part, so the time of day is kept for negative dates as
                  // well.
                  const double time = std::fabs(a[0].F() - std::trunc(a[0].F()));
                  return Value::Float(date >= 0 ? date + time : date - time);
                });
  lib.AddNative("function FormatDateTime(Format: String; DateTime: TDateTime): String",
                [](TMachine&, TArgs& a) { return Value::Str(FormatDateTime(a[0].S(), a[1].F())); });
}

}  // namespace imp::pascal
