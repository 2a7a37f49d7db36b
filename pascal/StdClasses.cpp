// The classes of the standard library: TStringList over the run-time layer's string list,
// and the Exception object that an 'on E: Exception do' handler names.
#include <memory>

#include "pascal/StdLib.h"
#include "rtl/StringList.h"

namespace imp::pascal {

namespace {

using TArgs = std::vector<Value>;

// Script-side state of a TStringList: the run-time layer's list, made fresh by the factory passed
// to AddClass below.
struct TStringListObject : TScriptObject {
  imp::TStringList List;
};

// Every method and property below reaches its list through here: a[0] holds the object handle,
// ObjectOf maps it to the object, and an object of any other class fails the dynamic_cast and
// raises a type mismatch.
imp::TStringList& ListOf(TMachine& m, const Value& self) {
  auto* object = dynamic_cast<TStringListObject*>(&m.ObjectOf(self.I()));
  if (!object) throw EScriptError(seTypeMismatch, "Type mismatch");
  return object->List;
}

// Script integers arrive as 64-bit values; list positions are narrowed to int.
int Index(const Value& v) { return static_cast<int>(v.I()); }

// A single-byte character: the delimiters of the list are bytes.
char ByteChar(const Value& v) {
  // Only codes 1 to 127 pass, so ';' (59) is accepted while 0 or 233 raises a range check error.
  if (v.I() < 1 || v.I() > 127) throw EScriptError(seOutOfRange, "Range check error");
  return static_cast<char>(v.I());
}

void AddStringList(TLibrary& lib) {
  TType* cls = lib.AddClass("TStringList", [] { return std::make_unique<TStringListObject>(); });
  // Methods get self in a[0] and their declared parameters from a[1] on; procedures return an
  // empty Value.
  lib.AddMethod(cls, "procedure Free", [](TMachine& m, TArgs& a) {
    m.FreeObject(a[0].I());
    return Value();
  });
  lib.AddMethod(cls, "function Add(S: String): Integer",
                [](TMachine& m, TArgs& a) { return Value::Int(ListOf(m, a[0]).Add(a[1].S())); });
  lib.AddMethod(cls, "procedure Clear", [](TMachine& m, TArgs& a) {
    ListOf(m, a[0]).Clear();
    return Value();
  });
  lib.AddMethod(cls, "procedure Delete(Index: Integer)", [](TMachine& m, TArgs& a) {
    ListOf(m, a[0]).Delete(Index(a[1]));
    return Value();
  });
  lib.AddMethod(cls, "procedure Insert(Index: Integer; S: String)", [](TMachine& m, TArgs& a) {
    ListOf(m, a[0]).Insert(Index(a[1]), a[2].S());
    return Value();
  });
  lib.AddMethod(cls, "function IndexOf(S: String): Integer", [](TMachine& m, TArgs& a) {
    return Value::Int(ListOf(m, a[0]).IndexOf(a[1].S()));
  });
  lib.AddMethod(cls, "function IndexOfName(Name: String): Integer", [](TMachine& m, TArgs& a) {
    return Value::Int(ListOf(m, a[0]).IndexOfName(a[1].S()));
  });
  lib.AddMethod(cls, "procedure Sort", [](TMachine& m, TArgs& a) {
    ListOf(m, a[0]).Sort();
    return Value();
  });

  // Turns one getter and setter pair of member-function pointers into a read-write String
  // property; Text, CommaText and DelimitedText differ only in the pair they pass.
  const auto text = [&](const char* name, std::string (imp::TStringList::*get)() const,
                        void (imp::TStringList::*set)(std::string_view)) {
    lib.AddProperty(
        cls, name, &types::String, nullptr,
        [get](TMachine& m, TArgs& a) { return Value::Str((ListOf(m, a[0]).*get)()); },
        [set](TMachine& m, TArgs& a) {
          (ListOf(m, a[0]).*set)(a[1].S());
          return Value();
        });
  };
  text("Text", &imp::TStringList::Text, &imp::TStringList::SetText);
  text("CommaText", &imp::TStringList::CommaText, &imp::TStringList::SetCommaText);
  text("DelimitedText", &imp::TStringList::DelimitedText, &imp::TStringList::SetDelimitedText);
  // Count is registered with no setter.
  lib.AddProperty(
      cls, "Count", &types::Integer, nullptr,
      [](TMachine& m, TArgs& a) { return Value::Int(ListOf(m, a[0]).Count()); }, nullptr);
  // Characters travel as integers, so the getter widens the delimiter byte and the setter narrows
  // the value through ByteChar.
  lib.AddProperty(
      cls, "Delimiter", &types::Char, nullptr,
      [](TMachine& m, TArgs& a) { return Value::Int(ListOf(m, a[0]).Delimiter()); },
      [](TMachine& m, TArgs& a) {
        ListOf(m, a[0]).SetDelimiter(ByteChar(a[1]));
        return Value();
      });
  // Booleans are 1 and 0 in both directions; any nonzero value sets the flag.
  lib.AddProperty(
      cls, "StrictDelimiter", &types::Boolean, nullptr,
      [](TMachine& m, TArgs& a) { return Value::Int(ListOf(m, a[0]).StrictDelimiter() ? 1 : 0); },
      [](TMachine& m, TArgs& a) {
        ListOf(m, a[0]).SetStrictDelimiter(a[1].I() != 0);
        return Value();
      });
  lib.AddProperty(
      cls, "Sorted", &types::Boolean, nullptr,
      [](TMachine& m, TArgs& a) { return Value::Int(ListOf(m, a[0]).Sorted() ? 1 : 0); },
      [](TMachine& m, TArgs& a) {
        ListOf(m, a[0]).SetSorted(a[1].I() != 0);
        return Value();
      });
  // Indexed properties get the index in a[1] and, on writing, the new value in a[2].
  lib.AddProperty(
      cls, "Strings", &types::String, &types::Integer,
      [](TMachine& m, TArgs& a) { return Value::Str(ListOf(m, a[0]).Get(Index(a[1]))); },
      [](TMachine& m, TArgs& a) {
        ListOf(m, a[0]).Put(Index(a[1]), a[2].S());
        return Value();
      },
      true);
  lib.AddProperty(
      cls, "Names", &types::String, &types::Integer,
      [](TMachine& m, TArgs& a) { return Value::Str(ListOf(m, a[0]).Names(Index(a[1]))); },
      nullptr);
  // Values is indexed by a name string rather than by a position.
  lib.AddProperty(
      cls, "Values", &types::String, &types::String,
      [](TMachine& m, TArgs& a) { return Value::Str(ListOf(m, a[0]).Values(a[1].S())); },
      [](TMachine& m, TArgs& a) {
        ListOf(m, a[0]).SetValue(a[1].S(), a[2].S());
        return Value();
      });
}

}  // namespace

// Registers TStringList, then an Exception class with no factory whose Message accessors cast the
// object to TExceptionObject, and returns the Exception type for the caller to bind.
const TType* AddClasses(TLibrary& lib) {
  AddStringList(lib);
  TType* exception = lib.AddClass("Exception", nullptr, false);
  lib.AddProperty(
      exception, "Message", &types::String, nullptr,
      [](TMachine& m, TArgs& a) {
        return Value::Str(dynamic_cast<TExceptionObject&>(m.ObjectOf(a[0].I())).Message);
      },
      [](TMachine& m, TArgs& a) {
        dynamic_cast<TExceptionObject&>(m.ObjectOf(a[0].I())).Message = a[1].S();
        return Value();
      });
  // ClassName gives the same fixed text whatever object it is called on.
  lib.AddMethod(exception, "function ClassName: String",
                [](TMachine&, TArgs&) { return Value::Str("Exception"); });
  return exception;
}

}  // namespace imp::pascal
