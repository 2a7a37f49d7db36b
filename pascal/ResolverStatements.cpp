// Statements of the resolution pass.
#include "pascal/Expressions.h"
#include "pascal/Resolver.h"
#include "pascal/Statements.h"

namespace imp::pascal {

namespace {
// Increments the shared counter on construction and decrements it on destruction, so loops_ counts
// the loop bodies being resolved even when resolution throws. Break and Continue require it to be
// above 0.
class TLoopGuard {
 public:
  explicit TLoopGuard(int& loops) : loops_(++loops) {}
  ~TLoopGuard() { --loops_; }
  TLoopGuard(const TLoopGuard&) = delete;
  TLoopGuard& operator=(const TLoopGuard&) = delete;

 private:
  int& loops_;
};

// Statement returns null for an empty statement, and bodies need a node, so an empty block is used
// instead.
TStmtPtr OrEmpty(TStmtPtr s, TSourcePos pos) {
  return s ? std::move(s) : std::make_unique<TBlockStmt>(pos);
}

// The name a statement calls: F or F(...).
const SExpr* CalleeName(const SExpr& e) {
  if (e.Kind == SExprKind::Name) return &e;
  // In a call node Kids[0] is the callee, so F(x) yields the name F.
  if (e.Kind == SExprKind::Call && e.Kids[0]->Kind == SExprKind::Name) return e.Kids[0].get();
  return nullptr;
}
}  // namespace

// Each statement is resolved on its own, and a compile error is reported and skipped, so later
// statements are still checked. A list that yields one statement returns it without the block.
TStmtPtr TResolver::Statements(const std::vector<SStmtPtr>& list, TSourcePos pos) {
  auto block = std::make_unique<TBlockStmt>(pos);
  for (const SStmtPtr& s : list) {
    try {
      if (TStmtPtr t = Statement(*s)) block->Body.push_back(std::move(t));
    } catch (const ECompileError& e) {
      Report(e);
    }
  }
  if (block->Body.size() == 1) return std::move(block->Body[0]);
  return block;
}

TStmtPtr TResolver::Statement(const SStmt& s) {
  switch (s.Kind) {
    case SStmtKind::Empty: return nullptr;
    case SStmtKind::Assign: return Assignment(s);
    case SStmtKind::Call: return CallStatement(s);
    case SStmtKind::Block: return Statements(s.Body, s.Pos);
    case SStmtKind::If: {
      TExprPtr cond = Condition(*s.A);
      TStmtPtr then = OrEmpty(Statement(*s.Body[0]), s.Pos);
      // A missing else part stays null, and TIfStmt then returns Normal.
      TStmtPtr otherwise = s.Alt.empty() ? nullptr : Statement(*s.Alt[0]);
      return std::make_unique<TIfStmt>(s.Pos, std::move(cond), std::move(then),
                                       std::move(otherwise));
    }
    case SStmtKind::While: {
      TExprPtr cond = Condition(*s.A);
      // The guard covers only the body, so Break in the condition is outside a loop.
      const TLoopGuard loop(loops_);
      TStmtPtr body = OrEmpty(Statement(*s.Body[0]), s.Pos);
      return std::make_unique<TWhileStmt>(s.Pos, std::move(cond), std::move(body));
    }
    case SStmtKind::Repeat: {
      TStmtPtr body;
      {
        // The scope ends the guard before the until condition is resolved.
        const TLoopGuard loop(loops_);
        body = Statements(s.Body, s.Pos);
      }
      return std::make_unique<TRepeatStmt>(s.Pos, Condition(*s.A), std::move(body));
    }
    case SStmtKind::For: return For(s);
    case SStmtKind::Case: return Case(s);
    case SStmtKind::TryFinally:
      return std::make_unique<TTryFinallyStmt>(s.Pos, Statements(s.Body, s.Pos),
                                               Statements(s.Alt, s.Pos));
    case SStmtKind::TryExcept: return TryExcept(s);
    case SStmtKind::Raise: return Raise(s);
  }
  return nullptr;
}

TStmtPtr TResolver::Assignment(const SStmt& s) {
  // Property assignments are tried first; a null result means the target is not a property.
  if (TStmtPtr p = PropertyAssignment(s)) return p;
  const SExpr& a = *s.A;
  // Assigning to the function's own name sets its result.
  if (a.Kind == SExprKind::Name && routine_ && routine_->Result) {
    const TSymbol* sym = Lookup(FoldCase(a.Name));
    if (sym && sym->Kind == TSymbolKind::Routine && sym->Routine == routine_) {
      TExprPtr target = std::make_unique<TLocalVar>(routine_->Result, a.Pos, routine_->ResultSlot);
      TExprPtr v = Coerce(Expr(*s.B), routine_->Result);
      return std::make_unique<TAssignStmt>(s.Pos, std::move(target), std::move(v));
    }
  }
  // s[i] := c on a string becomes TCharAssignStmt, which replaces one code point in place, with
  // the index as Int64 and the value as Char.
  if (a.Kind == SExprKind::Index && a.Kids.size() == 2) {
    TExprPtr base = Expr(*a.Kids[0]);
    if (base->Type->Kind == TTypeKind::String) {
      if (!base->IsLValue()) Fail(a.Pos, "Left side cannot be assigned to");
      TExprPtr index = Coerce(Expr(*a.Kids[1]), &types::Int64);
      TExprPtr v = Coerce(Expr(*s.B), &types::Char);
      return std::make_unique<TCharAssignStmt>(s.Pos, std::move(base), std::move(index),
                                               std::move(v));
    }
  }
  TExprPtr target = Expr(a);
  if (!target->IsLValue()) Fail(a.Pos, "Left side cannot be assigned to");
  // S := S + X + Y: the left spine of '+' ends in the target's own name.
  if (target->Type->Kind == TTypeKind::String && a.Kind == SExprKind::Name) {
    // S := S + 'a' + 'b' parses as ((S + 'a') + 'b'). Walking left meets 'b' and then 'a', and
    // inserting each at the front gives ['a', 'b'] in source order, ending at S. If the left end
    // is not the target's own name, ordinary assignment follows.
    std::vector<const SExpr*> parts;
    const SExpr* e = s.B.get();
    while (e->Kind == SExprKind::Binary && e->Op == Tok::Plus) {
      parts.insert(parts.begin(), e->Kids[1].get());
      e = e->Kids[0].get();
    }
    if (!parts.empty() && e->Kind == SExprKind::Name && FoldCase(e->Name) == FoldCase(a.Name)) {
      std::vector<TExprPtr> values;
      for (const SExpr* p : parts) {
        TExprPtr v = Expr(*p);
        if (!v->Type->IsStringLike() && v->Type->Kind != TTypeKind::Variant)
          Fail(p->Pos, "Incompatible types: 'String' and '" + v->Type->Name + "'");
        values.push_back(Coerce(std::move(v), &types::String));
      }
      return std::make_unique<TAppendStmt>(s.Pos, std::move(target), std::move(values));
    }
  }
  TExprPtr v = Coerce(Expr(*s.B), target->Type);
  return std::make_unique<TAssignStmt>(s.Pos, std::move(target), std::move(v));
}

TStmtPtr TResolver::CallStatement(const SStmt& s) {
  // Break, Continue and Exit as statements become flow nodes. Parentheses are rejected, Exit is
  // allowed anywhere, and Break and Continue need an enclosing loop.
  if (const SExpr* name = CalleeName(*s.A)) {
    const TSymbol* sym = Lookup(FoldCase(name->Name));
    if (sym && sym->Kind == TSymbolKind::Special &&
        (sym->Special == TSpecial::Break || sym->Special == TSpecial::Continue ||
         sym->Special == TSpecial::Exit)) {
      if (s.A->Kind == SExprKind::Call) Fail(s.A->Pos, "'" + name->Name + "' takes no parameters");
      if (sym->Special == TSpecial::Exit) return std::make_unique<TFlowStmt>(s.Pos, TFlow::Exit);
      if (loops_ == 0) Fail(s.Pos, "'" + name->Name + "' outside of a loop");
      return std::make_unique<TFlowStmt>(
          s.Pos, sym->Special == TSpecial::Break ? TFlow::Break : TFlow::Continue);
    }
  }
  TExprPtr e = Expr(*s.A, true);
  // Only routine calls and native calls may stand alone as statements.
  if (!dynamic_cast<TCallExpr*>(e.get()) && !dynamic_cast<TNativeCallExpr*>(e.get()))
    Fail(s.Pos, "Statement expected but expression found");
  auto stmt = std::make_unique<TExprStmt>(std::move(e));
  stmt->Pos = s.Pos;
  return stmt;
}

TStmtPtr TResolver::For(const SStmt& s) {
  // The control variable must be a plain local or global of ordinal type, and both bounds are
  // coerced to its type.
  TExprPtr var = Expr(*s.A);
  if (!dynamic_cast<TLocalVar*>(var.get()) && !dynamic_cast<TGlobalVar*>(var.get()))
    Fail(s.A->Pos, "For loop control variable must be a simple variable");
  if (!var->Type->IsOrdinal()) Fail(s.A->Pos, "Ordinal type required");
  TExprPtr from = Coerce(Expr(*s.B), var->Type);
  TExprPtr to = Coerce(Expr(*s.C), var->Type);
  const TLoopGuard loop(loops_);
  TStmtPtr body = OrEmpty(Statement(*s.Body[0]), s.Pos);
  return std::make_unique<TForStmt>(s.Pos, std::move(var), std::move(from), std::move(to), s.Downto,
                                    std::move(body));
}

TStmtPtr TResolver::Case(const SStmt& s) {
  // String selectors match exact texts and accept no ranges. Ordinal labels become inclusive
  // ranges, with a single label v stored as v..v. Every label must be a constant of the selector's
  // type.
  auto c = std::make_unique<TCaseStmt>(s.Pos, Expr(*s.A));
  const TType* t = c->Selector->Type;
  c->IsString = t->Kind == TTypeKind::String;
  if (!c->IsString && !t->IsOrdinal()) Fail(s.A->Pos, "Ordinal or string type required");
  const TType* ignored = nullptr;
  for (const SCaseBranch& b : s.Branches) {
    TCaseBranch branch;
    for (const SExprPtr& label : b.Labels) {
      if (c->IsString) {
        if (label->Kind == SExprKind::Range) Fail(label->Pos, "Ranges need an ordinal type");
        branch.Texts.push_back(ConstantOf(*label, t, &ignored).S());
      } else if (label->Kind == SExprKind::Range) {
        branch.Ranges.emplace_back(ConstantOf(*label->Kids[0], t, &ignored).I(),
                                   ConstantOf(*label->Kids[1], t, &ignored).I());
      } else {
        const std::int64_t v = ConstantOf(*label, t, &ignored).I();
        branch.Ranges.emplace_back(v, v);
      }
    }
    branch.Body = OrEmpty(Statement(*b.Body), b.Body->Pos);
    c->Branches.push_back(std::move(branch));
  }
  if (!s.Alt.empty()) c->Else = Statements(s.Alt, s.Pos);
  return c;
}

TStmtPtr TResolver::Raise(const SStmt& s) {
  // A bare raise carries no message; at run time it rethrows the exception being handled.
  if (!s.A) return std::make_unique<TRaiseStmt>(s.Pos, nullptr, nullptr);
  const SExpr& e = *s.A;
  // The form is matched by shape: a call with one argument whose callee is the field Create on a
  // name that resolves to the exception class. The message is coerced to String and no code is
  // given.
  if (e.Kind == SExprKind::Call && e.Kids.size() == 2 && e.Kids[0]->Kind == SExprKind::Field &&
      FoldCase(e.Kids[0]->Name) == "create" && e.Kids[0]->Kids[0]->Kind == SExprKind::Name) {
    const TSymbol* sym = Lookup(FoldCase(e.Kids[0]->Kids[0]->Name));
    if (sym && sym->Kind == TSymbolKind::Special && sym->Special == TSpecial::ExceptionClass)
      return std::make_unique<TRaiseStmt>(s.Pos, nullptr, Coerce(Expr(*e.Kids[1]), &types::String));
  }
  Fail(e.Pos, "Only 'raise Exception.Create(Message)' is supported");
}

}  // namespace imp::pascal
