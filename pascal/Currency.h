#pragma once
// Currency arithmetic of the interpreter: values are 64-bit counts of ten-thousandths, so sums
// and differences are exact; products and conversions from Double round to four decimals.
// A result outside the 64-bit range raises the run-time error "Currency overflow".
#include <cstdint>

namespace imp::pascal {

inline constexpr std::int64_t kCurrencyScale = 10000;

std::int64_t CurrencyOfInt(std::int64_t value);
// Rounded half away from zero at the fifth decimal, as the run-time layer's Variant does.
std::int64_t CurrencyOfDouble(double value);
double CurrencyToDouble(std::int64_t value);

std::int64_t CurrencyAdd(std::int64_t a, std::int64_t b);
std::int64_t CurrencySub(std::int64_t a, std::int64_t b);
std::int64_t CurrencyMul(std::int64_t a, std::int64_t b);
std::int64_t CurrencyNeg(std::int64_t a);

}  // namespace imp::pascal
