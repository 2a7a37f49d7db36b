// Binary operators of the resolution pass: arithmetic, logic, concatenation, comparison, 'in'.
#include "pascal/Expressions.h"
#include "pascal/Resolver.h"

namespace imp::pascal {

namespace {

bool IsInt(const TType* t) { return t->Kind == TTypeKind::Integer; }
bool IsVar(const TType* t) { return t->Kind == TTypeKind::Variant; }
bool IsCurrency(const TType* t) { return t->Kind == TTypeKind::Currency; }

// Currency with Currency or an integer stays exact; with a Double it is a Double.
bool IsCurrencyPair(const TType* a, const TType* b) {
  return (IsCurrency(a) || IsCurrency(b)) && (IsCurrency(a) || IsInt(a)) &&
         (IsCurrency(b) || IsInt(b));
}

bool IsComparison(Tok op) {
  return op == Tok::Eq || op == Tok::NotEq || op == Tok::Less || op == Tok::Greater ||
         op == Tok::LessEq || op == Tok::GreaterEq;
}

std::string OperandError(const TType* a, const TType* b) {
  return "Operator not applicable to types '" + a->Name + "' and '" + b->Name + "'";
}

// Any token not listed maps to IntShr.
TBinOp IntOpOf(Tok op) {
  switch (op) {
    case Tok::Plus: return TBinOp::IntAdd;
    case Tok::Minus: return TBinOp::IntSub;
    case Tok::Star: return TBinOp::IntMul;
    case Tok::Div: return TBinOp::IntDiv;
    case Tok::Mod: return TBinOp::IntMod;
    case Tok::And: return TBinOp::IntAnd;
    case Tok::Or: return TBinOp::IntOr;
    case Tok::Xor: return TBinOp::IntXor;
    case Tok::Shl: return TBinOp::IntShl;
    default: return TBinOp::IntShr;
  }
}

// Only Plus, Minus and Star reach this, so the default is multiplication.
TBinOp CurrencyOpOf(Tok op) {
  switch (op) {
    case Tok::Plus: return TBinOp::CurrencyAdd;
    case Tok::Minus: return TBinOp::CurrencySub;
    default: return TBinOp::CurrencyMul;
  }
}

// Plus, Minus, Star and Slash reach this, so the default is division.
TBinOp FloatOpOf(Tok op) {
  switch (op) {
    case Tok::Plus: return TBinOp::FloatAdd;
    case Tok::Minus: return TBinOp::FloatSub;
    case Tok::Star: return TBinOp::FloatMul;
    default: return TBinOp::FloatDiv;
  }
}

}  // namespace

TExprPtr TResolver::Binary(const SExpr& e) {
  // 'in' is handled before any operand is resolved, because its right side is a set constructor
  // that Expr rejects.
  if (e.Op == Tok::In) return InSet(e);
  TExprPtr l = Expr(*e.Kids[0]);
  TExprPtr r = Expr(*e.Kids[1]);
  if (IsComparison(e.Op)) return Comparison(e.Op, e.Pos, std::move(l), std::move(r));
  const TType* lt = l->Type;
  const TType* rt = r->Type;
  const bool constant = l->IsConst() && r->IsConst();
  TBinOp op;
  const TType* type = nullptr;
  const Tok tok = e.Op;
  // The order of tests matters. Concatenation comes before Variant arithmetic, so 'a' + V
  // concatenates; Variant comes before the logical operators, so and/or with a Variant stays a
  // Variant operation.
  if (tok == Tok::Plus && (lt->IsStringLike() || rt->IsStringLike()) &&
      (lt->IsStringLike() || IsVar(lt)) && (rt->IsStringLike() || IsVar(rt))) {
    op = TBinOp::Concat;
    type = &types::String;
  } else if ((IsVar(lt) || IsVar(rt)) && lt->IsScalar() && rt->IsScalar()) {
    op = TBinOp::VarOp;
    type = &types::Variant;
  } else if (tok == Tok::And || tok == Tok::Or || tok == Tok::Xor) {
    if (lt->Kind == TTypeKind::Boolean && rt->Kind == TTypeKind::Boolean) {
      type = &types::Boolean;
      if (tok == Tok::Xor) {
        op = TBinOp::BoolXor;
      } else if (options_.ShortCircuit) {
        op = tok == Tok::And ? TBinOp::BoolAnd : TBinOp::BoolOr;
      } else {
        op = tok == Tok::And ? TBinOp::BoolAndFull : TBinOp::BoolOrFull;
      }
    } else if (IsInt(lt) && IsInt(rt)) {
      op = IntOpOf(tok);
      type = IntResult(lt, rt);
    } else {
      Fail(e.Pos, OperandError(lt, rt));
    }
  } else if (IsInt(lt) && IsInt(rt) && tok != Tok::Slash) {
    op = IntOpOf(tok);
    type = IntResult(lt, rt);
  } else if (IsCurrencyPair(lt, rt) &&
             (tok == Tok::Plus || tok == Tok::Minus || tok == Tok::Star)) {
    op = CurrencyOpOf(tok);
    type = &types::Currency;
  } else if (lt->IsNumeric() && rt->IsNumeric() &&
             (tok == Tok::Plus || tok == Tok::Minus || tok == Tok::Star || tok == Tok::Slash)) {
    op = FloatOpOf(tok);
    type = &types::Double;
  } else {
    Fail(e.Pos, OperandError(lt, rt));
  }
  // Only string, Variant, Double and Currency results coerce their operands to the result type.
  // Integer and Boolean operators keep their operand types.
  const TType* operand = op == TBinOp::Concat || op == TBinOp::VarOp || type == &types::Double ||
                                 type == &types::Currency
                             ? type
                             : nullptr;
  if (operand) {
    l = Coerce(std::move(l), operand);
    r = Coerce(std::move(r), operand);
  }
  TExprPtr b = std::make_unique<TBinaryExpr>(type, e.Pos, op, tok, std::move(l), std::move(r));
  return constant ? Fold(std::move(b)) : std::move(b);
}

TExprPtr TResolver::Comparison(Tok op, TSourcePos pos, TExprPtr l, TExprPtr r) {
  const TType* lt = l->Type;
  const TType* rt = r->Type;
  const bool constant = l->IsConst() && r->IsConst();
  TCmpKind kind;
  const TType* common = nullptr;
  // Variant is tested first, so any scalar compared with a Variant uses Variant comparison.
  if ((IsVar(lt) || IsVar(rt)) && lt->IsScalar() && rt->IsScalar()) {
    kind = TCmpKind::Var;
    common = &types::Variant;
  } else if (IsInt(lt) && IsInt(rt)) {
    kind = TCmpKind::Int;
  } else if (IsCurrencyPair(lt, rt)) {
    kind = TCmpKind::Int;  // counts of ten-thousandths
    common = &types::Currency;
  } else if (lt->IsNumeric() && rt->IsNumeric()) {
    kind = TCmpKind::Float;
    common = &types::Double;
  } else if (lt->Kind == TTypeKind::Char && rt->Kind == TTypeKind::Char) {
    kind = TCmpKind::Int;
  } else if (lt->IsStringLike() && rt->IsStringLike()) {
    kind = TCmpKind::Str;
    common = &types::String;
  } else if (lt == rt && (lt->Kind == TTypeKind::Boolean || lt->Kind == TTypeKind::Enum)) {
    kind = TCmpKind::Int;
  } else {
    Fail(pos, "Incompatible types: '" + lt->Name + "' and '" + rt->Name + "'");
  }
  // Integer pairs, chars, Booleans and enums are compared without coercion.
  if (common) {
    l = Coerce(std::move(l), common);
    r = Coerce(std::move(r), common);
  }
  TExprPtr c = std::make_unique<TCompareExpr>(pos, kind, op, std::move(l), std::move(r));
  return constant ? Fold(std::move(c)) : std::move(c);
}

TExprPtr TResolver::InSet(const SExpr& e) {
  TExprPtr x = Expr(*e.Kids[0]);
  const TType* t = x->Type;
  if (!t->IsOrdinal()) Fail(e.Kids[0]->Pos, "Ordinal type required");
  const SExpr& set = *e.Kids[1];
  if (set.Kind != SExprKind::Set) Fail(set.Pos, "Set constructor expected");
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
  const TType* ignored = nullptr;
  // Every element must be a constant coerced to the tested value's type. A single value v becomes
  // the range (v, v), so x in [1, 3..5] gives the ranges (1, 1) and (3, 5).
  for (const auto& item : set.Kids) {
    if (item->Kind == SExprKind::Range) {
      const std::int64_t lo = ConstantOf(*item->Kids[0], t, &ignored).I();
      const std::int64_t hi = ConstantOf(*item->Kids[1], t, &ignored).I();
      ranges.emplace_back(lo, hi);
    } else {
      const std::int64_t v = ConstantOf(*item, t, &ignored).I();
      ranges.emplace_back(v, v);
    }
  }
  // The membership test folds only when the tested value is constant, because the ranges are
  // always constant.
  const bool constant = x->IsConst();
  TExprPtr in = std::make_unique<TInSetExpr>(e.Pos, std::move(x), std::move(ranges));
  return constant ? Fold(std::move(in)) : std::move(in);
}

}  // namespace imp::pascal
