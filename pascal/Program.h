#pragma once
// The executable tree: expressions and statements after resolution, routines, natives and
// the machine state they run on. Nodes are immutable; all run-time state is in TMachine.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pascal/Lexer.h"
#include "pascal/Types.h"
#include "pascal/Value.h"

namespace imp::pascal {

class TMachine;

struct TExpr {
  TExpr(const TType* type, TSourcePos pos) : Type(type), Pos(pos) {}
  virtual ~TExpr() = default;
  virtual Value Eval(TMachine& m) const = 0;
  virtual bool IsLValue() const { return false; }
  virtual bool IsConst() const { return false; }
  const TType* Type;
  TSourcePos Pos;
};
using TExprPtr = std::unique_ptr<TExpr>;

// A variable, field or element: it can be assigned and passed as a var parameter.
// Ref sets *keep to the heap block holding the target, when it is not a frame slot.
struct TLValue : TExpr {
  using TExpr::TExpr;
  virtual Value& Ref(TMachine& m, std::shared_ptr<void>* keep) const = 0;
  Value Eval(TMachine& m) const override { return Ref(m, nullptr); }
  bool IsLValue() const override { return true; }
};

enum class TFlow { Normal, Break, Continue, Exit };

struct TStmt {
  explicit TStmt(TSourcePos pos) : Pos(pos) {}
  virtual ~TStmt() = default;
  virtual TFlow Exec(TMachine& m) const = 0;
  TSourcePos Pos;
};
using TStmtPtr = std::unique_ptr<TStmt>;

struct TParamInfo {
  std::string Name;
  const TType* Type = nullptr;
  bool ByRef = false;
};

// A routine of the script. Frame slots: the result (functions), the parameters, the locals.
struct TRoutine {
  std::string Name;
  TSourcePos Pos;
  std::vector<TParamInfo> Params;
  const TType* Result = nullptr;
  std::vector<const TType*> Slots;
  int ResultSlot = -1;
  int FirstParamSlot = 0;
  bool Defined = false;
  TStmtPtr Body;
};

// A routine implemented in C++ (standard library or host). Arguments arrive converted to
// the parameter types; var parameters are written back after the call.
using TNativeFn = std::function<Value(TMachine&, std::vector<Value>&)>;
struct TNative {
  std::string Name;
  std::vector<TParamInfo> Params;
  const TType* Result = nullptr;
  TNativeFn Fn;
};

struct TProgram {
  std::string Name;
  std::vector<const TType*> Globals;
  std::vector<std::unique_ptr<TRoutine>> Routines;
  std::vector<std::unique_ptr<TType>> Types;
  std::vector<std::unique_ptr<TNative>> Natives;
  TStmtPtr Main;
};

// An object of a built-in class; the machine owns it until the script frees it or ends.
struct TScriptObject {
  virtual ~TScriptObject() = default;
};

// The object an exception handler names: on E: Exception do.
struct TExceptionObject : TScriptObject {
  std::string Message;
};

struct TLimits {
  int MaxCallDepth = 1000;
  std::uint64_t MaxSteps = 0;  // loop turns and calls; 0 means no limit
  std::function<bool()> Cancelled;
};

class TMachine {
 public:
  explicit TMachine(const TLimits& limits);

  // Runs the main block; raises EScriptError (other errors converted) with Pos set.
  void Run(const TProgram& program);

  void Tick() {
    if (++steps_ >= nextCheck_) CheckLimits();
  }
  void EnterCall();
  void LeaveCall() { --Depth; }

  // Objects are known to scripts by handle; 0 is nil. A freed handle is never reused.
  std::int64_t NewObject(std::unique_ptr<TScriptObject> object);
  // Raises a run-time error for nil or a freed object.
  TScriptObject& ObjectOf(std::int64_t handle);
  void FreeObject(std::int64_t handle);

  std::vector<Value> Globals;
  Value* Frame = nullptr;
  TSourcePos Pos;
  int Depth = 0;
  std::vector<std::exception_ptr> Handling;  // exceptions inside except blocks, for 'raise;'

 private:
  void CheckLimits();

  const TLimits& limits_;
  std::vector<std::unique_ptr<TScriptObject>> objects_;  // handle - 1
  std::uint64_t steps_ = 0;
  std::uint64_t nextCheck_ = 0;
  std::uintptr_t stackBase_ = 0;
  std::uintptr_t stackUsable_ = 0;
};

// Any exception met while running, as the script error it stands for.
EScriptError ToScriptError(std::exception_ptr error);

}  // namespace imp::pascal
