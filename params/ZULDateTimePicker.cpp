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

// Literals and the AM/PM marker take no digits.
bool Typable(char kind) { return kind != 0 && kind != 'a'; }

char KindOfSection(QDateTimeEdit::Section section, bool twelve_hour) {
  switch (section) {
    case QDateTimeEdit::DaySection: return 'd';
    case QDateTimeEdit::MonthSection: return 'M';
    case QDateTimeEdit::YearSection: return 'y';
    case QDateTimeEdit::HourSection: return twelve_hour ? 'h' : 'H';
    case QDateTimeEdit::MinuteSection: return 'm';
    case QDateTimeEdit::SecondSection: return 's';
    default: return 0;
  }
}

// The largest number a section takes.
int MostOf(char kind) {
  switch (kind) {
    case 'd': return 31;
    case 'M':
    case 'h': return 12;
    case 'y': return 9999;
    case 'H': return 23;
    default: return 59;
  }
}

// A day, month or 12-hour hour has no 0.
bool ZeroIsNone(char kind) { return kind == 'd' || kind == 'M' || kind == 'h'; }

// Digits a section shows that are no number of its own: none, a year of fewer digits than
// its four (202 is no year the user finished), a day, month or 12-hour hour of 0.
bool IsUnfinished(char kind, int width, const QString& digits) {
  if (digits.isEmpty()) return true;
  if (kind == 'y' && width == 4 && digits.size() < 4) return true;
  return ZeroIsNone(kind) && digits.toInt() == 0;
}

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
  const QDateTime typed = TypedValue();
  if (!typed.isValid())
    throw CreateResFmt<EConvertError>("'%s' is not a valid date", {pending_text_.toStdString()});
  return FromQDateTime(typed);
}

