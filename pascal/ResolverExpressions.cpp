// Expressions of the resolution pass: names, calls, fields, indexes and conversions.
#include <cstdint>

#include "pascal/Expressions.h"
#include "pascal/Resolver.h"
#include "pascal/Utf8Text.h"

namespace imp::pascal {

namespace {

// Every integer width shares this kind; the width itself is in IntKind.
bool IsInt(const TType* t) { return t->Kind == TTypeKind::Integer; }
bool IsVar(const TType* t) { return t->Kind == TTypeKind::Variant; }

// Arrays match by shape: element types are compared recursively until they are the same TType. Two
// separately built arrays of Integer match, but an array of arrays never matches an array of
// Integer.
bool SameArray(const TType* a, const TType* b) {
  if (a == b) return true;
  return a->Kind == TTypeKind::Array && b->Kind == TTypeKind::Array &&
         SameArray(a->Element, b->Element);
}

}  // namespace

// An operand of kind I64 or U32 makes the result Int64; every other pair of integer kinds gives
// Integer.
const TType* IntResult(const TType* a, const TType* b) {
  const auto wide = [](const TType* t) {
    return t->IntKind == TIntKind::I64 || t->IntKind == TIntKind::U32;
  };
  return wide(a) || wide(b) ? &types::Int64 : &types::Integer;
}

// Identical types always match. Variant is accepted on either side only with scalars. Integer
// targets take any integer width, Float and Currency take any numeric type, String takes
// string-like types, and arrays match by shape. Every other pair fails.
bool Assignable(const TType* from, const TType* to) {
  if (from == to) return true;
  if (to->Kind == TTypeKind::Variant) return from->IsScalar();
  if (from->Kind == TTypeKind::Variant) return to->IsScalar();
  switch (to->Kind) {
    case TTypeKind::Integer: return IsInt(from);
    case TTypeKind::Float:
    case TTypeKind::Currency: return from->IsNumeric();
    case TTypeKind::String: return from->IsStringLike();
    case TTypeKind::Array: return SameArray(from, to);
    default: return false;
  }
}

// A constant subtree is evaluated once on a fresh machine and replaced by a TConstExpr of the same
// type. A runtime exception raised during that evaluation becomes a compile error at the
// expression's position.
TExprPtr TResolver::Fold(TExprPtr e) {
  const TLimits limits;
  TMachine m(limits);
  try {
    return std::make_unique<TConstExpr>(e->Type, e->Pos, e->Eval(m));
  } catch (const Exception& x) {
    Fail(e->Pos, x.Message());
  }
}

TExprPtr TResolver::Coerce(TExprPtr e, const TType* to) {
  const TType* from = e->Type;
  if (from == to) return e;
  // A constant string of exactly one code point becomes a Char constant. When SingleCodePoint
  // returns a negative value, the check below rejects String to Char.
  if (to->Kind == TTypeKind::Char && from->Kind == TTypeKind::String && e->IsConst()) {
    const std::int64_t cp = SingleCodePoint(static_cast<const TConstExpr&>(*e).V.S());
    if (cp >= 0) return std::make_unique<TConstExpr>(to, e->Pos, Value::Int(cp));
  }
  if (!Assignable(from, to))
    Fail(e->Pos, "Incompatible types: '" + to->Name + "' and '" + from->Name + "'");
  // No conversion node is added where the representation already agrees: Float to Float, arrays
  // that passed the shape check, and any integer widened to I64.
  const bool sameForm = (to->Kind == TTypeKind::Float && from->Kind == TTypeKind::Float) ||
                        to->Kind == TTypeKind::Array ||
                        (IsInt(to) && IsInt(from) && to->IntKind == TIntKind::I64);
  if (sameForm) return e;
  // Constness is read before e is moved away. Folding the conversion keeps a constant a
  // TConstExpr, which ConstantOf and InSet depend on.
  const bool constant = e->IsConst();
  TExprPtr c = std::make_unique<TConvertExpr>(to, std::move(e));
  return constant ? Fold(std::move(c)) : std::move(c);
}

TExprPtr TResolver::Condition(const SExpr& e) { return Coerce(Expr(e), &types::Boolean); }

Value TResolver::ConstantOf(const SExpr& e, const TType* want, const TType** type) {
  // Expr folds constant operators, which is why an expression such as 2 * 3 passes the check
  // below.
  TExprPtr x = Expr(e);
  if (want) x = Coerce(std::move(x), want);
  if (!x->IsConst()) Fail(e.Pos, "Constant expression expected");
  *type = x->Type;
  return static_cast<const TConstExpr&>(*x).V;
}

TExprPtr TResolver::Expr(const SExpr& e, bool allowVoid) {
  TExprPtr r;
  switch (e.Kind) {
    case SExprKind::Int: {
      // A literal that fits in 32 bits is typed Integer; 2147483648 does not fit and is typed
      // Int64.
      const bool small = e.Int >= INT32_MIN && e.Int <= INT32_MAX;
      r = std::make_unique<TConstExpr>(small ? &types::Integer : &types::Int64, e.Pos,
                                       Value::Int(e.Int));
      break;
    }
    case SExprKind::Float:
      r = std::make_unique<TConstExpr>(&types::Double, e.Pos, Value::Float(e.Float));
      break;
    case SExprKind::Str:
      r = std::make_unique<TConstExpr>(&types::String, e.Pos, Value::Str(e.Text));
      break;
    case SExprKind::Name: r = NameExpr(e); break;
    case SExprKind::Call: r = CallExpr(e); break;
    case SExprKind::Field: r = FieldExpr(e); break;
    case SExprKind::Index: r = IndexExpr(e); break;
    case SExprKind::Unary: r = Unary(e); break;
    case SExprKind::Binary: r = Binary(e); break;
    // Set constructors and ranges never reach Expr legitimately, because InSet reads them directly
    // from the syntax tree.
    case SExprKind::Set: Fail(e.Pos, "Set constructors are only allowed after 'in'");
    case SExprKind::Range: Fail(e.Pos, "Range not allowed here");
  }
  // A call to a procedure has no type; only callers that pass allowVoid accept it.
  if (!r->Type && !allowVoid) Fail(e.Pos, "Expression has no value");
  return r;
}

TExprPtr TResolver::Variable(const TSymbol& sym, TSourcePos pos) {
  if (sym.Kind == TSymbolKind::Global) return std::make_unique<TGlobalVar>(sym.Type, pos, sym.Slot);
  // A by-reference parameter's slot holds a reference, so it needs its own node type.
  if (sym.ByRef) return std::make_unique<TLocalRefVar>(sym.Type, pos, sym.Slot);
  return std::make_unique<TLocalVar>(sym.Type, pos, sym.Slot);
}

TExprPtr TResolver::NameExpr(const SExpr& e) {
  const TSymbol& sym = LookupOrFail(e.Name, e.Pos);
  switch (sym.Kind) {
    case TSymbolKind::Const: return std::make_unique<TConstExpr>(sym.Type, e.Pos, sym.ConstValue);
    case TSymbolKind::Type: Fail(e.Pos, "'" + e.Name + "' is a type, not a value");
    case TSymbolKind::Global:
    case TSymbolKind::Local: return Variable(sym, e.Pos);
    case TSymbolKind::Routine:
    // A bare routine name is a call with no arguments; CallSymbol rejects it if the routine needs
    // parameters.
    case TSymbolKind::Native: return CallSymbol(sym, e.Name, {}, e.Pos);
    case TSymbolKind::Special: return Special(sym.Special, e.Name, {}, e.Pos);
  }
  return nullptr;
}

TExprPtr TResolver::CallExpr(const SExpr& e) {
  // Kids[0] is the callee and the remaining kids are the arguments in order.
  const SExpr& callee = *e.Kids[0];
  std::vector<const SExpr*> args;
  for (std::size_t i = 1; i < e.Kids.size(); ++i) args.push_back(e.Kids[i].get());
  // ClassName.Method(...) can only be Create. For obj.Method(...), Member is told the member is
  // called, so a property cannot be called.
  if (callee.Kind == SExprKind::Field) {
    if (const TType* cls = ClassNamed(*callee.Kids[0])) return Create(cls, callee, args);
    TExprPtr obj = Expr(*callee.Kids[0]);
    if (obj->Type->Kind != TTypeKind::Object) Fail(callee.Pos, "Routine name expected");
    return Member(std::move(obj), callee, args, true);
  }
  if (callee.Kind != SExprKind::Name) Fail(callee.Pos, "Routine name expected");
  const TSymbol& sym = LookupOrFail(callee.Name, callee.Pos);
  switch (sym.Kind) {
    case TSymbolKind::Routine:
    case TSymbolKind::Native: return CallSymbol(sym, callee.Name, args, callee.Pos);
    case TSymbolKind::Special: return Special(sym.Special, callee.Name, args, callee.Pos);
    // A type name used like a routine is a typecast.
    case TSymbolKind::Type: return Cast(sym.Type, args, callee.Pos);
    default: Fail(callee.Pos, "'" + callee.Name + "' is not a routine");
  }
}

TExprPtr TResolver::CallSymbol(const TSymbol& sym, const std::string& name,
                               const std::vector<const SExpr*>& args, TSourcePos pos) {
  const bool native = sym.Kind == TSymbolKind::Native;
  const std::vector<TParamInfo>& params = native ? sym.Native->Params : sym.Routine->Params;
  // The argument count must match exactly. Missing arguments are reported at the call and extra
  // ones at the first extra argument, so three arguments to a two-parameter routine report at
  // args[2].
  if (args.size() < params.size()) Fail(pos, "Not enough actual parameters for '" + name + "'");
  if (args.size() > params.size())
    Fail(args[params.size()]->Pos, "Too many actual parameters for '" + name + "'");
  std::vector<TExprPtr> exprs;
  std::vector<const TType*> refTypes;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const TParamInfo& p = params[i];
    // A value argument is coerced to the formal type; its refTypes entry stays null.
    if (!p.ByRef) {
      exprs.push_back(Coerce(Expr(*args[i]), p.Type));
      refTypes.push_back(nullptr);
      continue;
    }
    // A var argument must be a variable. A script routine needs the identical type or a
    // same-shaped array, and enums are excluded from the looser native rule.
    TExprPtr a = VarArgument(*args[i]);
    const TType* t = a->Type;
    // Natives copy var arguments in and out, so any type of the same kind will do.
    const bool fits =
        t == p.Type || SameArray(t, p.Type) ||
        (native && t->Kind == p.Type->Kind && t->IsScalar() && t->Kind != TTypeKind::Enum);
    if (!fits) Fail(args[i]->Pos, "Types of actual and formal var parameters must be identical");
    // refTypes records each var argument's actual type so the native call can copy values back.
    refTypes.push_back(t);
    exprs.push_back(std::move(a));
  }
  if (native) {
    return std::make_unique<TNativeCallExpr>(pos, sym.Native, sym.Native->Result, std::move(exprs),
                                             std::move(refTypes));
  }
  return std::make_unique<TCallExpr>(pos, sym.Routine, std::move(exprs));
}

