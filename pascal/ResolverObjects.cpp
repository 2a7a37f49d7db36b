// Built-in classes in the resolution pass: Create, methods, properties (also indexed and
// default ones), and type casts.
#include <optional>

#include "pascal/Expressions.h"
#include "pascal/Resolver.h"
#include "pascal/Statements.h"

namespace imp::pascal {

namespace {

struct TNewObjectExpr : TExpr {
  TNewObjectExpr(const TType* type, TSourcePos pos) : TExpr(type, pos) {}
  // The new object is handed to the machine, and the expression's value is the Int that NewObject
  // returns.
  Value Eval(TMachine& m) const override { return Value::Int(m.NewObject(Type->Class->Make())); }
};

// An ordinal cast keeps the value and wraps it to the target's width.
struct TOrdinalCastExpr : TExpr {
  TOrdinalCastExpr(const TType* to, TExprPtr inner)
      : TExpr(to, inner->Pos), Inner(std::move(inner)) {}
  // Integers wrap to the target width. For Boolean any non-zero value gives 1, so Boolean(5) is
  // True. Char must lie within the Unicode code-point range, and any other ordinal target must lie
  // in 0..High or a range error is raised.
  Value Eval(TMachine& m) const override {
    const std::int64_t v = Inner->Eval(m).I();
    switch (Type->Kind) {
      case TTypeKind::Integer: return Value::Int(WrapInt(v, Type->IntKind));
      case TTypeKind::Boolean: return Value::Int(v != 0 ? 1 : 0);
      case TTypeKind::Char:
        if (v < 0 || v > 0x10FFFF) throw EScriptError(seOutOfRange, "Range check error");
        return Value::Int(v);
      default:
        if (v < 0 || v > Type->High()) throw EScriptError(seOutOfRange, "Range check error");
        return Value::Int(v);
    }
  }
  TExprPtr Inner;
};

// Sets a property: the getter-less half of an assignment.
struct TPropertySetStmt : TStmt {
  TPropertySetStmt(TSourcePos pos, TExprPtr call) : TStmt(pos), Call(std::move(call)) {}
  TFlow Exec(TMachine& m) const override {
    // The position is set first so that an error raised by the setter reports this statement; the
    // setter's return value is discarded.
    m.Pos = Pos;
    Call->Eval(m);
    return TFlow::Normal;
  }
  TExprPtr Call;
};

// A null statement is replaced by an empty block, so a handler body is never null.
TStmtPtr OrEmpty(TStmtPtr s, TSourcePos pos) {
  return s ? std::move(s) : std::make_unique<TBlockStmt>(pos);
}

}  // namespace

const TType* TResolver::ClassNamed(const SExpr& e) const {
  // Only a bare name bound to an object type counts. A variable that shadows the class name makes
  // Lookup return the variable, so no class is found.
  if (e.Kind != SExprKind::Name) return nullptr;
  const TSymbol* sym = Lookup(FoldCase(e.Name));
  if (sym && sym->Kind == TSymbolKind::Type && sym->Type->Kind == TTypeKind::Object)
    return sym->Type;
  return nullptr;
}

TExprPtr TResolver::CallNative(const TNative* native, const std::string& name,
                               std::vector<TExprPtr> args, TSourcePos pos) {
  const std::vector<TParamInfo>& params = native->Params;
  if (args.size() < params.size()) Fail(pos, "Not enough actual parameters for '" + name + "'");
  if (args.size() > params.size())
    Fail(args[params.size()]->Pos, "Too many actual parameters for '" + name + "'");
  // Every argument is passed by value and coerced to its parameter, so each refTypes entry stays
  // null.
  std::vector<const TType*> refTypes(args.size(), nullptr);
  for (std::size_t i = 0; i < args.size(); ++i)
    args[i] = Coerce(std::move(args[i]), params[i].Type);
  return std::make_unique<TNativeCallExpr>(pos, native, native->Result, std::move(args),
                                           std::move(refTypes));
}

TExprPtr TResolver::Create(const TType* cls, const SExpr& field,
                           const std::vector<const SExpr*>& args) {
  // Create, matched without regard to case, is the only class-level method, and it needs the
  // class's Make function.
  if (FoldCase(field.Name) != "create" || !cls->Class->Make)
    Fail(field.Pos, "Unknown method '" + field.Name + "' of class " + cls->Name);
  if (!args.empty()) Fail(args[0]->Pos, "Too many actual parameters for 'Create'");
  return std::make_unique<TNewObjectExpr>(cls, field.Pos);
}

TExprPtr TResolver::Member(TExprPtr obj, const SExpr& field, const std::vector<const SExpr*>& args,
                           bool called) {
  const std::string& name = field.Name;
  const TType* cls = obj->Type;
  const TClassInfo& info = *cls->Class;
  const std::string key = FoldCase(name);
  std::vector<TExprPtr> xs;
  // The object is always the first argument, ahead of any explicit arguments.
  xs.push_back(std::move(obj));
  // Methods are searched before properties, so a method hides a property of the same name.
  if (const auto m = info.Methods.find(key); m != info.Methods.end()) {
    for (const SExpr* a : args) xs.push_back(Expr(*a));
    return CallNative(m->second, name, std::move(xs), field.Pos);
  }
  const auto p = info.Properties.find(key);
  // A property cannot be called with parentheses, and an indexed property cannot be read without
  // its index.
  if (p == info.Properties.end() || called)
    Fail(field.Pos, "Unknown member '" + name + "' of class " + cls->Name);
  if (p->second.IndexType) Fail(field.Pos, "Property '" + name + "' needs an index");
  return CallNative(p->second.Getter, name, std::move(xs), field.Pos);
}

// L[I] (the default property) or L.Prop[I]: the property with its object and index; else
// Args[0] is the resolved base of the index expression. Each part is resolved once.
TResolver::TIndexedProperty TResolver::IndexedProperty(const SExpr& e) {
  const SExpr& base = *e.Kids[0];
  TIndexedProperty r;
  TExprPtr obj;
  std::string key;
  // The obj.Name form is handled here unless obj is a class name. A non-object base is a record,
  // whose field is returned already resolved in Args[0] so the caller does not resolve it again.
  if (base.Kind == SExprKind::Field && !ClassNamed(*base.Kids[0])) {
    obj = Expr(*base.Kids[0]);
    if (obj->Type->Kind != TTypeKind::Object) {
      r.Args.push_back(FieldOf(std::move(obj), base));
      return r;
    }
    key = FoldCase(base.Name);
    const auto p = obj->Type->Class->Properties.find(key);
    // When Name is not an indexed property, the member's value itself is indexed. Clearing key
    // lets that value's default property apply.
    if (p == obj->Type->Class->Properties.end() || !p->second.IndexType) {
      obj = Member(std::move(obj), base, {}, false);
      if (!obj->Type) Fail(base.Pos, "Expression has no value");
      key.clear();
    }
  } else {
    obj = Expr(base);
  }
  if (obj->Type->Kind != TTypeKind::Object) {
    r.Args.push_back(std::move(obj));
    return r;
  }
  if (key.empty()) key = obj->Type->Class->DefaultProperty;
  if (key.empty()) Fail(e.Pos, "Class " + obj->Type->Name + " has no default property");
  // Kids holds the base plus the indexes, so exactly one index means a size of two.
  if (e.Kids.size() != 2) Fail(e.Pos, "One index expected");
  r.Property = &obj->Type->Class->Properties.at(key);
  r.Args.push_back(std::move(obj));
  r.Args.push_back(Expr(*e.Kids[1]));
  return r;
}

TStmtPtr TResolver::PropertyAssignment(const SStmt& s) {
  const SExpr& a = *s.A;
  std::vector<TExprPtr> xs;
  const TPropertyInfo* property = nullptr;
  if (a.Kind == SExprKind::Index) {
    TIndexedProperty p = IndexedProperty(a);
    if (!p.Property) return nullptr;  // resolved again as a plain assignment
    property = p.Property;
    xs = std::move(p.Args);
  } else if (a.Kind == SExprKind::Field && !ClassNamed(*a.Kids[0])) {
    TExprPtr obj = Expr(*a.Kids[0]);
    if (obj->Type->Kind != TTypeKind::Object) return nullptr;
    const TClassInfo& info = *obj->Type->Class;
    const auto p = info.Properties.find(FoldCase(a.Name));
    if (p == info.Properties.end() || p->second.IndexType)
      Fail(a.Pos, "Left side cannot be assigned to");
    property = &p->second;
    xs.push_back(std::move(obj));
  } else {
    return nullptr;
  }
  if (!property->Setter) Fail(a.Pos, "Property is read-only");
  // The value goes last, so the setter receives the object, then the index if any, then the value,
  // each coerced by CallNative.
  xs.push_back(Expr(*s.B));
  return std::make_unique<TPropertySetStmt>(s.Pos,
                                            CallNative(property->Setter, "", std::move(xs), a.Pos));
}

TExprPtr TResolver::Cast(const TType* to, const std::vector<const SExpr*>& args, TSourcePos pos) {
  if (args.size() != 1) Fail(pos, "Invalid typecast");
  TExprPtr x = Expr(*args[0]);
  const TType* from = x->Type;
  if (from == to) return x;
  // An ordinal-to-ordinal cast, such as Integer to an enum or Char to Integer, keeps the number
  // and only range-checks or wraps it.
  if (to->IsOrdinal() && from->IsOrdinal()) {
    const bool constant = x->IsConst();
    TExprPtr c = std::make_unique<TOrdinalCastExpr>(to, std::move(x));
    return constant ? Fold(std::move(c)) : std::move(c);
  }
  // The remaining cases are conversions: anything to or from Variant, any numeric type to a
  // non-ordinal numeric type, and string-like types to String. All of them must be scalar and are
  // then carried out by Coerce.
  const bool convertible = to->Kind == TTypeKind::Variant || from->Kind == TTypeKind::Variant ||
                           (to->IsNumeric() && !to->IsOrdinal() && from->IsNumeric()) ||
                           (to->Kind == TTypeKind::String && from->IsStringLike());
  if (!convertible || !to->IsScalar() || !from->IsScalar()) Fail(pos, "Invalid typecast");
  return Coerce(std::move(x), to);
}

TStmtPtr TResolver::TryExcept(const SStmt& s) {
  TStmtPtr body = Statements(s.Body, s.Pos);
  // With no handlers, Alt is the plain body of the except block.
  if (s.Handlers.empty())
    return std::make_unique<TTryExceptStmt>(s.Pos, std::move(body), Statements(s.Alt, s.Pos));
  auto stmt = std::make_unique<TTryExceptStmt>(s.Pos, std::move(body), nullptr);
  for (const SExceptHandler& h : s.Handlers) {
    const TSymbol* cls = Lookup(FoldCase(h.Class));
    // A handler's class must resolve to the special exception-class symbol.
    if (!cls || cls->Kind != TSymbolKind::Special || cls->Special != TSpecial::ExceptionClass)
      Fail(h.ClassPos, "Unknown exception class '" + h.Class + "'");
    TExceptHandler handler;
    if (h.Var.empty()) {
      handler.Body = OrEmpty(Statement(*h.Body), h.Body->Pos);
      stmt->Handlers.push_back(std::move(handler));
      continue;
    }
    // The variable lives in a slot of its own and is known only inside the handler.
    TSymbol v;
    v.Type = cls->Type;
    // Inside a routine the handler variable takes a fresh local slot; in the main block it takes a
    // fresh global slot. Slots are never reused between handlers.
    if (routine_) {
      v.Kind = TSymbolKind::Local;
      v.Slot = static_cast<int>(routine_->Slots.size());
      routine_->Slots.push_back(v.Type);
    } else {
      v.Kind = TSymbolKind::Global;
      v.Slot = static_cast<int>(program_->Globals.size());
      program_->Globals.push_back(v.Type);
    }
    handler.Var = Variable(v, h.VarPos);
    TScope& scope = locals_ ? *locals_ : globals_;
    const std::string key = FoldCase(h.Var);
    std::optional<TSymbol> shadowed;
    // The shadowed symbol is copied so it can be put back. Set is used instead of Declare, so the
    // handler variable may reuse an existing name without a redeclaration error.
    if (const TSymbol* old = scope.Find(key)) shadowed = *old;
    scope.Set(key, v);
    const auto restore = [&] {
      if (shadowed) {
        scope.Set(key, *shadowed);
      } else {
        scope.Remove(key);
      }
    };
    // The previous binding is restored on both the normal and the error path, so the variable
    // never leaks past its handler.
    try {
      handler.Body = OrEmpty(Statement(*h.Body), h.Body->Pos);
    } catch (...) {
      restore();
      throw;
    }
    restore();
    stmt->Handlers.push_back(std::move(handler));
  }
  // When handlers exist, Alt becomes the handler's else part.
  if (!s.Alt.empty()) stmt->Handler = Statements(s.Alt, s.Pos);
  return stmt;
}

}  // namespace imp::pascal
