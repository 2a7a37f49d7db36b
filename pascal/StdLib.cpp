/*
 * Fills a TLibrary with everything a script can name without declaring it: built-in type aliases,
 * constants such as True, False, Null and MaxInt, names registered as specials, the classes, and
 * the native string, number and date functions. Each native is a signature string plus a lambda
 * that reads its arguments from a vector of Value and returns a Value, an empty one for
 * procedures. Copy, Pos, Delete and Insert convert between code-point positions and byte offsets,
 * while UpperCase and LowerCase touch ASCII bytes only and the Ansi variants decode code points.
 * Booleans and characters travel as integers throughout.
 */
#include "pascal/StdLib.h"

#include <algorithm>
#include <cmath>

#include "pascal/Utf8Text.h"
#include "rtl/AsciiCase.h"
#include "rtl/Format.h"

namespace imp::pascal {

namespace {

using TArgs = std::vector<Value>;

// Round and Trunc return Int64, so NaN, infinities and magnitudes from 9.2e18 up, just below 2^63,
// raise a math error before any conversion.
void CheckedWhole(double x) {
  if (!std::isfinite(x) || std::fabs(x) >= 9.2e18)
    throw EScriptError(seMathError, "Invalid floating point operation");
}

// Every byte up to and including space counts as blank, control characters too; the unsigned cast
// keeps bytes of 0x80 and above non-blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string TrimLeftText(std::string s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

std::string TrimRightText(std::string s) {
  while (!s.empty() && IsBlank(s.back())) s.pop_back();
  return s;
}

// Letter case of ASCII and Latin-1 letters (the letters of the 8-bit code page's languages).
std::string LatinCase(std::string_view s, bool upper) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    std::int64_t cp = DecodeAt(s, i);
    // Lower-case letters are a-z and U+00E0 to U+00FE, capitals A-Z and U+00C0 to U+00DE, each
    // pair 32 apart; U+00F7 and U+00D7, the division and multiplication signs, are skipped, and
    // U+00DF has no partner in the capital range so it stays.
    const bool lower = (cp >= 'a' && cp <= 'z') || (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7);
    const bool capital = (cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7);
    if (upper && lower) cp -= 32;
    if (!upper && capital) cp += 32;
    // The capital of U+00FF lies outside Latin-1 at U+0178, so that pair is mapped explicitly in
    // both directions.
    if (upper && cp == 0xFF) cp = 0x178;
    if (!upper && cp == 0x178) cp = 0xFF;
    AppendCodePoint(out, cp);
  }
  return out;
}

// Shifts the 26 bytes starting at 'from' onto the run starting at 'to'; bytes of multi-byte
// sequences fall outside both ranges and are left as they are.
std::string MapCase(std::string s, char from, char to) {
  for (char& c : s) {
    if (c >= from && c <= static_cast<char>(from + 25)) c = static_cast<char>(c - from + to);
  }
  return s;
}

