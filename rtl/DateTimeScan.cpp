#include "rtl/DateTimeScan.h"

#include <array>

#include "rtl/Clock.h"

namespace imp::datescan {
namespace {

int CurrentYear() { return DecodeDate(Now()).Year; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The positions of day, month and year in the short date format: the order of the first
// d, m and y in it; letters it lacks keep Delphi's month-day-year order.
std::array<char, 3> DateOrder(std::string_view format) {
  std::array<char, 3> order{};
  int count = 0;
  for (const char c : format) {
    const char l = Lower(c);
    if ((l == 'd' || l == 'm' || l == 'y') && count < 3 && order[0] != l && order[1] != l &&
        order[2] != l)
      order[count++] = l;
  }
  for (const char l : {'m', 'd', 'y'})
    if (order[0] != l && order[1] != l && order[2] != l) order[count++] = l;
  return order;
}

}  // namespace

void TScanner::Blanks() {
  while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
}

bool TScanner::Number(int& value, int& length) {
  Blanks();
  const std::size_t start = pos_;
  int n = 0;
  // As Delphi: digits are read while the number is below 1000.
  while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9' && n < 1000)
    n = n * 10 + (text_[pos_++] - '0');
  if (pos_ == start) return false;
  value = n;
  length = static_cast<int>(pos_ - start);
  return true;
}

bool TScanner::Char(char c) {
  Blanks();
  if (pos_ < text_.size() && text_[pos_] == c) {
    ++pos_;
    return true;
  }
  return false;
}

bool TScanner::Word(std::string_view word) {
  Blanks();
  if (word.empty() || text_.size() - pos_ < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (Lower(text_[pos_ + i]) != Lower(word[i])) return false;
  pos_ += word.size();
  return true;
}

// 0 for AM, 12 for PM, -1 when neither follows.
int TScanner::AmPm() {
  if (Word(fs_.TimeAMString) || Word("AM")) return 0;
  if (Word(fs_.TimePMString) || Word("PM")) return 12;
  return -1;
}

bool TScanner::Date(TDateTime& out) {
  int n[3] = {0, 0, 0};
  int len[3] = {0, 0, 0};
  if (!(Number(n[0], len[0]) && Char(fs_.DateSeparator) && Number(n[1], len[1]))) return false;
  const std::array<char, 3> order = DateOrder(fs_.ShortDateFormat);
  int year = 0, month = 0, day = 0, yearLength = 0;
  if (Char(fs_.DateSeparator)) {
    if (!Number(n[2], len[2])) return false;
    for (int i = 0; i < 3; ++i) {
      if (order[i] == 'y') {
        year = n[i];
        yearLength = len[i];
      } else if (order[i] == 'm') {
        month = n[i];
      } else {
        day = n[i];
      }
    }
  } else {
    year = CurrentYear();
    yearLength = 4;
    int k = 0;
    for (const char part : order) {
      if (part == 'y') continue;
      (part == 'm' ? month : day) = n[k++];
    }
  }
  Char(fs_.DateSeparator);
  Blanks();
  if (yearLength <= 2) year = WidenTwoDigitYear(year, fs_);
  return TryEncodeDate(year, month, day, out);
}

bool TScanner::Time(TDateTime& out) {
  int base = AmPm();
  int hour = 0, min = 0, sec = 0, msec = 0, length = 0;
  if (!Number(hour, length) || !Char(fs_.TimeSeparator) || !Number(min, length)) return false;
  if (Char(fs_.TimeSeparator)) {
    if (!Number(sec, length)) return false;
    if (Char(fs_.DecimalSeparator) && !Number(msec, length)) return false;
  }
  if (base < 0) base = AmPm();
  if (base >= 0) {
    if (hour == 0 || hour > 12) return false;
    if (hour == 12) hour = 0;
    hour += base;
  }
  Blanks();
  return TryEncodeTime(hour, min, sec, msec, out);
}

}  // namespace imp::datescan