TExprPtr TResolver::VarArgument(const SExpr& e) {
  TExprPtr a = Expr(e);
  if (!a->IsLValue()) Fail(e.Pos, "Variable required");
  return a;
}

TExprPtr TResolver::FieldExpr(const SExpr& e) {
  // ClassName.Create without parentheses is also construction; otherwise an object member is read,
  // and anything else is treated as a record field.
  if (const TType* cls = ClassNamed(*e.Kids[0])) return Create(cls, e, {});
  TExprPtr obj = Expr(*e.Kids[0]);
  if (obj->Type->Kind == TTypeKind::Object) return Member(std::move(obj), e, {}, false);
  return FieldOf(std::move(obj), e);
}

TExprPtr TResolver::FieldOf(TExprPtr obj, const SExpr& e) {
  if (obj->Type->Kind != TTypeKind::Record) Fail(e.Pos, "Record type required");
  const int index = obj->Type->FieldIndex(e.Name);
  if (index < 0) Fail(e.Pos, "Unknown field '" + e.Name + "'");
  const TType* type = obj->Type->Fields[index].Type;
  // A variable base gives a field reference that can be assigned or passed by var; any other base
  // only reads the field.
  if (obj->IsLValue()) return std::make_unique<TFieldRef>(type, e.Pos, std::move(obj), index);
  return std::make_unique<TFieldValue>(type, e.Pos, std::move(obj), index);
}

