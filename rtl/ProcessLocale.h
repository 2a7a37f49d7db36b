#pragma once
// The C library's locale of the whole process, set once at start-up before any database work
// (setlocale changes it for every thread at once).

namespace imp {

// After QApplication, which takes every category from the desktop's environment: characters
// in UTF-8, which the ODBC drivers take for their client encoding, and the C conventions for
// numbers, with which the drivers write and read number texts (psqlODBC writes NUMERIC and
// float values with the locale's decimal point, so "23,00" under a decimal-comma desktop).
// The other categories stay the desktop's: neither the drivers nor the program use them for
// values, and Qt's own locale (the window's formats) does not depend on any of them.
void SetProgramCLocale();

}  // namespace imp
