#include "rtl/DateTime.h"

#include <gtest/gtest.h>

#include <functional>

#include "rtl/Clock.h"
#include "rtl/Exception.h"

namespace imp {
namespace {

constexpr double kMSec = 1.0 / 86400000.0;

void ExpectConvertError(const std::function<void()>& call, const std::string& message) {
  try {
    call();
    ADD_FAILURE() << "nothing raised";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.what(), message);
  }
}

TEST(DateTime, EncodeDateCountsDaysFromDecember1899) {
  struct Case {
    const char* name;
    int y, m, d;
    double expected;
  };
  const Case cases[] = {
      {"day zero", 1899, 12, 30, 0},       {"1 January 1900", 1900, 1, 1, 2},
      {"leap day", 2000, 2, 29, 36585},    {"year 1", 1, 1, 1, -693593},
      {"last day", 9999, 12, 31, 2958465}, {"before day zero", 1899, 12, 29, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.expected);
    const TDateParts parts = DecodeDate(c.expected);
    EXPECT_EQ(parts.Year, c.y);
    EXPECT_EQ(parts.Month, c.m);
    EXPECT_EQ(parts.Day, c.d);
  }
}

TEST(DateTime, EncodeRejectsOutOfRangeParts) {
  for (const auto& [y, m, d] : {std::tuple{2001, 2, 29},
                                {1900, 2, 29},
                                {0, 1, 1},
                                {10000, 1, 1},
                                {2000, 13, 1},
                                {2000, 4, 31},
                                {2000, 1, 0}}) {
    SCOPED_TRACE(testing::Message() << y << "-" << m << "-" << d);
    ExpectConvertError([y = y, m = m, d = d] { EncodeDate(y, m, d); },
                       "Invalid argument to date encode");
  }
  for (const auto& [h, n, s, z] :
       {std::tuple{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << h << ":" << n << ":" << s << "." << z);
    ExpectConvertError([h = h, n = n, s = s, z = z] { EncodeTime(h, n, s, z); },
                       "Invalid argument to time encode");
  }
}

TEST(DateTime, DecodeHandlesNegativeValuesAndRoundsMilliseconds) {
  struct Case {
    const char* name;
    double value;
    int y, m, d, h, n, s, z;
  };
  const Case cases[] = {
      {"noon", 36585.5, 2000, 2, 29, 12, 0, 0, 0},
      {"negative: whole days by truncation, positive time", -1.25, 1899, 12, 29, 6, 0, 0, 0},
      {"negative fraction only", -0.5, 1899, 12, 30, 12, 0, 0, 0},
      {"millisecond", 1 + EncodeTime(10, 20, 30, 456), 1899, 12, 31, 10, 20, 30, 456},
      {"rounds into the next day", 1 + EncodeTime(23, 59, 59, 999) + 0.6 * kMSec, 1900, 1, 1, 0, 0,
       0, 0},
      {"keeps the last millisecond", 1 + EncodeTime(23, 59, 59, 999) + 0.4 * kMSec, 1899, 12, 31,
       23, 59, 59, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TDateParts date = DecodeDate(c.value);
    const TTimeParts time = DecodeTime(c.value);
    EXPECT_EQ((std::tuple{date.Year, date.Month, date.Day}), (std::tuple{c.y, c.m, c.d}));
    EXPECT_EQ((std::tuple{time.Hour, time.Minute, time.Second, time.MSec}),
              (std::tuple{c.h, c.n, c.s, c.z}));
  }
}

TEST(DateTime, DayOfWeekStartsOnSunday) {
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 6, 9)), 1);
  EXPECT_EQ(DayOfWeek(EncodeDate(2013, 3, 1) + 0.9), 6);
  EXPECT_EQ(DayOfWeek(0), 7);
  EXPECT_EQ(DayOfWeek(EncodeDate(1, 1, 1)), 2);
}

TEST(DateTime, DateOfAndTimeOfSplitAValue) {
  EXPECT_EQ(DateOf(36585.75), 36585);
  EXPECT_EQ(DateOf(-1.25), -1);
  EXPECT_DOUBLE_EQ(TimeOf(-1.25), 0.25);
  EXPECT_EQ(IncDay(36585, -365), 36220);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_FALSE(IsLeapYear(1900));
}

