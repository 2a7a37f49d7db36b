// The layout of the XML data file: every line tab-indented, ended by CR LF and written in
// the code page; values may carry UTF-8 bytes.
#include "export/XMLDatabase.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "common/DeploymentDefaults.h"
#include "common/MD5.h"
#include "export/Base64.h"
#include "export/XMLDataFormat.h"
#include "rtl/AsciiCase.h"
#include "rtl/CodePage.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "rtl/Utf8.h"
#include "rtl/data/DataSet.h"
#include "rtl/data/Field.h"

namespace imp {
namespace {

using namespace xmldata;

void AppendLine(std::string& out, int tabs, std::string_view text) {
  out.append(static_cast<std::size_t>(tabs), '\t');
  AppendUtf8AsAnsi(text, out);
  out += "\r\n";
}

// "<tag>" bytes "</tag>": bytes are file bytes already.
void AppendElement(std::string& out, int tabs, std::string_view tag, std::string_view bytes) {
  out.append(static_cast<std::size_t>(tabs), '\t');
  out += '<';
  AppendUtf8AsAnsi(tag, out);
  out += '>';
  out += bytes;
  out += "</";
  AppendUtf8AsAnsi(tag, out);
  out += '>';
  out += "\r\n";
}

std::string SizeType(int version, int size) {
  const std::string n = std::to_string(size);
  return std::string(kTypeString) + (version <= 1 ? "=" + n : "(" + n + ")");
}

// & first, so the entities that follow are not escaped again; quotes stay.
std::string EscapeValue(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '>': out += "&gt;"; break;
      case '<': out += "&lt;"; break;
      default: out += c;
    }
  }
  return out;
}

bool IsFloatType(TFieldType type) {
  return type == ftFloat || type == ftCurrency || type == ftExtended || type == ftSingle;
}

bool IsDecimalType(TFieldType type) { return type == ftBCD || type == ftFMTBcd; }

// The longest text of a NUMERIC(precision, scale) value: sign, whole digits (at least the
// "0" before a fraction), point and decimals. 0 when the precision is not known.
int DecimalTextSize(const TField& field) {
  if (field.Precision <= 0) return 0;
  const int scale = std::max(field.Size(), 0);
  return 1 + std::max(field.Precision - scale, 1) + (scale > 0 ? scale + 1 : 0);
}

// Each kind of field is written as the type the reader makes of it, so that nothing is
// written that the reader refuses. An exact decimal is a text column of text_size: FLOAT
// would hold only 15 digits of it.
std::string ColumnType(const TField& field, int version, int text_size) {
  const TFieldType type = field.DataType();
  if (IsFloatType(type)) return std::string(kTypeFloat);
  if (IsDecimalType(type)) return SizeType(version, text_size);
  switch (type) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftFixedWideChar:
    case ftGuid: return SizeType(version, field.Size());
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftShortint:
    case ftByte:
    case ftLongWord:
    case ftBoolean:
    case ftAutoInc:
    case ftLargeint: return std::string(kTypeInteger);
    case ftDate: return std::string(kTypeDate);
    case ftTime: return std::string(kTypeTime);
    case ftDateTime:
    case ftTimeStamp: return std::string(kTypeDateTime);
    case ftBlob: return std::string(kTypeBlob);
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo: return std::string(kTypeMemo);
    default: return std::string(kTypeUnknown);
  }
}

// An element name that standard XML readers take as the file writes it: an ASCII letter or
// "_" first, then letters, digits, "_", "-" and "."; the colon of name spaces is left out.
// Latin-1 letters (and the middle dot after the first character) are written as their own
// byte, which is right in the code page but not in a UTF-8 file.
bool IsXMLName(std::string_view name, bool utf8) {
  if (name.empty()) return false;
  std::size_t pos = 0;
  for (bool first = true; pos < name.size(); first = false) {
    const char32_t c = utf8::Decode(name, pos, utf8::TDecode::Strict);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    const bool latin_letter = !utf8 && c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7;
    const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.' || (!utf8 && c == 0xB7);
    if (!letter && !latin_letter && (first || !other)) return false;
  }
  return true;
}

struct TValueFormats {
  const std::string& Date;
  const std::string& Time;
  const std::string& DateTime;
  const TFormatSettings& Dot;  // "." as decimal separator
};

