#pragma once
// The standard library every script sees: the built-in types, True/False/Null, string,
// number, conversion and date functions. No file, process or network access.
#include "pascal/Library.h"

namespace imp::pascal {

void AddStandardLibrary(TLibrary& lib);
// Date and time functions (StdDates.cpp).
void AddDateFunctions(TLibrary& lib);
// TStringList and the Exception class (StdClasses.cpp); returns the Exception class.
const TType* AddClasses(TLibrary& lib);

}  // namespace imp::pascal