TExprPtr TResolver::IndexExpr(const SExpr& e) {
  TIndexedProperty p = IndexedProperty(e);
  // An indexed or default property is read through its getter; IndexedProperty has already
  // resolved the base once, so it is reused below.
  if (p.Property) return CallNative(p.Property->Getter, "", std::move(p.Args), e.Pos);
  TExprPtr base = std::move(p.Args[0]);
  // Several indexes apply left to right, so a[i, j] resolves like a[i][j]. Each index is coerced
  // to Int64.
  for (std::size_t i = 1; i < e.Kids.size(); ++i) {
    TExprPtr index = Coerce(Expr(*e.Kids[i]), &types::Int64);
    const TType* t = base->Type;
    if (t->Kind == TTypeKind::String) {
      base = std::make_unique<TCharAt>(e.Pos, std::move(base), std::move(index));
    } else if (t->Kind == TTypeKind::Array) {
      // Only an element of a variable array can be written; an element of any other value is only
      // read.
      if (base->IsLValue()) {
        base = std::make_unique<TElementRef>(t->Element, e.Pos, std::move(base), std::move(index));
      } else {
        base =
            std::make_unique<TElementValue>(t->Element, e.Pos, std::move(base), std::move(index));
      }
    } else {
      Fail(e.Pos, "Array type required");
    }
  }
  return base;
}