// The text of a field's value; false for a number without a value the reader takes (NaN,
// the infinities), which is left out as Null is.
bool ValueText(const TField& field, const TValueFormats& formats, std::string& value) {
  const TFieldType type = field.DataType();
  // The exact fields hold the plain decimal text, '.' as separator.
  if (IsDecimalType(type)) {
    if (const Variant held = field.Value(); held.IsDecimal() || held.IsString()) {
      value = held.RawString();
      return true;
    }
  }
  if (IsFloatType(type) || IsDecimalType(type)) {
    const double number = field.AsFloat();
    if (!std::isfinite(number)) return false;
    value = FloatToStr(number, formats.Dot);
    return true;
  }
  switch (type) {
    case ftBoolean: value = field.AsBoolean() ? "1" : "0"; break;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
      const TDateTime when = field.AsDateTime();
      const std::string& format = type == ftDate   ? formats.Date
                                  : type == ftTime ? formats.Time
                                                   : formats.DateTime;
      if (when != 0) value = FormatDateTime(format, when);
      break;
    }
    case ftBlob: {
      const TBlob bytes = field.AsBytes();
      if (bytes) value = EncodeBase64Lines(*bytes);
      break;
    }
    default: value = TrimRight(field.AsString());
  }
  return true;
}

// XML has no form for the control characters other than tab, line feed and carriage return.
void CheckValue(std::string_view value, const TField& field, const TXMLTable& table) {
  for (const char c : value) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 0x20 || c == '\t' || c == '\n' || c == '\r') continue;
    throw Exception("The value of field \"" + field.FieldName() + "\" of table \"" +
                    table.TableName + "\" holds the control character #" + std::to_string(code) +
                    ", which XML cannot hold");
  }
}

bool IsExcluded(const TXMLTable& table, const TField& field) {
  const TStringList& names = table.Excludefields();
  for (int i = 0; i < names.Count(); ++i) {
    if (AsciiSameText(names[i], field.FieldName())) return true;
  }
  return false;
}

// Blank: nothing but characters 32 and below.
bool IsBlank(std::string_view text) { return TrimRight(text).empty(); }
bool IsBlank(const TStringList& list) { return IsBlank(list.Text()); }

std::string SignatureKey() {
  const std::string key = DeploymentDefaults().ReadString("XML", "SIGNATURE_KEY", "");
  if (key.empty()) {
    throw Exception("XML signature key not set: SIGNATURE_KEY in section [XML] of \"" +
                    DeploymentDefaultsPath().string() + "\"");
  }
  return key;
}

}  // namespace

void TActionScript::InsertScripts(std::string& out) const {
  if (IsBlank(BeforeScript) && IsBlank(AfterScript) && IsBlank(LinuxAction)) return;
  AppendLine(out, 2, "<SCRIPTS>");
  const auto block = [&out](std::string_view tag, const TStringList& list) {
    if (IsBlank(list)) return;
    AppendLine(out, 3, "<" + std::string(tag) + ">");
    // The list's text keeps its own line breaks; the layout's line end follows it.
    out += "\t\t\t\t" + ToUtf8Bytes(EscapeValue(list.Text())) + "\r\n";
    AppendLine(out, 3, "</" + std::string(tag) + ">");
  };
  block("BEFORE", BeforeScript);
  block("AFTER", AfterScript);
  block("ACTION", LinuxAction);
  AppendLine(out, 2, "</SCRIPTS>");
}

std::string TXMLDatabase::BuildXML() {
  const std::string key = Signature ? SignatureKey() : std::string();
  std::string out;
  AppendLine(out, 0, "<?xml version=\"1.0\" encoding=\"" + Encoding + "\"?>");
  if (!IsBlank(XMLComment)) AppendLine(out, 0, "<!-- " + XMLComment + "  -->");
  AppendLine(out, 0, "<" + RootNode + ">");
  AppendLine(out, 1, "<FILEPROPERTIES>");
  AppendLine(out, 2, "<METADATA>");
  AppendLine(out, 3, "<PROPERTY>" + SizeType(XMLVersion, 20) + "</PROPERTY>");
  AppendLine(out, 3, "<VALUE>" + SizeType(XMLVersion, 20) + "</VALUE>");
  AppendLine(out, 2, "</METADATA>");
  AppendLine(out, 2, "<ROWSET>");
  AppendLine(out, 3, "<ROW>");
  AppendLine(out, 4, "<PROPERTY>Version</PROPERTY>");
  AppendLine(out, 4, "<VALUE>" + Format("%1.1f", {static_cast<double>(XMLVersion)}) + "</VALUE>");
  AppendLine(out, 3, "</ROW>");
  AppendLine(out, 2, "</ROWSET>");
  AppendLine(out, 1, "</FILEPROPERTIES>");
  for (int i = 0; i < tables_.Count(); ++i) AppendTableBlock(out, *tables_.GetTable(i), key);
  scripts_->InsertScripts(out);
  if (TableActions) AppendTableActions(out);
  AppendLine(out, 0, "</" + RootNode + ">");
  return out;
}

