#include "pascal/Currency.h"

#include <cmath>

#include "pascal/Value.h"
#include "rtl/Variant.h"

namespace imp::pascal {

namespace {

[[noreturn]] void Overflow() { throw EScriptError(seMathError, "Currency overflow"); }

__extension__ using TWide = __int128;

std::int64_t Checked(TWide v) {
  if (v > INT64_MAX || v < INT64_MIN) Overflow();
  return static_cast<std::int64_t>(v);
}

}  // namespace

std::int64_t CurrencyOfInt(std::int64_t value) {
  return Checked(static_cast<TWide>(value) * kCurrencyScale);
}

std::int64_t CurrencyOfDouble(double value) {
  // The bound keeps the run-time layer's conversion inside the 64-bit range.
  if (!std::isfinite(value) || std::fabs(value * kCurrencyScale) >= 9.2e18) Overflow();
  return Variant(value).AsCurrency();
}

double CurrencyToDouble(std::int64_t value) {
  return static_cast<double>(value) / static_cast<double>(kCurrencyScale);
}

std::int64_t CurrencyAdd(std::int64_t a, std::int64_t b) {
  return Checked(static_cast<TWide>(a) + b);
}

std::int64_t CurrencySub(std::int64_t a, std::int64_t b) {
  return Checked(static_cast<TWide>(a) - b);
}

std::int64_t CurrencyMul(std::int64_t a, std::int64_t b) {
  const TWide product = static_cast<TWide>(a) * b;
  TWide quotient = product / kCurrencyScale;
  const TWide rest = product % kCurrencyScale;
  // Half away from zero, as on assignment.
  if (2 * (rest < 0 ? -rest : rest) >= kCurrencyScale) quotient += product < 0 ? -1 : 1;
  return Checked(quotient);
}

std::int64_t CurrencyNeg(std::int64_t a) { return Checked(-static_cast<TWide>(a)); }

}  // namespace imp::pascal
