#include "pascal/Expressions.h"

#include <cmath>
#include <limits>
#include <string>

#include "pascal/Currency.h"
#include "pascal/Utf8Text.h"
#include "rtl/Format.h"

namespace imp::pascal {

namespace {

[[noreturn]] void DivByZero() { throw EScriptError(seDivByZero, "Division by zero"); }

std::int64_t Wrapped(std::uint64_t v) { return static_cast<std::int64_t>(v); }

double CheckedFloat(double r, double a, double b) {
  if (!std::isfinite(r) && std::isfinite(a) && std::isfinite(b))
    throw EScriptError(seMathError, "Floating point overflow");
  return r;
}

std::int64_t IntOp(TBinOp op, std::int64_t a, std::int64_t b, TIntKind kind) {
  const auto ua = static_cast<std::uint64_t>(a);
  const auto ub = static_cast<std::uint64_t>(b);
  const bool wide = kind == TIntKind::I64;
  switch (op) {
    case TBinOp::IntAdd: return Wrapped(ua + ub);
    case TBinOp::IntSub: return Wrapped(ua - ub);
    case TBinOp::IntMul: return Wrapped(ua * ub);
    case TBinOp::IntDiv:
      if (b == 0) DivByZero();
      return b == -1 ? Wrapped(0 - ua) : a / b;
    case TBinOp::IntMod:
      if (b == 0) DivByZero();
      return b == -1 ? 0 : a % b;
    case TBinOp::IntAnd: return a & b;
    case TBinOp::IntOr: return a | b;
    case TBinOp::IntXor: return a ^ b;
    case TBinOp::IntShl:
      return wide ? Wrapped(ua << (b & 63)) : static_cast<std::uint32_t>(ua << (b & 31));
    case TBinOp::IntShr:
      return wide ? Wrapped(ua >> (b & 63)) : static_cast<std::uint32_t>(ua) >> (b & 31);
    default: return 0;
  }
}

double FloatOp(TBinOp op, double a, double b) {
  switch (op) {
    case TBinOp::FloatAdd: return CheckedFloat(a + b, a, b);
    case TBinOp::FloatSub: return CheckedFloat(a - b, a, b);
    case TBinOp::FloatMul: return CheckedFloat(a * b, a, b);
    default:
      if (b == 0) DivByZero();
      return CheckedFloat(a / b, a, b);
  }
}

std::int64_t CurrencyOp(TBinOp op, std::int64_t a, std::int64_t b) {
  switch (op) {
    case TBinOp::CurrencyAdd: return CurrencyAdd(a, b);
    case TBinOp::CurrencySub: return CurrencySub(a, b);
    default: return CurrencyMul(a, b);
  }
}

bool Relation(Tok op, int cmp) {
  switch (op) {
    case Tok::Eq: return cmp == 0;
    case Tok::NotEq: return cmp != 0;
    case Tok::Less: return cmp < 0;
    case Tok::Greater: return cmp > 0;
    case Tok::LessEq: return cmp <= 0;
    default: return cmp >= 0;
  }
}

template <typename T>
int Cmp(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

Variant IntVariant(std::int64_t v) {
  if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
    return Variant(static_cast<int>(v));
  return Variant(v);
}

// Whether a Variant operand counts as an integer in arithmetic (texts that read as one too).
bool IsIntegral(const Variant& v) {
  if (v.IsString()) {
    std::int64_t i = 0;
    return TryStrToInt64(v.RawString(), i);
  }
  return v.IsOrdinal() || v.IsEmpty();
}

const Value& RefOrTemp(const TExpr& e, TMachine& m, Value& temp) {
  if (e.IsLValue()) return static_cast<const TLValue&>(e).Ref(m, nullptr);
  temp = e.Eval(m);
  return temp;
}

}  // namespace

Variant VariantBinary(Tok op, const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  const bool decimals = a.IsDecimal() || b.IsDecimal();
  if (op == Tok::Plus && a.IsString() && b.IsString())
    return Variant(a.RawString() + b.RawString());
  // An exact decimal with a number or a number text adds, subtracts and multiplies on its
  // digits; a date keeps its own arithmetic, a text that reads as no number raises below.
  if (decimals && (op == Tok::Plus || op == Tok::Minus || op == Tok::Star) &&
      a.VarType() != varDate && b.VarType() != varDate) {
    const TDecimalOp dop = op == Tok::Plus    ? TDecimalOp::Add
                           : op == Tok::Minus ? TDecimalOp::Subtract
                                              : TDecimalOp::Multiply;
    Variant exact;
    if (VarDecimalArithmetic(dop, a, b, exact)) return exact;
  }
  const bool bools = a.VarType() == varBoolean && b.VarType() == varBoolean;
  switch (op) {
    case Tok::And:
    case Tok::Or:
    case Tok::Xor:
      if (bools) {
        const bool x = a.AsBoolean(), y = b.AsBoolean();
        return Variant(op == Tok::And ? (x && y) : op == Tok::Or ? (x || y) : (x != y));
      }
      [[fallthrough]];
    case Tok::Div:
    case Tok::Mod:
    case Tok::Shl:
    case Tok::Shr: {
      const TBinOp iop = op == Tok::And   ? TBinOp::IntAnd
                         : op == Tok::Or  ? TBinOp::IntOr
                         : op == Tok::Xor ? TBinOp::IntXor
                         : op == Tok::Div ? TBinOp::IntDiv
                         : op == Tok::Mod ? TBinOp::IntMod
                         : op == Tok::Shl ? TBinOp::IntShl
                                          : TBinOp::IntShr;
      return IntVariant(IntOp(iop, a.AsInt64(), b.AsInt64(), TIntKind::I64));
    }
    case Tok::Slash: return Variant(FloatOp(TBinOp::FloatDiv, a.AsDouble(), b.AsDouble()));
    default: break;
  }
  const TBinOp iop = op == Tok::Plus    ? TBinOp::IntAdd
                     : op == Tok::Minus ? TBinOp::IntSub
                                        : TBinOp::IntMul;
  const bool ca = a.VarType() == varCurrency;
  const bool cb = b.VarType() == varCurrency;
  if ((ca || cb) && (ca || IsIntegral(a)) && (cb || IsIntegral(b))) {
    const TBinOp cop = op == Tok::Plus    ? TBinOp::CurrencyAdd
                       : op == Tok::Minus ? TBinOp::CurrencySub
                                          : TBinOp::CurrencyMul;
    return Variant::FromCurrency(CurrencyOp(cop, a.AsCurrency(), b.AsCurrency()));
  }
  if (IsIntegral(a) && IsIntegral(b))
    return IntVariant(IntOp(iop, a.AsInt64(), b.AsInt64(), TIntKind::I64));
  const TBinOp fop = op == Tok::Plus    ? TBinOp::FloatAdd
                     : op == Tok::Minus ? TBinOp::FloatSub
                                        : TBinOp::FloatMul;
  const double r = FloatOp(fop, a.AsDouble(), b.AsDouble());
  const bool date = (a.VarType() == varDate || b.VarType() == varDate) && op != Tok::Star;
  return date ? Variant::FromDate(r) : Variant(r);
}

bool VariantCompare(Tok op, const Variant& a, const Variant& b) {
  if (op == Tok::Eq) return a == b;
  if (op == Tok::NotEq) return !(a == b);
  int cmp = 0;
  if (a.IsNull() || b.IsNull()) {
    cmp = a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);  // Null sorts first
  } else if (a.IsString() && b.IsString()) {
    cmp = Cmp(a.RawString(), b.RawString());
  } else if (!VarCompareNumbers(a, b, cmp)) {
    cmp = Cmp(a.AsDouble(), b.AsDouble());  // raises for a text that reads as no number
  }
  return Relation(op, cmp);
}

Value& TGlobalVar::Ref(TMachine& m, std::shared_ptr<void>*) const { return m.Globals[Slot]; }

Value& TLocalVar::Ref(TMachine& m, std::shared_ptr<void>*) const { return m.Frame[Slot]; }

Value& TLocalRefVar::Ref(TMachine& m, std::shared_ptr<void>* keep) const {
  TRef& ref = std::get<TRef>(m.Frame[Slot].V);
  if (keep && ref.Keep) *keep = ref.Keep;
  return *ref.Target;
}

namespace {
// A field that holds no value raises on every use, a read or a write.
Value& FieldOf(TRecordData& rec, int index) {
  const auto i = static_cast<std::size_t>(index);
  if (i < rec.Faults.size() && !rec.Faults[i].empty())
    throw EScriptError(seException, rec.Faults[i]);
  return rec.Fields[i];
}
}  // namespace

Value& TFieldRef::Ref(TMachine& m, std::shared_ptr<void>* keep) const {
  const auto& rec = static_cast<const TLValue&>(*Obj).Ref(m, keep).Rec();
  if (keep) *keep = rec;
  return FieldOf(*rec, Index);
}

Value TFieldValue::Eval(TMachine& m) const {
  const Value obj = Obj->Eval(m);
  return FieldOf(*obj.Rec(), Index);
}

namespace {
Value& Element(const std::shared_ptr<TArrayData>& arr, std::int64_t i) {
  if (i < 0 || i >= static_cast<std::int64_t>(arr->Items.size()))
    throw EScriptError(seOutOfRange, "Array index out of range (" + std::to_string(i) + ")");
  return arr->Items[static_cast<std::size_t>(i)];
}
}  // namespace

Value& TElementRef::Ref(TMachine& m, std::shared_ptr<void>* keep) const {
  const std::int64_t i = Index->Eval(m).I();
  const auto& arr = static_cast<const TLValue&>(*Obj).Ref(m, keep).Arr();
  if (keep) *keep = arr;
  return Element(arr, i);
}

Value TElementValue::Eval(TMachine& m) const {
  const std::int64_t i = Index->Eval(m).I();
  Value temp;
  return Element(RefOrTemp(*Obj, m, temp).Arr(), i);
}

TCharAt::TCharAt(TSourcePos pos, TExprPtr str, TExprPtr index)
    : TExpr(&types::Char, pos), Str(std::move(str)), Index(std::move(index)) {}

Value TCharAt::Eval(TMachine& m) const {
  const std::int64_t i = Index->Eval(m).I();
  Value temp;
  const std::string& s = RefOrTemp(*Str, m, temp).S();
  if (i >= 1) {
    std::size_t offset = ByteOffsetOf(s, static_cast<std::size_t>(i - 1));
    if (offset < s.size()) return Value::Int(DecodeAt(s, offset));
  }
  throw EScriptError(seOutOfRange, "String index out of range (" + std::to_string(i) + ")");
}

Value TConvertExpr::Eval(TMachine& m) const { return Convert(Inner->Eval(m), Inner->Type, Type); }

Value TUnaryExpr::Eval(TMachine& m) const {
  const Value v = Inner->Eval(m);
  switch (Op) {
    case TUnOp::NegInt:
      return Value::Int(WrapInt(Wrapped(0 - static_cast<std::uint64_t>(v.I())), Type->IntKind));
    case TUnOp::NegFloat: return Value::Float(-v.F());
    case TUnOp::NegCurrency: return Value::Int(CurrencyNeg(v.I()));
    case TUnOp::NotBool: return Value::Int(v.I() ? 0 : 1);
    case TUnOp::NotInt: return Value::Int(WrapInt(~v.I(), Type->IntKind));
    case TUnOp::NegVar:
      if (v.Vr().IsNull()) return v;
      return Value::Var(VariantBinary(Tok::Minus, Variant(0), v.Vr()));
    case TUnOp::NotVar:
      if (v.Vr().IsNull()) return v;
      if (v.Vr().VarType() == varBoolean) return Value::Var(Variant(!v.Vr().AsBoolean()));
      return Value::Var(IntVariant(~v.Vr().AsInt64()));
  }
  return v;
}

Value TBinaryExpr::Eval(TMachine& m) const {
  switch (Op) {
    case TBinOp::BoolAnd:
      return L->Eval(m).I() ? Value::Int(R->Eval(m).I() ? 1 : 0) : Value::Int(0);
    case TBinOp::BoolOr: return L->Eval(m).I() ? Value::Int(1) : Value::Int(R->Eval(m).I() ? 1 : 0);
    case TBinOp::Concat: {
      Value l = L->Eval(m);
      const Value r = R->Eval(m);
      CheckValueSize(l.S().size() + r.S().size(), kMaxStringBytes);
      l.S() += r.S();
      return l;
    }
    default: break;
  }
  const Value l = L->Eval(m);
  const Value r = R->Eval(m);
  switch (Op) {
    case TBinOp::BoolXor: return Value::Int((l.I() != 0) != (r.I() != 0) ? 1 : 0);
    case TBinOp::BoolAndFull: return Value::Int(l.I() && r.I() ? 1 : 0);
    case TBinOp::BoolOrFull: return Value::Int(l.I() || r.I() ? 1 : 0);
    case TBinOp::FloatAdd:
    case TBinOp::FloatSub:
    case TBinOp::FloatMul:
    case TBinOp::FloatDiv: return Value::Float(FloatOp(Op, l.F(), r.F()));
    case TBinOp::CurrencyAdd:
    case TBinOp::CurrencySub:
    case TBinOp::CurrencyMul: return Value::Int(CurrencyOp(Op, l.I(), r.I()));
    case TBinOp::VarOp: return Value::Var(VariantBinary(Token, l.Vr(), r.Vr()));
    default: return Value::Int(WrapInt(IntOp(Op, l.I(), r.I(), Type->IntKind), Type->IntKind));
  }
}

TCompareExpr::TCompareExpr(TSourcePos pos, TCmpKind kind, Tok op, TExprPtr l, TExprPtr r)
    : TExpr(&types::Boolean, pos), Kind(kind), Op(op), L(std::move(l)), R(std::move(r)) {}

Value TCompareExpr::Eval(TMachine& m) const {
  const Value l = L->Eval(m);
  const Value r = R->Eval(m);
  switch (Kind) {
    case TCmpKind::Int: return Value::Int(Relation(Op, Cmp(l.I(), r.I())));
    case TCmpKind::Float: return Value::Int(Relation(Op, Cmp(l.F(), r.F())));
    case TCmpKind::Str: return Value::Int(Relation(Op, l.S().compare(r.S())));
    case TCmpKind::Var: return Value::Int(VariantCompare(Op, l.Vr(), r.Vr()));
  }
  return Value::Int(0);
}

TInSetExpr::TInSetExpr(TSourcePos pos, TExprPtr inner,
                       std::vector<std::pair<std::int64_t, std::int64_t>> ranges)
    : TExpr(&types::Boolean, pos), Inner(std::move(inner)), Ranges(std::move(ranges)) {}

Value TInSetExpr::Eval(TMachine& m) const {
  const std::int64_t v = Inner->Eval(m).I();
  for (const auto& [lo, hi] : Ranges) {
    if (v >= lo && v <= hi) return Value::Int(1);
  }
  return Value::Int(0);
}

}  // namespace imp::pascal