TExprPtr TResolver::Unary(const SExpr& e) {
  TExprPtr x = Expr(*e.Kids[0]);
  const TType* t = x->Type;
  TUnOp op;
  const TType* type = t;
  if (e.Op == Tok::Not) {
    // not is logical on Boolean, bitwise on integers and handled at run time on Variant.
    if (t->Kind == TTypeKind::Boolean) {
      op = TUnOp::NotBool;
    } else if (IsInt(t)) {
      op = TUnOp::NotInt;
    } else if (IsVar(t)) {
      op = TUnOp::NotVar;
    } else {
      Fail(e.Pos, "Operator not applicable to type '" + t->Name + "'");
    }
  } else {
    if (!t->IsNumeric() && !IsVar(t))
      Fail(e.Pos, "Operator not applicable to type '" + t->Name + "'");
    // Unary plus only checks the operand's type and returns it unchanged.
    if (e.Op == Tok::Plus) return x;
    if (IsInt(t)) {
      op = TUnOp::NegInt;
      // Negation uses IntResult, so negating a U32 value gives Int64 and negating an I64 value
      // stays Int64.
      type = IntResult(t, t);
    } else if (t->Kind == TTypeKind::Currency) {
      op = TUnOp::NegCurrency;
    } else {
      op = IsVar(t) ? TUnOp::NegVar : TUnOp::NegFloat;
      // Negating a date gives a plain Double.
      if (t->IsDate) type = &types::Double;
    }
  }
  const bool constant = x->IsConst();
  TExprPtr u = std::make_unique<TUnaryExpr>(type, e.Pos, op, std::move(x));
  return constant ? Fold(std::move(u)) : std::move(u);
}

}  // namespace imp::pascal
