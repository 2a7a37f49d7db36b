#include "rtl/Format.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

#include "rtl/Decimal.h"
#include "rtl/Exception.h"
#include "rtl/ResFmt.h"
#include "rtl/Utf8.h"
#include "rtl/Variant.h"

namespace imp {
namespace {

bool Is64Bit(TVarType t) { return t == varInt64 || t == varUInt64; }

bool IsIntegerArg(const Variant& v) { return v.IsOrdinal() && v.VarType() != varBoolean; }

bool IsFloatArg(const Variant& v) {
  const TVarType t = v.VarType();
  return t == varSingle || t == varDouble || t == varDate || t == varCurrency;
}

std::string Digits(std::uint64_t value, int base) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  do {
    text.insert(text.begin(), kHex[value % base]);
    value /= base;
  } while (value != 0);
  return text;
}

std::string PadZeros(std::string digits, int minimum) {
  if (static_cast<int>(digits.size()) < minimum) digits.insert(0, minimum - digits.size(), '0');
  return digits;
}

// The unsigned bits of an integer argument: 32 bits unless the value is a 64-bit kind.
std::uint64_t UnsignedBits(const Variant& v) {
  const auto raw = static_cast<std::uint64_t>(v.RawInt());
  return Is64Bit(v.VarType()) ? raw : (raw & 0xFFFFFFFFu);
}

class TFormatter {
 public:
  TFormatter(std::string_view format, std::span<const Variant> args, const TFormatSettings& fs,
             const std::vector<bool>* decimals = nullptr)
      : format_(format), args_(args), fs_(fs), decimals_(decimals) {}

  std::string Run() {
    std::string out;
    while (pos_ < format_.size()) {
      const char c = format_[pos_++];
      if (c != '%') {
        out += c;
        continue;
      }
      if (pos_ < format_.size() && format_[pos_] == '%') {
        out += '%';
        ++pos_;
        continue;
      }
      out += Item();
    }
    return out;
  }

 private:
  [[noreturn]] void Invalid() const {
    throw CreateResFmt<EConvertError>("Format '%s' invalid or incompatible with argument",
                                      {format_});
  }

  const Variant& NextArg() {
    if (argIndex_ >= args_.size())
      throw CreateResFmt<EConvertError>("No argument for format '%s'", {format_});
    return args_[argIndex_++];
  }

  char Peek() const { return pos_ < format_.size() ? format_[pos_] : '\0'; }

  // A decimal number or "*" (an integer argument).
  std::optional<long long> Number() {
    if (Peek() == '*') {
      ++pos_;
      const Variant& arg = NextArg();
      if (!IsIntegerArg(arg)) Invalid();
      return std::clamp<long long>(arg.RawInt(), -INT_MAX, INT_MAX);
    }
    if (Peek() < '0' || Peek() > '9') return std::nullopt;
    long long n = 0;
    while (Peek() >= '0' && Peek() <= '9') {
      if (n < INT_MAX / 10) n = n * 10 + (format_[pos_] - '0');
      ++pos_;
    }
    return n;
  }

  std::string Item() {
    bool left = false;
    std::optional<long long> width;
    if (Peek() != '-') {
      width = Number();
      if (width && Peek() == ':') {
        ++pos_;
        if (*width < 0) Invalid();
        argIndex_ = static_cast<std::size_t>(*width);
        width.reset();
      }
    }
    if (!width) {
      if (Peek() == '-') {
        left = true;
        ++pos_;
      }
      width = Number();
    }
    // A negative width from "*" aligns left.
    if (width && *width < 0) {
      left = true;
      width = -*width;
    }
    long long precision = -1;
    if (Peek() == '.') {
      ++pos_;
      // A negative precision from "*" counts as none.
      precision = Number().value_or(0);
      if (precision < 0) precision = -1;
    }
    if ((width && *width > kMaxFormatWidth) || precision > kMaxFormatWidth)
      throw CreateResFmt<EConvertError>("Width or precision above %d in format '%s'",
                                        {static_cast<int>(kMaxFormatWidth), format_});
    if (pos_ >= format_.size()) Invalid();
    const char letter = static_cast<char>(format_[pos_++] | 0x20);
    std::string text = Convert(letter, static_cast<int>(precision < INT_MAX ? precision : INT_MAX));
    const std::size_t length = utf8::Length(text);
    if (width && static_cast<std::size_t>(*width) > length) {
      const std::string pad(static_cast<std::size_t>(*width) - length, ' ');
      text = left ? text + pad : pad + text;
    }
    return text;
  }

  // The argument just taken by NextArg is an exact decimal, or holds the text of one.
  bool LastArgIsDecimal(const Variant& arg) const {
    if (arg.IsDecimal()) return true;
    const std::size_t index = argIndex_ - 1;
    return decimals_ != nullptr && index < decimals_->size() && (*decimals_)[index];
  }

  decimal::TDecimal DecimalArg(const Variant& arg) const {
    decimal::TDecimal value;
    if ((!arg.IsString() && !arg.IsDecimal()) ||
        !decimal::TryParseDecimalText(arg.RawString(), value))
      Invalid();
    return value;
  }

