#pragma once
// The process-wide number, currency, date and time format settings that Format,
// FloatToStr, FormatDateTime and the conversions read. One object per process, changed
// only where the system says; tests keep it with TFormatSettingsGuard.
#include <array>
#include <string>

namespace imp {

struct TFormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  std::string CurrencyString = "\xE2\x82\xAC";  // the euro sign, UTF-8
  // Delphi's CurrencyFormat 0..3: "$1", "1$", "$ 1", "1 $".
  int CurrencyFormat = 3;
  // Delphi's NegCurrFormat 0..15.
  int NegCurrFormat = 8;
  int CurrencyDecimals = 2;
  char DateSeparator = '/';
  char TimeSeparator = ':';
  std::string ShortDateFormat = "dd/mm/yyyy";
  std::string LongDateFormat = "d' de 'mmmm' de 'yyyy";
  std::string ShortTimeFormat = "hh:nn";
  std::string LongTimeFormat = "hh:nn:ss";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames{"January", "February", "March",     "April",
                                             "May",     "June",     "July",      "August",
                                             "September", "October", "November", "December"};
  // Index 0 is Sunday, as DayOfWeek 1.
  std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
  int TwoDigitYearCenturyWindow = 50;
};

// The process-wide settings.
TFormatSettings& FormatSettings();
// Settings with '.' as decimal separator, whatever the process's: exact text inside the
// program (decimal texts, driver numbers) is always written and read with them.
const TFormatSettings& PointFormatSettings();

// Saves the process-wide settings and restores them when it goes out of scope.
class TFormatSettingsGuard {
 public:
  TFormatSettingsGuard() : saved_(FormatSettings()) {}
  ~TFormatSettingsGuard() { FormatSettings() = saved_; }
  TFormatSettingsGuard(const TFormatSettingsGuard&) = delete;
  TFormatSettingsGuard& operator=(const TFormatSettingsGuard&) = delete;

 private:
  TFormatSettings saved_;
};

}  // namespace imp
