#pragma once
// TZULDateTimePicker: the date and time picker of the parameter dialog. Four display formats
// taken from the locale (in the locale's picture syntax: d M y h H m s t), an empty mask over
// the zero date, week numbers in the drop-down calendar, up-down editing for times. Digits
// typed into a numeric date or time are kept as typed until the typing ends; only the whole
// date is checked. Window thread only.
#include <QColor>
#include <QDateTimeEdit>
#include <map>
#include <string>
#include <vector>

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

  // The value in days since 30 December 1899; EConvertError "'%s' is not a valid date"
  // while the typed text holds no date (31/04/2026).
  TDateTime DateTime() const;
  void SetDateTime(TDateTime value);
  TDateTime Date() const { return DateOf(DateTime()); }
  TDateTime Time() const { return TimeOf(DateTime()); }

  // The display format that the kind and the short/long choice select (picture syntax).
  std::string ActiveFormat() const;
  // Whether the empty mask covers the value now.
  bool ShowsEmptyDate() const;
  // False while the text shows a typed date that does not exist.
  bool HoldsDate() const;

  // The locale's short time format: the long one without its seconds and their separator.
  static std::string ShortTimeFormatOf(const std::string& long_time_format);
  // A picture-syntax format as a Qt display format.
  static QString ToQtFormat(const std::string& picture);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // A press on the calendar's arrow ends the typing before the calendar takes the date.
  void mousePressEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void stepBy(int steps) override;
  // The typed text stands while it is shown; the platform would cut its day to the month.
  QValidator::State validate(QString& text, int& pos) const override;
  void fixup(QString& text) const override;
  QString textFromDateTime(const QDateTime& value) const override;

 private:
  // One section of a numeric date or time format: 'd', 'M', 'y', 'H' (24-hour), 'h'
  // (12-hour), 'm', 's' or 'a' (the AM/PM marker, never typed) with its letter count, or a
  // literal text (kind 0).
  struct TSectionToken {
    char kind = 0;
    int width = 0;
    QString literal;
  };
  using TTokens = std::vector<TSectionToken>;
  // The sections being typed: the date's and the time's parts as typed, the section that
  // takes the next digit and the digits it has taken so far.
  struct TTyped {
    int day = 0, month = 0, year = 0;
    int hour = 0, minute = 0, second = 0;
    int token = -1;
    QString digits;
    int before = 0;  // the section's number before its first digit
    // The section was reached by filling the one before it: a separator, Right or Tab typed
    // now is that move, not another one.
    bool moved_on = false;
    // The section's digits are what Backspace or Delete left of its shown text: none left
    // shows it empty instead of the number it had.
    bool erased = false;
    // Sections left showing no number of their own (emptied, a year of fewer digits than
    // its format, a day or month 0), by kind: their text stands and the date holds none.
    std::map<char, QString> unfinished;
  };
  // The display format's sections when it is a date or a time of numbers only, else empty.
  TTokens NumericTokens() const;
  // Starts typing from what is shown, in the section of the caret.
  void StartTyping(const TTokens& tokens);
  void TypeDigit(const TTokens& tokens, int digit);
  // Backspace takes back the last digit typed into the section.
  void EraseDigit(const TTokens& tokens);
  // Backspace or Delete on the shown text: the sections they reach keep what is left of
  // their digits, and the typing goes on in the first of them.
  void EraseShown(const TTokens& tokens, bool backward);
  // The section being left keeps its text when that is no number of its own.
  void LeaveSection(const TTokens& tokens);
  // The text a section shows while typing.
  QString SectionText(const TSectionToken& token, bool current) const;
  int& TypedPart(char kind);
  void SetTypedPart(const TSectionToken& token, int number);
  // False when no section lies that way.
  bool MoveTyping(const TTokens& tokens, int step);
  // Whether the key's text is the literal at index.
  static bool IsSeparatorAt(const TTokens& tokens, int index, const QString& text);
  void ShowTyping(const TTokens& tokens);
  // The typed date kept: the value when it exists, else the text stays and holds no date.
  void EndTyping();
  // Back to the value's own text.
  void DropTyping();
  // The value with the typed sections, invalid when the typed date does not exist.
  QDateTime TypedValue() const;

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
  TTyped typed_;
  bool typing_ = false;
  // The text shown in place of the value's while digits are typed or a typed date does not
  // exist, and the platform's value under it.
  QString pending_text_;
  QDateTime pending_under_;
};

}  // namespace imp
