/*
 * A date and time edit that keeps the whole value in value_ as a UTC QDateTime, while the display
 * shows only the sections of the active format. TDateTime day counts convert to and from it
 * through the 30 December 1899 epoch. Four picture-syntax formats start from the locale via
 * PictureFromQt. RecreateWnd applies the active one through ToQtFormat; setters that change a
 * format, the kind, the mode or the border colour call it. Typed digits are held in pending_text_
 * over pending_under_, and validate, fixup and textFromDateTime keep that text shown. syncing_
 * marks changes made by the code itself, so that DisplayChanged does not take them as user edits.
 */
#include "params/ZULDateTimePicker.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "rtl/Exception.h"
#include "rtl/ResFmt.h"

namespace imp {
namespace {

// These fallbacks are used when the locale's format turns into an empty picture.
constexpr const char* kDefaultShortDate = "M/dd/yyyy";
constexpr const char* kDefaultLongDate = "MMM dd, yyyy";
constexpr const char* kDefaultTime = "hh:mm:ss tt";
// The mask paints this text over the zero date.
constexpr const char* kEmptyDate = "   /   /   ";

// TDateTime 0 is this day at midnight.
const QDate kZeroDate(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

// The number of times c repeats from position i.
qsizetype RunLength(const QString& s, qsizetype i) {
  // For example, "yyyy" at 0 gives 4 and "dd/" at 0 gives 2.
  qsizetype n = 1;
  while (i + n < s.size() && s[i + n] == s[i]) ++n;
  return n;
}

// The position after the quoted literal that starts at i (the end of the text when the
// quote is not closed).
qsizetype QuoteEnd(const QString& s, qsizetype i) {
  // For example, "'at' h" at 0 finds the quote at 3 and returns 4.
  const qsizetype end = s.indexOf('\'', i + 1);
  return end < 0 ? s.size() : end + 1;
}

// A Qt display format in the locale's picture syntax: "h" without AM/PM is a 24-hour hour
// there ("H"), the AM/PM marker is "tt", and Qt's time zone and milliseconds are dropped.
std::string PictureFromQt(const QString& qt) {
  const bool ampm = qt.contains("AP", Qt::CaseInsensitive) || qt.contains('A') || qt.contains('a');
  QString out;
  for (qsizetype i = 0; i < qt.size();) {
    const QChar c = qt[i];
    if (c == '\'') {
      const qsizetype stop = QuoteEnd(qt, i);
      out += qt.mid(i, stop - i);
      i = stop;
      continue;
    }
    const qsizetype n = RunLength(qt, i);
    if (c == 'h') {
      out += QString(n, ampm ? 'h' : 'H');
    } else if (c == 'A' || c == 'a') {
      out += "tt";
      // For "AP" the run of 'A' is 1. The extra step skips the 'P' as well, so the pair becomes a
      // single "tt".
      if (i + n < qt.size() && (qt[i + n] == 'P' || qt[i + n] == 'p')) ++i;
    } else if (c == 't' || c == 'z') {
      while (out.endsWith(' ')) out.chop(1);
    } else {
      out += qt.mid(i, n);
    }
    i += n;
  }
  return out.trimmed().toStdString();
}

std::string LocaleFormat(const QString& qt, const char* fallback) {
  const std::string picture = PictureFromQt(qt);
  return picture.empty() ? fallback : picture;
}

QDateTime ToQDateTime(TDateTime value) {
  const double days = std::trunc(value);
  // The fraction's magnitude becomes milliseconds. For 0.25 that is 21600000, or 06:00; -1.25
  // gives 29 December 1899 at 06:00.
  const auto ms = static_cast<qint64>(std::llround(std::fabs(value - days) * kMsPerDay));
  QDateTime result(kZeroDate.addDays(static_cast<qint64>(days)), QTime(0, 0), Qt::UTC);
  // A fraction that rounds up to a whole day stays at the last millisecond of its own day instead
  // of rolling into the next day.
  return result.addMSecs(std::min<qint64>(ms, 86399999));
}

TDateTime FromQDateTime(const QDateTime& value) {
  const auto days = static_cast<double>(kZeroDate.daysTo(value.date()));
  const double time = value.time().msecsSinceStartOfDay() / kMsPerDay;
  // For negative days the time is subtracted, so 29 December 1899 at 06:00 gives -1 - 0.25 =
  // -1.25, the inverse of ToQDateTime.
  return days >= 0 ? days + time : days - time;
}

// Covers the zero date with the empty mask; mouse clicks go through to the picker.
class TEmptyDateMask : public QWidget {
 public:
  explicit TEmptyDateMask(QWidget* parent) : QWidget(parent) {
    setObjectName("EmptyDateMask");
    // Clicks pass through the mask to the picker beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().color(QPalette::Text));
    // The base fill hides the zero date's own text.
    painter.drawText(rect().adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, kEmptyDate);
  }
};

}  // namespace

TZULDateTimePicker::TZULDateTimePicker(QWidget* parent) : QDateTimeEdit(parent) {
  setObjectName("ZULDateTimePicker");
  // UTC keeps day counts free of local time shifts.
  setTimeSpec(Qt::UTC);
  setMinimumDateTime(QDateTime(QDate(100, 1, 1), QTime(0, 0), Qt::UTC));
  setMaximumDateTime(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC));
  FBorderColor = palette().color(QPalette::Base);
  const QLocale locale;
  FShortDateFormat = LocaleFormat(locale.dateFormat(QLocale::ShortFormat), kDefaultShortDate);
  FLongDateFormat = LocaleFormat(locale.dateFormat(QLocale::LongFormat), kDefaultLongDate);
  FLongTimeFormat = LocaleFormat(locale.timeFormat(QLocale::LongFormat), kDefaultTime);
  // The short time format is always derived from the long one, never taken from the locale.
  FShortTimeFormat = ShortTimeFormatOf(FLongTimeFormat);
  FShowWeekNumbers = false;
  // The mask must exist before RecreateWnd calls UpdateMask.
  mask_ = new TEmptyDateMask(this);
  // This filter sees clicks into the text, which end typing.
  lineEdit()->installEventFilter(this);
  // The starting value is the zero date.
  value_ = ToQDateTime(0);
  connect(this, &QDateTimeEdit::dateTimeChanged, this,
          [this](const QDateTime& shown) { DisplayChanged(shown); });
  RecreateWnd();
}

std::string TZULDateTimePicker::ShortTimeFormatOf(const std::string& long_time_format) {
  std::string result = long_time_format;
  const std::size_t p = result.find('s');
  // Only the character just before the first 's' is removed, then every 's'. For example,
  // "hh:mm:ss tt" becomes "hh:mmss tt" and then "hh:mm tt". When the format starts with 's' or has
  // none, it is returned unchanged.
  if (p != std::string::npos && p > 0) result.erase(p - 1, 1);
  if (p != std::string::npos && p > 0) std::erase(result, 's');
  return result;
}

QString TZULDateTimePicker::ToQtFormat(const std::string& picture) {
  const QString s = QString::fromStdString(picture);
  // A 't' anywhere makes every 'h' a 12-hour hour.
  const bool ampm = s.contains('t');
  QString out;
  for (qsizetype i = 0; i < s.size();) {
    const QChar c = s[i];
    if (c == '\'') {
      const qsizetype stop = QuoteEnd(s, i);
      out += s.mid(i, stop - i);
      i = stop;
      continue;
    }
    const qsizetype n = RunLength(s, i);
    if (c == 'y') {
      // A run of 1 or 2 gives "yy", and 3 or more gives "yyyy".
      out += n <= 2 ? "yy" : "yyyy";
    } else if (c == 't') {
      out += "AP";
    } else if (c == 'h') {
      // Runs longer than 2 are cut to 2.
      out += QString(std::min<qsizetype>(n, 2), ampm ? 'h' : 'H');
    } else if (c == 'g') {
      // The era has no Qt counterpart.
    } else {
      out += s.mid(i, n);
    }
    i += n;
  }
  return out;
}

std::string TZULDateTimePicker::ActiveFormat() const {
  if (kind_ == dtkDate) return date_format_ == dfShort ? FShortDateFormat : FLongDateFormat;
  return date_format_ == dfShort ? FShortTimeFormat : FLongTimeFormat;
}

void TZULDateTimePicker::RecreateWnd() {
  typing_ = false;
  pending_text_.clear();
  const std::string format = ActiveFormat();
  // A new display format can emit dateTimeChanged. The guard keeps that signal from overwriting
  // value_, and ShowValue then puts the whole value back.
  syncing_ = true;
  if (!format.empty()) setDisplayFormat(ToQtFormat(format));
  syncing_ = false;
  ShowValue();
  // Only dmComboBox has a calendar. The filter lets eventFilter see the calendar's Show event.
  setCalendarPopup(date_mode_ == dmComboBox);
  if (calendarPopup()) calendarWidget()->installEventFilter(this);
  UpdateMask();
}

void TZULDateTimePicker::SetDateFormat(TDTDateFormat value) {
  // An unchanged value returns early without resetting any typing in progress.
  if (value == date_format_) return;
  date_format_ = value;
  RecreateWnd();
}

void TZULDateTimePicker::SetKind(TDateTimeKind value) {
  if (value == kind_) return;
  kind_ = value;
  // A time picker always uses up-down editing. The mode stays up-down if the kind later returns to
  // date.
  if (kind_ == dtkTime) date_mode_ = dmUpDown;
  RecreateWnd();
}

void TZULDateTimePicker::SetDateMode(TDTDateMode value) {
  if (value == date_mode_) return;
  date_mode_ = value;
  RecreateWnd();
}

void TZULDateTimePicker::SetLongDateFormat(const std::string& value) {
  if (value == FLongDateFormat) return;
  FLongDateFormat = value;
  RecreateWnd();
}

void TZULDateTimePicker::SetLongTimeFormat(const std::string& value) {
  if (value == FLongTimeFormat) return;
  FLongTimeFormat = value;
  RecreateWnd();
}

void TZULDateTimePicker::SetShortDateFormat(const std::string& value) {
  if (value == FShortDateFormat) return;
  FShortDateFormat = value;
  RecreateWnd();
}

void TZULDateTimePicker::SetShortTimeFormat(const std::string& value) {
  if (value == FShortTimeFormat) return;
  FShortTimeFormat = value;
  RecreateWnd();
}

void TZULDateTimePicker::SetBorderColor(const QColor& value) {
  if (value == FBorderColor) return;
  FBorderColor = value;
  RecreateWnd();
}

void TZULDateTimePicker::SetZeroDateisNull(bool value) {
  // This setter affects only the mask, so it skips RecreateWnd.
  FZeroDateisNull = value;
  UpdateMask();
}

TDateTime TZULDateTimePicker::DateTime() const {
  // Without pending text, the stored value is returned as it is.
  if (pending_text_.isEmpty()) return FromQDateTime(value_);
  const QDateTime typed = TypedValue();
  if (!typed.isValid())
    throw CreateResFmt<EConvertError>("'%s' is not a valid date", {pending_text_.toStdString()});
  return FromQDateTime(typed);
}

bool TZULDateTimePicker::HoldsDate() const {
  return pending_text_.isEmpty() || TypedValue().isValid();
}

void TZULDateTimePicker::SetDateTime(TDateTime value) {
  // Setting a value ends any typing.
  typing_ = false;
  pending_text_.clear();
  value_ = ToQDateTime(value);
  ShowValue();
}

void TZULDateTimePicker::ShowValue() {
  syncing_ = true;
  setDateTime(value_);
  syncing_ = false;
  UpdateMask();
}

void TZULDateTimePicker::DisplayChanged(const QDateTime& shown) {
  // Enter makes the platform read the text again; a typed date that does not exist leaves
  // the value under it as it was, and the text stands.
  const bool kept = !pending_text_.isEmpty() && shown == pending_under_;
  if (!syncing_ && !kept) {
    // The platform set a value of its own (a step, the calendar): the typing is over.
    typing_ = false;
    pending_text_.clear();
    // The user edited the shown sections; the others keep their part of the value.
    const QDateTimeEdit::Sections sections = displayedSections();
    // With a date-only format such as "M/dd/yyyy", no time section is shown, so the time comes
    // from value_.
    const QDate date = (sections & QDateTimeEdit::DateSections_Mask) ? shown.date() : value_.date();
    const QTime time = (sections & QDateTimeEdit::TimeSections_Mask) ? shown.time() : value_.time();
    value_ = QDateTime(date, time, Qt::UTC);
  }
  UpdateMask();
}

bool TZULDateTimePicker::ShowsEmptyDate() const {
  // Any time on the zero date is masked, such as 0.75, because only the whole day is compared.
  return kind_ == dtkDate && FZeroDateisNull && pending_text_.isEmpty() &&
         std::trunc(FromQDateTime(value_)) == 0;
}

void TZULDateTimePicker::UpdateMask() {
  if (mask_ == nullptr) return;
  // The mask covers the text from (2, 2) to 20 pixels before the right edge, 4 above the bottom.
  mask_->setGeometry(2, 2, std::max(0, width() - 22), std::max(0, height() - 6));
  mask_->setVisible(ShowsEmptyDate());
  // The mask must stay above the line edit.
  mask_->raise();
}

void TZULDateTimePicker::resizeEvent(QResizeEvent* event) {
  QDateTimeEdit::resizeEvent(event);
  UpdateMask();
}

void TZULDateTimePicker::PrepareCalendar() {
  QCalendarWidget* const calendar = calendarWidget();
  if (calendar == nullptr) return;
  // Week numbers use ISO numbering.
  calendar->setVerticalHeaderFormat(FShowWeekNumbers ? QCalendarWidget::ISOWeekNumbers
                                                     : QCalendarWidget::NoVerticalHeader);
  // The drop-down frame takes the calendar's size with or without the week column.
  if (QWidget* frame = calendar->parentWidget(); frame != nullptr && frame != this)
    frame->resize(frame->sizeHint().expandedTo(calendar->minimumSizeHint()));
}

bool TZULDateTimePicker::eventFilter(QObject* watched, QEvent* event) {
  // The calendar about to drop down: the typing is over, as on leaving the picker.
  if (event->type() == QEvent::Show && calendarPopup() && watched == calendarWidget()) {
    EndTyping();
    PrepareCalendar();
  }
  // A click into the text ends the typing.
  if (event->type() == QEvent::MouseButtonPress && watched == lineEdit()) EndTyping();
  return QDateTimeEdit::eventFilter(watched, event);
}

// For example, "M/dd/yyyy" gives M(1), "/", d(2), "/", y(4). "MMM dd, yyyy" gives nothing, because
// a run of 3 is not numeric, so that format keeps the platform's own editing.
TZULDateTimePicker::TTokens TZULDateTimePicker::NumericTokens() const {
  const QString format = displayFormat();
  TTokens tokens;
  QString kinds;
  for (qsizetype i = 0; i < format.size();) {
    const QChar c = format[i];
    if (c == '\'') {
      const qsizetype stop = QuoteEnd(format, i);
      QString literal = format.mid(i + 1, stop - i - 1);
      // The span reaches the closing quote, which is cut here.
      if (literal.endsWith('\'')) literal.chop(1);
      tokens.push_back({0, 0, literal});
      i = stop;
      continue;
    }
    if (!c.isLetter()) {
      tokens.push_back({0, 0, QString(c)});
      ++i;
      continue;
    }
    if (c == 'A' || c == 'a') {
      // The AM/PM marker ("AP", "ap", "A", "a"); its case is the case shown.
      const bool pair = i + 1 < format.size() && (format[i + 1] == 'P' || format[i + 1] == 'p');
      // A second marker makes the format unusable for typing.
      if (kinds.contains('a')) return {};
      kinds += 'a';
      tokens.push_back({'a', pair ? 2 : 1, QString(c)});
      i += pair ? 2 : 1;
      continue;
    }
    const auto n = static_cast<int>(RunLength(format, i));
    const QString allowed = kind_ == dtkDate ? "dMy" : "Hhms";
    // A year must have 2 or 4 letters; every other section may have at most 2. Any letter not
    // allowed for the kind, or a repeated section, gives an empty result.
    const bool numeric = allowed.contains(c) && (c == 'y' ? n == 2 || n == 4 : n <= 2);
    if (!numeric || kinds.contains(c)) return {};
    kinds += c;
    tokens.push_back({static_cast<char>(c.unicode()), n, {}});
    i += n;
  }
  const auto has = [&kinds](char kind) { return kinds.contains(QChar(kind)); };
  const bool date = kind_ == dtkDate && kinds.size() == 3 && has('d') && has('M') && has('y');
  // A 12-hour hour goes with its marker; a 24-hour one stands alone.
  const bool time = kind_ == dtkTime && has('m') && has('H') != has('h') && has('a') == has('h');
  return date || time ? tokens : TTokens{};
}

void TZULDateTimePicker::keyPressEvent(QKeyEvent* event) {
  // A read-only picker gets no tokens, so every key goes to the base class.
  const TTokens tokens = !isReadOnly() ? NumericTokens() : TTokens{};
  const QString text = event->text();
  const bool plain =
      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  // Only a plain digit with no Ctrl, Alt or Meta is typed by hand.
  if (!tokens.empty() && plain && text.size() == 1 && text[0] >= '0' && text[0] <= '9') {
    TypeDigit(tokens, text[0].unicode() - '0');
    event->accept();
    return;
  }
  const bool erase = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
  if (!tokens.empty() && plain && erase) {
    // Backspace takes back a digit while the section has some. Delete, or Backspace with no
    // digits, erases from the shown text instead.
    if (typing_ && event->key() == Qt::Key_Backspace && !typed_.digits.isEmpty())
      EraseDigit(tokens);
    else
      EraseShown(tokens, event->key() == Qt::Key_Backspace);
    event->accept();
    return;
  }
  if (typing_ && !tokens.empty()) {
    // Right, or the separator before the current section, right after a section filled itself, is
    // that same move, and it is swallowed once.
    const bool passed =
        plain && typed_.moved_on &&
        (event->key() == Qt::Key_Right || IsSeparatorAt(tokens, typed_.token - 1, text));
    // The separator that follows the current section moves on to the next section.
    const bool separator = plain && IsSeparatorAt(tokens, typed_.token + 1, text);
    if (passed) {
      typed_.moved_on = false;
    } else if (event->key() == Qt::Key_Escape) {
      DropTyping();
    } else if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right || separator) {
      MoveTyping(tokens, event->key() == Qt::Key_Left ? -1 : 1);
      ShowTyping(tokens);
    } else {
      // Any other key ends typing and then gets the platform's handling.
      EndTyping();
      QDateTimeEdit::keyPressEvent(event);
      return;
    }
    event->accept();
    return;
  }
  QDateTimeEdit::keyPressEvent(event);
}

