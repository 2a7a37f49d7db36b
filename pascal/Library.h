#pragma once
// Symbols and scopes, and the library of declarations that a program sees besides its own:
// the standard library and what the host registers (constants, types, natives).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pascal/Program.h"
#include "pascal/Syntax.h"

namespace imp::pascal {

// Routines the resolver treats by hand: generic arguments, var arrays, flow control.
enum class TSpecial {
  None,
  Length,
  SetLength,
  High,
  Low,
  Inc,
  Dec,
  Ord,
  Abs,
  Format,
  RaiseException,
  Break,
  Continue,
  Exit,
  ExceptionClass,
  Max,
  Min,
  Succ,
  Pred,
  Sqr,
  StringReplace,
  BoolToStr,
};

enum class TSymbolKind { Const, Type, Global, Local, Routine, Native, Special };

struct TSymbol {
  TSymbolKind Kind = TSymbolKind::Const;
  const TType* Type = nullptr;  // of a constant, variable or the type itself
  Value ConstValue;
  int Slot = -1;
  bool ByRef = false;
  TRoutine* Routine = nullptr;
  const TNative* Native = nullptr;
  TSpecial Special = TSpecial::None;
};

// A property of a built-in class. Getter takes (Self[, Index]); Setter (Self[, Index], Value).
struct TPropertyInfo {
  const TType* Type = nullptr;
  const TType* IndexType = nullptr;  // an indexed property: L.Strings[I], L.Values[Name]
  const TNative* Getter = nullptr;
  const TNative* Setter = nullptr;  // null: read-only
};

// The members of a built-in class, by folded name. A method's Params[0] is Self.
struct TClassInfo {
  std::unordered_map<std::string, const TNative*> Methods;
  std::unordered_map<std::string, TPropertyInfo> Properties;
  std::string DefaultProperty;  // the indexed property that L[I] means; empty: none
  std::function<std::unique_ptr<TScriptObject>()> Make;  // Create; null: scripts cannot create
};

class TScope {
 public:
  // Keys are folded names. Add returns false when the name is taken.
  const TSymbol* Find(const std::string& key) const;
  bool Add(const std::string& key, TSymbol symbol);
  void Set(const std::string& key, TSymbol symbol) { map_[key] = std::move(symbol); }
  void Remove(const std::string& key) { map_.erase(key); }

 private:
  std::unordered_map<std::string, TSymbol> map_;
};

using TLookup = std::function<const TSymbol*(const std::string& key)>;

// Makes the type of a type expression; new types go to owner. Raises ECompileError.
const TType* BuildType(const SType& s, const std::string& name, const TLookup& lookup,
                       std::vector<std::unique_ptr<TType>>& owner);

class TLibrary {
 public:
  explicit TLibrary(const TLibrary* parent = nullptr) : parent_(parent) {}
  TLibrary(const TLibrary&) = delete;
  TLibrary& operator=(const TLibrary&) = delete;

  const TSymbol* Find(const std::string& key) const;
  // Declarations from their texts; they raise Exception with the compile message.
  void AddType(std::string_view name, std::string_view declaration);
  const TNative* AddNative(std::string_view declaration, TNativeFn fn);
  // A constant; an existing constant of the name gets the new value.
  void AddConst(std::string_view name, const TType* type, Value value);
  void AddSpecial(std::string_view name, TSpecial special, const TType* type = nullptr);
  // A built-in class; its name is a type symbol unless named is false.
  TType* AddClass(std::string_view name, std::function<std::unique_ptr<TScriptObject>()> make,
                  bool named = true);
  // A method from its declaration text (without Self), or a property.
  void AddMethod(TType* cls, std::string_view declaration, TNativeFn fn);
  void AddProperty(TType* cls, std::string_view name, const TType* type, const TType* indexType,
                   TNativeFn getter, TNativeFn setter, bool isDefault = false);
  void AddTypeSymbol(std::string_view name, const TType* type);

 private:
  void CheckName(std::string_view name) const;
  TClassInfo& ClassOf(const TType* cls);

  const TLibrary* parent_;
  TScope scope_;
  std::vector<std::unique_ptr<TType>> types_;
  std::vector<std::unique_ptr<TNative>> natives_;
  std::vector<std::unique_ptr<TClassInfo>> classes_;
};

}  // namespace imp::pascal
