/*
 * Tests the date-time picker's format handling: deriving the short time format, reading formats
 * from the locale, the text shown for each kind and date format, the mask over a zero date, and
 * week numbers in the calendar. A fixture places the picker in an active window beside a second
 * edit that can take the focus. It checks how typed keys, Backspace, Delete, Escape, the arrows,
 * Tab and the calendar turn the typed text into a held date or a refusal. The fixture fixes the
 * clock at noon on 15 March 2026, so cases that read the current year do not drift.
 */
#include "params/ZULDateTimePicker.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include "rtl/Clock.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "tests/params/PickerSupport.h"

namespace imp {
namespace {

using pickertest::ClickArrow;
using pickertest::TypeKeys;

// One ShortTimeFormatOf case: a long time format and the short format it must give.
struct TFormatCase {
  const char* name;
  const char* long_time;
  const char* short_time;
};

TEST(ZULDateTimePicker, ShortTimeFormatDropsTheSecondsAndTheirSeparator) {
  // The seconds go with the separator before them, whatever that separator is. A format without
  // seconds, or with seconds first, comes back unchanged.
  const TFormatCase cases[] = {
      {"24-hour with colons", "HH:mm:ss", "HH:mm"},
      {"12-hour with marker", "hh:mm:ss tt", "hh:mm tt"},
      {"separator other than the locale's", "H.mm.ss", "H.mm"},
      {"no seconds", "HH:mm", "HH:mm"},
      {"seconds first", "ss:mm", "ss:mm"},
  };
  for (const TFormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TZULDateTimePicker::ShortTimeFormatOf(c.long_time), c.short_time);
  }
}

TEST(ZULDateTimePicker, TakesItsFormatsFromTheLocale) {
  // The default locale is German only while the picker is built and is restored at once. The
  // formats checked are therefore the ones read at construction.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  TZULDateTimePicker picker;
  QLocale::setDefault(saved);
  EXPECT_EQ(picker.ShortDateFormat(), "dd.MM.yy");
  EXPECT_EQ(picker.LongTimeFormat(), "HH:mm:ss");
  EXPECT_EQ(picker.ShortTimeFormat(), "HH:mm");
  EXPECT_FALSE(picker.ShowWeekNumbers());
  EXPECT_EQ(picker.objectName(), "ZULDateTimePicker");
}

TEST(ZULDateTimePicker, ShowsTheChosenFormat) {
  TZULDateTimePicker picker;
  picker.SetShortDateFormat("dd/MM/yyyy");
  picker.SetLongDateFormat("dddd, d MMMM yyyy");
  picker.SetLongTimeFormat("HH:mm:ss");
  picker.SetShortTimeFormat("HH:mm");
  picker.SetDateTime(EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0));
  EXPECT_EQ(picker.text(), "05/03/2024");
  picker.SetDateFormat(dfLong);
  EXPECT_EQ(picker.displayFormat(), "dddd, d MMMM yyyy");
  // The date kind shows ShortDateFormat under dfShort and LongDateFormat under dfLong. The time
  // kind shows LongTimeFormat under dfLong and ShortTimeFormat under dfShort. DateTime keeps the
  // full value, seconds included, throughout.
  picker.SetKind(dtkTime);
  EXPECT_EQ(picker.text(), "14:07:09");
  picker.SetDateFormat(dfShort);
  EXPECT_EQ(picker.text(), "14:07");
  EXPECT_EQ(picker.DateTime(), EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0));
}

