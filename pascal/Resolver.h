#pragma once
// The resolution pass: binds names, checks and converts types, folds constants and turns
// the syntax tree into the executable program. Errors are collected per statement and per
// declaration, so one compile can report several.
#include <memory>
#include <string>
#include <vector>

#include "pascal/Library.h"
#include "pascal/Program.h"
#include "pascal/Syntax.h"

namespace imp::pascal {

struct TResolveOptions {
  bool ShortCircuit = true;  // 'and'/'or' on Booleans stop at the first operand that decides
};

class TResolver {
 public:
  TResolver(const TLibrary& library, std::vector<TDiagnostic>& messages,
            const TResolveOptions& options);

  // The program, or null when there were errors.
  std::unique_ptr<TProgram> Resolve(const SProgram& source);

 private:
  [[noreturn]] static void Fail(TSourcePos pos, const std::string& message);
  void Report(const ECompileError& e);
  const TSymbol* Lookup(const std::string& key) const;
  const TSymbol& LookupOrFail(const std::string& name, TSourcePos pos) const;
  const TType* ResolveType(const SType& s, const std::string& name);
  void Declare(TScope& scope, const std::string& name, TSourcePos pos, TSymbol symbol);

  // declarations and routines (Resolver.cpp)
  void Declarations(const std::vector<SDecl>& decls, bool global);
  // The routine's symbol (a forward declaration's, when r completes one).
  TRoutine* DeclareRoutine(const SRoutine& r);
  void DefineRoutine(const SRoutine& r, TRoutine& declared);

  // statements (ResolverStatements.cpp)
  TStmtPtr Statements(const std::vector<SStmtPtr>& list, TSourcePos pos);
  TStmtPtr Statement(const SStmt& s);
  TStmtPtr Assignment(const SStmt& s);
  TStmtPtr CallStatement(const SStmt& s);
  TStmtPtr For(const SStmt& s);
  TStmtPtr Case(const SStmt& s);
  TStmtPtr Raise(const SStmt& s);
  TStmtPtr TryExcept(const SStmt& s);

  // built-in classes and type casts (ResolverObjects.cpp)
  struct TIndexedProperty {
    const TPropertyInfo* Property = nullptr;  // null: not an object's indexed property
    std::vector<TExprPtr> Args;               // the object and the index
  };
  const TType* ClassNamed(const SExpr& e) const;
  TExprPtr CallNative(const TNative* native, const std::string& name, std::vector<TExprPtr> args,
                      TSourcePos pos);
  // Class.Create; obj.Name or obj.Name(args) of an object obj.
  TExprPtr Create(const TType* cls, const SExpr& field, const std::vector<const SExpr*>& args);
  TExprPtr Member(TExprPtr obj, const SExpr& field, const std::vector<const SExpr*>& args,
                  bool called);
  TIndexedProperty IndexedProperty(const SExpr& e);
  // An assignment to a property, or null when the target is no property.
  TStmtPtr PropertyAssignment(const SStmt& s);
  TExprPtr Cast(const TType* to, const std::vector<const SExpr*>& args, TSourcePos pos);

  // expressions (ResolverExpressions.cpp)
  TExprPtr Expr(const SExpr& e, bool allowVoid = false);
  TExprPtr Coerce(TExprPtr e, const TType* to);
  TExprPtr Condition(const SExpr& e);
  TExprPtr NameExpr(const SExpr& e);
  TExprPtr Variable(const TSymbol& sym, TSourcePos pos);
  TExprPtr CallExpr(const SExpr& e);
  TExprPtr CallSymbol(const TSymbol& sym, const std::string& name,
                      const std::vector<const SExpr*>& args, TSourcePos pos);
  TExprPtr FieldExpr(const SExpr& e);
  TExprPtr FieldOf(TExprPtr obj, const SExpr& e);
  TExprPtr IndexExpr(const SExpr& e);
  TExprPtr Unary(const SExpr& e);
  TExprPtr Binary(const SExpr& e);
  TExprPtr Comparison(Tok op, TSourcePos pos, TExprPtr l, TExprPtr r);
  TExprPtr InSet(const SExpr& e);
  TExprPtr Fold(TExprPtr e);
  Value ConstantOf(const SExpr& e, const TType* want, const TType** type);

  // the routines resolved by hand (ResolverSpecials.cpp)
  TExprPtr Special(TSpecial special, const std::string& name, const std::vector<const SExpr*>& args,
                   TSourcePos pos);
  TExprPtr NativeCall(TSourcePos pos, const TType* result, TNativeFn fn, std::vector<TExprPtr> args,
                      std::vector<const TType*> refTypes);
  TExprPtr VarArgument(const SExpr& e);

  const TLibrary& library_;
  std::vector<TDiagnostic>& messages_;
  TResolveOptions options_;
  std::unique_ptr<TProgram> program_;
  TScope globals_;
  TScope* locals_ = nullptr;
  TRoutine* routine_ = nullptr;
  int loops_ = 0;
};

// Whether a value of type from may be stored where type to is expected.
bool Assignable(const TType* from, const TType* to);
// Integer arithmetic works in Integer unless an operand needs 64 bits.
const TType* IntResult(const TType* a, const TType* b);

}  // namespace imp::pascal
