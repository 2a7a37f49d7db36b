#pragma once
// Value holders of the ODBC layer: TODBCSQLVAR (a buffer in the layout of an ODBC C type
// with SQL type, size and length/indicator), the statement parameter TODBCParam and its
// collection TODBCParams. Text in SQL_C_CHAR buffers is UTF-8; SQL_C_WCHAR is UTF-16.
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "dac/ODBCDrvType.h"
#include "dac/ODBCUtils.h"
#include "rtl/DateTime.h"
#include "rtl/FieldType.h"
#include "rtl/Variant.h"

namespace imp {

class TField;
class TFields;
class TParam;
class TParams;
struct TIntRange;

// What a holder asks for the driver kind when it has none of its own: its collection.
class TODBCDriverSource {
 public:
  virtual TODBCDrvType GetDriver() = 0;

 protected:
  ~TODBCDriverSource() = default;
};

struct TGuid {
  std::uint32_t D1 = 0;
  std::uint16_t D2 = 0, D3 = 0;
  std::array<std::uint8_t, 8> D4{};
  bool operator==(const TGuid&) const = default;
};
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::string GuidToString(const TGuid& guid);

// Length/indicator values.
inline constexpr std::int64_t kNullData = -1;
inline constexpr std::int64_t kDataAtExec = -2;
inline constexpr std::int64_t kNTS = -3;

class TODBCSQLVAR {
 public:
  TODBCSQLVAR() = default;
  virtual ~TODBCSQLVAR() = default;
  TODBCSQLVAR(const TODBCSQLVAR&) = delete;
  TODBCSQLVAR& operator=(const TODBCSQLVAR&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // What the holder is, as named in range errors.
  virtual std::string_view Kind() const { return "value"; }
  std::uint8_t* Data() { return data_.empty() ? nullptr : data_.data(); }
  const std::uint8_t* Data() const { return data_.empty() ? nullptr : data_.data(); }
  std::int32_t DataLength() const { return dataLength_; }
  // Negative counts as 0; the buffer follows the length (zero-filled where it grows).
  void SetDataLength(std::int32_t length);
  bool DynamicLength() const { return dynamicLength_; }
  void SetDynamicLength(bool value) { dynamicLength_ = value || IsLongSQLType(SQLType); }
  bool IsNull() const { return StrLen_Or_Ind == kNullData || data_.empty(); }
  bool IsBlob() const { return IsLongSQLType(SQLType); }
  bool IsNumericText() const;
  // Own kind when set, else the collection's.
  TODBCDrvType GetDriver() const;
  void SetCollection(TODBCDriverSource* collection) { collection_ = collection; }
  // C type := DefaultCType(SQLType), indicator := NULL; the buffer is kept.
  void Clear();
  // A value read by the cursor: the bytes plus zeroed terminator room; DataLength and the
  // indicator become the byte count.
  void SetFetched(std::vector<std::uint8_t> bytes, std::size_t terminatorBytes);
  // The value of another holder: its exact bytes when both have the same SQL type or this
  // one has none and the source holds numeric text (every digit kept); numeric text as
  // SetAsDecimalText; else through its Variant. A null source clears. The source's given
  // write comes along.
  void AssignValue(const TODBCSQLVAR& source);
  // Exact decimal text ('.' separator) in this holder's type: whole-number types take the
  // whole part (cut, as from a double, but on the digits), decimal and text types the text,
  // other types the number through a double. Held as text (a text parameter), AsVariant
  // still gives the number, as a float given to such a holder stays a float.
  void SetAsDecimalText(const std::string& text);
  // An exact decimal number given as its plain text: SetAsDecimalText, or the text itself
  // (still read as the number) for a holder without a type.
  void SetAsExactDecimal(const std::string& text);

  // The last value given to this holder, as the writer call that gave it; empty when the
  // value came otherwise (a fetch, a copy of a holder that had none, a failed write). The
  // later uses of a repeated marker take it, each converting the value as a single use of
  // its type would.
  using TGivenWrite = std::function<void(TODBCSQLVAR&)>;
  const TGivenWrite& GivenWrite() const { return given_; }
  // For a buffer that the driver writes into (an output parameter): what the writers
  // remembered of the value no longer holds.
  void ForgetGivenWrite();
  // While one lives, the writers convert the holder's value (into a new type, say) and keep
  // its given write.
  class TConversion {
   public:
    explicit TConversion(TODBCSQLVAR& holder)
        : holder_(holder), outermost_(holder.writeDepth_++ == 0) {}
    ~TConversion() { --holder_.writeDepth_; }
    TConversion(const TConversion&) = delete;
    TConversion& operator=(const TConversion&) = delete;
    bool Outermost() const { return outermost_; }

   protected:
    TODBCSQLVAR& holder_;
    const bool outermost_;
  };

  // Readers: a null holder gives 0, '', Null or an empty array; a C type the reader does
  // not accept raises EDatabaseError "Invalid data conversion".
  bool AsBoolean() const;
  std::int16_t AsSmallInt() const;
  std::uint16_t AsWord() const;
  std::int32_t AsInteger() const;
  std::int64_t AsLargeInt() const;
  double AsFloat() const;
  std::int64_t AsCurrency() const;  // scaled by 10000
  TBcd AsBcd() const;
  TDateTime AsDateTime() const;
  TDateTime AsDate() const { return AsDateTime(); }
  TDateTime AsTime() const { return AsDateTime(); }
  TGuid AsGuid() const;
  // The nanoseconds of a timestamp or time beyond the milliseconds that AsDateTime gives;
  // 0 for other values.
  std::uint32_t SubMsNanos() const;
  std::string AsString() const;
  // AsString of a character value without a copy, valid until the next fetch or change;
  // false for other C types.
  bool CharView(std::string_view& text) const;
  std::string AsMemo() const { return AsString(); }
  TBytes AsBlob() const;
  // Numeric text, and text given as an exact decimal, gives an exact decimal Variant, as a
  // decimal field's value; a single gives a Single; a moment kept as text gives the moment.
  Variant AsVariant() const;

  // Writers: reset, then dispatch on SQLType (see the .cpp); set Modified.
  void SetAsBoolean(bool value);
  void SetAsSmallInt(std::int16_t value);
  void SetAsWord(std::uint16_t value);
  void SetAsInteger(std::int32_t value);
  void SetAsLargeInt(std::int64_t value);
  void SetAsFloat(double value);
  void SetAsSingle(float value);
  void SetAsCurrency(std::int64_t scaled);
  void SetAsBcd(const TBcd& value);
  // subMsNanos: the nanoseconds the value has beyond the milliseconds of value (0..999999).
  void SetAsDateTime(TDateTime value, std::uint32_t subMsNanos = 0);
  void SetAsDate(TDateTime value);
  void SetAsTime(TDateTime value, std::uint32_t subMsNanos = 0);
  void SetAsGuid(const TGuid& value);
  void SetAsString(std::string_view value);
  void SetAsMemo(std::string_view value);
  void SetAsBlob(const TBytes& value);
  void SetAsVariant(const Variant& value);

  // ftBlob/ftGraphic as bytes, ftMemo/ftFmtMemo/ftWideMemo as text; else EDatabaseError
  // "Unsupported feature".
  void LoadFromStream(std::istream& stream, TFieldType blobType);
  void LoadFromFile(const std::string& fileName, TFieldType blobType);
  void SaveToStream(std::ostream& stream) const;
  void SaveToFile(const std::string& fileName) const;

  bool Modified = false;
  std::int16_t CType = 0;
  std::int16_t SQLType = 0;
  std::uint32_t ColumnSize = 0;
  std::int16_t DecimalDigits = 0;
  // ODBC's SQLLEN: NULL, data at execution, NTS, 0 or a byte length set by the driver.
  std::int64_t StrLen_Or_Ind = kNullData;
  bool IsAutoInc = false;
  TODBCDrvType ODBCDrvType = drvtUnspecified;

 protected:
  // One writer's call; the outermost one becomes the given write once it returns.
  class TWriting : public TConversion {
   public:
    // A write that is not kept: long values, which no use converts, are copied as held
    // rather than stored twice.
    explicit TWriting(TODBCSQLVAR& holder)
        : TConversion(holder), exceptions_(std::uncaught_exceptions()) {}
    template <typename... Params, typename... Values>
    TWriting(TODBCSQLVAR& holder, void (TODBCSQLVAR::*write)(Params...), const Values&... values)
        : TConversion(holder), exceptions_(std::uncaught_exceptions()) {
      if (!outermost_) return;
      replay_ = [write, stored = std::make_tuple(Owned(values)...)](TODBCSQLVAR& h) {
        std::apply([&h, write](const auto&... v) { (h.*write)(v...); }, stored);
      };
    }
    ~TWriting() {
      if (!outermost_) return;
      if (exceptions_ == std::uncaught_exceptions()) {
        holder_.given_ = std::move(replay_);
      } else {
        holder_.given_ = nullptr;
      }
    }

   private:
    static std::string Owned(std::string_view text) { return std::string(text); }
    template <typename T>
    static const T& Owned(const T& value) {
      return value;
    }
    const int exceptions_;
    TGivenWrite replay_;
  };
  // Buffer of `size` zero bytes, C type, SQL type when still 0, indicator; sets Modified.
  std::uint8_t* Store(std::size_t size, std::int16_t cType, std::int16_t defaultSQLType,
                      std::int64_t indicator = 0);
  template <typename T>
  void StoreValue(const T& value, std::int16_t cType, std::int16_t defaultSQLType);
  template <typename T>
  T Raw() const;
  // Byte count of the value: the driver's length when it reported one within the buffer.
  std::size_t ValueBytes() const;
  std::string CharText() const;
  std::u16string WideText() const;
  void StoreCharText(std::string_view text, std::int64_t indicator);
  void StoreWideText(std::string_view utf8, std::int64_t indicator);
  // A whole number for a writer of a narrower type (a float truncated, a text trimmed);
  // EDatabaseError naming the holder when it does not fit.
  std::int64_t Fitting(std::int64_t value, const TIntRange& range) const;
  std::int64_t FittingWhole(double value, const TIntRange& range) const;
  std::int64_t FittingText(std::string_view text, const TIntRange& range) const;
  // Exact decimal text ('.' separator) of another holder stored in this holder's type when
  // that is a whole-number, decimal or text type; false, nothing stored, for other types.
  bool AssignDecimalText(const std::string& text);
  // A whole number read as a narrower type (`shown` is the value as the message gives it),
  // a float truncated, the unsigned 64-bit value; EDatabaseError naming the holder when it
  // does not fit.
  std::int64_t Within(std::int64_t value, const TIntRange& range,
                      std::string_view shown = {}) const;
  std::int64_t WholeWithin(double value, const TIntRange& range) const;
  std::int64_t UnsignedWithin(const TIntRange& range) const;

 private:
  std::string name_;
  std::vector<std::uint8_t> data_;
  std::int32_t dataLength_ = 0;
  bool dynamicLength_ = true;
  TODBCDriverSource* collection_ = nullptr;
  TGivenWrite given_;
  int writeDepth_ = 0;  // writers and conversions running on this holder
  // Whether the holder keeps its value as character text of either width, which may stand
  // for a number or moment remembered below.
  bool HoldsText() const;
  // Forgets the number kind, moment and float remembered for the held text.
  void ForgetHeldValue();
  // The character text of a text-typed holder was given as a number, which AsVariant gives
  // back as that number.
  enum class TNumberText : std::uint8_t { None, Whole, Decimal };
  TNumberText numberText_ = TNumberText::None;
  // SetAsString(text) for a number given as text; remembers the number's kind when the holder
  // keeps it as character text.
  void SetAsNumberText(const std::string& text, TNumberText kind);
  // A double or single that a text-typed holder keeps as its ShortestFloatText, the text the
  // driver is sent: AsInteger, AsFloat, AsCurrency, AsDateTime, AsString (FloatToStr's text
  // under the process separator) and AsVariant give the float back as a holder of its own C
  // type would; AsSmallInt, AsWord, AsLargeInt and AsBcd read the text, which is exact.
  struct THeldFloat {
    double value = 0;
    bool single = false;
  };
  std::optional<THeldFloat> float_;
  // SetAsString(ShortestFloatText(value)), of the single when single; remembers the float
  // when the holder keeps it as character text.
  void SetAsFloatText(double value, bool single);
  // The remembered float while the holder still holds its text; nullptr otherwise.
  const THeldFloat* HeldFloat() const;
  // A moment that a text-typed holder keeps as its date or ISO text: the readers give the
  // moment back, every digit of its fraction kept, as a TIMESTAMP holder gives its value.
  struct THeldMoment {
    TDateTime value = 0;
    std::uint32_t subMsNanos = 0;
  };
  std::optional<THeldMoment> moment_;
  // SetAsString(text) for a moment written as text; remembers the moment when the holder
  // keeps it as character text.
  void SetAsMomentText(const std::string& text, TDateTime value, std::uint32_t subMsNanos);
  // The remembered moment while the holder still holds its text; nullptr otherwise.
  const THeldMoment* HeldMoment() const;
};

class TODBCParam : public TODBCSQLVAR {
 public:
  bool Bound = false;
  TParamType ParamType = ptUnknown;
  int Tag = 0;
  bool Required = false;

