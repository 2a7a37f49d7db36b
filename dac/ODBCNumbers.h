#pragma once
// Exact whole numbers for the value holders and the decimal field: the ranges of the integer
// types with the errors of a value outside them, whole parts of decimal texts without a
// double in between, and the decimal text of a currency value.
#include <cstdint>
#include <string>
#include <string_view>

namespace imp {

struct TIntRange {
  std::string_view Type;  // as named in messages
  std::int64_t Min, Max;
};
inline constexpr TIntRange kSmallIntRange{"SmallInt", INT16_MIN, INT16_MAX};
inline constexpr TIntRange kWordRange{"Word", 0, UINT16_MAX};
inline constexpr TIntRange kIntegerRange{"Integer", INT32_MIN, INT32_MAX};
inline constexpr TIntRange kInt64Range{"Int64", INT64_MIN, INT64_MAX};

inline bool InRange(std::int64_t value, const TIntRange& range) {
  return value >= range.Min && value <= range.Max;
}
// The whole part of a double when it lies in the range (never for NaN or infinities).
bool TruncInRange(double value, const TIntRange& range, std::int64_t& whole);

// A value written to a holder of a narrower type: EDatabaseError "<value> is not a valid value
// for <kind> '<name>'. The allowed range is <min> to <max>".
[[noreturn]] void RaiseNotInRange(std::string_view value, std::string_view kind,
                                  std::string_view name, const TIntRange& range);
// A value read as a narrower type: EDatabaseError "<value> of <kind> '<name>' is outside the
// <type> range <min> to <max>".
[[noreturn]] void RaiseOutsideRange(std::string_view value, std::string_view kind,
                                    std::string_view name, const TIntRange& range);
// The message of RaiseOutsideRange, for an error raised later.
std::string OutsideRangeMessage(std::string_view value, std::string_view kind,
                                std::string_view name, const TIntRange& range);
// The same for a read as Currency.
[[noreturn]] void RaiseOutsideCurrency(std::string_view value, std::string_view kind,
                                       std::string_view name);

enum class TWholeRounding { Truncate, HalfEven };
enum class TWholeRead { Ok, NotDecimal, TooLarge };
// The whole part of a plain decimal text ([-]digits[.digits], '.' as separator), exactly;
// NotDecimal for any other text, TooLarge beyond the Int64 range.
TWholeRead DecimalTextToInt64(std::string_view text, TWholeRounding rounding, std::int64_t& out);

// The exact decimal text of a currency scaled by 10000, '.' as separator, no trailing zeros.
std::string CurrencyText(std::int64_t scaled);

}  // namespace imp
