#pragma once
// The syntax tree that the parser makes: names as written, no types. The resolver turns it
// into the executable tree; nothing runs on these nodes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pascal/Lexer.h"

namespace imp::pascal {

// One compiler message.
struct TDiagnostic {
  TSourcePos Pos;
  std::string Text;
};

enum class SExprKind { Int, Float, Str, Name, Call, Field, Index, Unary, Binary, Set, Range };

struct SExpr;
using SExprPtr = std::unique_ptr<SExpr>;

// Call: Kids[0] callee, the rest arguments. Field: Kids[0].Name. Index: Kids[0][Kids[1..]].
// Unary/Binary: Op and one or two kids. Set: elements, each an expression or a Range.
struct SExpr {
  SExprKind Kind = SExprKind::Int;
  TSourcePos Pos;
  Tok Op = Tok::Eof;
  std::string Name;
  std::string Text;
  std::int64_t Int = 0;
  double Float = 0;
  int Depth = 1;  // of the tree below, bounded so that walking it cannot exhaust the stack
  std::vector<SExprPtr> Kids;
};

struct SType;
using STypePtr = std::unique_ptr<SType>;

struct SField {
  std::string Name;
  TSourcePos Pos;
  STypePtr Type;
};

enum class STypeKind { Name, Record, Enum, Array };

struct SType {
  STypeKind Kind = STypeKind::Name;
  TSourcePos Pos;
  std::string Name;                   // Name
  std::vector<SField> Fields;         // Record
  std::vector<std::string> Elements;  // Enum
  STypePtr Element;                   // Array
};

enum class SStmtKind {
  Empty,
  Assign,
  Call,
  Block,
  If,
  While,
  Repeat,
  For,
  Case,
  TryFinally,
  TryExcept,
  Raise
};

struct SStmt;
using SStmtPtr = std::unique_ptr<SStmt>;

// on [Var:] Class do Body
struct SExceptHandler {
  std::string Var;
  TSourcePos VarPos;
  std::string Class;
  TSourcePos ClassPos;
  SStmtPtr Body;
};

struct SCaseBranch {
  std::vector<SExprPtr> Labels;  // values or Range expressions
  SStmtPtr Body;
};

// Assign: A := B. Call: A. If: A, Body[0], Alt (0 or 1). While: A, Body[0].
// Repeat: Body until A. For: A := B to/downto C do Body[0]. Case: A, Branches, Alt as else.
// Try: Body, Alt as the finally or except part (with Handlers: the else part). Raise: A or none.
struct SStmt {
  SStmtKind Kind = SStmtKind::Empty;
  TSourcePos Pos;
  SExprPtr A, B, C;
  bool Downto = false;
  std::vector<SStmtPtr> Body, Alt;
  std::vector<SCaseBranch> Branches;
  std::vector<SExceptHandler> Handlers;
};

enum class SDeclKind { Const, Type, Var };

// const Name [: Type] = Value; type Name = Type; var Names : Type.
struct SDecl {
  SDeclKind Kind = SDeclKind::Var;
  TSourcePos Pos;
  std::vector<std::string> Names;
  std::vector<TSourcePos> NamePos;
  STypePtr Type;
  SExprPtr Value;
};

struct SParam {
  std::string Name;
  TSourcePos Pos;
  bool ByRef = false;
  STypePtr Type;
};

struct SRoutineHead {
  std::string Name;
  TSourcePos Pos;
  bool IsFunction = false;
  std::vector<SParam> Params;
  STypePtr Result;
};

struct SRoutine {
  SRoutineHead Head;
  bool Forward = false;
  std::vector<SDecl> Locals;
  std::vector<SStmtPtr> Body;
};

struct SProgram {
  std::string Name;
  std::vector<SDecl> Decls;
  std::vector<SRoutine> Routines;
  std::vector<SStmtPtr> Main;
};

}  // namespace imp::pascal
