#include "pascal/Library.h"

#include <utility>

#include "pascal/Parser.h"

namespace imp::pascal {

const TSymbol* TScope::Find(const std::string& key) const {
  const auto it = map_.find(key);
  return it == map_.end() ? nullptr : &it->second;
}

bool TScope::Add(const std::string& key, TSymbol symbol) {
  return map_.emplace(key, std::move(symbol)).second;
}

const TType* BuildType(const SType& s, const std::string& name, const TLookup& lookup,
                       std::vector<std::unique_ptr<TType>>& owner) {
  switch (s.Kind) {
    case STypeKind::Name: {
      const TSymbol* sym = lookup(FoldCase(s.Name));
      if (!sym) throw ECompileError(s.Pos, "Unknown type '" + s.Name + "'");
      if (sym->Kind != TSymbolKind::Type)
        throw ECompileError(s.Pos, "'" + s.Name + "' is not a type");
      return sym->Type;
    }
    case STypeKind::Enum: {
      auto t = std::make_unique<TType>();
      t->Kind = TTypeKind::Enum;
      t->Name = name.empty() ? "enumeration" : name;
      t->Elements = s.Elements;
      owner.push_back(std::move(t));
      return owner.back().get();
    }
    case STypeKind::Record: {
      auto t = std::make_unique<TType>();
      t->Kind = TTypeKind::Record;
      t->Name = name.empty() ? "record" : name;
      for (const SField& f : s.Fields) {
        if (t->FieldIndex(f.Name) >= 0)
          throw ECompileError(f.Pos, "Duplicate field '" + f.Name + "'");
        t->Fields.push_back({f.Name, BuildType(*f.Type, "", lookup, owner)});
      }
      owner.push_back(std::move(t));
      return owner.back().get();
    }
    case STypeKind::Array: {
      auto t = std::make_unique<TType>();
      t->Kind = TTypeKind::Array;
      t->Element = BuildType(*s.Element, "", lookup, owner);
      t->Name = name.empty() ? "array of " + t->Element->Name : name;
      owner.push_back(std::move(t));
      return owner.back().get();
    }
  }
  return nullptr;
}

const TSymbol* TLibrary::Find(const std::string& key) const {
  const TSymbol* s = scope_.Find(key);
  return s || !parent_ ? s : parent_->Find(key);
}

void TLibrary::CheckName(std::string_view name) const {
  const std::vector<Token> tokens = Tokenize(name);
  if (tokens.size() != 2 || tokens[0].Kind != Tok::Ident)
    throw Exception("Invalid identifier '" + std::string(name) + "'");
  if (scope_.Find(tokens[0].Key))
    throw Exception("Identifier redeclared: '" + std::string(name) + "'");
}

void TLibrary::AddType(std::string_view name, std::string_view declaration) {
  const std::string key = FoldCase(name);
  try {
    CheckName(name);
    std::vector<TDiagnostic> messages;
    TParser parser(Tokenize(declaration), messages);
    const STypePtr s = parser.ParseTypeOnly();
    const std::size_t before = types_.size();
    const TLookup lookup = [this](const std::string& k) { return Find(k); };
    const TType* type = BuildType(*s, std::string(name), lookup, types_);
    if (type->Kind == TTypeKind::Enum && types_.size() > before) {
      for (std::size_t i = 0; i < type->Elements.size(); ++i) {
        TSymbol c;
        c.Type = type;
        c.ConstValue = Value::Int(static_cast<std::int64_t>(i));
        if (!scope_.Add(FoldCase(type->Elements[i]), std::move(c)))
          throw Exception("Identifier redeclared: '" + type->Elements[i] + "'");
      }
    }
    AddTypeSymbol(name, type);
  } catch (const ECompileError& e) {
    throw Exception("Invalid declaration of type " + std::string(name) + ": " + e.Message());
  }
}

void TLibrary::AddTypeSymbol(std::string_view name, const TType* type) {
  TSymbol t;
  t.Kind = TSymbolKind::Type;
  t.Type = type;
  scope_.Set(FoldCase(name), std::move(t));
}

const TNative* TLibrary::AddNative(std::string_view declaration, TNativeFn fn) {
  std::vector<TDiagnostic> messages;
  SRoutineHead head;
  auto native = std::make_unique<TNative>();
  try {
    TParser parser(Tokenize(declaration), messages);
    head = parser.ParseHeadingOnly();
    const TLookup lookup = [this](const std::string& k) { return Find(k); };
    for (const SParam& p : head.Params)
      native->Params.push_back({p.Name, BuildType(*p.Type, "", lookup, types_), p.ByRef});
    if (head.Result) native->Result = BuildType(*head.Result, "", lookup, types_);
  } catch (const ECompileError& e) {
    throw Exception("Invalid declaration '" + std::string(declaration) + "': " + e.Message());
  }
  CheckName(head.Name);
  native->Name = head.Name;
  native->Fn = std::move(fn);
  TSymbol n;
  n.Kind = TSymbolKind::Native;
  n.Native = native.get();
  scope_.Add(FoldCase(head.Name), std::move(n));
  natives_.push_back(std::move(native));
  return natives_.back().get();
}

void TLibrary::AddConst(std::string_view name, const TType* type, Value value) {
  const std::string key = FoldCase(name);
  if (const TSymbol* old = scope_.Find(key); !old || old->Kind != TSymbolKind::Const)
    CheckName(name);
  TSymbol c;
  c.Type = type;
  c.ConstValue = std::move(value);
  scope_.Set(key, std::move(c));
}

void TLibrary::AddSpecial(std::string_view name, TSpecial special, const TType* type) {
  TSymbol s;
  s.Kind = TSymbolKind::Special;
  s.Special = special;
  s.Type = type;
  scope_.Set(FoldCase(name), std::move(s));
}

TType* TLibrary::AddClass(std::string_view name,
                          std::function<std::unique_ptr<TScriptObject>()> make, bool named) {
  auto info = std::make_unique<TClassInfo>();
  info->Make = std::move(make);
  auto t = std::make_unique<TType>();
  t->Kind = TTypeKind::Object;
  t->Name = std::string(name);
  t->Class = info.get();
  classes_.push_back(std::move(info));
  types_.push_back(std::move(t));
  if (named) AddTypeSymbol(name, types_.back().get());
  return types_.back().get();
}

TClassInfo& TLibrary::ClassOf(const TType* cls) {
  for (const auto& c : classes_) {
    if (c.get() == cls->Class) return *c;
  }
  throw Exception("'" + cls->Name + "' is not a class of this library");
}

void TLibrary::AddMethod(TType* cls, std::string_view declaration, TNativeFn fn) {
  std::vector<TDiagnostic> messages;
  auto native = std::make_unique<TNative>();
  native->Params.push_back({"Self", cls, false});
  try {
    TParser parser(Tokenize(declaration), messages);
    const SRoutineHead head = parser.ParseHeadingOnly();
    const TLookup lookup = [this](const std::string& k) { return Find(k); };
    for (const SParam& p : head.Params)
      native->Params.push_back({p.Name, BuildType(*p.Type, "", lookup, types_), p.ByRef});
    if (head.Result) native->Result = BuildType(*head.Result, "", lookup, types_);
    native->Name = head.Name;
  } catch (const ECompileError& e) {
    throw Exception("Invalid declaration '" + std::string(declaration) + "': " + e.Message());
  }
  native->Fn = std::move(fn);
  ClassOf(cls).Methods[FoldCase(native->Name)] = native.get();
  natives_.push_back(std::move(native));
}

void TLibrary::AddProperty(TType* cls, std::string_view name, const TType* type,
                           const TType* indexType, TNativeFn getter, TNativeFn setter,
                           bool isDefault) {
  TPropertyInfo p;
  p.Type = type;
  p.IndexType = indexType;
  const auto add = [&](TNativeFn fn, bool set) {
    auto native = std::make_unique<TNative>();
    native->Name = std::string(name);
    native->Params.push_back({"Self", cls, false});
    if (indexType) native->Params.push_back({"Index", indexType, false});
    if (set) native->Params.push_back({"Value", type, false});
    if (!set) native->Result = type;
    native->Fn = std::move(fn);
    natives_.push_back(std::move(native));
    return natives_.back().get();
  };
  p.Getter = add(std::move(getter), false);
  if (setter) p.Setter = add(std::move(setter), true);
  TClassInfo& info = ClassOf(cls);
  info.Properties[FoldCase(name)] = p;
  if (isDefault) info.DefaultProperty = FoldCase(name);
}

}  // namespace imp::pascal