bool TZULDateTimePicker::HoldsDate() const {
  return pending_text_.isEmpty() || TypedValue().isValid();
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
  // Enter makes the platform read the text again; a typed date that does not exist leaves
  // the value under it as it was, and the text stands.
  const bool kept = !pending_text_.isEmpty() && shown == pending_under_;
  if (!syncing_ && !kept) {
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

TZULDateTimePicker::TTokens TZULDateTimePicker::NumericTokens() const {
  const QString format = displayFormat();
  TTokens tokens;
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
    if (c == 'A' || c == 'a') {
      // The AM/PM marker ("AP", "ap", "A", "a"); its case is the case shown.
      const bool pair = i + 1 < format.size() && (format[i + 1] == 'P' || format[i + 1] == 'p');
      if (kinds.contains('a')) return {};
      kinds += 'a';
      tokens.push_back({'a', pair ? 2 : 1, QString(c)});
      i += pair ? 2 : 1;
      continue;
    }
    const auto n = static_cast<int>(RunLength(format, i));
    const QString allowed = kind_ == dtkDate ? "dMy" : "Hhms";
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

QDateTime TZULDateTimePicker::TypedValue() const {
  if (!typed_.unfinished.empty()) return {};
  if (typing_ && (typed_.erased || !typed_.digits.isEmpty())) {
    const TTokens tokens = NumericTokens();
    if (typed_.token >= 0 && typed_.token < static_cast<int>(tokens.size())) {
      const TSectionToken& token = tokens[static_cast<std::size_t>(typed_.token)];
      if (IsUnfinished(token.kind, token.width, typed_.digits)) return {};
    }
  }
  if (kind_ == dtkTime) {
    // Sections the format leaves out (seconds, milliseconds) keep the value's.
    const QTime time(typed_.hour, typed_.minute, typed_.second, value_.time().msec());
    return QDateTime(value_.date(), time, Qt::UTC);
  }
  const QDate date(typed_.year, typed_.month, typed_.day);
  if (!date.isValid() || date < minimumDate() || date > maximumDate()) return {};
  return QDateTime(date, value_.time(), Qt::UTC);
}

void TZULDateTimePicker::StartTyping(const TTokens& tokens) {
  // The typing starts from what is shown: the value, or a typed date that does not exist.
  if (pending_text_.isEmpty()) {
    typed_.day = value_.date().day();
    typed_.month = value_.date().month();
    typed_.year = value_.date().year();
    typed_.hour = value_.time().hour();
    typed_.minute = value_.time().minute();
    typed_.second = value_.time().second();
    typed_.unfinished.clear();
  }
  const bool twelve_hour =
      std::any_of(tokens.begin(), tokens.end(), [](const auto& t) { return t.kind == 'h'; });
  const char kind = KindOfSection(currentSection(), twelve_hour);
  typed_.token = -1;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const bool first = typed_.token < 0 && Typable(tokens[i].kind);
    if (first || (kind != 0 && tokens[i].kind == kind)) typed_.token = static_cast<int>(i);
  }
  typed_.digits.clear();
  typed_.moved_on = false;
  typed_.erased = false;
  typing_ = true;
}

void TZULDateTimePicker::TypeDigit(const TTokens& tokens, int digit) {
  if (!typing_) StartTyping(tokens);
  const TSectionToken& token = tokens[static_cast<std::size_t>(typed_.token)];
  const QString digits = typed_.digits + QChar('0' + digit);
  const int number = digits.toInt();
  const int room = token.kind == 'y' ? token.width : 2;
  const int most = MostOf(token.kind);
  // A digit that makes no day, month or 12-hour hour is not taken, as the platform does.
  if (number > most || (ZeroIsNone(token.kind) && digits.size() == room && number == 0)) return;
  if (typed_.digits.isEmpty() && !typed_.erased) {
    typed_.before = TypedPart(token.kind);
    // New digits replace what the section showed.
    typed_.unfinished.erase(token.kind);
  }
  typed_.digits = digits;
  typed_.moved_on = false;
  SetTypedPart(token, number);
  if (digits.size() == room || number * 10 > most) typed_.moved_on = MoveTyping(tokens, 1);
  ShowTyping(tokens);
}

void TZULDateTimePicker::EraseDigit(const TTokens& tokens) {
  const TSectionToken& token = tokens[static_cast<std::size_t>(typed_.token)];
  typed_.digits.chop(1);
  if (!typed_.digits.isEmpty())
    SetTypedPart(token, typed_.digits.toInt());
  else if (!typed_.erased)
    TypedPart(token.kind) = typed_.before;
  ShowTyping(tokens);
}

void TZULDateTimePicker::EraseShown(const TTokens& tokens, bool backward) {
  if (!typing_) StartTyping(tokens);
  LeaveSection(tokens);
  // Where each section stands in the text shown.
  std::vector<qsizetype> starts;
  std::vector<QString> texts;
  qsizetype at = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    starts.push_back(at);
    texts.push_back(SectionText(tokens[i], static_cast<int>(i) == typed_.token));
    at += texts.back().size();
  }
  QLineEdit* const edit = lineEdit();
  const qsizetype caret = edit->cursorPosition();
  qsizetype from = backward ? caret - 1 : caret;
  qsizetype to = from + 1;
  if (edit->hasSelectedText()) {
    from = edit->selectionStart();
    to = from + edit->selectedText().size();
  }
  // The sections the range reaches; a range on a separator reaches the section before it
  // (Backspace) or after it (Delete).
  std::vector<std::size_t> reached;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const qsizetype end = starts[i] + texts[i].size();
    if (Typable(tokens[i].kind) && starts[i] < to && from < end) reached.push_back(i);
  }
  if (reached.empty()) {
    for (std::size_t n = 0; n < tokens.size(); ++n) {
      const std::size_t i = backward ? tokens.size() - 1 - n : n;
      const qsizetype end = starts[i] + texts[i].size();
      const bool side = backward ? end <= caret : starts[i] >= caret;
      if (Typable(tokens[i].kind) && side && !texts[i].isEmpty()) {
        reached.push_back(i);
        from = backward ? end - 1 : starts[i];
        to = from + 1;
        break;
      }
    }
  }
  if (reached.empty()) return;
  for (std::size_t n = reached.size(); n-- > 0;) {
    const std::size_t i = reached[n];
    const qsizetype cut_from = std::max(from, starts[i]) - starts[i];
    const qsizetype cut_to = std::min(to, starts[i] + texts[i].size()) - starts[i];
    QString digits = texts[i];
    digits.remove(cut_from, std::max<qsizetype>(0, cut_to - cut_from));
    typed_.token = static_cast<int>(i);
    typed_.digits = digits;
    typed_.erased = true;
    typed_.moved_on = false;
    typed_.unfinished.erase(tokens[i].kind);
    if (!digits.isEmpty()) SetTypedPart(tokens[i], digits.toInt());
    // Every section but the first reached is left as it stands now.
    if (n > 0) LeaveSection(tokens);
  }
  ShowTyping(tokens);
}

void TZULDateTimePicker::LeaveSection(const TTokens& tokens) {
  if (typed_.token < 0 || typed_.token >= static_cast<int>(tokens.size())) return;
  const TSectionToken& token = tokens[static_cast<std::size_t>(typed_.token)];
  if (typed_.digits.isEmpty() && !typed_.erased) return;
  if (IsUnfinished(token.kind, token.width, typed_.digits))
    typed_.unfinished[token.kind] = typed_.digits;
  else
    typed_.unfinished.erase(token.kind);
  typed_.erased = false;
}

