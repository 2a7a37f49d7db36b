#include "pascal/Value.h"

#include "pascal/Currency.h"
#include "pascal/Utf8Text.h"

namespace imp::pascal {

namespace {

// The Variant kind of an integer type, which a conversion into it names in its errors.
TVarType VarTypeOf(TIntKind kind) {
  switch (kind) {
    case TIntKind::I8: return varShortInt;
    case TIntKind::U8: return varByte;
    case TIntKind::I16: return varSmallint;
    case TIntKind::U16: return varWord;
    case TIntKind::I32: return varInteger;
    case TIntKind::U32: return varLongWord;
    case TIntKind::I64: return varInt64;
  }
  return varInt64;
}

}  // namespace

Value DefaultValue(const TType* type) {
  switch (type->Kind) {
    case TTypeKind::Integer:
    case TTypeKind::Currency:
    case TTypeKind::Boolean:
    case TTypeKind::Char:
    case TTypeKind::Enum:
    case TTypeKind::Object: return Value::Int(0);
    case TTypeKind::Float: return Value::Float(0);
    case TTypeKind::String: return Value::Str({});
    case TTypeKind::Variant: return Value::Var({});
    case TTypeKind::Record: {
      auto rec = std::make_shared<TRecordData>();
      for (const auto& f : type->Fields) rec->Fields.push_back(DefaultValue(f.Type));
      Value v;
      v.V = std::move(rec);
      return v;
    }
    case TTypeKind::Array: {
      Value v;
      v.V = std::make_shared<TArrayData>();
      return v;
    }
  }
  return {};
}

Value StoredCopy(const Value& v) {
  if (const auto* rec = std::get_if<std::shared_ptr<TRecordData>>(&v.V)) {
    auto copy = std::make_shared<TRecordData>();
    copy->Fields.reserve((*rec)->Fields.size());
    for (const Value& f : (*rec)->Fields) copy->Fields.push_back(StoredCopy(f));
    copy->Faults = (*rec)->Faults;
    Value out;
    out.V = std::move(copy);
    return out;
  }
  return v;
}

void StoreInto(Value& dst, Value v) {
  if (std::holds_alternative<std::shared_ptr<TRecordData>>(v.V)) {
    dst = StoredCopy(v);
  } else {
    dst = std::move(v);
  }
}

imp::Variant ToVariant(const Value& v, const TType* type) {
  switch (type->Kind) {
    case TTypeKind::Integer:
      switch (type->IntKind) {
        case TIntKind::I8: return Variant::FromShortInt(static_cast<std::int8_t>(v.I()));
        case TIntKind::U8: return Variant::FromByte(static_cast<std::uint8_t>(v.I()));
        case TIntKind::I16: return Variant::FromSmallInt(static_cast<std::int16_t>(v.I()));
        case TIntKind::U16: return Variant::FromWord(static_cast<std::uint16_t>(v.I()));
        case TIntKind::I32: return Variant(static_cast<int>(v.I()));
        case TIntKind::U32: return Variant::FromLongWord(static_cast<std::uint32_t>(v.I()));
        case TIntKind::I64: return Variant(v.I());
      }
      break;
    case TTypeKind::Enum: return Variant(static_cast<int>(v.I()));
    case TTypeKind::Float: return type->IsDate ? Variant::FromDate(v.F()) : Variant(v.F());
    case TTypeKind::Currency: return Variant::FromCurrency(v.I());
    case TTypeKind::Boolean: return Variant(v.I() != 0);
    case TTypeKind::Char: return Variant(CodePointToString(v.I()));
    case TTypeKind::String: return Variant(v.S());
    case TTypeKind::Variant: return v.Vr();
    default: break;
  }
  throw EScriptError(seTypeMismatch, "Type mismatch");
}

Value FromVariant(const imp::Variant& v, const TType* type) {
  switch (type->Kind) {
    // A value beyond the type's range is an error, never wrapped: the variable would hold
    // another number without a word (a bigint or NUMERIC column read into an Integer).
    case TTypeKind::Integer: return Value::Int(v.AsOrdinal(VarTypeOf(type->IntKind)));
    case TTypeKind::Enum: {
      const std::int64_t i = v.AsInt64();
      if (i < 0 || i > type->High()) throw EScriptError(seOutOfRange, "Range check error");
      return Value::Int(i);
    }
    case TTypeKind::Float: return Value::Float(type->IsDate ? v.AsDateTime() : v.AsDouble());
    case TTypeKind::Currency: return Value::Int(v.AsCurrency());
    case TTypeKind::Boolean: return Value::Int(v.AsBoolean() ? 1 : 0);
    case TTypeKind::Char: {
      const std::int64_t cp = SingleCodePoint(VarToStr(v));
      if (cp < 0) throw EScriptError(seTypeMismatch, "Type mismatch");
      return Value::Int(cp);
    }
    case TTypeKind::String: return Value::Str(VarToStr(v));
    case TTypeKind::Variant: return Value::Var(v);
    default: break;
  }
  throw EScriptError(seTypeMismatch, "Type mismatch");
}

Value Convert(const Value& v, const TType* from, const TType* to) {
  if (to->Kind == TTypeKind::Variant) {
    return from->Kind == TTypeKind::Variant ? v : Value::Var(ToVariant(v, from));
  }
  if (from->Kind == TTypeKind::Variant) return FromVariant(v.Vr(), to);
  switch (to->Kind) {
    case TTypeKind::Integer: return Value::Int(WrapInt(v.I(), to->IntKind));
    case TTypeKind::Float:
      if (from->Kind == TTypeKind::Integer) return Value::Float(static_cast<double>(v.I()));
      if (from->Kind == TTypeKind::Currency) return Value::Float(CurrencyToDouble(v.I()));
      return v;
    case TTypeKind::Currency:
      if (from->Kind == TTypeKind::Integer) return Value::Int(CurrencyOfInt(v.I()));
      if (from->Kind == TTypeKind::Float) return Value::Int(CurrencyOfDouble(v.F()));
      return v;
    case TTypeKind::String:
      return from->Kind == TTypeKind::Char ? Value::Str(CodePointToString(v.I())) : v;
    case TTypeKind::Char:
      if (from->Kind == TTypeKind::String) {
        const std::int64_t cp = SingleCodePoint(v.S());
        if (cp < 0) throw EScriptError(seTypeMismatch, "Type mismatch");
        return Value::Int(cp);
      }
      return v;
    default: return v;
  }
}

}  // namespace imp::pascal