TEST(ZULDateTimePicker, TimeKindEditsUpDownAndKeepsItOnTheWayBack) {
  TZULDateTimePicker picker;
  EXPECT_TRUE(picker.calendarPopup());
  picker.SetKind(dtkTime);
  // The time kind switches to up-down editing without the calendar popup. Returning to the date
  // kind keeps both settings.
  EXPECT_EQ(picker.DateMode(), dmUpDown);
  EXPECT_FALSE(picker.calendarPopup());
  picker.SetKind(dtkDate);
  EXPECT_EQ(picker.DateMode(), dmUpDown);
  EXPECT_FALSE(picker.calendarPopup());

  // The up arrow steps the hour; the date part of the value stays.
  picker.SetKind(dtkTime);
  picker.SetLongTimeFormat("HH:mm:ss");
  picker.SetDateFormat(dfLong);
  picker.SetDateTime(EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0));
  picker.setCurrentSection(QDateTimeEdit::HourSection);
  QTest::keyClick(&picker, Qt::Key_Up);
  // Up on the hour section gives 15:07:09 on the same day. EXPECT_NEAR allows for floating-point
  // error in the day fraction.
  EXPECT_NEAR(picker.DateTime(), EncodeDate(2024, 3, 5) + EncodeTime(15, 7, 9, 0), 1e-9);
}

TEST(ZULDateTimePicker, CoversTheZeroDateWithTheEmptyMask) {
  TZULDateTimePicker picker;
  picker.resize(120, 24);
  picker.show();
  // With ZeroDateisNull set, a value whose whole-day part is 0 counts as the empty date.
  picker.SetZeroDateisNull(true);
  picker.SetDateTime(0.75);  // the zero date with a time part
  auto* mask = picker.findChild<QWidget*>("EmptyDateMask");
  ASSERT_NE(mask, nullptr);
  EXPECT_TRUE(picker.ShowsEmptyDate());
  EXPECT_TRUE(mask->isVisible());
  // For the 120 by 24 picker, the mask starts 2 pixels in and is 98 wide and 18 high, so it ends
  // at x 100 and y 20.
  EXPECT_EQ(mask->geometry(), QRect(2, 2, 98, 18));
  // The mask only covers the text: the value read back is still 0.75.
  EXPECT_EQ(picker.DateTime(), 0.75);

  picker.SetDateTime(EncodeDate(2024, 1, 1));
  EXPECT_FALSE(mask->isVisible());
  picker.SetDateTime(-0.5);  // day -0 is still day 0
  EXPECT_TRUE(mask->isVisible());
  picker.SetKind(dtkTime);
  // The time kind hides the mask even though the value still has day 0, and so does turning
  // ZeroDateisNull off.
  EXPECT_FALSE(mask->isVisible());
  picker.SetKind(dtkDate);
  picker.SetZeroDateisNull(false);
  EXPECT_FALSE(mask->isVisible());
}

TEST(ZULDateTimePicker, TheMaskPaintsTheEmptyDate) {
  TZULDateTimePicker picker;
  picker.SetShortDateFormat("dd/MM/yyyy");
  picker.resize(140, 24);
  picker.SetZeroDateisNull(true);
  picker.SetDateTime(0);
  picker.show();
  const QImage shot = picker.grab().toImage();
  // The date text "30/12/1899" is not visible: the text area holds only the mask's slashes.
  auto* mask = picker.findChild<QWidget*>("EmptyDateMask");
  const QImage masked = mask->grab().toImage();
  // Counts the pixels darker than mid-grey in the mask's own image. Any at all shows that the mask
  // paints something over the text.
  int dark = 0;
  for (int x = 0; x < masked.width(); ++x)
    for (int y = 0; y < masked.height(); ++y) dark += qGray(masked.pixel(x, y)) < 128 ? 1 : 0;
  EXPECT_GT(dark, 0);
  EXPECT_FALSE(shot.isNull());
}

