#include "params/ZULDateTimePicker.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include "rtl/DateTime.h"

namespace imp {
namespace {

struct TFormatCase {
  const char* name;
  const char* long_time;
  const char* short_time;
};

TEST(ZULDateTimePicker, ShortTimeFormatDropsTheSecondsAndTheirSeparator) {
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
  EXPECT_NEAR(picker.DateTime(), EncodeDate(2024, 3, 5) + EncodeTime(15, 7, 9, 0), 1e-9);
}

TEST(ZULDateTimePicker, CoversTheZeroDateWithTheEmptyMask) {
  TZULDateTimePicker picker;
  picker.resize(120, 24);
  picker.show();
  picker.SetZeroDateisNull(true);
  picker.SetDateTime(0.75);  // the zero date with a time part
  auto* mask = picker.findChild<QWidget*>("EmptyDateMask");
  ASSERT_NE(mask, nullptr);
  EXPECT_TRUE(picker.ShowsEmptyDate());
  EXPECT_TRUE(mask->isVisible());
  EXPECT_EQ(mask->geometry(), QRect(2, 2, 98, 18));
  EXPECT_EQ(picker.DateTime(), 0.75);

  picker.SetDateTime(EncodeDate(2024, 1, 1));
  EXPECT_FALSE(mask->isVisible());
  picker.SetDateTime(-0.5);  // day -0 is still day 0
  EXPECT_TRUE(mask->isVisible());
  picker.SetKind(dtkTime);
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
  QTest::keyClick(&picker, Qt::Key_F4);
  QTRY_VERIFY(calendar->isVisible());
  EXPECT_EQ(calendar->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);
  calendar->window()->hide();
  picker.SetShowWeekNumbers(false);
  QTest::keyClick(&picker, Qt::Key_F4);
  QTRY_VERIFY(calendar->isVisible());
  EXPECT_EQ(calendar->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
  calendar->window()->hide();
}

}  // namespace
}  // namespace imp