void TZULDateTimePicker::mousePressEvent(QMouseEvent* event) {
  // Outside the text a drop-down picker has only its arrow; up-down arrows step instead.
  if (calendarPopup()) EndTyping();
  QDateTimeEdit::mousePressEvent(event);
}

void TZULDateTimePicker::focusOutEvent(QFocusEvent* event) {
  EndTyping();
  QDateTimeEdit::focusOutEvent(event);
}

bool TZULDateTimePicker::focusNextPrevChild(bool next) {
  // Tab right after a section filled is the move the section made by itself.
  if (next && typing_ && typed_.moved_on) {
    typed_.moved_on = false;
    return true;
  }
  EndTyping();
  return QDateTimeEdit::focusNextPrevChild(next);
}

void TZULDateTimePicker::stepBy(int steps) {
  // A step works on the value's own text, so any typing is dropped first.
  DropTyping();
  QDateTimeEdit::stepBy(steps);
}

QValidator::State TZULDateTimePicker::validate(QString& text, int& pos) const {
  // Reporting Intermediate keeps the platform from replacing the typed text.
  if (!pending_text_.isEmpty() && text == pending_text_) return QValidator::Intermediate;
  return QDateTimeEdit::validate(text, pos);
}

void TZULDateTimePicker::fixup(QString& text) const {
  if (!pending_text_.isEmpty() && text == pending_text_) return;
  QDateTimeEdit::fixup(text);
}

QString TZULDateTimePicker::textFromDateTime(const QDateTime& value) const {
  // While typing, the value under the typed text is shown as that text.
  if (!pending_text_.isEmpty() && value == pending_under_) return pending_text_;
  return QDateTimeEdit::textFromDateTime(value);
}

}  // namespace imp
