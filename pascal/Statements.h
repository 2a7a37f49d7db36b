#pragma once
// Statement nodes of the executable tree. Each sets the machine's position before it runs,
// so that a run-time error reports the row of the statement that failed.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pascal/Program.h"

namespace imp::pascal {

struct TExprStmt : TStmt {
  explicit TExprStmt(TExprPtr e) : TStmt(e->Pos), E(std::move(e)) {}
  TFlow Exec(TMachine& m) const override;
  TExprPtr E;
};

struct TAssignStmt : TStmt {
  TAssignStmt(TSourcePos pos, TExprPtr target, TExprPtr value)
      : TStmt(pos), Target(std::move(target)), V(std::move(value)) {}
  TFlow Exec(TMachine& m) const override;
  TExprPtr Target;  // TLValue
  TExprPtr V;
};

// S := S + X + Y on a string variable appends in place: the parts are evaluated first.
struct TAppendStmt : TStmt {
  TAppendStmt(TSourcePos pos, TExprPtr target, std::vector<TExprPtr> parts)
      : TStmt(pos), Target(std::move(target)), Parts(std::move(parts)) {}
  TFlow Exec(TMachine& m) const override;
  TExprPtr Target;
  std::vector<TExprPtr> Parts;  // Strings
};

// S[I] := C.
struct TCharAssignStmt : TStmt {
  TCharAssignStmt(TSourcePos pos, TExprPtr target, TExprPtr index, TExprPtr value)
      : TStmt(pos), Target(std::move(target)), Index(std::move(index)), V(std::move(value)) {}
  TFlow Exec(TMachine& m) const override;
  TExprPtr Target, Index, V;
};

struct TBlockStmt : TStmt {
  explicit TBlockStmt(TSourcePos pos) : TStmt(pos) {}
  TFlow Exec(TMachine& m) const override;
  std::vector<TStmtPtr> Body;
};

struct TIfStmt : TStmt {
  TIfStmt(TSourcePos pos, TExprPtr cond, TStmtPtr then, TStmtPtr otherwise)
      : TStmt(pos), Cond(std::move(cond)), Then(std::move(then)), Else(std::move(otherwise)) {}
  TFlow Exec(TMachine& m) const override;
  TExprPtr Cond;
  TStmtPtr Then, Else;  // Else may be null
};

struct TWhileStmt : TStmt {
  TWhileStmt(TSourcePos pos, TExprPtr cond, TStmtPtr body)
      : TStmt(pos), Cond(std::move(cond)), Body(std::move(body)) {}
  TFlow Exec(TMachine& m) const override;
  TExprPtr Cond;
  TStmtPtr Body;
};

struct TRepeatStmt : TStmt {
  TRepeatStmt(TSourcePos pos, TExprPtr cond, TStmtPtr body)
      : TStmt(pos), Cond(std::move(cond)), Body(std::move(body)) {}
  TFlow Exec(TMachine& m) const override;
  TExprPtr Cond;
  TStmtPtr Body;
};

struct TForStmt : TStmt {
  TForStmt(TSourcePos pos, TExprPtr var, TExprPtr from, TExprPtr to, bool downto, TStmtPtr body)
      : TStmt(pos),
        Var(std::move(var)),
        From(std::move(from)),
        To(std::move(to)),
        Downto(downto),
        Body(std::move(body)) {}
  TFlow Exec(TMachine& m) const override;
  TExprPtr Var, From, To;
  bool Downto;
  TStmtPtr Body;
};

struct TCaseBranch {
  std::vector<std::pair<std::int64_t, std::int64_t>> Ranges;  // ordinal selectors
  std::vector<std::string> Texts;                             // string selectors
  TStmtPtr Body;
};

struct TCaseStmt : TStmt {
  TCaseStmt(TSourcePos pos, TExprPtr selector) : TStmt(pos), Selector(std::move(selector)) {}
  TFlow Exec(TMachine& m) const override;
  TExprPtr Selector;
  bool IsString = false;
  std::vector<TCaseBranch> Branches;
  TStmtPtr Else;  // may be null
};

struct TTryFinallyStmt : TStmt {
  TTryFinallyStmt(TSourcePos pos, TStmtPtr body, TStmtPtr fin)
      : TStmt(pos), Body(std::move(body)), Finally(std::move(fin)) {}
  TFlow Exec(TMachine& m) const override;
  TStmtPtr Body, Finally;
};

// on [Var: Exception] do Body. Every error is an Exception, so the first handler runs.
struct TExceptHandler {
  TExprPtr Var;  // a TLValue of the Exception class, or null
  TStmtPtr Body;
};

struct TTryExceptStmt : TStmt {
  TTryExceptStmt(TSourcePos pos, TStmtPtr body, TStmtPtr handler)
      : TStmt(pos), Body(std::move(body)), Handler(std::move(handler)) {}
  TFlow Exec(TMachine& m) const override;
  TStmtPtr Body;
  TStmtPtr Handler;  // the except part, or the else part after handlers; may then be null
  std::vector<TExceptHandler> Handlers;
};

// raise X (a message, or a code and a message), or a bare raise inside an except block.
struct TRaiseStmt : TStmt {
  TRaiseStmt(TSourcePos pos, TExprPtr code, TExprPtr message)
      : TStmt(pos), Code(std::move(code)), Message(std::move(message)) {}
  TFlow Exec(TMachine& m) const override;
  TExprPtr Code, Message;  // both null: re-raise
};

struct TFlowStmt : TStmt {
  TFlowStmt(TSourcePos pos, TFlow flow) : TStmt(pos), Flow(flow) {}
  TFlow Exec(TMachine& m) const override;
  TFlow Flow;
};

}  // namespace imp::pascal