void AddStringFunctions(TLibrary& lib) {
  lib.AddNative("function IntToStr(Value: Int64): String",
                [](TMachine&, TArgs& a) { return Value::Str(IntToStr(a[0].I())); });
  lib.AddNative("function StrToInt(S: String): Integer",
                [](TMachine&, TArgs& a) { return Value::Int(StrToInt(a[0].S())); });
  lib.AddNative("function StrToIntDef(S: String; Default: Integer): Integer",
                [](TMachine&, TArgs& a) {
                  return Value::Int(StrToIntDef(a[0].S(), static_cast<int>(a[1].I())));
                });
  lib.AddNative("function FloatToStr(Value: Double): String",
                [](TMachine&, TArgs& a) { return Value::Str(FloatToStr(a[0].F())); });
  lib.AddNative("function StrToFloat(S: String): Double",
                [](TMachine&, TArgs& a) { return Value::Float(StrToFloat(a[0].S())); });
  lib.AddNative("function Copy(S: String; Index, Count: Integer): String", [](TMachine&, TArgs& a) {
    // An index below 1 is treated as 1 and a count of 0 or less gives an empty string; positions
    // count code points, so Copy('héllo', 2, 3) gives 'éll'.
    const std::int64_t index = std::max<std::int64_t>(a[1].I(), 1);
    if (a[2].I() <= 0) return Value::Str({});
    return Value::Str(SubstrCp(a[0].S(), static_cast<std::size_t>(index - 1),
                               static_cast<std::size_t>(a[2].I())));
  });
  lib.AddNative("function Pos(SubStr, S: String): Integer", [](TMachine&, TArgs& a) {
    const std::string& sub = a[0].S();
    const std::string& s = a[1].S();
    // An empty SubStr never matches and yields 0.
    const std::size_t at = sub.empty() ? std::string::npos : s.find(sub);
    if (at == std::string::npos) return Value::Int(0);
    // Converts the byte offset of the match into a 1-based code-point position: in 'héllo' the
    // first 'l' sits at byte 3, after two code points, so Pos returns 3.
    return Value::Int(static_cast<std::int64_t>(CodePointCount(std::string_view(s).substr(0, at))) +
                      1);
  });
  lib.AddNative("procedure Delete(var S: String; Index, Count: Integer)", [](TMachine&, TArgs& a) {
    std::string& s = a[0].S();
    const std::int64_t index = a[1].I();
    const std::int64_t count = a[2].I();
    // An index below 1 or a count of 0 or less leaves S unchanged.
    if (index < 1 || count <= 0) return Value();
    const std::size_t from = ByteOffsetOf(s, static_cast<std::size_t>(index - 1));
    // The end offset is measured from 'from', so Count is counted in code points of the rest of S,
    // not from its start.
    const std::size_t to =
        from + ByteOffsetOf(std::string_view(s).substr(from), static_cast<std::size_t>(count));
    s.erase(from, to - from);
    return Value();
  });
  lib.AddNative("procedure Insert(Source: String; var S: String; Index: Integer)",
                [](TMachine&, TArgs& a) {
                  std::string& s = a[1].S();
                  // An index below 1 inserts at the front.
                  const std::int64_t index = std::max<std::int64_t>(a[2].I(), 1);
                  s.insert(ByteOffsetOf(s, static_cast<std::size_t>(index - 1)), a[0].S());
                  return Value();
                });
  lib.AddNative("function Trim(S: String): String", [](TMachine&, TArgs& a) {
    // The right end is cut first, then the left.
    return Value::Str(TrimLeftText(TrimRightText(a[0].S())));
  });
  lib.AddNative("function TrimLeft(S: String): String",
                [](TMachine&, TArgs& a) { return Value::Str(TrimLeftText(a[0].S())); });
  lib.AddNative("function TrimRight(S: String): String",
                [](TMachine&, TArgs& a) { return Value::Str(TrimRightText(a[0].S())); });
  // UpperCase and LowerCase change ASCII letters only; AnsiUpperCase and AnsiLowerCase below also
  // handle Latin-1 letters.
  lib.AddNative("function UpperCase(S: String): String",
                [](TMachine&, TArgs& a) { return Value::Str(MapCase(a[0].S(), 'a', 'A')); });
  lib.AddNative("function LowerCase(S: String): String",
                [](TMachine&, TArgs& a) { return Value::Str(MapCase(a[0].S(), 'A', 'a')); });
  lib.AddNative("function StringOfChar(Ch: Char; Count: Integer): String", [](TMachine&, TArgs& a) {
    const std::string one = CodePointToString(a[0].I());
    // The size is checked before the string is built: a negative count counts as 0, and a
    // character of two bytes with count 10 is checked as 20 bytes against kMaxStringBytes.
    CheckValueSize(static_cast<std::size_t>(std::max<std::int64_t>(a[1].I(), 0)) * one.size(),
                   kMaxStringBytes);
    std::string s;
    for (std::int64_t i = 0; i < a[1].I(); ++i) s += one;
    return Value::Str(std::move(s));
  });
  // Characters are code-point integers, so after the range check the argument is returned
  // unchanged.
  lib.AddNative("function Chr(X: Integer): Char", [](TMachine&, TArgs& a) {
    if (a[0].I() < 0 || a[0].I() > 0x10FFFF) throw EScriptError(seOutOfRange, "Range check error");
    return a[0];
  });
  lib.AddNative("function SameText(S1, S2: String): Boolean", [](TMachine&, TArgs& a) {
    return Value::Int(AsciiSameText(a[0].S(), a[1].S()) ? 1 : 0);
  });
  lib.AddNative("function CompareText(S1, S2: String): Integer", [](TMachine&, TArgs& a) {
    return Value::Int(AsciiCompareText(a[0].S(), a[1].S()));
  });
  // Compares bytes with std::string::compare, whose result is only negative, zero or positive, not
  // necessarily -1 or 1.
  lib.AddNative("function CompareStr(S1, S2: String): Integer",
                [](TMachine&, TArgs& a) { return Value::Int(a[0].S().compare(a[1].S())); });
  lib.AddNative("function AnsiUpperCase(S: String): String",
                [](TMachine&, TArgs& a) { return Value::Str(LatinCase(a[0].S(), true)); });
  lib.AddNative("function AnsiLowerCase(S: String): String",
                [](TMachine&, TArgs& a) { return Value::Str(LatinCase(a[0].S(), false)); });
  lib.AddNative("function ExtractFileName(FileName: String): String", [](TMachine&, TArgs& a) {
    const std::string& s = a[0].S();
    // Everything after the last '/', '\' or ':' is the name; with none of them the whole string is
    // returned.
    const std::size_t at = s.find_last_of("/\\:");
    return Value::Str(at == std::string::npos ? s : s.substr(at + 1));
  });
  lib.AddNative("function QuotedStr(S: String): String", [](TMachine&, TArgs& a) {
    std::string q = "'";
    // Each single quote is doubled before the outer quotes are added: it's becomes 'it''s'.
    for (const char c : a[0].S()) q += c == '\'' ? std::string("''") : std::string(1, c);
    return Value::Str(q + "'");
  });
}