void TXMLDatabase::AppendTableBlock(std::string& out, TXMLTable& table,
                                    const std::string& key) const {
  TDataSet& data = *table.DataSet();
  if (!data.Active()) data.Open();
  data.First();
  // Disabled for the walk; the count restores an earlier disabling.
  const TControlsDisabled controls(data);

  const std::string name = AsciiUpper(table.TableName);
  const bool utf8 = Encoding == kUtf8Encoding;
  if (!IsXMLName(name, utf8))
    throw Exception("The table name \"" + table.TableName + "\" is not an XML name");
  AppendLine(out, 1, "<" + name + ">");
  table.Scripts().InsertScripts(out);
  std::vector<int> text_sizes(static_cast<std::size_t>(data.FieldCount()));
  for (int i = 0; i < data.FieldCount(); ++i) {
    const TField& field = *data.Fields()[i];
    if (IsExcluded(table, field)) continue;
    if (!IsXMLName(AsciiUpper(field.FieldName()), utf8))
      throw Exception("The field name \"" + field.FieldName() + "\" of table \"" + table.TableName +
                      "\" is not an XML name");
    text_sizes[static_cast<std::size_t>(i)] = DecimalTextSize(field);
  }
  // The METADATA goes here once the rows are written: a decimal column's text size is its
  // declared one or its longest value's, whichever is more, so that the reader cuts none.
  const std::size_t metadata_at = out.size();
  AppendLine(out, 2, "<ROWSET>");
  std::string signed_bytes = Utf8ToAnsi(key);
  TFormatSettings dot = FormatSettings();
  dot.DecimalSeparator = '.';
  const TValueFormats formats{DateFormat, TimeFormat, DateTimeFormat, dot};
  while (!data.Eof()) {
    AppendLine(out, 3, "<ROW>");
    for (int i = 0; i < data.FieldCount(); ++i) {
      const TField& field = *data.Fields()[i];
      if (IsExcluded(table, field) || !field.Visible || field.IsNull()) continue;
      std::string value;
      if (!ValueText(field, formats, value)) continue;
      CheckValue(value, field, table);
      if (IsDecimalType(field.DataType())) {
        int& text_size = text_sizes[static_cast<std::size_t>(i)];
        text_size = std::max(text_size, static_cast<int>(value.size()));
      }
      const bool as_utf8 = utf8 && field.Tag == 0;
      signed_bytes += as_utf8 ? ToUtf8Bytes(value) : Utf8ToAnsi(value);
      const std::string escaped = EscapeValue(value);
      AppendElement(out, 4, AsciiUpper(field.FieldName()),
                    as_utf8 ? ToUtf8Bytes(escaped) : Utf8ToAnsi(escaped));
    }
    AppendLine(out, 3, "</ROW>");
    data.Next();
  }
  AppendLine(out, 2, "</ROWSET>");
  std::string metadata;
  AppendLine(metadata, 2, "<METADATA>");
  for (int i = 0; i < data.FieldCount(); ++i) {
    const TField& field = *data.Fields()[i];
    if (IsExcluded(table, field)) continue;
    const std::string tag = AsciiUpper(field.FieldName());
    const std::string type = ColumnType(field, XMLVersion, text_sizes[static_cast<std::size_t>(i)]);
    AppendLine(metadata, 3, "<" + tag + ">" + type + "</" + tag + ">");
  }
  AppendLine(metadata, 2, "</METADATA>");
  out.insert(metadata_at, metadata);
  if (Signature) {
    AppendLine(out, 2, "<SIGNATURE>");
    AppendLine(out, 3, "<HASH>" + MD5DigestToHex(MD5Bytes(signed_bytes)) + "</HASH>");
    AppendLine(out, 3, "<PARTNERID>1</PARTNERID>");
    AppendLine(out, 3, "<VALIDTHRU>2014-01-01</VALIDTHRU>");
    AppendLine(out, 2, "</SIGNATURE>");
  }
  AppendLine(out, 1, "</" + name + ">");
}

void TXMLDatabase::AppendTableActions(std::string& out) const {
  AppendLine(out, 1, "<TABLEACTIONS>");
  AppendLine(out, 2, "<METADATA>");
  for (const char* tag : {"SOURCE", "ACTION", "TARGET"})
    AppendLine(out, 3, std::string("<") + tag + ">" + SizeType(XMLVersion, 20) + "</" + tag + ">");
  AppendLine(out, 2, "</METADATA>");
  AppendLine(out, 2, "<ROWSET>");
  for (int i = 0; i < tables_.Count(); ++i) {
    const TXMLTable& table = *tables_.GetTable(i);
    AppendLine(out, 3, "<ROW>");
    AppendLine(out, 4, "<SOURCE>" + table.TableName + "</SOURCE>");
    AppendLine(out, 4, "<ACTION>" + std::string(TableActionText(table.Action)) + "</ACTION>");
    AppendLine(out, 4, "<TARGET>" + table.DestTableName + "</TARGET>");
    AppendLine(out, 3, "</ROW>");
  }
  AppendLine(out, 2, "</ROWSET>");
  AppendLine(out, 1, "</TABLEACTIONS>");
}

}  // namespace imp
