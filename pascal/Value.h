#pragma once
// Run-time values. The static type decides which alternative is live: ordinals (Boolean,
// Char as a code point, enums) and Currency (ten-thousandths) as int64, floats as double, strings
// as UTF-8, Variants, records (copied on store) and dynamic arrays (shared, as Delphi's).
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "pascal/Types.h"
#include "rtl/Exception.h"
#include "rtl/Variant.h"

namespace imp::pascal {

struct Value;
struct TRecordData;
struct TArrayData;

// A var parameter: the variable it stands for, and what keeps that variable alive.
struct TRef {
  Value* Target = nullptr;
  std::shared_ptr<void> Keep;
};

struct Value {
  std::variant<std::monostate, std::int64_t, double, std::string, Variant,
               std::shared_ptr<TRecordData>, std::shared_ptr<TArrayData>, TRef>
      V;

  Value() = default;
  static Value Int(std::int64_t i) { return Value(i); }
  static Value Float(double d) { return Value(d); }
  static Value Str(std::string s) { return Value(std::move(s)); }
  static Value Var(imp::Variant v) { return Value(std::move(v)); }

  std::int64_t I() const { return std::get<std::int64_t>(V); }
  double F() const { return std::get<double>(V); }
  const std::string& S() const { return std::get<std::string>(V); }
  std::string& S() { return std::get<std::string>(V); }
  const imp::Variant& Vr() const { return std::get<imp::Variant>(V); }
  const std::shared_ptr<TRecordData>& Rec() const {
    return std::get<std::shared_ptr<TRecordData>>(V);
  }
  const std::shared_ptr<TArrayData>& Arr() const {
    return std::get<std::shared_ptr<TArrayData>>(V);
  }

 private:
  template <typename T>
  explicit Value(T&& v) : V(std::forward<T>(v)) {}
};

struct TRecordData {
  std::vector<Value> Fields;
  // Empty, or per field the message of the run-time error that reading it raises (a value
  // a host routine could not give in the field's type); empty text for a plain field.
  std::vector<std::string> Faults;
};
struct TArrayData {
  std::vector<Value> Items;
};

// Run-time error codes (1..127), reported to the host.
enum TScriptErrorCode : int {
  seInternalError = 1,
  seOutOfRange = 2,
  seTypeMismatch = 3,
  seDivByZero = 4,
  seMathError = 5,
  seException = 6,
  seCustomError = 7,
  seRecursionLimit = 8,
  seStepLimit = 9,
  seCancelled = 10,
};

// A run-time error travelling through the interpreter. Resource limits cannot be caught by
// try..except, so a script cannot keep itself running past them.
class EScriptError : public Exception {
 public:
  EScriptError(int code, std::string message, bool catchable = true)
      : Exception(std::move(message)), Code(code), Catchable(catchable) {}
  const char* ClassName() const noexcept override { return "EScriptError"; }
  int Code;
  bool Catchable;
};

// One string or array may not take all memory: past these sizes a script stops with an
// "Out of memory" error that it cannot catch.
inline constexpr std::size_t kMaxStringBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxArrayLength = std::size_t{1} << 22;
inline void CheckValueSize(std::size_t size, std::size_t limit) {
  if (size > limit) throw EScriptError(seException, "Out of memory", false);
}

// The zero value of a type: 0, '', False, Unassigned, a record of zero fields, an empty array.
Value DefaultValue(const TType* type);
// What a store into a variable keeps: records are copied (their arrays stay shared).
Value StoredCopy(const Value& v);
void StoreInto(Value& dst, Value v);

// Values to and from Variants by static type; records and arrays do not convert. A Variant
// outside the range of an integer type raises EVariantError naming that type.
imp::Variant ToVariant(const Value& v, const TType* type);
Value FromVariant(const imp::Variant& v, const TType* type);
// The implicit conversion between two assignment-compatible types.
Value Convert(const Value& v, const TType* from, const TType* to);

}  // namespace imp::pascal