  std::string Convert(char letter, int precision) {
    switch (letter) {
      case 'd':
      case 'u':
      case 'x':
      case 'p': {
        const Variant& arg = NextArg();
        if (LastArgIsDecimal(arg)) return WholeDecimalText(DecimalArg(arg), letter, precision);
        if (!IsIntegerArg(arg)) Invalid();
        return IntegerText(arg, letter, precision);
      }
      case 'e':
      case 'f':
      case 'g':
      case 'n':
      case 'm': {
        const Variant& arg = NextArg();
        if (LastArgIsDecimal(arg)) return DecimalText(DecimalArg(arg), letter, precision);
        if (!IsFloatArg(arg)) Invalid();
        return FloatText(arg, letter, precision);
      }
      case 's': {
        const Variant& arg = NextArg();
        if (!arg.IsString() || LastArgIsDecimal(arg)) Invalid();
        const std::string& s = arg.RawString();
        if (precision >= 0) return std::string(utf8::Head(s, static_cast<std::size_t>(precision)));
        return s;
      }
      default: Invalid();
    }
  }

  static std::string IntegerText(const Variant& arg, char letter, int precision) {
    switch (letter) {
      case 'd': {
        if (arg.VarType() == varUInt64)
          return PadZeros(Digits(static_cast<std::uint64_t>(arg.RawInt()), 10), precision);
        const std::int64_t v = arg.RawInt();
        const std::uint64_t magnitude =
            v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        return (v < 0 ? "-" : "") + PadZeros(Digits(magnitude, 10), precision);
      }
      case 'u': return PadZeros(Digits(UnsignedBits(arg), 10), precision);
      case 'x': return PadZeros(Digits(UnsignedBits(arg), 16), precision);
      default: return PadZeros(Digits(UnsignedBits(arg), 16), 8);
    }
  }

  std::string FloatText(const Variant& arg, char letter, int precision) const {
    const bool currency = arg.VarType() == varCurrency;
    const double value = arg.RawDouble();
    if (!currency && (value != value || value - value != 0))
      return decimal::FloatToText(value, TFloatFormat::ffGeneral, 15, 0, fs_);
    const decimal::TDecimal exact =
        currency ? decimal::FromCurrency(arg.RawInt()) : decimal::FromDouble(value);
    switch (letter) {
      case 'e':
        return decimal::FloatToText(exact, TFloatFormat::ffExponent, precision < 0 ? 15 : precision,
                                    3, fs_);
      case 'g':
        return decimal::FloatToText(exact, TFloatFormat::ffGeneral, precision < 0 ? 15 : precision,
                                    3, fs_);
      case 'f':
        return decimal::FloatToText(exact, TFloatFormat::ffFixed, 18, precision < 0 ? 2 : precision,
                                    fs_);
      case 'n':
        return decimal::FloatToText(exact, TFloatFormat::ffNumber, 18,
                                    precision < 0 ? 2 : precision, fs_);
      default:
        return decimal::FloatToText(exact, TFloatFormat::ffCurrency, 18,
                                    precision < 0 ? fs_.CurrencyDecimals : precision, fs_);
    }
  }

  // A whole exact decimal: every digit under d, the Int64 value under u and x.
  std::string WholeDecimalText(const decimal::TDecimal& value, char letter, int precision) const {
    if (letter == 'p' || value.Exponent < static_cast<int>(value.Digits.size())) Invalid();
    const std::string digits = decimal::FixedDigits(value, 0, '\0', '.');
    if (letter == 'd') return (value.Negative ? "-" : "") + PadZeros(digits, precision);
    std::int64_t whole = 0;
    if (!TryStrToInt64((value.Negative ? "-" : "") + digits, whole)) Invalid();
    return IntegerText(Variant(whole), letter, precision);
  }

  std::string DecimalText(const decimal::TDecimal& value, char letter, int precision) const {
    // Without a precision e and g show at least every digit the value has.
    const int significant = std::max(15, static_cast<int>(value.Digits.size()));
    switch (letter) {
      case 'e':
        return decimal::ExactToText(value, TFloatFormat::ffExponent,
                                    precision < 0 ? significant : precision, 3, fs_);
      case 'g':
        return decimal::ExactToText(value, TFloatFormat::ffGeneral,
                                    precision < 0 ? significant : precision, 3, fs_);
      case 'f':
        return decimal::ExactToText(value, TFloatFormat::ffFixed, 0, precision < 0 ? 2 : precision,
                                    fs_);
      case 'n':
        return decimal::ExactToText(value, TFloatFormat::ffNumber, 0, precision < 0 ? 2 : precision,
                                    fs_);
      default:
        return decimal::ExactToText(value, TFloatFormat::ffCurrency, 0,
                                    precision < 0 ? fs_.CurrencyDecimals : precision, fs_);
    }
  }

  std::string_view format_;
  std::span<const Variant> args_;
  const TFormatSettings& fs_;
  const std::vector<bool>* decimals_;
  std::size_t pos_ = 0;
  std::size_t argIndex_ = 0;
};

}  // namespace

std::string Format(std::string_view format, std::span<const Variant> args,
                   const TFormatSettings& fs) {
  return TFormatter(format, args, fs).Run();
}

std::string FormatWithDecimals(std::string_view format, std::span<const Variant> args,
                               const std::vector<bool>& decimals, const TFormatSettings& fs) {
  return TFormatter(format, args, fs, &decimals).Run();
}

std::string Format(std::string_view format, std::initializer_list<Variant> args,
                   const TFormatSettings& fs) {
  return TFormatter(format, std::span<const Variant>(args.begin(), args.size()), fs).Run();
}

}  // namespace imp
