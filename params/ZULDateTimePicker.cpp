#include "params/ZULDateTimePicker.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>

#include "rtl/Exception.h"
#include "rtl/ResFmt.h"

namespace imp {
namespace {

constexpr const char* kDefaultShortDate = "M/dd/yyyy";
constexpr const char* kDefaultLongDate = "MMM dd, yyyy";
constexpr const char* kDefaultTime = "hh:mm:ss tt";
constexpr const char* kEmptyDate = "   /   /   ";

const QDate kZeroDate(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

// The number of times c repeats from position i.
qsizetype RunLength(const QString& s, qsizetype i) {
  qsizetype n = 1;
  while (i + n < s.size() && s[i + n] == s[i]) ++n;
  return n;
}

// The position after the quoted literal that starts at i (the end of the text when the
// quote is not closed).
qsizetype QuoteEnd(const QString& s, qsizetype i) {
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
  const auto ms = static_cast<qint64>(std::llround(std::fabs(value - days) * kMsPerDay));
  QDateTime result(kZeroDate.addDays(static_cast<qint64>(days)), QTime(0, 0), Qt::UTC);
  return result.addMSecs(std::min<qint64>(ms, 86399999));
}

TDateTime FromQDateTime(const QDateTime& value) {
  const auto days = static_cast<double>(kZeroDate.daysTo(value.date()));
  const double time = value.time().msecsSinceStartOfDay() / kMsPerDay;
  return days >= 0 ? days + time : days - time;
}

// Covers the zero date with the empty mask; mouse clicks go through to the picker.
class TEmptyDateMask : public QWidget {
 public:
  explicit TEmptyDateMask(QWidget* parent) : QWidget(parent) {
    setObjectName("EmptyDateMask");
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(rect().adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, kEmptyDate);
  }
};

}  // namespace

TZULDateTimePicker::TZULDateTimePicker(QWidget* parent) : QDateTimeEdit(parent) {
  setObjectName("ZULDateTimePicker");
  setTimeSpec(Qt::UTC);
  setMinimumDateTime(QDateTime(QDate(100, 1, 1), QTime(0, 0), Qt::UTC));
  setMaximumDateTime(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC));
  FBorderColor = palette().color(QPalette::Base);
  const QLocale locale;
  FShortDateFormat = LocaleFormat(locale.dateFormat(QLocale::ShortFormat), kDefaultShortDate);
  FLongDateFormat = LocaleFormat(locale.dateFormat(QLocale::LongFormat), kDefaultLongDate);
  FLongTimeFormat = LocaleFormat(locale.timeFormat(QLocale::LongFormat), kDefaultTime);
  FShortTimeFormat = ShortTimeFormatOf(FLongTimeFormat);
  FShowWeekNumbers = false;
  mask_ = new TEmptyDateMask(this);
  lineEdit()->installEventFilter(this);
  value_ = ToQDateTime(0);
  connect(this, &QDateTimeEdit::dateTimeChanged, this,
          [this](const QDateTime& shown) { DisplayChanged(shown); });
  RecreateWnd();
}

std::string TZULDateTimePicker::ShortTimeFormatOf(const std::string& long_time_format) {
  std::string result = long_time_format;
  const std::size_t p = result.find('s');
  if (p != std::string::npos && p > 0) result.erase(p - 1, 1);
  if (p != std::string::npos && p > 0) std::erase(result, 's');
  return result;
}

QString TZULDateTimePicker::ToQtFormat(const std::string& picture) {
  const QString s = QString::fromStdString(picture);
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
      out += n <= 2 ? "yy" : "yyyy";
    } else if (c == 't') {
      out += "AP";
    } else if (c == 'h') {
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
  syncing_ = true;
  if (!format.empty()) setDisplayFormat(ToQtFormat(format));
  syncing_ = false;
  ShowValue();
  setCalendarPopup(date_mode_ == dmComboBox);
  if (calendarPopup()) calendarWidget()->installEventFilter(this);
  UpdateMask();
}

void TZULDateTimePicker::SetDateFormat(TDTDateFormat value) {
  if (value == date_format_) return;
  date_format_ = value;
  RecreateWnd();
}

void TZULDateTimePicker::SetKind(TDateTimeKind value) {
  if (value == kind_) return;
  kind_ = value;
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
  FZeroDateisNull = value;
  UpdateMask();
}

TDateTime TZULDateTimePicker::DateTime() const {
  if (pending_text_.isEmpty()) return FromQDateTime(value_);
  const QDate date = TypedDate();
  if (!date.isValid())
    throw CreateResFmt<EConvertError>("'%s' is not a valid date", {pending_text_.toStdString()});
  return FromQDateTime(QDateTime(date, value_.time(), Qt::UTC));
}

bool TZULDateTimePicker::HoldsDate() const {
  return pending_text_.isEmpty() || TypedDate().isValid();
}

void TZULDateTimePicker::SetDateTime(TDateTime value) {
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
  if (!syncing_) {
    // The platform set a value of its own (a step, the calendar): the typing is over.
    typing_ = false;
    pending_text_.clear();
    // The user edited the shown sections; the others keep their part of the value.
    const QDateTimeEdit::Sections sections = displayedSections();
    const QDate date = (sections & QDateTimeEdit::DateSections_Mask) ? shown.date() : value_.date();
    const QTime time = (sections & QDateTimeEdit::TimeSections_Mask) ? shown.time() : value_.time();
    value_ = QDateTime(date, time, Qt::UTC);
  }
  UpdateMask();
}

bool TZULDateTimePicker::ShowsEmptyDate() const {
  return kind_ == dtkDate && FZeroDateisNull && pending_text_.isEmpty() &&
         std::trunc(FromQDateTime(value_)) == 0;
}

void TZULDateTimePicker::UpdateMask() {
  if (mask_ == nullptr) return;
  // The mask covers the text from (2, 2) to 20 pixels before the right edge, 4 above the bottom.
  mask_->setGeometry(2, 2, std::max(0, width() - 22), std::max(0, height() - 6));
  mask_->setVisible(ShowsEmptyDate());
  mask_->raise();
}

void TZULDateTimePicker::resizeEvent(QResizeEvent* event) {
  QDateTimeEdit::resizeEvent(event);
  UpdateMask();
}

void TZULDateTimePicker::PrepareCalendar() {
  QCalendarWidget* const calendar = calendarWidget();
  if (calendar == nullptr) return;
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

std::vector<TZULDateTimePicker::TDateToken> TZULDateTimePicker::NumericDateTokens() const {
  const QString format = displayFormat();
  std::vector<TDateToken> tokens;
  QString kinds;
  for (qsizetype i = 0; i < format.size();) {
    const QChar c = format[i];
    if (c == '\'') {
      const qsizetype stop = QuoteEnd(format, i);
      QString literal = format.mid(i + 1, stop - i - 1);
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
    const auto n = static_cast<int>(RunLength(format, i));
    const bool numeric = ((c == 'd' || c == 'M') && n <= 2) || (c == 'y' && (n == 2 || n == 4));
    if (!numeric || kinds.contains(c)) return {};
    kinds += c;
    tokens.push_back({static_cast<char>(c.unicode()), n, {}});
    i += n;
  }
  return kinds.size() == 3 ? tokens : std::vector<TDateToken>{};
}

QDate TZULDateTimePicker::TypedDate() const {
  const QDate date(typed_.year, typed_.month, typed_.day);
  if (!date.isValid() || date < minimumDate() || date > maximumDate()) return {};
  return date;
}

void TZULDateTimePicker::TypeDigit(const std::vector<TDateToken>& tokens, int digit) {
  if (!typing_) {
    // The typing starts from the date shown: the value's, or a typed one that does not exist.
    if (pending_text_.isEmpty()) {
      typed_.day = value_.date().day();
      typed_.month = value_.date().month();
      typed_.year = value_.date().year();
    }
    const Section section = currentSection();
    const char kind = section == MonthSection ? 'M' : (section == YearSection ? 'y' : 'd');
    typed_.token = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i)
      if (tokens[i].kind == kind) typed_.token = static_cast<int>(i);
    typed_.digits.clear();
    typed_.moved_on = false;
    typing_ = true;
  }
  const TDateToken& token = tokens[static_cast<std::size_t>(typed_.token)];
  const QString digits = typed_.digits + QChar('0' + digit);
  const int number = digits.toInt();
  const int room = token.kind == 'y' ? token.width : 2;
  const int most = token.kind == 'd' ? 31 : (token.kind == 'M' ? 12 : 9999);
  // A digit that makes no day or month is not taken, as the platform does.
  if (number > most || (token.kind != 'y' && digits.size() == room && number == 0)) return;
  if (typed_.digits.isEmpty()) typed_.before = TypedPart(token.kind);
  typed_.digits = digits;
  typed_.moved_on = false;
  SetTypedPart(token, number);
  if (digits.size() == room || number * 10 > most) typed_.moved_on = MoveTyping(tokens, 1);
  ShowTyping(tokens);
}

void TZULDateTimePicker::EraseDigit(const std::vector<TDateToken>& tokens) {
  const TDateToken& token = tokens[static_cast<std::size_t>(typed_.token)];
  typed_.digits.chop(1);
  if (typed_.digits.isEmpty())
    TypedPart(token.kind) = typed_.before;
  else
    SetTypedPart(token, typed_.digits.toInt());
  ShowTyping(tokens);
}

int& TZULDateTimePicker::TypedPart(char kind) {
  return kind == 'd' ? typed_.day : (kind == 'M' ? typed_.month : typed_.year);
}

void TZULDateTimePicker::SetTypedPart(const TDateToken& token, int number) {
  // A year of two digits falls in the century window, as the date reader places it.
  TypedPart(token.kind) =
      token.kind == 'y' && token.width == 2 ? WidenTwoDigitYear(number) : number;
}

bool TZULDateTimePicker::MoveTyping(const std::vector<TDateToken>& tokens, int step) {
  typed_.digits.clear();
  typed_.moved_on = false;
  for (int i = typed_.token + step; i >= 0 && i < static_cast<int>(tokens.size()); i += step) {
    if (tokens[static_cast<std::size_t>(i)].kind != 0) {
      typed_.token = i;
      return true;
    }
  }
  return false;
}

bool TZULDateTimePicker::IsSeparatorAt(const std::vector<TDateToken>& tokens, int index,
                                       const QString& text) {
  if (text.isEmpty() || index < 0 || index >= static_cast<int>(tokens.size())) return false;
  const TDateToken& token = tokens[static_cast<std::size_t>(index)];
  return token.kind == 0 && token.literal.startsWith(text);
}

void TZULDateTimePicker::ShowTyping(const std::vector<TDateToken>& tokens) {
  QString text;
  qsizetype start = 0;
  qsizetype length = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const TDateToken& token = tokens[i];
    const bool current = static_cast<int>(i) == typed_.token;
    if (current) start = text.size();
    if (token.kind == 0) {
      text += token.literal;
    } else if (current && !typed_.digits.isEmpty()) {
      text += typed_.digits;
    } else {
      const int number = token.kind == 'd'   ? typed_.day
                         : token.kind == 'M' ? typed_.month
                         : token.width == 2  ? typed_.year % 100
                                             : typed_.year;
      text += QString::number(number).rightJustified(token.width, '0');
    }
    if (current) length = text.size() - start;
  }
  pending_text_ = text;
  pending_under_ = QDateTimeEdit::dateTime();
  lineEdit()->setText(text);
  // A section being typed shows the caret after its digits; a new one is selected.
  if (typing_ && typed_.digits.isEmpty())
    lineEdit()->setSelection(static_cast<int>(start), static_cast<int>(length));
  else
    lineEdit()->setCursorPosition(static_cast<int>(start + length));
  UpdateMask();
}

void TZULDateTimePicker::EndTyping() {
  if (!typing_) return;
  typing_ = false;
  typed_.digits.clear();
  const QDate date = TypedDate();
  if (!date.isValid()) {
    ShowTyping(NumericDateTokens());
    return;
  }
  pending_text_.clear();
  value_ = QDateTime(date, value_.time(), Qt::UTC);
  ShowValue();
}

void TZULDateTimePicker::DropTyping() {
  typing_ = false;
  typed_.digits.clear();
  if (pending_text_.isEmpty()) return;
  pending_text_.clear();
  ShowValue();
}

void TZULDateTimePicker::keyPressEvent(QKeyEvent* event) {
  const std::vector<TDateToken> tokens =
      kind_ == dtkDate && !isReadOnly() ? NumericDateTokens() : std::vector<TDateToken>{};
  const QString text = event->text();
  const bool plain =
      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (!tokens.empty() && plain && text.size() == 1 && text[0] >= '0' && text[0] <= '9') {
    TypeDigit(tokens, text[0].unicode() - '0');
    event->accept();
    return;
  }
  if (typing_ && !tokens.empty()) {
    const bool passed = plain && typed_.moved_on && IsSeparatorAt(tokens, typed_.token - 1, text);
    const bool separator = plain && IsSeparatorAt(tokens, typed_.token + 1, text);
    if (passed) {
      typed_.moved_on = false;
    } else if (event->key() == Qt::Key_Escape) {
      DropTyping();
    } else if (event->key() == Qt::Key_Backspace && !typed_.digits.isEmpty()) {
      EraseDigit(tokens);
    } else if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right || separator) {
      MoveTyping(tokens, event->key() == Qt::Key_Left ? -1 : 1);
      ShowTyping(tokens);
    } else {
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
  EndTyping();
  return QDateTimeEdit::focusNextPrevChild(next);
}

void TZULDateTimePicker::stepBy(int steps) {
  DropTyping();
  QDateTimeEdit::stepBy(steps);
}

QValidator::State TZULDateTimePicker::validate(QString& text, int& pos) const {
  if (!pending_text_.isEmpty() && text == pending_text_) return QValidator::Intermediate;
  return QDateTimeEdit::validate(text, pos);
}

void TZULDateTimePicker::fixup(QString& text) const {
  if (!pending_text_.isEmpty() && text == pending_text_) return;
  QDateTimeEdit::fixup(text);
}

QString TZULDateTimePicker::textFromDateTime(const QDateTime& value) const {
  if (!pending_text_.isEmpty() && value == pending_under_) return pending_text_;
  return QDateTimeEdit::textFromDateTime(value);
}

}  // namespace imp