TEST(DateTime, StrToDateReadsInTheShortDateOrder) {
  struct Case {
    const char* name;
    const char* format;
    char separator;
    const char* text;
    double expected;  // -1e9: not a date
  };
  const double kBad = -1e9;
  const Case cases[] = {
      {"day month year", "dd/mm/yyyy", '/', "29/02/2000", EncodeDate(2000, 2, 29)},
      {"blanks between parts", "dd/mm/yyyy", '/', " 1 / 3 / 2013 ", EncodeDate(2013, 3, 1)},
      {"year 1", "dd/mm/yyyy", '/', "01/01/0001", EncodeDate(1, 1, 1)},
      {"month day year", "m/d/yy", '/', "03/01/2013", EncodeDate(2013, 3, 1)},
      {"year month day", "yyyy-mm-dd", '-', "2013-03-01", EncodeDate(2013, 3, 1)},
      {"year day month", "yyyy.dd.mm", '.', "2013.01.03", EncodeDate(2013, 3, 1)},
      {"no leap day", "dd/mm/yyyy", '/', "29/02/2001", kBad},
      {"other separator", "dd/mm/yyyy", '/', "01-03-2013", kBad},
      {"trailing text", "dd/mm/yyyy", '/', "01/03/2013x", kBad},
      {"time after the date", "dd/mm/yyyy", '/', "01/03/2013 10:00", kBad},
      {"empty", "dd/mm/yyyy", '/', "", kBad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFormatSettings fs;
    fs.ShortDateFormat = c.format;
    fs.DateSeparator = c.separator;
    TDateTime value = kBad;
    EXPECT_EQ(TryStrToDate(c.text, value, fs), c.expected != kBad);
    EXPECT_EQ(value, c.expected);
  }
}

TEST(DateTime, ShortYearsFollowTheClockAndTheCenturyWindow) {
  const TClockGuard clock = SetClockForTesting([] { return EncodeDate(2030, 7, 1); });
  struct Case {
    const char* name;
    int window;
    const char* text;
    double expected;
  };
  const Case cases[] = {
      {"missing year is this year", 50, "15/06", EncodeDate(2030, 6, 15)},
      {"inside the window", 50, "1/1/80", EncodeDate(1980, 1, 1)},
      {"wrapped into the next century", 50, "1/1/79", EncodeDate(2079, 1, 1)},
      {"window start", 50, "1/1/0", EncodeDate(2000, 1, 1)},
      {"no window: this century", 0, "1/1/99", EncodeDate(2099, 1, 1)},
      {"four digits are kept", 50, "1/1/0080", EncodeDate(80, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFormatSettings fs;
    fs.TwoDigitYearCenturyWindow = c.window;
    EXPECT_EQ(StrToDate(c.text, fs), c.expected);
  }
}

TEST(DateTime, StrToTimeReadsHoursMinutesAndAmPm) {
  struct Case {
    const char* name;
    const char* text;
    double expected;  // -1: not a time
  };
  const Case cases[] = {
      {"hours and minutes", "10:20", EncodeTime(10, 20, 0, 0)},
      {"seconds and milliseconds", "10:20:30.250", EncodeTime(10, 20, 30, 250)},
      {"pm after", "1:05 PM", EncodeTime(13, 5, 0, 0)},
      {"pm before", "pm 12:00", EncodeTime(12, 0, 0, 0)},
      {"twelve am is midnight", "12:00 am", 0},
      {"hour too large for pm", "13:00 pm", -1},
      {"hour alone", "10", -1},
      {"minute out of range", "10:60", -1},
      {"trailing text", "10:20x", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDateTime value = -1;
    EXPECT_EQ(TryStrToTime(c.text, value), c.expected != -1);
    EXPECT_EQ(value, c.expected);
  }
}

TEST(DateTime, StrToDateTimeTakesADateATimeOrBoth) {
  EXPECT_EQ(StrToDateTime("01/03/2013 10:20"), EncodeDate(2013, 3, 1) + EncodeTime(10, 20, 0, 0));
  EXPECT_EQ(StrToDateTime("01/03/2013"), EncodeDate(2013, 3, 1));
  EXPECT_EQ(StrToDateTime("10:20"), EncodeTime(10, 20, 0, 0));
  EXPECT_EQ(StrToDateTime("29/12/1899 06:00"), -1.25);
}

TEST(DateTime, ConversionErrorsNameTheText) {
  ExpectConvertError([] { StrToDate("31/02/2000"); }, "'31/02/2000' is not a valid date");
  ExpectConvertError([] { StrToTime("25:00"); }, "'25:00' is not a valid time");
  ExpectConvertError([] { StrToDateTime("01/03/2013 x"); },
                     "'01/03/2013 x' is not a valid date and time");
  ExpectConvertError([] { StrToDateTime("01/03/2013 10:20 x"); },
                     "'01/03/2013 10:20 x' is not a valid date and time");
}

TEST(DateTime, DateTextsRoundTrip) {
  for (const double date : {EncodeDate(1, 1, 1), EncodeDate(2000, 2, 29), EncodeDate(9999, 12, 31),
                            0.0, EncodeDate(1899, 12, 29)}) {
    SCOPED_TRACE(date);
    EXPECT_EQ(StrToDate(DateToStr(date)), date);
    // A date before day zero carries its time as a positive fraction.
    const double time = EncodeTime(23, 59, 58, 0);
    const double withTime = date >= 0 ? date + time : date - time;
    EXPECT_EQ(StrToDateTime(DateTimeToStr(withTime)), withTime);
  }
}

}  // namespace
}  // namespace imp