  std::string_view Kind() const override { return "parameter"; }
  TFieldType DataType() const { return SQLTypeToFieldType(SQLType, ColumnSize); }
  // Converts a held value where the C type calls for it, then sets SQL and C type.
  void SetDataType(TFieldType value);
  Variant Value() const { return AsVariant(); }
  void SetValue(const Variant& value) { SetAsVariant(value); }
  // Name, kind, buffer length; the type description when this one has none; the value.
  void AssignODBCParam(const TODBCParam& source);
  // The field's type when this one has none, its value (its old value for a name "OLD_..."
  // while the field's data set is in edit state), and the column size its type calls for.
  void AssignField(const TField& field);
  // Name, kind, type (driver kind unspecified) and value of a framework parameter.
  void AssignParam(const TParam& source);
  void AssignTo(TField& field) const;
  void AssignTo(TParam& param) const;
};

class TODBCParams : public TODBCDriverSource {
 public:
  // owner: the statement whose driver kind the parameters take, or none.
  explicit TODBCParams(TODBCDriverSource* owner = nullptr) : owner_(owner) {}
  TODBCParams(const TODBCParams&) = delete;
  TODBCParams& operator=(const TODBCParams&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  TODBCParam& operator[](int index) const { return *items_.at(static_cast<std::size_t>(index)); }
  TODBCParam& Add(std::string name, TParamType paramType = ptInput);
  // Appends a parameter of a derived kind and joins it to this collection.
  TODBCParam& Add(std::unique_ptr<TODBCParam> param);
  // Removes and frees the parameter at index; EListError "List index out of bounds (%d)".
  void Delete(int index);
  void Clear() { items_.clear(); }
  // Index of the parameter or -1.
  int IndexOf(const TODBCParam* param) const;
  // Empties this collection and takes over the parameters of source.
  void TakeItems(TODBCParams& source);

  // Own kind when set or without owner; else the owner's, then kept.
  TODBCDrvType GetDriver() override;
  TODBCDrvType ODBCDrvType = drvtUnspecified;
  bool Modified = false;

  // First parameter of that name, a..z case ignored; nullptr when none.
  TODBCParam* FindParam(std::string_view name) const;
  // EDatabaseError "Parameter '%s' not found".
  TODBCParam& ParamByName(std::string_view name) const;
  // Values by name from source; "OLD_X" falls back to "X".
  void AssignValues(const TODBCParams& source);
  void AssignValues(const TParams& source);
  // A parameter without a type first takes the field's; a null field gives Null.
  void AssignValues(const TFields& source);
  bool IsEqual(const TODBCParams& other) const;
  // Dialect rules of the driver kind (when on) and marker conversion; with doCreate the
  // collection is rebuilt with one input parameter per marker.
  std::string ParseSQL(std::string_view sql, bool doCreate);

 private:
  TODBCDriverSource* owner_;
  std::vector<std::unique_ptr<TODBCParam>> items_;
};

}  // namespace imp
