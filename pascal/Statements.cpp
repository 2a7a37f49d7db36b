/*
 * Executes resolved statement trees against a TMachine. Each Exec returns a TFlow, so Break,
 * Continue and Exit pass up through blocks until a loop consumes Break or Continue; Exit keeps
 * going. Most statements store their position in m.Pos before evaluating anything. Each loop calls
 * m.Tick once per iteration. Script errors travel as C++ exceptions, and try/except pushes the
 * caught one onto m.Handling so that a bare raise inside the handler can rethrow it.
 */
#include "pascal/Statements.h"

#include <algorithm>

#include "pascal/Utf8Text.h"

namespace imp::pascal {

namespace {
Value& RefOf(const TExprPtr& e, TMachine& m) {
  // The resolver builds targets only from checked lvalues or variable nodes, which this cast
  // relies on.
  return static_cast<const TLValue&>(*e).Ref(m, nullptr);
}
}  // namespace

TFlow TExprStmt::Exec(TMachine& m) const {
  m.Pos = Pos;
  E->Eval(m);
  return TFlow::Normal;
}

TFlow TAssignStmt::Exec(TMachine& m) const {
  m.Pos = Pos;
  Value v = V->Eval(m);
  StoreInto(RefOf(Target, m), std::move(v));
  return TFlow::Normal;
}

TFlow TAppendStmt::Exec(TMachine& m) const {
  m.Pos = Pos;
  // A single part is appended directly, without the temporary vector.
  if (Parts.size() == 1) {
    const Value v = Parts[0]->Eval(m);
    std::string& s = RefOf(Target, m).S();
    CheckValueSize(s.size() + v.S().size(), kMaxStringBytes);
    s += v.S();
    return TFlow::Normal;
  }
  std::vector<Value> values;
  values.reserve(Parts.size());
  // All parts are evaluated before the target reference is taken, so no reference is held across
  // evaluation. The combined size is checked before anything is appended.
  for (const TExprPtr& p : Parts) values.push_back(p->Eval(m));
  std::string& s = RefOf(Target, m).S();
  std::size_t size = s.size();
  for (const Value& v : values) size += v.S().size();
  CheckValueSize(size, kMaxStringBytes);
  for (const Value& v : values) s += v.S();
  return TFlow::Normal;
}

TFlow TCharAssignStmt::Exec(TMachine& m) const {
  m.Pos = Pos;
  const std::int64_t i = Index->Eval(m).I();
  const std::int64_t cp = V->Eval(m).I();
  std::string& s = RefOf(Target, m).S();
  // The index is 1-based in code points, and the bytes of one code point are replaced by the
  // encoding of cp, so the byte length may change. An index below 1 or past the last code point
  // raises an error, such as "ab" with index 3.
  if (i >= 1) {
    const std::size_t from = ByteOffsetOf(s, static_cast<std::size_t>(i - 1));
    if (from < s.size()) {
      std::size_t to = from;
      DecodeAt(s, to);
      s.replace(from, to - from, CodePointToString(cp));
      return TFlow::Normal;
    }
  }
  throw EScriptError(seOutOfRange, "String index out of range (" + std::to_string(i) + ")");
}

TFlow TBlockStmt::Exec(TMachine& m) const {
  for (const TStmtPtr& s : Body) {
    const TFlow f = s->Exec(m);
    if (f != TFlow::Normal) return f;
  }
  return TFlow::Normal;
}

TFlow TIfStmt::Exec(TMachine& m) const {
  m.Pos = Pos;
  if (Cond->Eval(m).I()) return Then->Exec(m);
  return Else ? Else->Exec(m) : TFlow::Normal;
}

TFlow TWhileStmt::Exec(TMachine& m) const {
  for (;;) {
    m.Pos = Pos;
    if (!Cond->Eval(m).I()) return TFlow::Normal;
    m.Tick();
    const TFlow f = Body->Exec(m);
    // Break ends the loop normally, Exit propagates, and Continue goes on to the next test.
    if (f == TFlow::Break) return TFlow::Normal;
    if (f == TFlow::Exit) return f;
  }
}

TFlow TRepeatStmt::Exec(TMachine& m) const {
  for (;;) {
    m.Tick();
    const TFlow f = Body->Exec(m);
    if (f == TFlow::Break) return TFlow::Normal;
    if (f == TFlow::Exit) return f;
    m.Pos = Pos;
    // The loop ends when the until condition is true, after the body has run at least once.
    if (Cond->Eval(m).I()) return TFlow::Normal;
  }
}

TFlow TForStmt::Exec(TMachine& m) const {
  m.Pos = Pos;
  const std::int64_t from = From->Eval(m).I();
  const std::int64_t to = To->Eval(m).I();
  // An empty range skips the body. The end is checked after the body, so the value of to itself
  // runs and i never steps past it: 1 to 3 runs 1, 2 and 3. The variable is reset from i on each
  // pass.
  if (Downto ? from < to : from > to) return TFlow::Normal;
  for (std::int64_t i = from;; Downto ? --i : ++i) {
    RefOf(Var, m) = Value::Int(i);
    m.Tick();
    const TFlow f = Body->Exec(m);
    if (f == TFlow::Break) return TFlow::Normal;
    if (f == TFlow::Exit) return f;
    if (i == to) return TFlow::Normal;
  }
}

TFlow TCaseStmt::Exec(TMachine& m) const {
  m.Pos = Pos;
  const Value v = Selector->Eval(m);
  for (const TCaseBranch& b : Branches) {
    // The first branch that matches wins, and later branches are not tested.
    const bool hit = IsString ? std::find(b.Texts.begin(), b.Texts.end(), v.S()) != b.Texts.end()
                              : std::any_of(b.Ranges.begin(), b.Ranges.end(), [&](const auto& r) {
                                  return v.I() >= r.first && v.I() <= r.second;
                                });
    if (hit) return b.Body->Exec(m);
  }
  return Else ? Else->Exec(m) : TFlow::Normal;
}

TFlow TTryFinallyStmt::Exec(TMachine& m) const {
  TFlow f = TFlow::Normal;
  try {
    f = Body->Exec(m);
  } catch (...) {
    Finally->Exec(m);
    throw;
  }
  const TFlow g = Finally->Exec(m);
  return g != TFlow::Normal ? g : f;
}

TFlow TTryExceptStmt::Exec(TMachine& m) const {
  std::exception_ptr error;
  try {
    return Body->Exec(m);
  } catch (const EScriptError& e) {
    // Uncatchable script errors pass through. Other std::exception types are converted into script
    // errors, and anything else is not caught.
    if (!e.Catchable) throw;
    error = std::current_exception();
  } catch (const std::exception&) {
    error = std::make_exception_ptr(ToScriptError(std::current_exception()));
  }
  // The entry exists only while the handler runs; done pops it and frees any exception object on
  // both the normal path and the thrown path.
  m.Handling.push_back(error);
  std::int64_t object = 0;
  const auto done = [&] {
    m.Handling.pop_back();
    if (object != 0) m.FreeObject(object);
  };
  TFlow f = TFlow::Normal;
  try {
    if (Handlers.empty()) {
      if (Handler) f = Handler->Exec(m);
    } else {
      // Only the first handler is used. Its variable receives the handle of a new object that
      // holds the message.
      const TExceptHandler& h = Handlers.front();
      if (h.Var) {
        auto e = std::make_unique<TExceptionObject>();
        e->Message = ToScriptError(error).Message();
        object = m.NewObject(std::move(e));
        static_cast<const TLValue&>(*h.Var).Ref(m, nullptr) = Value::Int(object);
      }
      f = h.Body->Exec(m);
    }
  } catch (...) {
    done();
    throw;
  }
  done();
  return f;
}

TFlow TRaiseStmt::Exec(TMachine& m) const {
  m.Pos = Pos;
  if (!Message) {
    // A bare raise outside any handler raises its own error.
    if (m.Handling.empty()) throw EScriptError(seException, "No exception to raise again");
    std::rethrow_exception(m.Handling.back());
  }
  // Codes outside 1..127 become seCustomError.
  const int code = Code ? static_cast<int>(Code->Eval(m).I()) : seCustomError;
  throw EScriptError(code >= 1 && code <= 127 ? code : seCustomError, Message->Eval(m).S());
}

TFlow TFlowStmt::Exec(TMachine& m) const {
  m.Pos = Pos;
  return Flow;
}

}  // namespace imp::pascal