void AddNumberFunctions(TLibrary& lib) {
  lib.AddNative("function Round(X: Double): Int64", [](TMachine&, TArgs& a) {
    CheckedWhole(a[0].F());
    return Value::Int(Round(a[0].F()));
  });
  lib.AddNative("function Trunc(X: Double): Int64", [](TMachine&, TArgs& a) {
    CheckedWhole(a[0].F());
    return Value::Int(Trunc(a[0].F()));
  });
  lib.AddNative("function Int(X: Double): Double",
                [](TMachine&, TArgs& a) { return Value::Float(std::trunc(a[0].F())); });
  // Frac keeps the sign of X: Frac(-2.5) is -0.5.
  lib.AddNative("function Frac(X: Double): Double",
                [](TMachine&, TArgs& a) { return Value::Float(a[0].F() - std::trunc(a[0].F())); });
  lib.AddNative(
      "function IntToHex(Value: Int64; Digits: Integer): String", [](TMachine&, TArgs& a) {
        // Digits is clamped to 0..32 before it reaches IntToHex.
        return Value::Str(
            IntToHex(a[0].I(), static_cast<int>(std::clamp<std::int64_t>(a[1].I(), 0, 32))));
      });
  lib.AddNative("function FormatFloat(Format: String; Value: Double): String",
                [](TMachine&, TArgs& a) { return Value::Str(FormatFloat(a[0].S(), a[1].F())); });
  lib.AddNative(
      "function FloatToStrF(Value: Double; Format: TFloatFormat; Precision, Digits: Integer): "
      "String",
      [](TMachine&, TArgs& a) {
        // The format arrives as the enum ordinal; Precision and Digits are clamped to 0..64.
        return Value::Str(FloatToStrF(a[0].F(), static_cast<TFloatFormat>(a[1].I()),
                                      static_cast<int>(std::clamp<std::int64_t>(a[2].I(), 0, 64)),
                                      static_cast<int>(std::clamp<std::int64_t>(a[3].I(), 0, 64))));
      });
  lib.AddNative(
      "function StrToFloatDef(S: String; Default: Double): Double",
      [](TMachine&, TArgs& a) { return Value::Float(StrToFloatDef(a[0].S(), a[1].F())); });
  // A negative odd number has remainder -1 in C++, still nonzero, so Odd(-3) is true.
  lib.AddNative("function Odd(X: Int64): Boolean",
                [](TMachine&, TArgs& a) { return Value::Int(a[0].I() % 2 != 0 ? 1 : 0); });
  lib.AddNative("function Sqrt(X: Double): Double", [](TMachine&, TArgs& a) {
    if (a[0].F() < 0) throw EScriptError(seMathError, "Invalid floating point operation");
    return Value::Float(std::sqrt(a[0].F()));
  });
  lib.AddNative("function VarIsNull(V: Variant): Boolean",
                [](TMachine&, TArgs& a) { return Value::Int(a[0].Vr().IsNull() ? 1 : 0); });
  lib.AddNative("function VarToStr(V: Variant): String",
                [](TMachine&, TArgs& a) { return Value::Str(VarToStr(a[0].Vr())); });
}

}  // namespace