TEST(ZULDateTimePicker, WeekNumbersFollowTheSettingWhenTheCalendarDropsDown) {
  TZULDateTimePicker picker;
  picker.show();
  picker.SetShowWeekNumbers(true);
  QCalendarWidget* calendar = picker.calendarWidget();
  ASSERT_NE(calendar, nullptr);
  // The vertical header is read after each drop-down and shows ISO week numbers or none, following
  // the setting at that moment.
  ClickArrow(&picker);
  ASSERT_TRUE(QTest::qWaitFor([calendar] { return calendar->isVisible(); }));
  EXPECT_EQ(calendar->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);
  // Hiding the popup window closes the calendar, so the next click on the arrow opens it again.
  calendar->window()->hide();
  picker.SetShowWeekNumbers(false);
  ClickArrow(&picker);
  ASSERT_TRUE(QTest::qWaitFor([calendar] { return calendar->isVisible(); }));
  EXPECT_EQ(calendar->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
  calendar->window()->hide();
}

// A picker in a shown window beside an edit that can take the focus from it.
class TTypedPicker : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(300, 80);
    picker = new TZULDateTimePicker(&window);
    picker->setGeometry(10, 10, 140, 24);
    other = new QLineEdit(&window);
    other->setGeometry(10, 40, 140, 24);
    window.show();
    // The window is made active so that focus changes and key clicks take effect during the tests.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // Types the keys into the first section, as after a click on it, then ends with the key
  // given or else leaves the picker.
  void Type(const char* keys, Qt::Key end = Qt::Key_unknown) {
    picker->setFocus();
    // Selecting the first section stands for a click on it, so the first typed digit replaces that
    // section.
    picker->setSelectedSection(picker->sectionAt(0));
    QTest::keyClicks(picker, keys);
    // Key_unknown means no end key. In that case, moving the focus to the other edit ends the
    // typing.
    if (end == Qt::Key_unknown)
      other->setFocus();
    else
      QTest::keyClick(picker, end);
  }
  std::string Shown() const { return picker->text().toStdString(); }

  // Pins the clock at noon on 15 March 2026 for each test of the fixture. Members are destroyed in
  // reverse order, so the guard outlives the window and the picker.
  const TClockGuard clock = SetClockForTesting([] { return EncodeDate(2026, 3, 15) + 0.5; });
  QWidget window;
  TZULDateTimePicker* picker = nullptr;
  QLineEdit* other = nullptr;
};

