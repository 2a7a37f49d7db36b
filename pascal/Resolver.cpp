/*
 * Turns a parsed program into an executable TProgram in a fixed order. Global declarations come
 * first. Then every routine head is declared, then each body is defined, then routines still
 * lacking a body are reported. The main block is resolved last. Names are looked up in locals,
 * then globals, then the library. locals_ and routine_ are set only while DefineRoutine resolves a
 * body, which is how declarations choose between local and global scope and slots. Errors thrown
 * by Fail are caught per declaration or per routine and collected, and Resolve returns null
 * whenever the shared message list is non-empty at the end.
 */
#include "pascal/Resolver.h"

#include <utility>

namespace imp::pascal {

TResolver::TResolver(const TLibrary& library, std::vector<TDiagnostic>& messages,
                     const TResolveOptions& options)
    : library_(library), messages_(messages), options_(options) {}

// Fail never returns, so callers put no code after it and depend on an enclosing catch to report
// the error and move on.
void TResolver::Fail(TSourcePos pos, const std::string& message) {
  throw ECompileError(pos, message);
}

// Records the error without rethrowing, so resolution continues with the next declaration, routine
// or statement.
void TResolver::Report(const ECompileError& e) { messages_.push_back({e.Pos, e.Message()}); }

// The key must already be case-folded. A local symbol hides a global one of the same folded name,
// and both hide library symbols; the result is null when no scope has the key.
const TSymbol* TResolver::Lookup(const std::string& key) const {
  if (locals_) {
    if (const TSymbol* s = locals_->Find(key)) return s;
  }
  if (const TSymbol* s = globals_.Find(key)) return s;
  return library_.Find(key);
}

const TSymbol& TResolver::LookupOrFail(const std::string& name, TSourcePos pos) const {
  // Only the lookup key is folded, so the message shows the name as the source spelled it.
  const TSymbol* s = Lookup(FoldCase(name));
  if (!s) Fail(pos, "Unknown identifier '" + name + "'");
  return *s;
}

// Names are folded before Add, so "Count" and "COUNT" collide; Add reporting false means the scope
// already holds the key.
void TResolver::Declare(TScope& scope, const std::string& name, TSourcePos pos, TSymbol symbol) {
  if (!scope.Add(FoldCase(name), std::move(symbol)))
    Fail(pos, "Identifier redeclared: '" + name + "'");
}

const TType* TResolver::ResolveType(const SType& s, const std::string& name) {
  // The size recorded here shows whether BuildType appended a new type. An enum reached through an
  // existing type name adds nothing, so its element constants are not declared a second time.
  const std::size_t before = program_->Types.size();
  const TLookup lookup = [this](const std::string& key) { return Lookup(key); };
  const TType* type = BuildType(s, name, lookup, program_->Types);
  if (type->Kind == TTypeKind::Enum && program_->Types.size() > before) {
    TScope& scope = locals_ ? *locals_ : globals_;
    // Elements get ordinals in declaration order, so (Red, Green, Blue) declares Red = 0, Green =
    // 1 and Blue = 2 in the current scope.
    for (std::size_t i = 0; i < type->Elements.size(); ++i) {
      TSymbol c;
      c.Type = type;
      c.ConstValue = Value::Int(static_cast<std::int64_t>(i));
      Declare(scope, type->Elements[i], s.Pos, std::move(c));
    }
  }
  return type;
}

std::unique_ptr<TProgram> TResolver::Resolve(const SProgram& source) {
  program_ = std::make_unique<TProgram>();
  program_->Name = source.Name;
  // Globals are declared before any routine head, so parameter and result types can name global
  // types.
  Declarations(source.Decls, true);
  // A routine whose declaration failed has no symbol to define: its error is reported.
  std::vector<TRoutine*> declared(source.Routines.size(), nullptr);
  // Every head is declared before any body is resolved, so a body can call a routine that appears
  // later in the source.
  for (std::size_t i = 0; i < source.Routines.size(); ++i) {
    try {
      declared[i] = DeclareRoutine(source.Routines[i]);
    } catch (const ECompileError& e) {
      Report(e);
    }
  }
  // Forward heads have no body to define; a later non-forward head of the same name returns the
  // same TRoutine, and that head's body defines it.
  for (std::size_t i = 0; i < source.Routines.size(); ++i) {
    try {
      if (declared[i] && !source.Routines[i].Forward)
        DefineRoutine(source.Routines[i], *declared[i]);
    } catch (const ECompileError& e) {
      Report(e);
    }
  }
  // A routine still marked undefined here was declared forward and never completed.
  for (const auto& r : program_->Routines) {
    if (!r->Defined)
      Report(ECompileError(r->Pos, "Unsatisfied forward declaration '" + r->Name + "'"));
  }
  // Main is resolved with locals_ null, so its names come from globals and the library.
  program_->Main = Statements(source.Main, TSourcePos{});
  if (!messages_.empty()) return nullptr;
  return std::move(program_);
}

void TResolver::Declarations(const std::vector<SDecl>& decls, bool global) {
  // A non-global call needs locals_, which only DefineRoutine sets.
  TScope& scope = global ? globals_ : *locals_;
  for (const SDecl& d : decls) {
    try {
      switch (d.Kind) {
        case SDeclKind::Const: {
          TSymbol c;
          // An explicit constant type is resolved first so the value is coerced to it; ConstantOf
          // then stores the resulting type in c.Type.
          const TType* want = d.Type ? ResolveType(*d.Type, "") : nullptr;
          c.ConstValue = ConstantOf(*d.Value, want, &c.Type);
          Declare(scope, d.Names[0], d.Pos, std::move(c));
          break;
        }
        case SDeclKind::Type: {
          TSymbol t;
          t.Kind = TSymbolKind::Type;
          // The declared name is passed on so the built type carries it.
          t.Type = ResolveType(*d.Type, d.Names[0]);
          Declare(scope, d.Names[0], d.Pos, std::move(t));
          break;
        }
        case SDeclKind::Var: {
          const TType* type = ResolveType(*d.Type, "");
          // All names share one resolved type and each takes the next slot; with three globals
          // already present, var a, b: Integer gives slots 3 and 4.
          for (std::size_t i = 0; i < d.Names.size(); ++i) {
            TSymbol v;
            v.Type = type;
            if (global) {
              v.Kind = TSymbolKind::Global;
              v.Slot = static_cast<int>(program_->Globals.size());
              program_->Globals.push_back(type);
            } else {
              v.Kind = TSymbolKind::Local;
              v.Slot = static_cast<int>(routine_->Slots.size());
              routine_->Slots.push_back(type);
            }
            Declare(scope, d.Names[i], d.NamePos[i], std::move(v));
          }
          break;
        }
      }
    } catch (const ECompileError& e) {
      Report(e);
    }
  }
}

TRoutine* TResolver::DeclareRoutine(const SRoutine& r) {
  const std::string key = FoldCase(r.Head.Name);
  // Completing a forward declaration compares only the parameter count and whether a result
  // exists; the forward head's parameter types and slots are kept.
  if (const TSymbol* old = globals_.Find(key);
      old && old->Kind == TSymbolKind::Routine && !old->Routine->Defined && !r.Forward) {
    if (old->Routine->Params.size() != r.Head.Params.size() ||
        (old->Routine->Result != nullptr) != r.Head.IsFunction)
      Fail(r.Head.Pos, "Declaration of '" + r.Head.Name + "' differs from previous declaration");
    // Marking it defined here makes a further non-forward head of the same name take the path
    // below, where Declare reports a redeclaration.
    old->Routine->Defined = true;
    return old->Routine;
  }
  auto routine = std::make_unique<TRoutine>();
  routine->Name = r.Head.Name;
  routine->Pos = r.Head.Pos;
  routine->Defined = !r.Forward;
  // A function's result takes slot 0 and its parameters start at 1, so function F(a, b: Integer):
  // Integer lays out its slots as Result, a, b.
  if (r.Head.IsFunction) {
    routine->Result = ResolveType(*r.Head.Result, "");
    routine->ResultSlot = 0;
    routine->FirstParamSlot = 1;
    routine->Slots.push_back(routine->Result);
  }
  for (const SParam& p : r.Head.Params) {
    const TType* type = ResolveType(*p.Type, "");
    routine->Params.push_back({p.Name, type, p.ByRef});
    routine->Slots.push_back(type);
  }
  TSymbol s;
  s.Kind = TSymbolKind::Routine;
  s.Routine = routine.get();
  // If Declare throws, the unique_ptr frees the routine and it never reaches program_->Routines.
  Declare(globals_, r.Head.Name, r.Head.Pos, std::move(s));
  program_->Routines.push_back(std::move(routine));
  return program_->Routines.back().get();
}

void TResolver::DefineRoutine(const SRoutine& r, TRoutine& declared) {
  TRoutine* routine = &declared;
  if (routine->Body) return;  // a second body was reported as a redeclaration
  // locals_ points at this stack scope, so both exits below must reset it; the catch rethrows only
  // after clearing the pointer.
  TScope locals;
  locals_ = &locals;
  routine_ = routine;
  try {
    if (routine->Result) {
      TSymbol res;
      res.Kind = TSymbolKind::Local;
      res.Type = routine->Result;
      res.Slot = routine->ResultSlot;
      // A function also declares "Result" as a local, so a parameter named Result is reported as a
      // redeclaration.
      Declare(locals, "Result", r.Head.Pos, std::move(res));
    }
    for (std::size_t i = 0; i < routine->Params.size(); ++i) {
      TSymbol p;
      p.Kind = TSymbolKind::Local;
      p.Type = routine->Params[i].Type;
      p.Slot = routine->FirstParamSlot + static_cast<int>(i);
      p.ByRef = routine->Params[i].ByRef;
      // Names and types come from the stored routine, which may be the forward head, while
      // positions come from this head; the parameter counts were matched in DeclareRoutine.
      Declare(locals, routine->Params[i].Name, r.Head.Params[i].Pos, std::move(p));
    }
    // Local variables take slots after the result and the parameters.
    Declarations(r.Locals, false);
    routine->Body = Statements(r.Body, r.Head.Pos);
  } catch (...) {
    locals_ = nullptr;
    routine_ = nullptr;
    throw;
  }
  locals_ = nullptr;
  routine_ = nullptr;
}

}  // namespace imp::pascal
