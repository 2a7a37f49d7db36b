#pragma once
// Expression nodes of the executable tree. The resolver has checked every type, so the
// nodes read the live alternative of each Value directly.
#include <cstdint>
#include <utility>
#include <vector>

#include "pascal/Program.h"

namespace imp::pascal {

struct TConstExpr : TExpr {
  TConstExpr(const TType* type, TSourcePos pos, Value v) : TExpr(type, pos), V(std::move(v)) {}
  Value Eval(TMachine&) const override { return V; }
  bool IsConst() const override { return true; }
  Value V;
};

struct TGlobalVar : TLValue {
  TGlobalVar(const TType* type, TSourcePos pos, int slot) : TLValue(type, pos), Slot(slot) {}
  Value& Ref(TMachine& m, std::shared_ptr<void>* keep) const override;
  int Slot;
};

struct TLocalVar : TLValue {
  TLocalVar(const TType* type, TSourcePos pos, int slot) : TLValue(type, pos), Slot(slot) {}
  Value& Ref(TMachine& m, std::shared_ptr<void>* keep) const override;
  int Slot;
};

// A var parameter: the slot holds a TRef.
struct TLocalRefVar : TLValue {
  TLocalRefVar(const TType* type, TSourcePos pos, int slot) : TLValue(type, pos), Slot(slot) {}
  Value& Ref(TMachine& m, std::shared_ptr<void>* keep) const override;
  int Slot;
};

struct TFieldRef : TLValue {
  TFieldRef(const TType* type, TSourcePos pos, TExprPtr obj, int index)
      : TLValue(type, pos), Obj(std::move(obj)), Index(index) {}
  Value& Ref(TMachine& m, std::shared_ptr<void>* keep) const override;
  TExprPtr Obj;  // a TLValue
  int Index;
};

struct TFieldValue : TExpr {
  TFieldValue(const TType* type, TSourcePos pos, TExprPtr obj, int index)
      : TExpr(type, pos), Obj(std::move(obj)), Index(index) {}
  Value Eval(TMachine& m) const override;
  TExprPtr Obj;
  int Index;
};

struct TElementRef : TLValue {
  TElementRef(const TType* type, TSourcePos pos, TExprPtr obj, TExprPtr index)
      : TLValue(type, pos), Obj(std::move(obj)), Index(std::move(index)) {}
  Value& Ref(TMachine& m, std::shared_ptr<void>* keep) const override;
  TExprPtr Obj;  // a TLValue of array type
  TExprPtr Index;
};

struct TElementValue : TExpr {
  TElementValue(const TType* type, TSourcePos pos, TExprPtr obj, TExprPtr index)
      : TExpr(type, pos), Obj(std::move(obj)), Index(std::move(index)) {}
  Value Eval(TMachine& m) const override;
  TExprPtr Obj;
  TExprPtr Index;
};

// S[I] read as a Char (1-based, counted in characters).
struct TCharAt : TExpr {
  TCharAt(TSourcePos pos, TExprPtr str, TExprPtr index);
  Value Eval(TMachine& m) const override;
  TExprPtr Str;
  TExprPtr Index;
};

struct TConvertExpr : TExpr {
  TConvertExpr(const TType* to, TExprPtr inner) : TExpr(to, inner->Pos), Inner(std::move(inner)) {}
  Value Eval(TMachine& m) const override;
  TExprPtr Inner;
};

enum class TUnOp { NegInt, NegFloat, NegCurrency, NotBool, NotInt, NegVar, NotVar };

struct TUnaryExpr : TExpr {
  TUnaryExpr(const TType* type, TSourcePos pos, TUnOp op, TExprPtr inner)
      : TExpr(type, pos), Op(op), Inner(std::move(inner)) {}
  Value Eval(TMachine& m) const override;
  TUnOp Op;
  TExprPtr Inner;
};

enum class TBinOp {
  IntAdd,
  IntSub,
  IntMul,
  IntDiv,
  IntMod,
  IntAnd,
  IntOr,
  IntXor,
  IntShl,
  IntShr,
  FloatAdd,
  FloatSub,
  FloatMul,
  FloatDiv,
  CurrencyAdd,
  CurrencySub,
  CurrencyMul,
  Concat,
  BoolAnd,
  BoolOr,
  BoolXor,
  BoolAndFull,
  BoolOrFull,
  VarOp,
};

// Arithmetic, logic and concatenation. Integer results wrap to the result type's width.
struct TBinaryExpr : TExpr {
  TBinaryExpr(const TType* type, TSourcePos pos, TBinOp op, Tok tok, TExprPtr l, TExprPtr r)
      : TExpr(type, pos), Op(op), Token(tok), L(std::move(l)), R(std::move(r)) {}
  Value Eval(TMachine& m) const override;
  TBinOp Op;
  Tok Token;  // the operator of a Variant operation
  TExprPtr L, R;
};

enum class TCmpKind { Int, Float, Str, Var };

struct TCompareExpr : TExpr {
  TCompareExpr(TSourcePos pos, TCmpKind kind, Tok op, TExprPtr l, TExprPtr r);
  Value Eval(TMachine& m) const override;
  TCmpKind Kind;
  Tok Op;
  TExprPtr L, R;
};

struct TInSetExpr : TExpr {
  TInSetExpr(TSourcePos pos, TExprPtr inner,
             std::vector<std::pair<std::int64_t, std::int64_t>> ranges);
  Value Eval(TMachine& m) const override;
  TExprPtr Inner;
  std::vector<std::pair<std::int64_t, std::int64_t>> Ranges;
};

struct TCallExpr : TExpr {
  TCallExpr(TSourcePos pos, const TRoutine* routine, std::vector<TExprPtr> args);
  Value Eval(TMachine& m) const override;
  const TRoutine* Routine;
  std::vector<TExprPtr> Args;  // value arguments converted; var arguments are TLValues
};

// A native call. RefTypes[i] is the actual variable's type for a var argument, else null.
struct TNativeCallExpr : TExpr {
  TNativeCallExpr(TSourcePos pos, const TNative* native, const TType* result,
                  std::vector<TExprPtr> args, std::vector<const TType*> refTypes);
  Value Eval(TMachine& m) const override;
  const TNative* Native;
  std::vector<TExprPtr> Args;
  std::vector<const TType*> RefTypes;
};

// Variant arithmetic and comparison, Delphi's way: Null propagates through arithmetic.
imp::Variant VariantBinary(Tok op, const imp::Variant& a, const imp::Variant& b);
bool VariantCompare(Tok op, const imp::Variant& a, const imp::Variant& b);

}  // namespace imp::pascal