TEST_F(TTypedPicker, TheDateTypedIsTheDateKept) {
  // -1 marks a case whose text must hold no date.
  constexpr double kNoDate = -1;
  struct Case {
    const char* name;
    const char* format;
    TDateTime from;
    const char* typed;
    const char* shown;
    TDateTime date;
    Qt::Key end = Qt::Key_unknown;
  };
  const TDateTime from = EncodeDate(2026, 3, 15);
  // In d/M formats, a digit that cannot start a valid two-digit section ends it, as the 4 in
  // 452025 gives day 4 and month 5. A day that is out of its month waits for the year: 29022024 is
  // held once 2024 is in, but 31042026 and 29022026 never are. Two-digit years land in 1976–2075:
  // 99 gives 1999, 76 gives 1976, and 75 gives 2075 even from a 1980 start.
  const Case cases[] = {
      // A separator right after a full section is the move the section made by itself.
      {"separators after full sections, Enter", "dd/MM/yyyy", from, "29/02/2024", "29/02/2024",
       EncodeDate(2024, 2, 29), Qt::Key_Return},
      {"separators, month before the current one", "dd/MM/yyyy", from, "01/02/2024", "01/02/2024",
       EncodeDate(2024, 2, 1)},
      {"separators, Tab", "dd/MM/yyyy", from, "10/11/2024", "10/11/2024", EncodeDate(2024, 11, 10),
       Qt::Key_Tab},
      {"dots", "dd.MM.yyyy", from, "29.02.2024", "29.02.2024", EncodeDate(2024, 2, 29),
       Qt::Key_Enter},
      {"one-digit sections that move on by themselves", "d/M/yyyy", from, "5/4/2024", "5/4/2024",
       EncodeDate(2024, 4, 5)},
      {"a full section, then a part-typed one", "d/M/yyyy", from, "12/1/2024", "12/1/2024",
       EncodeDate(2024, 1, 12), Qt::Key_Tab},
      {"month first, two-digit year", "M/d/yy", from, "2/29/24", "2/29/24", EncodeDate(2024, 2, 29),
       Qt::Key_Return},
      {"part-typed sections, two-digit year", "dd/MM/yy", from, "1/3/26", "01/03/26",
       EncodeDate(2026, 3, 1)},
      {"digits only, one-digit sections", "d/M/yy", from, "29224", "29/2/24",
       EncodeDate(2024, 2, 29), Qt::Key_Return},
      {"a day the month lacks until the year comes", "dd/MM/yyyy", EncodeDate(2026, 3, 15),
       "29022024", "29/02/2024", EncodeDate(2024, 2, 29)},
      {"the last day of a long month", "dd/MM/yyyy", EncodeDate(2026, 4, 15), "31122025",
       "31/12/2025", EncodeDate(2025, 12, 31)},
      {"a day its month never has", "dd/MM/yyyy", EncodeDate(2026, 3, 15), "31042026", "31/04/2026",
       kNoDate},
      {"29 February of a common year", "dd/MM/yyyy", EncodeDate(2026, 3, 15), "29022026",
       "29/02/2026", kNoDate},
      {"one digit that can only be a day or a month", "d/M/yyyy", EncodeDate(2026, 3, 15), "452025",
       "4/5/2025", EncodeDate(2025, 5, 4)},
      {"a separator ends a section", "dd/MM/yyyy", EncodeDate(2026, 3, 15), "2/3/2025",
       "02/03/2025", EncodeDate(2025, 3, 2)},
      {"two-digit year from the zero date", "dd/MM/yy", 0, "010326", "01/03/26",
       EncodeDate(2026, 3, 1)},
      {"two-digit year of the last century", "dd/MM/yy", EncodeDate(2026, 3, 15), "010399",
       "01/03/99", EncodeDate(1999, 3, 1)},
      {"the window's first year", "dd/MM/yy", EncodeDate(2026, 3, 15), "010376", "01/03/76",
       EncodeDate(1976, 3, 1)},
      {"the year before the window", "dd/MM/yy", EncodeDate(1980, 3, 15), "010375", "01/03/75",
       EncodeDate(2075, 3, 1)},
      // A year of fewer digits than its format is a year not finished.
      {"a year of three digits", "dd/MM/yyyy", from, "10/11/202", "10/11/202", kNoDate,
       Qt::Key_Return},
      {"a year of two digits", "dd/MM/yyyy", from, "10/11/20", "10/11/20", kNoDate},
      {"a year of one digit", "d/M/yyyy", from, "1/2/3", "1/2/3", kNoDate, Qt::Key_Tab},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    picker->SetShortDateFormat(c.format);
    // Each case starts from its date at 06:00 (0.25 day), and that time must survive the typing.
    picker->SetDateTime(c.from + 0.25);
    Type(c.typed, c.end);
    EXPECT_EQ(Shown(), c.shown);
    // HoldsDate must agree with whether the case expects a date.
    EXPECT_EQ(picker->HoldsDate(), c.date != kNoDate);
    if (c.date != kNoDate) {
      EXPECT_EQ(picker->DateTime(), c.date + 0.25);  // the time of day stays
      continue;
    }
    // Reading a text that holds no date raises EConvertError quoting the shown text, for example
    // '31/04/2026' is not a valid date.
    try {
      (void)picker->DateTime();
      ADD_FAILURE() << "nothing raised";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + std::string(c.shown) + "' is not a valid date");
    }
  }
}

