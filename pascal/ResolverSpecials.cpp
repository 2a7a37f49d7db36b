// Standard routines whose arguments are generic: Length, SetLength, High, Low, Inc, Dec,
// Ord, Abs, Format, RaiseException; and the names that are statements or classes.
#include <algorithm>
#include <cmath>

#include "pascal/Currency.h"
#include "pascal/Expressions.h"
#include "pascal/Resolver.h"
#include "pascal/Utf8Text.h"
#include "rtl/AsciiCase.h"
#include "rtl/Format.h"

namespace imp::pascal {

namespace {
// Rejects a call whose argument count lies outside lo..hi inclusive. Too few is reported at the
// call's position, too many at args[hi], the first surplus argument; for example Length(a, b) with
// hi 1 is reported at b.
void NeedArgs(const std::vector<const SExpr*>& args, std::size_t lo, std::size_t hi,
              const std::string& name, TSourcePos pos) {
  if (args.size() < lo) throw ECompileError(pos, "Not enough actual parameters for '" + name + "'");
  if (args.size() > hi)
    throw ECompileError(args[hi]->Pos, "Too many actual parameters for '" + name + "'");
}

// The result comes from CodePointCount, so it counts characters rather than bytes of the stored
// string.
Value StrLength(TMachine&, std::vector<Value>& a) {
  return Value::Int(static_cast<std::int64_t>(CodePointCount(a[0].S())));
}
// Counts the elements of the array block that a[0] holds.
Value ArrLength(TMachine&, std::vector<Value>& a) {
  return Value::Int(static_cast<std::int64_t>(a[0].Arr()->Items.size()));
}
// StringReplace: letter case folded for a..z only when ignoreCase.
std::string ReplaceText(const std::string& s, const std::string& from, const std::string& to,
                        bool all, bool ignoreCase) {
  // With an empty needle, find would return the current offset every time and the loop would never
  // advance when all is set, so the input comes back unchanged.
  if (from.empty()) return s;
  // Matches are found in the lowered copies, but text is sliced from the original s by the same
  // offsets, so the unmatched parts keep their case. This relies on AsciiLower keeping every byte
  // in place.
  const std::string hay = ignoreCase ? AsciiLower(s) : s;
  const std::string needle = ignoreCase ? AsciiLower(from) : from;
  std::string out;
  std::size_t at = 0;
  while (true) {
    const std::size_t hit = hay.find(needle, at);
    if (hit == std::string::npos) break;
    // Copies the original text between the end of the last match and this hit. For example, s
    // "aXa", from "x", to "-" with ignoreCase finds hit 1 in "axa", giving "a-", then at 2, and
    // the tail makes "a-a".
    out.append(s, at, hit - at);
    out += to;
    at = hit + needle.size();
    if (!all) break;
  }
  out.append(s, at, std::string::npos);
  return out;
}

}  // namespace

// Each host function becomes a TNative stored in program_->Natives, so the pointer handed to
// TNativeCallExpr lives as long as the program. refTypes is padded with nullptr to one entry per
// argument; callers put a variable's type at the index of an argument that the function writes
// back, as in {t, nullptr}.
TExprPtr TResolver::NativeCall(TSourcePos pos, const TType* result, TNativeFn fn,
                               std::vector<TExprPtr> args, std::vector<const TType*> refTypes) {
  auto native = std::make_unique<TNative>();
  native->Result = result;
  native->Fn = std::move(fn);
  refTypes.resize(args.size());
  program_->Natives.push_back(std::move(native));
  return std::make_unique<TNativeCallExpr>(pos, program_->Natives.back().get(), result,
                                           std::move(args), std::move(refTypes));
}

// Resolves a built-in whose checks depend on argument types. Each case either yields a constant or
// builds a native call whose lambda runs on the evaluated arguments at execution time. Cases that
// match nothing end in the unknown identifier error.
TExprPtr TResolver::Special(TSpecial special, const std::string& name,
                            const std::vector<const SExpr*>& args, TSourcePos pos) {
  std::vector<TExprPtr> xs;
  switch (special) {
    case TSpecial::Length: {
      NeedArgs(args, 1, 1, name, pos);
      TExprPtr x = Expr(*args[0]);
      // Anything other than an array must be coercible to String and is measured in code points,
      // so a Char argument gives 1.
      const bool array = x->Type->Kind == TTypeKind::Array;
      if (!array) x = Coerce(std::move(x), &types::String);
      xs.push_back(std::move(x));
      return NativeCall(pos, &types::Integer, array ? ArrLength : StrLength, std::move(xs), {});
    }
    case TSpecial::SetLength: {
      NeedArgs(args, 2, 2, name, pos);
      TExprPtr x = VarArgument(*args[0]);
      const TType* t = x->Type;
      if (t->Kind != TTypeKind::String && t->Kind != TTypeKind::Array)
        Fail(args[0]->Pos, "String or array variable required");
      xs.push_back(std::move(x));
      xs.push_back(Coerce(Expr(*args[1]), &types::Int64));
      TNativeFn fn;
      if (t->Kind == TTypeKind::String) {
        fn = [](TMachine&, std::vector<Value>& a) {
          // A negative length is clamped to 0.
          const auto n = static_cast<std::size_t>(std::max<std::int64_t>(a[1].I(), 0));
          std::string& s = a[0].S();
          const std::size_t count = CodePointCount(s);
          // The size check comes before any resize or append, so an oversized request fails
          // without growing the string.
          CheckValueSize(n, kMaxStringBytes);
          // Shrinking cuts at the byte offset of code point n, which keeps multi-byte characters
          // whole; growing pads with spaces. For example, "héllo" with n 3 keeps "hél" (4 bytes),
          // and with n 7 it gains two spaces.
          if (n < count)
            s.resize(ByteOffsetOf(s, n));
          else
            s.append(n - count, ' ');
          return Value();
        };
      } else {
        const TType* element = t->Element;
        fn = [element](TMachine&, std::vector<Value>& a) {
          const auto n = static_cast<std::size_t>(std::max<std::int64_t>(a[1].I(), 0));
          CheckValueSize(n, kMaxArrayLength);
          // A new block, as Delphi's SetLength makes the array unique.
          auto fresh = std::make_shared<TArrayData>();
          fresh->Items.reserve(n);
          const auto& old = a[0].Arr()->Items;
          for (std::size_t i = 0; i < n; ++i)
            fresh->Items.push_back(i < old.size() ? StoredCopy(old[i]) : DefaultValue(element));
          a[0].V = std::move(fresh);
          return Value();
        };
      }
      // The first argument is the variable that is written back, so it carries its type in
      // refTypes; the length is a plain value.
      return NativeCall(pos, nullptr, std::move(fn), std::move(xs), {t, nullptr});
    }
    case TSpecial::High:
    case TSpecial::Low: {
      NeedArgs(args, 1, 1, name, pos);
      const bool high = special == TSpecial::High;
      const TType* t = nullptr;
      // A bare name that denotes a type, as in High(Byte), is used without evaluating anything;
      // any other argument is resolved as an expression and its type is taken.
      if (args[0]->Kind == SExprKind::Name) {
        const TSymbol* sym = Lookup(FoldCase(args[0]->Name));
        if (sym && sym->Kind == TSymbolKind::Type) t = sym->Type;
      }
      TExprPtr x;
      if (!t) {
        x = Expr(*args[0]);
        t = x->Type;
      }
      // Ordinal types always fold to the type's bound, even when the argument is a variable.
      if (t->IsOrdinal())
        return std::make_unique<TConstExpr>(t, pos, Value::Int(high ? t->High() : t->Low()));
      // x stays null only when the argument named a type, so a non-ordinal type name fails here;
      // arrays and strings need a value to measure.
      if (!x || (t->Kind != TTypeKind::Array && t->Kind != TTypeKind::String))
        Fail(args[0]->Pos, "Ordinal type, array or string required");
      const bool array = t->Kind == TTypeKind::Array;
      // Low is constant: 0 for arrays and 1 for strings. High is measured at run time, either as
      // the code-point length (High('abc') is 3) or as the array length minus 1, which gives -1
      // for an empty array.
      if (!high)
        return std::make_unique<TConstExpr>(&types::Integer, pos, Value::Int(array ? 0 : 1));
      xs.push_back(std::move(x));
      if (!array) return NativeCall(pos, &types::Integer, StrLength, std::move(xs), {});
      return NativeCall(
          pos, &types::Integer,
          [](TMachine& m, std::vector<Value>& a) { return Value::Int(ArrLength(m, a).I() - 1); },
          std::move(xs), {});
    }
    case TSpecial::Inc:
    case TSpecial::Dec: {
      NeedArgs(args, 1, 2, name, pos);
      TExprPtr x = VarArgument(*args[0]);
      const TType* t = x->Type;
      if (!t->IsOrdinal()) Fail(args[0]->Pos, "Ordinal type required");
      xs.push_back(std::move(x));
      // Without a step argument the amount is the constant 1.
      xs.push_back(args.size() > 1
                       ? Coerce(Expr(*args[1]), &types::Int64)
                       : std::make_unique<TConstExpr>(&types::Int64, pos, Value::Int(1)));
      const std::int64_t sign = special == TSpecial::Inc ? 1 : -1;
      return NativeCall(
          pos, nullptr,
          [sign](TMachine&, std::vector<Value>& a) {
            // The sum is formed in uint64, so overflow wraps instead of being undefined; Inc of
            // the largest Int64 by 1 gives the smallest.
            a[0] =
                Value::Int(static_cast<std::int64_t>(static_cast<std::uint64_t>(a[0].I()) +
                                                     static_cast<std::uint64_t>(sign * a[1].I())));
            return Value();
          },
          std::move(xs), {t, nullptr});
    }
    case TSpecial::Ord: {
      NeedArgs(args, 1, 1, name, pos);
      TExprPtr x = Expr(*args[0]);
      // A constant string such as 'A' is turned into Char so that a one-character literal counts
      // as ordinal; non-constant strings fail the ordinal check.
      if (x->Type->Kind == TTypeKind::String && x->IsConst())
        x = Coerce(std::move(x), &types::Char);
      if (!x->Type->IsOrdinal()) Fail(args[0]->Pos, "Ordinal type required");
      // Integer kinds get the type that IntResult picks for the operand, and other ordinals become
      // Integer.
      const TType* to =
          x->Type->Kind == TTypeKind::Integer ? IntResult(x->Type, x->Type) : &types::Integer;
      const bool constant = x->IsConst();
      TExprPtr c = std::make_unique<TConvertExpr>(to, std::move(x));
      // Constant operands are folded now, so Ord('A') leaves no conversion at run time.
      return constant ? Fold(std::move(c)) : std::move(c);
    }
    case TSpecial::Abs: {
      NeedArgs(args, 1, 1, name, pos);
      TExprPtr x = Expr(*args[0]);
      const TType* t = x->Type;
      xs.push_back(std::move(x));
      if (t->Kind == TTypeKind::Integer) {
        return NativeCall(
            pos, IntResult(t, t),
            [](TMachine&, std::vector<Value>& a) {
              const std::int64_t v = a[0].I();
              // Negating through uint64 maps the most negative Int64 to itself rather than
              // overflowing.
              return Value::Int(v < 0 ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(v))
                                      : v);
            },
            std::move(xs), {});
      }
      if (t->Kind == TTypeKind::Float) {
        return NativeCall(
            pos, &types::Double,
            [](TMachine&, std::vector<Value>& a) { return Value::Float(std::fabs(a[0].F())); },
            std::move(xs), {});
      }
      if (t->Kind == TTypeKind::Currency) {
        return NativeCall(pos, t,
                          [](TMachine&, std::vector<Value>& a) {
                            // Currency is held as an integer count, so a negative value goes
                            // through CurrencyNeg.
                            return Value::Int(a[0].I() < 0 ? CurrencyNeg(a[0].I()) : a[0].I());
                          },
                          std::move(xs), {});
      }
      if (t->Kind != TTypeKind::Variant) Fail(args[0]->Pos, "Numeric type required");
      return NativeCall(pos, &types::Variant,
                        [](TMachine&, std::vector<Value>& a) {
                          const Variant& v = a[0].Vr();
                          // Only values below 0 that are not Null are negated, as 0 - v; Null and
                          // every other value come back as given.
                          if (VariantCompare(Tok::Less, v, Variant(0)) && !v.IsNull())
                            return Value::Var(VariantBinary(Tok::Minus, Variant(0), v));
                          return a[0];
                        },
                        std::move(xs), {});
    }
    case TSpecial::Format: {
      NeedArgs(args, 2, 2, name, pos);
      xs.push_back(Coerce(Expr(*args[0]), &types::String));
      // The values must be written as a literal [...] list. Each item becomes a Variant and lands
      // in a[1] onward, after the format string in a[0].
      if (args[1]->Kind != SExprKind::Set) Fail(args[1]->Pos, "Argument list '[...]' expected");
      for (const auto& item : args[1]->Kids) {
        if (item->Kind == SExprKind::Range) Fail(item->Pos, "Range not allowed here");
        xs.push_back(Coerce(Expr(*item), &types::Variant));
      }
      return NativeCall(pos, &types::String,
                        [](TMachine&, std::vector<Value>& a) {
                          std::vector<Variant> values;
                          for (std::size_t i = 1; i < a.size(); ++i) values.push_back(a[i].Vr());
                          return Value::Str(imp::Format(a[0].S(), values));
                        },
                        std::move(xs), {});
    }
    case TSpecial::RaiseException: {
      NeedArgs(args, 1, 2, name, pos);
      // With two arguments the first is the code. The one-argument form leaves a single entry, so
      // the lambda uses seCustomError. Codes outside 1..127, such as 0 or 200, also become
      // seCustomError.
      if (args.size() == 2) xs.push_back(Coerce(Expr(*args[0]), &types::Integer));
      xs.push_back(Coerce(Expr(*args.back()), &types::String));
      return NativeCall(pos, nullptr,
                        [](TMachine&, std::vector<Value>& a) -> Value {
                          const std::int64_t code =
                              a.size() == 2 ? a[0].I() : static_cast<std::int64_t>(seCustomError);
                          throw EScriptError(
                              code >= 1 && code <= 127 ? static_cast<int>(code) : seCustomError,
                              a.back().S());
                        },
                        std::move(xs), {});
    }
    case TSpecial::Max:
    case TSpecial::Min: {
      NeedArgs(args, 2, 2, name, pos);
      TExprPtr a = Expr(*args[0]);
      TExprPtr b = Expr(*args[1]);
      if (!a->Type->IsNumeric()) Fail(args[0]->Pos, "Numeric type required");
      if (!b->Type->IsNumeric()) Fail(args[1]->Pos, "Numeric type required");
      const bool max = special == TSpecial::Max;
      // Integers, and Currency with Currency or integers, compare as 64-bit counts.
      if (a->Type->Kind != TTypeKind::Float && b->Type->Kind != TTypeKind::Float) {
        const bool ints =
            a->Type->Kind == TTypeKind::Integer && b->Type->Kind == TTypeKind::Integer;
        const TType* t = ints ? IntResult(a->Type, b->Type) : &types::Currency;
        const TType* operand = ints ? &types::Int64 : &types::Currency;
        xs.push_back(Coerce(std::move(a), operand));
        xs.push_back(Coerce(std::move(b), operand));
        return NativeCall(
            pos, t,
            [max](TMachine&, std::vector<Value>& v) {
              return Value::Int(max ? std::max(v[0].I(), v[1].I()) : std::min(v[0].I(), v[1].I()));
            },
            std::move(xs), {});
      }
      xs.push_back(Coerce(std::move(a), &types::Double));
      xs.push_back(Coerce(std::move(b), &types::Double));
      return NativeCall(
          pos, &types::Double,
          [max](TMachine&, std::vector<Value>& v) {
            return Value::Float(max ? std::max(v[0].F(), v[1].F()) : std::min(v[0].F(), v[1].F()));
          },
          std::move(xs), {});
    }
    case TSpecial::Succ:
    case TSpecial::Pred: {
      NeedArgs(args, 1, 1, name, pos);
      TExprPtr x = Expr(*args[0]);
      const TType* t = x->Type;
      if (!t->IsOrdinal()) Fail(args[0]->Pos, "Ordinal type required");
      xs.push_back(std::move(x));
      const std::int64_t step = special == TSpecial::Succ ? 1 : -1;
      return NativeCall(pos, t,
                        [t, step](TMachine&, std::vector<Value>& v) {
                          // Integer types wrap into their IntKind range through WrapInt. Other
                          // ordinals raise seOutOfRange when the result leaves Low..High, for
                          // example Succ of a type's last value.
                          const std::int64_t r = v[0].I() + step;
                          if (t->Kind == TTypeKind::Integer)
                            return Value::Int(WrapInt(r, t->IntKind));
                          if (r < t->Low() || r > t->High())
                            throw EScriptError(seOutOfRange, "Range check error");
                          return Value::Int(r);
                        },
                        std::move(xs), {});
    }
    case TSpecial::Sqr: {
      NeedArgs(args, 1, 1, name, pos);
      TExprPtr x = Expr(*args[0]);
      const TType* t = x->Type;
      if (!t->IsNumeric()) Fail(args[0]->Pos, "Numeric type required");
      xs.push_back(std::move(x));
      if (t->Kind == TTypeKind::Integer) {
        const TType* r = IntResult(t, t);
        return NativeCall(
            pos, r,
            [r](TMachine&, std::vector<Value>& v) {
              // The square is formed in uint64 and then wrapped to the result's IntKind, so large
              // operands wrap rather than overflow.
              const auto u = static_cast<std::uint64_t>(v[0].I());
              return Value::Int(WrapInt(static_cast<std::int64_t>(u * u), r->IntKind));
            },
            std::move(xs), {});
      }
      if (t->Kind == TTypeKind::Currency) {
        return NativeCall(pos, t,
                          [](TMachine&, std::vector<Value>& v) {
                            return Value::Int(CurrencyMul(v[0].I(), v[0].I()));
                          },
                          std::move(xs), {});
      }
      // Every remaining numeric type is read as a float and squared as a Double.
      return NativeCall(
          pos, &types::Double,
          [](TMachine&, std::vector<Value>& v) { return Value::Float(v[0].F() * v[0].F()); },
          std::move(xs), {});
    }
    case TSpecial::BoolToStr: {
      NeedArgs(args, 1, 2, name, pos);
      xs.push_back(Coerce(Expr(*args[0]), &types::Boolean));
      if (args.size() == 2) xs.push_back(Coerce(Expr(*args[1]), &types::Boolean));
      // Without UseBoolStrs, Delphi's texts are the numbers of True and False.
      return NativeCall(pos, &types::String,
                        [](TMachine&, std::vector<Value>& v) {
                          // Words are used only when a second argument is given and true;
                          // otherwise True gives "-1" and False gives "0".
                          const bool words = v.size() == 2 && v[1].I() != 0;
                          if (v[0].I() != 0) return Value::Str(words ? "True" : "-1");
                          return Value::Str(words ? "False" : "0");
                        },
                        std::move(xs), {});
    }
    case TSpecial::StringReplace: {
      NeedArgs(args, 4, 4, name, pos);
      // The source text, the text to find and its replacement are all coerced to String.
      for (std::size_t i = 0; i < 3; ++i) xs.push_back(Coerce(Expr(*args[i]), &types::String));
      if (args[3]->Kind != SExprKind::Set) Fail(args[3]->Pos, "Set of TReplaceFlag expected");
      std::int64_t flags = 0;
      // Lookup takes the folded name. Each flag must be a constant of that type, and value v sets
      // bit v, so value 0 selects all occurrences and value 1 ignores case. An empty set replaces
      // the first match only, with case kept. If the type is not declared, every flag fails.
      const TSymbol* flagType = Lookup("treplaceflag");
      for (const auto& item : args[3]->Kids) {
        const TType* type = nullptr;
        const Value v = ConstantOf(*item, nullptr, &type);
        if (!flagType || type != flagType->Type) Fail(item->Pos, "TReplaceFlag expected");
        flags |= std::int64_t{1} << v.I();
      }
      const bool all = (flags & 1) != 0;
      const bool ignoreCase = (flags & 2) != 0;
      return NativeCall(
          pos, &types::String,
          [all, ignoreCase](TMachine&, std::vector<Value>& v) {
            return Value::Str(ReplaceText(v[0].S(), v[1].S(), v[2].S(), all, ignoreCase));
          },
          std::move(xs), {});
    }
    // These reach here only when used as values, because CallStatement intercepts them when they
    // stand as statements.
    case TSpecial::Break:
    case TSpecial::Continue:
    case TSpecial::Exit: Fail(pos, "'" + name + "' is a statement, not a value");
    case TSpecial::ExceptionClass: Fail(pos, "Classes are not supported");
    case TSpecial::None: break;
  }
  // TSpecial::None, and any kind that no case returns for, ends here.
  Fail(pos, "Unknown identifier '" + name + "'");
}

}  // namespace imp::pascal
