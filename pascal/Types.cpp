#include "pascal/Types.h"

#include <limits>
#include <utility>

#include "pascal/Lexer.h"

namespace imp::pascal {

namespace {
TType MakeInt(std::string name, TIntKind kind) {
  TType t;
  t.Kind = TTypeKind::Integer;
  t.Name = std::move(name);
  t.IntKind = kind;
  return t;
}
TType Make(TTypeKind kind, std::string name, bool isDate = false) {
  TType t;
  t.Kind = kind;
  t.Name = std::move(name);
  t.IsDate = isDate;
  return t;
}
}  // namespace

namespace types {
const TType Integer = MakeInt("Integer", TIntKind::I32);
const TType Cardinal = MakeInt("Cardinal", TIntKind::U32);
const TType Int64 = MakeInt("Int64", TIntKind::I64);
const TType Byte = MakeInt("Byte", TIntKind::U8);
const TType Word = MakeInt("Word", TIntKind::U16);
const TType ShortInt = MakeInt("ShortInt", TIntKind::I8);
const TType SmallInt = MakeInt("SmallInt", TIntKind::I16);
const TType Double = Make(TTypeKind::Float, "Double");
const TType DateTime = Make(TTypeKind::Float, "TDateTime", true);
const TType Currency = Make(TTypeKind::Currency, "Currency");
const TType Boolean = Make(TTypeKind::Boolean, "Boolean");
const TType Char = Make(TTypeKind::Char, "Char");
const TType String = Make(TTypeKind::String, "String");
const TType Variant = Make(TTypeKind::Variant, "Variant");
}  // namespace types

int TType::FieldIndex(std::string_view name) const {
  const std::string key = FoldCase(name);
  for (std::size_t i = 0; i < Fields.size(); ++i) {
    if (FoldCase(Fields[i].Name) == key) return static_cast<int>(i);
  }
  return -1;
}

std::int64_t TType::Low() const {
  switch (Kind) {
    case TTypeKind::Integer:
      switch (IntKind) {
        case TIntKind::I8: return -128;
        case TIntKind::I16: return -32768;
        case TIntKind::I32: return std::numeric_limits<std::int32_t>::min();
        case TIntKind::I64: return std::numeric_limits<std::int64_t>::min();
        default: return 0;
      }
    default: return 0;
  }
}

std::int64_t TType::High() const {
  switch (Kind) {
    case TTypeKind::Integer:
      switch (IntKind) {
        case TIntKind::I8: return 127;
        case TIntKind::U8: return 255;
        case TIntKind::I16: return 32767;
        case TIntKind::U16: return 65535;
        case TIntKind::I32: return std::numeric_limits<std::int32_t>::max();
        case TIntKind::U32: return std::numeric_limits<std::uint32_t>::max();
        case TIntKind::I64: return std::numeric_limits<std::int64_t>::max();
      }
      return 0;
    case TTypeKind::Boolean: return 1;
    case TTypeKind::Char: return 0x10FFFF;
    case TTypeKind::Enum: return static_cast<std::int64_t>(Elements.size()) - 1;
    default: return 0;
  }
}

const TType* BuiltinType(std::string_view foldedName) {
  static const std::pair<const char*, const TType*> kTypes[] = {
      {"integer", &types::Integer},
      {"longint", &types::Integer},
      {"cardinal", &types::Cardinal},
      {"longword", &types::Cardinal},
      {"int64", &types::Int64},
      {"byte", &types::Byte},
      {"word", &types::Word},
      {"shortint", &types::ShortInt},
      {"smallint", &types::SmallInt},
      {"double", &types::Double},
      {"single", &types::Double},
      {"extended", &types::Double},
      {"currency", &types::Currency},
      {"real", &types::Double},
      {"tdatetime", &types::DateTime},
      {"boolean", &types::Boolean},
      {"char", &types::Char},
      {"ansichar", &types::Char},
      {"widechar", &types::Char},
      {"string", &types::String},
      {"ansistring", &types::String},
      {"widestring", &types::String},
      {"unicodestring", &types::String},
      {"variant", &types::Variant},
  };
  for (const auto& [name, type] : kTypes) {
    if (foldedName == name) return type;
  }
  return nullptr;
}

std::int64_t WrapInt(std::int64_t v, TIntKind kind) {
  switch (kind) {
    case TIntKind::I8: return static_cast<std::int8_t>(v);
    case TIntKind::U8: return static_cast<std::uint8_t>(v);
    case TIntKind::I16: return static_cast<std::int16_t>(v);
    case TIntKind::U16: return static_cast<std::uint16_t>(v);
    case TIntKind::I32: return static_cast<std::int32_t>(v);
    case TIntKind::U32: return static_cast<std::uint32_t>(v);
    case TIntKind::I64: return v;
  }
  return v;
}

}  // namespace imp::pascal