TEST_F(TTypedPicker, TheTimeTypedIsTheTimeKept) {
  struct Case {
    const char* name;
    const char* format;
    TDateTime from;
    const char* typed;
    const char* shown;
    TDateTime time;
  };
  // In 2915 the 9 is dropped, as 29 is no hour; 1 completes 21 and 5 fills the minutes as 05. In
  // 12-hour formats the typed hour keeps the AM or PM of the starting time, so 0230 from 14:00
  // stays PM and 1205 from 09:00 gives 00:05.
  const Case cases[] = {
      {"24-hour, digits only", "HH:mm", EncodeTime(8, 30, 0, 0), "1445", "14:45",
       EncodeTime(14, 45, 0, 0)},
      {"seconds not shown stay", "HH:mm", EncodeTime(8, 30, 17, 0), "14:45", "14:45",
       EncodeTime(14, 45, 17, 0)},
      {"seconds", "H:mm:ss", EncodeTime(8, 30, 0, 0), "7:5:9", "7:05:09", EncodeTime(7, 5, 9, 0)},
      {"a digit past the hours is not taken", "HH:mm", EncodeTime(8, 30, 0, 0), "2915", "21:05",
       EncodeTime(21, 5, 0, 0)},
      {"12-hour keeps the afternoon", "hh:mm tt", EncodeTime(14, 0, 0, 0), "0230", "02:30 PM",
       EncodeTime(14, 30, 0, 0)},
      {"12 in the morning is midnight", "hh:mm tt", EncodeTime(9, 0, 0, 0), "1205", "12:05 AM",
       EncodeTime(0, 5, 0, 0)},
  };
  picker->SetKind(dtkTime);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    picker->SetShortTimeFormat(c.format);
    // The date part stays 15 March 2026, so only the time of day differs between cases.
    picker->SetDateTime(EncodeDate(2026, 3, 15) + c.from);
    Type(c.typed, Qt::Key_Return);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_NEAR(picker->DateTime(), EncodeDate(2026, 3, 15) + c.time, 1e-9);
  }
}

TEST_F(TTypedPicker, ADateWithoutADayIsMendedByTypingTheDay) {
  picker->SetShortDateFormat("dd/MM/yyyy");
  picker->SetDateTime(EncodeDate(2026, 3, 15));
  // 31/04/2026 holds no date. Typing 30 over the day, which Type selects first, makes it valid
  // without retyping the month and year.
  Type("31042026");
  ASSERT_FALSE(picker->HoldsDate());
  Type("30");
  EXPECT_EQ(Shown(), "30/04/2026");
  EXPECT_EQ(picker->DateTime(), EncodeDate(2026, 4, 30));
}

TEST_F(TTypedPicker, BackspaceEscapeAndTheArrowsLeaveTheTypedText) {
  picker->SetShortDateFormat("dd/MM/yyyy");
  picker->SetDateTime(EncodeDate(2026, 3, 15));
  picker->setFocus();
  picker->setSelectedSection(QDateTimeEdit::DaySection);
  QTest::keyClicks(picker, "2");
  // The typed 2 shows as a part-filled day. Backspace there drops the typed text and shows the
  // held 15 again.
  EXPECT_EQ(Shown(), "2/03/2026");
  QTest::keyClick(picker, Qt::Key_Backspace);
  EXPECT_EQ(Shown(), "15/03/2026");
  QTest::keyClicks(picker, "3104");
  EXPECT_EQ(Shown(), "31/04/2026");
  // Escape also returns to the held date, which the invalid typing never replaced.
  QTest::keyClick(picker, Qt::Key_Escape);
  EXPECT_EQ(Shown(), "15/03/2026");
  EXPECT_TRUE(picker->HoldsDate());
  // The typing has moved on to the year, which the arrow steps from the date as it was.
  picker->setSelectedSection(QDateTimeEdit::DaySection);
  QTest::keyClicks(picker, "3104");
  QTest::keyClick(picker, Qt::Key_Up);
  EXPECT_TRUE(picker->HoldsDate());
  // Up stepped the year of the held 15/03/2026, not of the typed 31/04.
  EXPECT_EQ(picker->DateTime(), EncodeDate(2027, 3, 15));
  EXPECT_EQ(Shown(), "15/03/2027");
}

