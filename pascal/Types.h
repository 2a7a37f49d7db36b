#pragma once
// Type descriptors of the language. Built-in types are process-wide constants; declared
// types are owned by the program or the host registry that declared them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace imp::pascal {

struct TClassInfo;

enum class TTypeKind {
  Integer,
  Float,
  Currency,  // a 64-bit count of ten-thousandths
  Boolean,
  Char,
  String,
  Variant,
  Enum,
  Record,
  Array,
  Object
};
enum class TIntKind { I8, U8, I16, U16, I32, U32, I64 };

struct TType {
  struct TField {
    std::string Name;
    const TType* Type = nullptr;
  };

  TTypeKind Kind = TTypeKind::Integer;
  std::string Name;
  TIntKind IntKind = TIntKind::I64;   // Integer
  bool IsDate = false;                // Float: TDateTime
  std::vector<std::string> Elements;  // Enum
  std::vector<TField> Fields;         // Record
  const TType* Element = nullptr;     // Array
  const TClassInfo* Class = nullptr;  // Object: a built-in class; values are object handles

  bool IsOrdinal() const {
    return Kind == TTypeKind::Integer || Kind == TTypeKind::Boolean || Kind == TTypeKind::Char ||
           Kind == TTypeKind::Enum;
  }
  bool IsNumeric() const {
    return Kind == TTypeKind::Integer || Kind == TTypeKind::Float || Kind == TTypeKind::Currency;
  }
  bool IsStringLike() const { return Kind == TTypeKind::String || Kind == TTypeKind::Char; }
  bool IsScalar() const {
    return Kind != TTypeKind::Record && Kind != TTypeKind::Array && Kind != TTypeKind::Object;
  }
  // Field index by name (letter case ignored), or -1.
  int FieldIndex(std::string_view name) const;
  std::int64_t Low() const;
  std::int64_t High() const;
};

namespace types {
extern const TType Integer, Cardinal, Int64, Byte, Word, ShortInt, SmallInt;
extern const TType Double, DateTime, Currency, Boolean, Char, String, Variant;
}  // namespace types

// A built-in type by name (aliases included), or nullptr.
const TType* BuiltinType(std::string_view foldedName);
// Wraps an integer to the width of the kind, as a store into a variable does.
std::int64_t WrapInt(std::int64_t v, TIntKind kind);

}  // namespace imp::pascal