void AddStandardLibrary(TLibrary& lib) {
  // Each name is looked up in case-folded form through BuiltinType and registered as a type
  // symbol.
  for (const char* name :
       {"Integer",  "LongInt",  "Cardinal",   "LongWord",   "Int64",         "Byte",
        "Word",     "ShortInt", "SmallInt",   "Double",     "Single",        "Extended",
        "Currency", "Real",     "TDateTime",  "Boolean",    "Char",          "AnsiChar",
        "WideChar", "String",   "AnsiString", "WideString", "UnicodeString", "Variant"})
    lib.AddTypeSymbol(name, BuiltinType(FoldCase(name)));
  // Booleans are stored as 1 and 0, the form the native Boolean functions here return.
  lib.AddConst("True", &types::Boolean, Value::Int(1));
  lib.AddConst("False", &types::Boolean, Value::Int(0));
  lib.AddConst("Null", &types::Variant, Value::Var(Variant::Null()));
  lib.AddConst("erCustomError", &types::Integer, Value::Int(seCustomError));
  // These names go in through AddSpecial, without a signature, unlike the natives.
  const std::pair<const char*, TSpecial> specials[] = {
      {"Length", TSpecial::Length},
      {"SetLength", TSpecial::SetLength},
      {"High", TSpecial::High},
      {"Low", TSpecial::Low},
      {"Inc", TSpecial::Inc},
      {"Dec", TSpecial::Dec},
      {"Ord", TSpecial::Ord},
      {"Abs", TSpecial::Abs},
      {"Format", TSpecial::Format},
      {"RaiseException", TSpecial::RaiseException},
      {"Break", TSpecial::Break},
      {"Continue", TSpecial::Continue},
      {"Exit", TSpecial::Exit},
      {"Max", TSpecial::Max},
      {"Min", TSpecial::Min},
      {"Succ", TSpecial::Succ},
      {"Pred", TSpecial::Pred},
      {"Sqr", TSpecial::Sqr},
      {"BoolToStr", TSpecial::BoolToStr},
      {"StringReplace", TSpecial::StringReplace},
  };
  for (const auto& [name, special] : specials) lib.AddSpecial(name, special);
  // AddClasses registers TStringList and Exception; the Exception type it returns is attached to
  // the Exception special.
  lib.AddSpecial("Exception", TSpecial::ExceptionClass, AddClasses(lib));
  lib.AddConst("MaxInt", &types::Integer, Value::Int(2147483647));
  // Enum types are declared from source text; TFloatFormat exists before AddNumberFunctions
  // registers FloatToStrF, whose signature names it.
  lib.AddType("TReplaceFlag", "(rfReplaceAll, rfIgnoreCase)");
  lib.AddType("TFloatFormat", "(ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency)");
  AddStringFunctions(lib);
  AddNumberFunctions(lib);
  AddDateFunctions(lib);
}

}  // namespace imp::pascal
