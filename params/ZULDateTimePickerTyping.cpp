// TZULDateTimePicker: the typing of digits into a numeric date or time, section by section,
// and what Backspace and Delete take from the text shown.
#include "params/ZULDateTimePicker.h"

#include <QLineEdit>
#include <algorithm>

#include "rtl/DateTime.h"

namespace imp {
namespace {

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

}  // namespace imp
