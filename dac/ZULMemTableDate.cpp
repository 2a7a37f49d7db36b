// StrToDateWithFormat: reads a date, time or both by the layout of a format text.
#include "dac/ZULMemTable.h"

#include <chrono>
#include <string>

#include "rtl/AsciiCase.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/ResFmt.h"

namespace imp {
namespace {

struct TParts {
  int Year = -1, Month = -1, Day = -1, Hour = 0, Minute = 0, Second = 0, MSec = 0;
  bool HasDate = false, HasTime = false;
};

int CurrentYear() {
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  return static_cast<int>(std::chrono::year_month_day(today).year());
}

class TFormatReader {
 public:
  TFormatReader(std::string_view text, std::string_view format) : text_(text), format_(format) {}

  bool Read(TParts& parts) {
    bool after_hour = false;
    std::size_t i = 0;
    while (i < format_.size()) {
      const char c = format_[i];
      if (c == '"' || c == '\'') {
        const std::size_t end = format_.find(c, i + 1);
        const std::string_view literal = format_.substr(
            i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
        if (text_.substr(pos_, literal.size()) != literal) return false;
        pos_ += literal.size();
        i = end == std::string_view::npos ? format_.size() : end + 1;
        continue;
      }
      const char letter = AsciiLowerChar(c);
      if (std::string_view("ymdhnsz").find(letter) == std::string_view::npos) {
        if (!Literal(c)) return false;
        ++i;
        continue;
      }
      std::size_t run = 1;
      while (i + run < format_.size() && AsciiLowerChar(format_[i + run]) == letter) ++run;
      i += run;
      const std::size_t max_digits = letter == 'y' ? (run <= 2 ? 2 : 4) : (letter == 'z' ? 3 : 2);
      int value = 0;
      std::size_t digits = 0;
      if (!Number(max_digits, value, digits)) return false;
      switch (letter) {
        case 'y': parts.Year = digits <= 2 ? WidenTwoDigitYear(value) : value; break;
        case 'm':
          if (after_hour) {
            parts.Minute = value;
            parts.HasTime = true;
          } else {
            parts.Month = value;
          }
          break;
        case 'd': parts.Day = value; break;
        case 'h': parts.Hour = value; break;
        case 'n': parts.Minute = value; break;
        case 's': parts.Second = value; break;
        default: parts.MSec = value; break;
      }
      if (letter == 'y' || letter == 'd' || (letter == 'm' && !after_hour)) parts.HasDate = true;
      if (letter == 'h' || letter == 'n' || letter == 's' || letter == 'z') parts.HasTime = true;
      after_hour = letter == 'h';
    }
    return pos_ == text_.size();
  }

 private:
  bool Literal(char c) {
    if (pos_ >= text_.size()) return false;
    const char got = text_[pos_];
    const bool match = got == c || (c == '/' && got == FormatSettings().DateSeparator) ||
                       (c == ':' && got == FormatSettings().TimeSeparator);
    if (match) ++pos_;
    return match;
  }

  bool Number(std::size_t max_digits, int& value, std::size_t& digits) {
    value = 0;
    digits = 0;
    while (digits < max_digits && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      value = value * 10 + (text_[pos_] - '0');
      ++pos_;
      ++digits;
    }
    return digits > 0;
  }

  std::string_view text_;
  std::string_view format_;
  std::size_t pos_ = 0;
};

// The format's own kind decides the message, whatever the text holds.
const char* KindText(std::string_view format) {
  bool date = false, time = false, after_hour = false;
  for (const char c : format) {
    const char letter = AsciiLowerChar(c);
    if (std::string_view("ymdhnsz").find(letter) == std::string_view::npos) continue;
    const bool minute = letter == 'm' && after_hour;
    if (letter == 'y' || letter == 'd' || (letter == 'm' && !minute)) date = true;
    if (letter == 'h' || letter == 'n' || letter == 's' || letter == 'z' || minute) time = true;
    after_hour = letter == 'h' || (minute && after_hour);
  }
  if (date && time) return "date and time";
  return time ? "time" : "date";
}

}  // namespace

TDateTime StrToDateWithFormat(std::string_view text, std::string_view format) {
  std::string_view trimmed = text;
  while (!trimmed.empty() && static_cast<unsigned char>(trimmed.front()) <= ' ')
    trimmed.remove_prefix(1);
  while (!trimmed.empty() && static_cast<unsigned char>(trimmed.back()) <= ' ')
    trimmed.remove_suffix(1);
  TParts parts;
  TDateTime date = 0, time = 0;
  bool ok = !trimmed.empty() && TFormatReader(trimmed, format).Read(parts);
  if (ok && parts.HasDate) {
    const int year = parts.Year >= 0 ? parts.Year : CurrentYear();
    ok = TryEncodeDate(year, parts.Month >= 0 ? parts.Month : 1, parts.Day >= 0 ? parts.Day : 1,
                       date);
  }
  if (ok && parts.HasTime)
    ok = TryEncodeTime(parts.Hour, parts.Minute, parts.Second, parts.MSec, time);
  if (!ok)
    throw CreateResFmt<EConvertError>(std::string("'%s' is not a valid ") + KindText(format),
                                      {text});
  return date >= 0 ? date + time : date - time;
}

}  // namespace imp
