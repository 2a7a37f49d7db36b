#include "params/ZULDateTimePicker.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QLocale>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>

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

// A Qt display format in the locale's picture syntax: "h" without AM/PM is a 24-hour hour
// there ("H"), the AM/PM marker is "tt", and Qt's time zone and milliseconds are dropped.
std::string PictureFromQt(const QString& qt) {
  const bool ampm = qt.contains("AP", Qt::CaseInsensitive) || qt.contains('A') || qt.contains('a');
  QString out;
  for (qsizetype i = 0; i < qt.size();) {
    const QChar c = qt[i];
    if (c == '\'') {
      const qsizetype end = qt.indexOf('\'', i + 1);
      const qsizetype stop = end < 0 ? qt.size() : end + 1;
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
      const qsizetype end = s.indexOf('\'', i + 1);
      const qsizetype stop = end < 0 ? s.size() : end + 1;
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

TDateTime TZULDateTimePicker::DateTime() const { return FromQDateTime(value_); }

void TZULDateTimePicker::SetDateTime(TDateTime value) {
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
    // The user edited the shown sections; the others keep their part of the value.
    const QDateTimeEdit::Sections sections = displayedSections();
    const QDate date = (sections & QDateTimeEdit::DateSections_Mask) ? shown.date() : value_.date();
    const QTime time = (sections & QDateTimeEdit::TimeSections_Mask) ? shown.time() : value_.time();
    value_ = QDateTime(date, time, Qt::UTC);
  }
  UpdateMask();
}

bool TZULDateTimePicker::ShowsEmptyDate() const {
  return kind_ == dtkDate && FZeroDateisNull && std::trunc(DateTime()) == 0;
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
  // The calendar about to drop down.
  if (event->type() == QEvent::Show && calendarPopup() && watched == calendarWidget())
    PrepareCalendar();
  return QDateTimeEdit::eventFilter(watched, event);
}

}  // namespace imp
