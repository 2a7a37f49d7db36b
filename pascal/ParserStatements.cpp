// Statements of the parser, with the recovery that lets one compile report several errors.
#include <utility>

#include "pascal/Parser.h"

namespace imp::pascal {

namespace {
SStmtPtr NewStmt(SStmtKind kind, TSourcePos pos) {
  auto s = std::make_unique<SStmt>();
  s->Kind = kind;
  s->Pos = pos;
  return s;
}
}  // namespace

void TParser::ParseStatements(std::vector<SStmtPtr>& out, std::initializer_list<Tok> stops,
                              bool blockDotEnds) {
  for (;;) {
    try {
      out.push_back(ParseStatement());
      if (blockDotEnds && Is(Tok::Dot) && out.back()->Kind == SStmtKind::Block) return;
      if (Is(Tok::Semicolon)) {
        Next();
        continue;
      }
      if (Is(Tok::Eof) || IsAny(stops)) return;
      FailExpected("';'");
    } catch (const ECompileError& e) {
      if (e.Message() == "Too many errors") throw;
      Report(e);
      const std::size_t before = at_;
      Sync(stops);
      if (at_ == before && !Is(Tok::Eof) && !IsAny(stops)) Next();
      if (Is(Tok::Eof) || IsAny(stops)) return;
    }
  }
}

// Skips to the next statement: past the next ';', or up to a token that ends the list.
void TParser::Sync(std::initializer_list<Tok> stops) {
  while (!Is(Tok::Eof) && !IsAny(stops) &&
         !IsAny({Tok::End, Tok::Until, Tok::Except, Tok::Finally})) {
    if (Next().Kind == Tok::Semicolon) return;
  }
}

SStmtPtr TParser::ParseStatement() {
  const TDepthGuard guard(*this);
  const TSourcePos pos = Cur().Pos;
  switch (Cur().Kind) {
    case Tok::Begin: {
      Next();
      SStmtPtr s = NewStmt(SStmtKind::Block, pos);
      ParseStatements(s->Body, {Tok::End});
      Expect(Tok::End);
      return s;
    }
    case Tok::If: return ParseIf();
    case Tok::While: {
      Next();
      SStmtPtr s = NewStmt(SStmtKind::While, pos);
      s->A = ParseExpr();
      Expect(Tok::Do);
      s->Body.push_back(ParseStatement());
      return s;
    }
    case Tok::Repeat: {
      Next();
      SStmtPtr s = NewStmt(SStmtKind::Repeat, pos);
      ParseStatements(s->Body, {Tok::Until});
      Expect(Tok::Until);
      s->A = ParseExpr();
      return s;
    }
    case Tok::For: return ParseFor();
    case Tok::Case: return ParseCase();
    case Tok::Try: return ParseTry();
    case Tok::Raise: {
      Next();
      SStmtPtr s = NewStmt(SStmtKind::Raise, pos);
      if (!IsAny({Tok::Semicolon, Tok::End, Tok::Else, Tok::Until, Tok::Except, Tok::Finally,
                  Tok::Eof}))
        s->A = ParseExpr();
      return s;
    }
    case Tok::Semicolon:
    case Tok::End:
    case Tok::Until:
    case Tok::Else:
    case Tok::Except:
    case Tok::Finally:
    case Tok::Eof: return NewStmt(SStmtKind::Empty, pos);
    case Tok::Ident: break;
    default: RejectUnsupported(); FailExpected("Statement");
  }
  SExprPtr target = ParseDesignator();
  if (Is(Tok::Assign)) {
    SStmtPtr s = NewStmt(SStmtKind::Assign, Next().Pos);
    s->Pos = pos;
    s->A = std::move(target);
    s->B = ParseExpr();
    return s;
  }
  if (Is(Tok::Eq)) FailExpected("':='");
  SStmtPtr s = NewStmt(SStmtKind::Call, pos);
  s->A = std::move(target);
  return s;
}

SStmtPtr TParser::ParseIf() {
  SStmtPtr s = NewStmt(SStmtKind::If, Next().Pos);
  s->A = ParseExpr();
  Expect(Tok::Then);
  s->Body.push_back(ParseStatement());
  if (Is(Tok::Else)) {
    Next();
    s->Alt.push_back(ParseStatement());
  }
  return s;
}

SStmtPtr TParser::ParseFor() {
  SStmtPtr s = NewStmt(SStmtKind::For, Next().Pos);
  auto var = std::make_unique<SExpr>();
  var->Kind = SExprKind::Name;
  var->Name = ExpectIdent(&var->Pos);
  s->A = std::move(var);
  Expect(Tok::Assign);
  s->B = ParseExpr();
  if (Is(Tok::Downto)) {
    s->Downto = true;
    Next();
  } else {
    Expect(Tok::To);
  }
  s->C = ParseExpr();
  Expect(Tok::Do);
  s->Body.push_back(ParseStatement());
  return s;
}

SStmtPtr TParser::ParseCase() {
  SStmtPtr s = NewStmt(SStmtKind::Case, Next().Pos);
  s->A = ParseExpr();
  Expect(Tok::Of);
  while (!IsAny({Tok::Else, Tok::End})) {
    SCaseBranch b;
    for (;;) {
      SExprPtr label = ParseExpr();
      if (Is(Tok::DotDot)) {
        auto range = std::make_unique<SExpr>();
        range->Kind = SExprKind::Range;
        range->Pos = Next().Pos;
        range->Kids.push_back(std::move(label));
        range->Kids.push_back(ParseExpr());
        label = std::move(range);
      }
      b.Labels.push_back(std::move(label));
      if (!Is(Tok::Comma)) break;
      Next();
    }
    Expect(Tok::Colon);
    b.Body = ParseStatement();
    s->Branches.push_back(std::move(b));
    if (!Is(Tok::Semicolon)) break;
    Next();
  }
  if (Is(Tok::Else)) {
    Next();
    ParseStatements(s->Alt, {Tok::End});
  }
  Expect(Tok::End);
  return s;
}

SStmtPtr TParser::ParseTry() {
  const TSourcePos pos = Next().Pos;
  std::vector<SStmtPtr> body;
  ParseStatements(body, {Tok::Finally, Tok::Except});
  SStmtPtr s;
  if (Is(Tok::Finally)) {
    Next();
    s = NewStmt(SStmtKind::TryFinally, pos);
    ParseStatements(s->Alt, {Tok::End});
  } else {
    Expect(Tok::Except);
    s = NewStmt(SStmtKind::TryExcept, pos);
    while (Is(Tok::Ident) && Cur().Key == "on") {
      Next();
      SExceptHandler h;
      h.Class = ExpectIdent(&h.ClassPos);
      if (Is(Tok::Colon)) {
        Next();
        h.Var = std::move(h.Class);
        h.VarPos = h.ClassPos;
        h.Class = ExpectIdent(&h.ClassPos);
      }
      Expect(Tok::Do);
      h.Body = ParseStatement();
      s->Handlers.push_back(std::move(h));
      if (!Is(Tok::Semicolon)) break;
      Next();
    }
    if (s->Handlers.empty()) {
      ParseStatements(s->Alt, {Tok::End});
    } else if (Is(Tok::Else)) {
      Next();
      ParseStatements(s->Alt, {Tok::End});
    }
  }
  s->Body = std::move(body);
  Expect(Tok::End);
  return s;
}

}  // namespace imp::pascal
