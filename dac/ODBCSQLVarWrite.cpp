// Writers of TODBCSQLVAR and its stream and file transfers: each writer resets the holder
// and dispatches on its SQL type; the fall-through case stores the value in its own C type.
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "dac/ODBCDateStructs.h"
#include "dac/ODBCNumbers.h"
#include "dac/ODBCValues.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/StrUtils.h"
#include "rtl/Variant.h"
#include "rtl/data/KeyText.h"

namespace imp {
namespace {

// A date or time text in the process formats or in ISO form (yyyy-mm-dd hh:nn:ss);
// false when it reads in neither.
bool ReadDateText(std::string_view given, std::int16_t sqlType, TDateTime& out) {
  // ISO's "T" between date and time reads as a blank.
  std::string text(given);
  if (text.size() > 10 && text[4] == '-' && text[7] == '-' && (text[10] == 'T' || text[10] == 't'))
    text[10] = ' ';
  TFormatSettings iso = FormatSettings();
  iso.ShortDateFormat = "yyyy-mm-dd";
  iso.DateSeparator = '-';
  iso.TimeSeparator = ':';
  iso.DecimalSeparator = '.';
  const TFormatSettings* const settings[] = {&FormatSettings(), &iso};
  for (const TFormatSettings* fs : settings) {
    if (sqlType == SQL_TYPE_TIME && TryStrToTime(text, out, *fs)) return true;
    if (sqlType == SQL_TYPE_DATE ? TryStrToDate(text, out, *fs) : TryStrToDateTime(text, out, *fs))
      return true;
  }
  return false;
}

// A moment as ISO text, "yyyy-mm-dd hh:nn:ss" and its fraction of a second to the last digit
// that is not 0: the text a text-typed marker takes so that it reads back as the moment.
std::string MomentText(TDateTime value, std::uint32_t subMsNanos) {
  const Variant moment = Variant::FromDate(value, subMsNanos);
  if (HasFractionOfSecond(moment)) return ExactText(moment);
  TFormatSettings iso = FormatSettings();
  iso.TimeSeparator = ':';
  return FormatDateTime("yyyy-mm-dd hh:nn:ss", value, iso);
}

// A whole number is no date or time: given one, psqlODBC writes a zero date, which the server
// refuses, or a zero time, which it takes.
void RefuseWholeAsMoment(std::int16_t sqlType) {
  if (sqlType == SQL_TYPE_DATE || sqlType == SQL_TYPE_TIME || sqlType == SQL_TYPE_TIMESTAMP)
    throw EDatabaseError("Invalid data conversion");
}

bool HasTimeOfDay(TDateTime value, std::uint32_t subMsNanos) {
  const TTimeParts time = DecodeTime(value);
  return time.Hour != 0 || time.Minute != 0 || time.Second != 0 || time.MSec != 0 ||
         subMsNanos != 0;
}

}  // namespace

template <typename T>
void TODBCSQLVAR::StoreValue(const T& value, std::int16_t cType, std::int16_t defaultSQLType) {
  std::memcpy(Store(sizeof(T), cType, defaultSQLType), &value, sizeof(T));
}

std::int64_t TODBCSQLVAR::Fitting(std::int64_t value, const TIntRange& range) const {
  if (!InRange(value, range)) RaiseNotInRange(IntToStr(value), Kind(), name_, range);
  return value;
}

std::int64_t TODBCSQLVAR::FittingWhole(double value, const TIntRange& range) const {
  std::int64_t whole = 0;
  if (!TruncInRange(value, range, whole)) RaiseNotInRange(FloatToStr(value), Kind(), name_, range);
  return whole;
}

std::int64_t TODBCSQLVAR::FittingText(std::string_view text, const TIntRange& range) const {
  const std::string trimmed = Trim(text);
  std::int64_t value = 0;
  if (TryStrToInt64(trimmed, value)) return Fitting(value, range);
  // A whole number beyond Int64; anything else is no integer at all.
  const std::string_view digits = std::string_view(trimmed).substr(
      !trimmed.empty() && (trimmed[0] == '-' || trimmed[0] == '+') ? 1 : 0);
  if (!digits.empty() && digits.find_first_not_of("0123456789") == digits.npos)
    RaiseNotInRange(trimmed, Kind(), name_, range);
  return StrToInt64(trimmed);
}

void TODBCSQLVAR::SetAsBoolean(bool value) {
  const TWriting writing(*this, &TODBCSQLVAR::SetAsBoolean, value);
  Clear();
  StoreValue<std::uint8_t>(value ? 1 : 0, SQL_C_BIT, SQL_BIT);
}

// Whole numbers go to NUMERIC and DECIMAL as their exact decimal text.
void TODBCSQLVAR::SetAsSmallInt(std::int16_t value) {
  const TWriting writing(*this, &TODBCSQLVAR::SetAsSmallInt, value);
  Clear();
  RefuseWholeAsMoment(SQLType);
  switch (SQLType) {
    case SQL_DOUBLE: return SetAsFloat(value);
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_VARCHAR: return SetAsNumberText(IntToStr(value), TNumberText::Whole);
    case SQL_INTEGER: return SetAsInteger(value);
    case SQL_BIGINT: return SetAsLargeInt(value);
    default: StoreValue(value, SQL_C_SSHORT, SQL_SMALLINT);
  }
}

void TODBCSQLVAR::SetAsWord(std::uint16_t value) {
  const TWriting writing(*this, &TODBCSQLVAR::SetAsWord, value);
  Clear();
  RefuseWholeAsMoment(SQLType);
  switch (SQLType) {
    case SQL_DOUBLE: return SetAsFloat(value);
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_VARCHAR: return SetAsNumberText(IntToStr(value), TNumberText::Whole);
    case SQL_INTEGER: return SetAsInteger(value);
    case SQL_SMALLINT:
      return SetAsSmallInt(static_cast<std::int16_t>(Fitting(value, kSmallIntRange)));
    case SQL_BIGINT: return SetAsLargeInt(value);
    default: StoreValue(value, SQL_C_USHORT, 0);
  }
}

void TODBCSQLVAR::SetAsInteger(std::int32_t value) {
  const TWriting writing(*this, &TODBCSQLVAR::SetAsInteger, value);
  Clear();
  RefuseWholeAsMoment(SQLType);
  switch (SQLType) {
    case SQL_DOUBLE: return SetAsFloat(value);
    case SQL_SMALLINT:
      return SetAsSmallInt(static_cast<std::int16_t>(Fitting(value, kSmallIntRange)));
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_VARCHAR:
    case SQL_WVARCHAR:
    case SQL_WCHAR: return SetAsNumberText(IntToStr(value), TNumberText::Whole);
    case SQL_BIGINT: return SetAsLargeInt(value);
    default: StoreValue(value, SQL_C_SLONG, SQL_INTEGER);
  }
}

void TODBCSQLVAR::SetAsLargeInt(std::int64_t value) {
  const TWriting writing(*this, &TODBCSQLVAR::SetAsLargeInt, value);
  Clear();
  RefuseWholeAsMoment(SQLType);
  switch (SQLType) {
    case SQL_DOUBLE: return SetAsFloat(static_cast<double>(value));
    case SQL_INTEGER: return SetAsInteger(static_cast<std::int32_t>(Fitting(value, kIntegerRange)));
    case SQL_SMALLINT:
      return SetAsSmallInt(static_cast<std::int16_t>(Fitting(value, kSmallIntRange)));
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_VARCHAR: return SetAsNumberText(IntToStr(value), TNumberText::Whole);
    default: StoreValue(value, SQL_C_SBIGINT, SQL_BIGINT);
  }
}

// A float on a text marker goes as its shortest text: psqlODBC writes a bound double with 17
// digits (0.1 as 0.10000000000000001), and FloatToStr's text would cut digits and take the
// process separator.
void TODBCSQLVAR::SetAsFloat(double value) {
  const TWriting writing(*this, &TODBCSQLVAR::SetAsFloat, value);
  Clear();
  switch (SQLType) {
    case SQL_NUMERIC:
    case SQL_DECIMAL: return SetAsBcd(FloatToBcd(value));
    case SQL_BIGINT: return SetAsLargeInt(FittingWhole(value, kInt64Range));
    case SQL_INTEGER:
      return SetAsInteger(static_cast<std::int32_t>(FittingWhole(value, kIntegerRange)));
    case SQL_SMALLINT:
      return SetAsSmallInt(static_cast<std::int16_t>(FittingWhole(value, kSmallIntRange)));
    case SQL_DATETIME:
    case SQL_TYPE_DATE: return SetAsDate(static_cast<double>(Trunc(value)));
    case SQL_TYPE_TIMESTAMP: return SetAsDateTime(value);
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR: return SetAsFloatText(value, false);
    case SQL_TYPE_TIME:
    case kSQL_SS_TIME2: return SetAsTime(value);
    default: StoreValue(value, SQL_C_DOUBLE, SQL_DOUBLE);
  }
}

// A single on a text marker of any kind goes as its own shortest text: 0.1f as 0.1, where the
// double it widens to would give 0.10000000149011612.
void TODBCSQLVAR::SetAsSingle(float value) {
  const TWriting writing(*this, &TODBCSQLVAR::SetAsSingle, value);
  Clear();
  switch (SQLType) {
    case SQL_DOUBLE: return SetAsFloat(value);
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR: return SetAsFloatText(value, true);
    default: StoreValue(value, SQL_C_FLOAT, 0);
  }
}

// Exact decimal text for NUMERIC and DECIMAL, which is also what a holder without a type
// becomes (a currency's own type), with the currency's four places for drivers that bind
// the scale as given; the same text for text types, read back as the number; the whole
// part, cut on the digits, for whole-number types (AssignDecimalText); through a double for
// the others.
void TODBCSQLVAR::SetAsCurrency(std::int64_t scaled) {
  const TWriting writing(*this, &TODBCSQLVAR::SetAsCurrency, scaled);
  Clear();
  if (SQLType == 0) {
    SQLType = SQL_DECIMAL;
    DecimalDigits = 4;
  }
  if (!AssignDecimalText(CurrencyText(scaled))) SetAsFloat(static_cast<double>(scaled) / 10000.0);
}

void TODBCSQLVAR::SetAsBcd(const TBcd& value) {
  const TWriting writing(*this, &TODBCSQLVAR::SetAsBcd, value);
  // Exact text inside the program always has '.', whatever the process separator is.
  SetAsString(BcdToStr(value, '.'));
}

void TODBCSQLVAR::SetAsDateTime(TDateTime value, std::uint32_t subMsNanos) {
  const TWriting writing(*this, &TODBCSQLVAR::SetAsDateTime, value, subMsNanos);
  Clear();
  switch (SQLType) {
    case SQL_CHAR:
    case SQL_WCHAR:
      // A date text would drop the time of day: a moment goes whole.
      if (HasTimeOfDay(value, subMsNanos))
        return SetAsMomentText(MomentText(value, subMsNanos), value, subMsNanos);
      return SetAsMomentText(GetDriver() == drvtMsSqlServer
                                 ? FormatDateTime("yyyy-mm-dd", value)
                                 : FormatDateTime(FormatSettings().ShortDateFormat, value),
                             value, subMsNanos);
    // The drivers write the TIMESTAMP structure into text without its fraction of a second.
    case SQL_VARCHAR:
    case SQL_WVARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
      if (HasFractionOfSecond(Variant::FromDate(value, subMsNanos)))
        return SetAsMomentText(MomentText(value, subMsNanos), value, subMsNanos);
      break;
    case SQL_TYPE_DATE: return SetAsDate(value);
    case SQL_TYPE_TIME: return SetAsTime(value, subMsNanos);
    default: break;
  }
  StoreValue(DateTimeToTimestampStruct(value, subMsNanos), SQL_C_TYPE_TIMESTAMP,
             SQL_TYPE_TIMESTAMP);
}

void TODBCSQLVAR::SetAsDate(TDateTime value) {
  const TWriting writing(*this, &TODBCSQLVAR::SetAsDate, value);
  Clear();
  switch (SQLType) {
    case SQL_CHAR:
    case SQL_WCHAR:
      return SetAsMomentText(GetDriver() == drvtMsSqlServer
                                 ? FormatDateTime("yyyy-mm-dd hh:nn:ss", value)
                                 : DateTimeToStr(value),
                             value, 0);
    case SQL_TYPE_TIME: return SetAsTime(value);
    case SQL_TYPE_TIMESTAMP: return SetAsDateTime(value);
    default:
      StoreValue(DateTimeToDateStruct(static_cast<double>(Trunc(value))),
                 GetDriver() == drvtMsSqlServer ? SQL_C_DATE : SQL_C_TYPE_DATE, SQL_TYPE_DATE);
  }
}

void TODBCSQLVAR::SetAsTime(TDateTime value, std::uint32_t subMsNanos) {
  const TWriting writing(*this, &TODBCSQLVAR::SetAsTime, value, subMsNanos);
  Clear();
  switch (SQLType) {
    case SQL_TYPE_DATE: return SetAsDate(value);
    case SQL_TYPE_TIMESTAMP: return SetAsDateTime(value, subMsNanos);
    // The TIME structure has no fraction: a time with a fraction of a second goes as a
    // timestamp, whose date part the driver leaves out.
    default:
      if (DecodeTime(value).MSec != 0 || subMsNanos != 0)
        return StoreValue(DateTimeToTimestampStruct(value, subMsNanos), SQL_C_TYPE_TIMESTAMP, 0);
      StoreValue(DateTimeToTimeStruct(value), SQL_C_TYPE_TIME, 0);
  }
}

void TODBCSQLVAR::SetAsGuid(const TGuid& value) {
  const TWriting writing(*this, &TODBCSQLVAR::SetAsGuid, value);
  Clear();
  StoreValue(value, SQL_C_GUID, 0);
}

void TODBCSQLVAR::SetAsString(std::string_view value) {
  const TWriting writing(*this, &TODBCSQLVAR::SetAsString, value);
  Clear();
  switch (SQLType) {
    case SQL_CHAR:
    case SQL_VARCHAR: return StoreCharText(value, kNTS);
    case SQL_INTEGER:
      return SetAsInteger(static_cast<std::int32_t>(FittingText(value, kIntegerRange)));
    case SQL_SMALLINT:
      return SetAsSmallInt(static_cast<std::int16_t>(FittingText(value, kSmallIntRange)));
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP: {
      // An empty text is NULL; a text that is no date is refused, never stored as day 0.
      if (Trim(value).empty()) {
        Modified = true;
        return;
      }
      // A time or date-time text with a fraction of a second in the key form keeps all of
      // its digits.
      Variant exact;
      if (SQLType != SQL_TYPE_DATE &&
          (TryFractionalTimeText(Trim(value), true, exact) ||
           (SQLType == SQL_TYPE_TIME && TryFractionalTimeText(Trim(value), false, exact))))
        return SetAsDateTime(exact.AsDateTime(), exact.SubMsNanos());
      TDateTime date = 0;
      if (!ReadDateText(Trim(value), SQLType, date))
        throw EDatabaseError("Invalid data conversion");
      return SetAsDateTime(date);
    }
    // psqlODBC describes text parameters as long text; an empty one goes as a zero-length
    // value, since the memo path would leave it null.
    case SQL_WLONGVARCHAR:
    case SQL_LONGVARCHAR: return value.empty() ? StoreCharText(value, 0) : SetAsMemo(value);
    case SQL_BIGINT: return SetAsLargeInt(FittingText(value, kInt64Range));
    // The text's UTF-8 bytes become the binary value.
    case SQL_LONGVARBINARY: return SetAsBlob(TBytes(value.begin(), value.end()));
    // UTF-8 through SQL_C_CHAR: the ANSI drivers refuse SQL_C_WCHAR parameters.
    default: StoreCharText(value, kNTS);
  }
}

void TODBCSQLVAR::SetAsMemo(std::string_view value) {
  const TWriting writing(*this);
  Clear();
  if (value.empty()) return;
  const std::int16_t sqlType = SQLType;
  if (sqlType == SQL_WLONGVARCHAR && GetDriver() == drvtInterbase) {
    StoreCharText(value, kDataAtExec);
  } else if (sqlType == SQL_WLONGVARCHAR) {
    StoreWideText(value, kDataAtExec);
  } else if (sqlType == SQL_LONGVARCHAR) {
    StoreCharText(value, kDataAtExec);
  } else {
    Modified = true;
  }
}

void TODBCSQLVAR::SetAsBlob(const TBytes& value) {
  const TWriting writing(*this);
  Clear();
  std::uint8_t* p = Store(value.size(), SQL_C_BINARY, SQLType, kDataAtExec);
  if (!value.empty()) std::memcpy(p, value.data(), value.size());
}

void TODBCSQLVAR::SetAsVariant(const Variant& value) {
  const TWriting writing(*this, &TODBCSQLVAR::SetAsVariant, value);
  switch (value.VarType()) {
    case varEmpty:
    case varNull: return Clear();
    case varSmallint:
    case varByte: return SetAsSmallInt(static_cast<std::int16_t>(value.AsInt64()));
    // A word above the SmallInt range keeps its value as an integer.
    case varWord:
      return value.AsInt64() > INT16_MAX
                 ? SetAsInteger(static_cast<std::int32_t>(value.AsInt64()))
                 : SetAsSmallInt(static_cast<std::int16_t>(value.AsInt64()));
    case varBoolean: return SetAsSmallInt(value.AsBoolean() ? -1 : 0);
    case varInteger:
    case varShortInt: return SetAsInteger(value.AsInteger());
    case varSingle: return SetAsSingle(static_cast<float>(value.AsDouble()));
    case varDouble: return SetAsFloat(value.AsDouble());
    case varCurrency: return SetAsCurrency(value.AsCurrency());
    case varFMTBcd: return SetAsExactDecimal(value.RawString());
    case varDate: return SetAsDateTime(value.AsDateTime(), value.SubMsNanos());
    case varOleStr:
    case varString:
    case varUString: return SetAsString(value.AsString());
    case varLongWord:
    case varInt64: return SetAsLargeInt(value.AsInt64());
    case varByteArray: return SetAsBlob(*value.AsBytes());
    default:
      throw EDatabaseError("Invalid data conversion\n\rSetAsVariant() : VarType = " +
                           std::to_string(value.VarType()));
  }
}

void TODBCSQLVAR::LoadFromStream(std::istream& stream, TFieldType blobType) {
  const std::string content((std::istreambuf_iterator<char>(stream)),
                            std::istreambuf_iterator<char>());
  switch (blobType) {
    case ftBlob:
    case ftGraphic: return SetAsBlob(TBytes(content.begin(), content.end()));
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo: return SetAsMemo(content);
    default: throw EDatabaseError("Unsupported feature");
  }
}

void TODBCSQLVAR::LoadFromFile(const std::string& fileName, TFieldType blobType) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file) throw EFOpenError("Cannot open file \"" + fileName + "\"");
  LoadFromStream(file, blobType);
}

void TODBCSQLVAR::SaveToStream(std::ostream& stream) const {
  if (!data_.empty()) {
    stream.write(
        reinterpret_cast<const char*>(data_.data()),
        std::min<std::streamsize>(dataLength_, static_cast<std::streamsize>(data_.size())));
  }
}

void TODBCSQLVAR::SaveToFile(const std::string& fileName) const {
  std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
  if (!file) throw EFCreateError("Cannot create file \"" + fileName + "\"");
  SaveToStream(file);
  if (!file.flush()) throw EFCreateError("Cannot create file \"" + fileName + "\"");
}

}  // namespace imp