QString TZULDateTimePicker::SectionText(const TSectionToken& token, bool current) const {
  if (token.kind == 0) return token.literal;
  if (token.kind == 'a') {
    const QString marker = typed_.hour >= 12 ? locale().pmText() : locale().amText();
    return token.literal == "A" ? marker.toUpper() : marker.toLower();
  }
  if (current && (!typed_.digits.isEmpty() || typed_.erased)) return typed_.digits;
  if (const auto it = typed_.unfinished.find(token.kind); it != typed_.unfinished.end())
    return it->second;
  int number = 0;
  switch (token.kind) {
    case 'd': number = typed_.day; break;
    case 'M': number = typed_.month; break;
    case 'y': number = token.width == 2 ? typed_.year % 100 : typed_.year; break;
    case 'm': number = typed_.minute; break;
    case 's': number = typed_.second; break;
    case 'h': number = typed_.hour % 12 == 0 ? 12 : typed_.hour % 12; break;
    default: number = typed_.hour; break;
  }
  return QString::number(number).rightJustified(token.width, '0');
}

int& TZULDateTimePicker::TypedPart(char kind) {
  switch (kind) {
    case 'd': return typed_.day;
    case 'M': return typed_.month;
    case 'y': return typed_.year;
    case 'm': return typed_.minute;
    case 's': return typed_.second;
    default: return typed_.hour;
  }
}

void TZULDateTimePicker::SetTypedPart(const TSectionToken& token, int number) {
  // A year of two digits falls in the century window, as the date reader places it; a
  // 12-hour hour keeps the half of the day shown.
  if (token.kind == 'y' && token.width == 2)
    typed_.year = WidenTwoDigitYear(number);
  else if (token.kind == 'h')
    typed_.hour = number % 12 + (typed_.hour >= 12 ? 12 : 0);
  else
    TypedPart(token.kind) = number;
}

bool TZULDateTimePicker::MoveTyping(const TTokens& tokens, int step) {
  LeaveSection(tokens);
  typed_.digits.clear();
  typed_.moved_on = false;
  for (int i = typed_.token + step; i >= 0 && i < static_cast<int>(tokens.size()); i += step) {
    if (Typable(tokens[static_cast<std::size_t>(i)].kind)) {
      typed_.token = i;
      return true;
    }
  }
  return false;
}

bool TZULDateTimePicker::IsSeparatorAt(const TTokens& tokens, int index, const QString& text) {
  if (text.isEmpty() || index < 0 || index >= static_cast<int>(tokens.size())) return false;
  const TSectionToken& token = tokens[static_cast<std::size_t>(index)];
  return token.kind == 0 && token.literal.startsWith(text);
}

void TZULDateTimePicker::ShowTyping(const TTokens& tokens) {
  QString text;
  qsizetype start = 0;
  qsizetype length = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const bool current = static_cast<int>(i) == typed_.token;
    if (current) start = text.size();
    text += SectionText(tokens[i], current);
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
  const TTokens tokens = NumericTokens();
  LeaveSection(tokens);
  typing_ = false;
  typed_.digits.clear();
  const QDateTime typed = TypedValue();
  if (!typed.isValid()) {
    ShowTyping(tokens);
    return;
  }
  pending_text_.clear();
  value_ = typed;
  ShowValue();
}

void TZULDateTimePicker::DropTyping() {
  typing_ = false;
  typed_.digits.clear();
  typed_.erased = false;
  typed_.unfinished.clear();
  if (pending_text_.isEmpty()) return;
  pending_text_.clear();
  ShowValue();
}

void TZULDateTimePicker::keyPressEvent(QKeyEvent* event) {
  const TTokens tokens = !isReadOnly() ? NumericTokens() : TTokens{};
  const QString text = event->text();
  const bool plain =
      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (!tokens.empty() && plain && text.size() == 1 && text[0] >= '0' && text[0] <= '9') {
    TypeDigit(tokens, text[0].unicode() - '0');
    event->accept();
    return;
  }
  const bool erase = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
  if (!tokens.empty() && plain && erase) {
    if (typing_ && event->key() == Qt::Key_Backspace && !typed_.digits.isEmpty())
      EraseDigit(tokens);
    else
      EraseShown(tokens, event->key() == Qt::Key_Backspace);
    event->accept();
    return;
  }
  if (typing_ && !tokens.empty()) {
    const bool passed =
        plain && typed_.moved_on &&
        (event->key() == Qt::Key_Right || IsSeparatorAt(tokens, typed_.token - 1, text));
    const bool separator = plain && IsSeparatorAt(tokens, typed_.token + 1, text);
    if (passed) {
      typed_.moved_on = false;
    } else if (event->key() == Qt::Key_Escape) {
      DropTyping();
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
  // Tab right after a section filled is the move the section made by itself.
  if (next && typing_ && typed_.moved_on) {
    typed_.moved_on = false;
    return true;
  }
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
