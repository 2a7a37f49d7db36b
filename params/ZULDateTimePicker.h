#pragma once
// TZULDateTimePicker: the date and time picker of the parameter dialog. Four display formats
// taken from the locale (in the locale's picture syntax: d M y h H m s t), an empty mask over
// the zero date, week numbers in the drop-down calendar, up-down editing for times.
// Window thread only.
#include <QColor>
#include <QDateTimeEdit>
#include <string>

#include "rtl/DateTime.h"

namespace imp {

enum TDTDateFormat { dfShort, dfLong };
enum TDateTimeKind { dtkDate, dtkTime };
enum TDTDateMode { dmComboBox, dmUpDown };

class TZULDateTimePicker : public QDateTimeEdit {
  Q_OBJECT

 public:
  explicit TZULDateTimePicker(QWidget* parent = nullptr);

  TDTDateFormat DateFormat() const { return date_format_; }
  void SetDateFormat(TDTDateFormat value);
  TDateTimeKind Kind() const { return kind_; }
  void SetKind(TDateTimeKind value);
  TDTDateMode DateMode() const { return date_mode_; }
  void SetDateMode(TDTDateMode value);
  const std::string& LongDateFormat() const { return FLongDateFormat; }
  void SetLongDateFormat(const std::string& value);
  const std::string& LongTimeFormat() const { return FLongTimeFormat; }
  void SetLongTimeFormat(const std::string& value);
  const std::string& ShortDateFormat() const { return FShortDateFormat; }
  void SetShortDateFormat(const std::string& value);
  const std::string& ShortTimeFormat() const { return FShortTimeFormat; }
  void SetShortTimeFormat(const std::string& value);
  QColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(const QColor& value);
  bool ZeroDateisNull() const { return FZeroDateisNull; }
  void SetZeroDateisNull(bool value);
  bool ShowWeekNumbers() const { return FShowWeekNumbers; }
  void SetShowWeekNumbers(bool value) { FShowWeekNumbers = value; }

  // The value in days since 30 December 1899.
  TDateTime DateTime() const;
  void SetDateTime(TDateTime value);
  TDateTime Date() const { return DateOf(DateTime()); }
  TDateTime Time() const { return TimeOf(DateTime()); }

  // The display format that the kind and the short/long choice select (picture syntax).
  std::string ActiveFormat() const;
  // Whether the empty mask covers the value now.
  bool ShowsEmptyDate() const;

  // The locale's short time format: the long one without its seconds and their separator.
  static std::string ShortTimeFormatOf(const std::string& long_time_format);
  // A picture-syntax format as a Qt display format.
  static QString ToQtFormat(const std::string& picture);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What recreating the window did: the display format and the editing mode again.
  void RecreateWnd();
  void UpdateMask();
  void PrepareCalendar();
  void ShowValue();
  void DisplayChanged(const QDateTime& shown);

  std::string FLongDateFormat;
  std::string FLongTimeFormat;
  std::string FShortDateFormat;
  std::string FShortTimeFormat;
  QColor FBorderColor;
  bool FZeroDateisNull = false;
  bool FShowWeekNumbers = false;
  TDTDateFormat date_format_ = dfShort;
  TDateTimeKind kind_ = dtkDate;
  TDTDateMode date_mode_ = dmComboBox;
  QWidget* mask_ = nullptr;  // paints the empty date over the zero date
  // The whole value: the display shows only the sections of its format, which may leave
  // out the time or the date.
  QDateTime value_;
  bool syncing_ = false;
};

}  // namespace imp