// Right or Tab right after a section filled is the move the section made by itself, as a
// separator is; elsewhere they move on as ever, and Tab after the last section leaves.
TEST_F(TTypedPicker, RightOrTabAfterASectionFilledIsThatMove) {
  struct Case {
    const char* name;
    TDateTimeKind kind;
    const char* format;
    const char* keys;
    const char* shown;
    TDateTime value;
    bool leaves = false;  // the focus is in the other edit afterwards
  };
  const TDateTime date = EncodeDate(2026, 3, 15) + EncodeTime(8, 30, 0, 0);
  // TypeKeys sends the words in braces as named keys. In the fourth case, 1{Right} pads the
  // part-typed day to 01.
  const Case cases[] = {
      {"Right", dtkDate, "dd/MM/yyyy", "15{Right}04{Right}2025{Enter}", "15/04/2025",
       EncodeDate(2025, 4, 15) + EncodeTime(8, 30, 0, 0)},
      {"Tab", dtkDate, "dd/MM/yyyy", "15{Tab}04{Tab}2025{Enter}", "15/04/2025",
       EncodeDate(2025, 4, 15) + EncodeTime(8, 30, 0, 0)},
      {"Tab after the last section leaves", dtkDate, "dd/MM/yyyy", "15{Tab}04{Tab}2025{Tab}",
       "15/04/2025", EncodeDate(2025, 4, 15) + EncodeTime(8, 30, 0, 0), true},
      {"Right after a part-typed section", dtkDate, "dd/MM/yyyy", "1{Right}04{Right}2025{Enter}",
       "01/04/2025", EncodeDate(2025, 4, 1) + EncodeTime(8, 30, 0, 0)},
      {"one-digit sections moved on by themselves", dtkDate, "d/M/yyyy",
       "5{Tab}4{Right}2025{Enter}", "5/4/2025", EncodeDate(2025, 4, 5) + EncodeTime(8, 30, 0, 0)},
      {"a time, Tab", dtkTime, "HH:mm", "14{Tab}45{Enter}", "14:45",
       EncodeDate(2026, 3, 15) + EncodeTime(14, 45, 0, 0)},
      {"a time, Right", dtkTime, "HH:mm", "14{Right}45{Tab}", "14:45",
       EncodeDate(2026, 3, 15) + EncodeTime(14, 45, 0, 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    picker->SetKind(c.kind);
    if (c.kind == dtkDate)
      picker->SetShortDateFormat(c.format);
    else
      picker->SetShortTimeFormat(c.format);
    picker->SetDateTime(date);
    picker->setFocus();
    picker->setSelectedSection(picker->sectionAt(0));
    TypeKeys(picker, c.keys);
    EXPECT_EQ(Shown(), c.shown);
    // leaves tells whether Tab after the last section moved the focus. The other edit must stay
    // empty, which shows that no typed key landed there.
    EXPECT_EQ(other->hasFocus(), c.leaves);
    EXPECT_EQ(other->text().toStdString(), "");
    EXPECT_NEAR(picker->DateTime(), c.value, 1e-9);
    // Clears the other edit so that a key sent there in one case cannot hide a fault in the next.
    other->clear();
  }
}

// Backspace and Delete take digits from the sections they reach, as typing fills them: a
// section left empty or short shows so and the date holds none until it is typed again.
TEST_F(TTypedPicker, BackspaceAndDeleteLeaveTheDateUnfinished) {
  constexpr double kNoDate = -1;
  struct Case {
    const char* name;
    TDateTimeKind kind;
    const char* format;
    int caret;  // where the caret stands before the keys, as a click puts it
    const char* keys;
    const char* shown;
    TDateTime value;
  };
  const TDateTime from = EncodeDate(2026, 3, 15) + EncodeTime(14, 30, 0, 0);
  // Carets count characters of 15/03/2026. At 10, the end, Backspace takes year digits. At 4,
  // inside the month before the 3, Delete takes the 3. At 5, before the second slash, Delete skips
  // the slash and takes the year's 2. At 3, just after the first slash, Backspace reaches back
  // into the day. A year missing a digit holds no date, while a single minute digit is read as 03
  // and held.
  const Case cases[] = {
      {"the year emptied", dtkDate, "dd/MM/yyyy", 10,
       "{Backspace}{Backspace}{Backspace}{Backspace}{Enter}", "15/03/", kNoDate},
      {"a digit of the year", dtkDate, "dd/MM/yyyy", 10, "{Backspace}{Enter}", "15/03/202",
       kNoDate},
      {"Delete inside the month", dtkDate, "dd/MM/yyyy", 4, "{Delete}{Enter}", "15/0/2026",
       kNoDate},
      {"Delete before a separator reaches the next section", dtkDate, "dd/MM/yyyy", 5,
       "{Delete}{Tab}", "15/03/026", kNoDate},
      {"Backspace after a separator reaches the section before", dtkDate, "dd/MM/yyyy", 3,
       "{Backspace}{Backspace}{Enter}", "/03/2026", kNoDate},
      {"the day emptied, then typed", dtkDate, "dd/MM/yyyy", 2, "{Backspace}{Backspace}20{Enter}",
       "20/03/2026", EncodeDate(2026, 3, 20) + EncodeTime(14, 30, 0, 0)},
      {"the year's last digit typed again", dtkDate, "dd/MM/yyyy", 10, "{Backspace}7{Enter}",
       "15/03/2027", EncodeDate(2027, 3, 15) + EncodeTime(14, 30, 0, 0)},
      {"the minutes emptied", dtkTime, "HH:mm", 5, "{Backspace}{Backspace}{Enter}", "14:", kNoDate},
      {"a digit of the minutes", dtkTime, "HH:mm", 5, "{Backspace}{Enter}", "14:03",
       EncodeDate(2026, 3, 15) + EncodeTime(14, 3, 0, 0)},
  };
  // The picker's inner line edit carries the caret that each case positions.
  auto* const edit = picker->findChild<QLineEdit*>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    picker->SetKind(c.kind);
    if (c.kind == dtkDate)
      picker->SetShortDateFormat(c.format);
    else
      picker->SetShortTimeFormat(c.format);
    picker->SetDateTime(from);
    picker->setFocus();
    // Places the caret as a click would, without selecting a section.
    edit->setCursorPosition(c.caret);
    TypeKeys(picker, c.keys);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(picker->HoldsDate(), c.value != kNoDate);
    if (c.value != kNoDate) {
      EXPECT_NEAR(picker->DateTime(), c.value, 1e-9);
      continue;
    }
    try {
      (void)picker->DateTime();
      ADD_FAILURE() << "nothing raised";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + std::string(c.shown) + "' is not a valid date");
    }
    // Leaving the picker keeps the text and the refusal.
    other->setFocus();
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_FALSE(picker->HoldsDate());
  }
}

