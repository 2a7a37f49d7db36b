#include "pascal/PascalScript.h"

#include <utility>

#include "pascal/Library.h"
#include "pascal/Parser.h"
#include "pascal/Resolver.h"
#include "pascal/StdLib.h"

namespace imp {

using namespace pascal;

namespace {

const TType* TypeOfVariant(const Variant& v) {
  switch (v.VarType()) {
    case varBoolean: return &types::Boolean;
    case varDate: return &types::DateTime;
    case varCurrency: return &types::Currency;
    // An exact decimal keeps its digits.
    case varFMTBcd:
    case varEmpty:
    case varNull: return &types::Variant;
    case varInt64:
    case varUInt64:
    case varLongWord: return &types::Int64;
    default:
      if (v.IsString()) return &types::String;
      if (v.IsFloat()) return &types::Double;
      if (v.IsOrdinal()) return &types::Integer;
      return &types::Variant;
  }
}

TScriptRecord ToHostRecord(const Value& v, const TType* type) {
  std::vector<std::string> names;
  std::vector<Variant> values;
  for (std::size_t i = 0; i < type->Fields.size(); ++i) {
    names.push_back(type->Fields[i].Name);
    values.push_back(ToVariant(v.Rec()->Fields[i], type->Fields[i].Type));
  }
  return TScriptRecord(std::move(names), std::move(values));
}

Value FromHostRecord(TScriptRecord& r, const TType* type) {
  auto rec = std::make_shared<TRecordData>();
  for (std::size_t i = 0; i < type->Fields.size(); ++i) {
    rec->Fields.push_back(FromVariant(r.Field(i), type->Fields[i].Type));
    if (!r.Fault(i).empty()) {
      rec->Faults.resize(type->Fields.size());
      rec->Faults[i] = r.Fault(i);
    }
  }
  Value v;
  v.V = std::move(rec);
  return v;
}

void CheckHostType(const TType* type) {
  if (type->Kind == TTypeKind::Array) throw Exception("Host routines cannot take arrays");
  if (type->Kind == TTypeKind::Object) throw Exception("Host routines cannot take objects");
  if (type->Kind == TTypeKind::Record) {
    for (const auto& f : type->Fields) {
      if (!f.Type->IsScalar()) throw Exception("Records of host routines must have plain fields");
    }
  }
}

// Built once and only read afterwards, so every engine on every thread shares it.
const TLibrary& StandardLibrary() {
  static const std::unique_ptr<TLibrary> lib = [] {
    auto l = std::make_unique<TLibrary>();
    AddStandardLibrary(*l);
    return l;
  }();
  return *lib;
}

}  // namespace

std::string TScriptMessage::ToString() const {
  return "[Error] (" + std::to_string(Row) + ":" + std::to_string(Col) + "): " + Text;
}

std::size_t TScriptRecord::IndexOf(std::string_view name) const {
  const std::string key = FoldCase(name);
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (FoldCase(names_[i]) == key) return i;
  }
  throw Exception("Unknown field '" + std::string(name) + "'");
}

Variant& TScriptRecord::operator[](std::string_view name) { return values_[IndexOf(name)]; }

void TScriptRecord::SetFault(std::string_view name, std::string message) {
  const std::size_t i = IndexOf(name);
  faults_.resize(values_.size());
  faults_[i] = std::move(message);
}

const std::string& TScriptRecord::Fault(std::size_t i) const {
  static const std::string none;
  return i < faults_.size() ? faults_[i] : none;
}

TPascalScript::TPascalScript() : host_(std::make_unique<TLibrary>(&StandardLibrary())) {}

TPascalScript::~TPascalScript() = default;

void TPascalScript::AddConstant(std::string_view name, const Variant& value) {
  const TType* type = TypeOfVariant(value);
  host_->AddConst(name, type, FromVariant(value, type));
}

void TPascalScript::AddType(std::string_view name, std::string_view declaration) {
  host_->AddType(name, declaration);
}

void TPascalScript::AddRoutine(std::string_view declaration, THostRoutine routine) {
  // The native's own parameter list is read when the call comes; it is set just below.
  auto native = std::make_shared<const TNative*>(nullptr);
  const TNative* n = host_->AddNative(
      declaration, [native, routine = std::move(routine)](TMachine&, std::vector<Value>& args) {
        const TNative& self = **native;
        TScriptCall call;
        call.args_.resize(args.size());
        call.records_.resize(args.size());
        for (std::size_t i = 0; i < args.size(); ++i) {
          const TType* t = self.Params[i].Type;
          if (t->Kind == TTypeKind::Record) {
            call.records_[i] = ToHostRecord(args[i], t);
          } else {
            call.args_[i] = ToVariant(args[i], t);
          }
        }
        if (self.Result && self.Result->Kind == TTypeKind::Record)
          call.resultRecord_ = ToHostRecord(DefaultValue(self.Result), self.Result);
        routine(call);
        for (std::size_t i = 0; i < args.size(); ++i) {
          const TParamInfo& p = self.Params[i];
          if (!p.ByRef) continue;
          args[i] = p.Type->Kind == TTypeKind::Record ? FromHostRecord(call.records_[i], p.Type)
                                                      : FromVariant(call.args_[i], p.Type);
        }
        if (!self.Result) return Value();
        if (self.Result->Kind == TTypeKind::Record)
          return FromHostRecord(call.resultRecord_, self.Result);
        return FromVariant(call.result_, self.Result);
      });
  *native = n;
  for (const TParamInfo& p : n->Params) CheckHostType(p.Type);
  if (n->Result) CheckHostType(n->Result);
}

bool TPascalScript::Compile(std::string_view source) {
  messages_.clear();
  program_.reset();
  programName_.clear();
  std::vector<TDiagnostic> diagnostics;
  try {
    TParser parser(Tokenize(source), diagnostics);
    const SProgram syntax = parser.ParseProgram({Options.AllowNoBegin, Options.AllowNoEnd});
    programName_ = syntax.Name;
    if (diagnostics.empty()) {
      TResolver resolver(*host_, diagnostics, {Options.ShortCircuit});
      program_ = resolver.Resolve(syntax);
    }
  } catch (const ECompileError& e) {
    diagnostics.push_back({e.Pos, e.Message()});
  }
  for (const TDiagnostic& d : diagnostics) messages_.push_back({d.Pos.Row, d.Pos.Col, d.Text});
  return messages_.empty() && program_;
}

bool TPascalScript::Execute() {
  lastError_ = {};
  const std::shared_ptr<TProgram> program = program_;  // a host call may compile again
  if (!program) {
    lastError_ = {seInternalError, 0, 0, "The script is not compiled"};
    return false;
  }
  TLimits limits;
  limits.MaxCallDepth = Limits.MaxCallDepth;
  limits.MaxSteps = Limits.MaxSteps;
  limits.Cancelled = Limits.Cancelled;
  TMachine machine(limits);
  try {
    machine.Run(*program);
    return true;
  } catch (const EScriptError& e) {
    lastError_ = {e.Code, machine.Pos.Row, machine.Pos.Col, e.Message()};
    return false;
  }
}

}  // namespace imp