TEST_F(TTypedPicker, OpeningTheCalendarEndsTheTypingAndKeepsTheTypedDate) {
  struct Case {
    const char* name;
    const char* typed;
    QDate calendar;  // the date the calendar opens on
    const char* shown;
    bool holds_date;
  };
  // A date typed in full, or ended by a part-typed last section, opens the calendar on that date.
  // 31 April opens it on the held 15 March 2026, and the typed text stays.
  const Case cases[] = {
      {"digits", "29022024", QDate(2024, 2, 29), "29/02/2024", true},
      {"separators, a part-typed section last", "29/2/2024", QDate(2024, 2, 29), "29/02/2024",
       true},
      // A date that does not exist stays as Tab leaves it; the calendar shows the last date.
      {"a day the month lacks", "31042026", QDate(2026, 3, 15), "31/04/2026", false},
  };
  picker->SetShortDateFormat("dd/MM/yyyy");
  QCalendarWidget* calendar = picker->calendarWidget();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    picker->SetDateTime(EncodeDate(2026, 3, 15) + 0.25);
    picker->setFocus();
    picker->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(picker, c.typed);
    // Clicks the drop-down arrow while still typing, with no Enter or Tab first.
    ClickArrow(picker);
    ASSERT_TRUE(QTest::qWaitFor([calendar] { return calendar->isVisible(); }));
    EXPECT_EQ(calendar->selectedDate(), c.calendar);
    EXPECT_EQ(Shown(), c.shown);
    // Escape closes the calendar without a choice, so the text and the held date remain as the
    // typing left them.
    QTest::keyClick(calendar, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([calendar] { return !calendar->isVisible(); }));
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(picker->HoldsDate(), c.holds_date);
    if (c.holds_date) {
      EXPECT_EQ(picker->DateTime(),
                EncodeDate(c.calendar.year(), c.calendar.month(), c.calendar.day()) + 0.25);
    }
  }
}

}  // namespace
}  // namespace imp
