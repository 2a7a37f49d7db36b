// TZULMemTable: the XML file form and the value conversions it uses.
#include "dac/ZULMemTable.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "common/XML.h"
#include "dac/ODBCBcdField.h"
#include "dac/ODBCUtils.h"
#include "rtl/AsciiCase.h"
#include "rtl/CodePage.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/Paths.h"
#include "rtl/ResFmt.h"
#include "rtl/StringList.h"
#include "rtl/Utf8.h"

namespace imp {
namespace {

using xml::TXMLNode;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

// The file's text as UTF-8: by its byte-order mark; else UTF-8 when it reads as such, else
// the system's 8-bit code page (files of earlier versions).
std::string ReadFileText(const std::string& file_name) {
  std::ifstream in(file_name, std::ios::binary);
  if (!in) throw EFOpenError("Cannot open file \"" + file_name + "\"");
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string_view b = bytes;
  if (b.starts_with("\xEF\xBB\xBF")) return std::string(b.substr(3));
  if (b.starts_with("\xFF\xFE")) return utf8::FromUtf16(utf8::Utf16Units(b.substr(2), false));
  if (b.starts_with("\xFE\xFF")) return utf8::FromUtf16(utf8::Utf16Units(b.substr(2), true));
  return utf8::IsValid(b, utf8::TDecode::Pattern) ? bytes : AnsiToUtf8(b);
}

// The encoding that the first encoding="..." of the text names; nothing without one.
std::optional<std::string> NamedEncoding(std::string_view text) {
  const std::size_t at = text.find("encoding=\"");
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t end = text.find('"', at + 10);
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(text.substr(at + 10, end - at - 10));
}

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }
bool IsBlankOnLine(char c) { return c == ' ' || c == '\t'; }

// Position after the line break at pos (CR LF, CR or LF); pos when there is none.
std::size_t AfterLineBreak(std::string_view text, std::size_t pos) {
  if (pos < text.size() && text[pos] == '\r') ++pos;
  if (pos < text.size() && text[pos] == '\n') ++pos;
  return pos;
}

// Where each element named name (a..z case ignored) that is a child of a top-level element
// begins and ends, in text order: a table's own element, never a field of another table
// named like it. Values are escaped, so every "<" outside comments and declarations
// starts a tag.
std::vector<std::pair<std::size_t, std::size_t>> TableElements(std::string_view text,
                                                               std::string_view name) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  if (Trim(name).empty()) return spans;
  int depth = 0;
  std::size_t open = std::string_view::npos;
  std::size_t at = 0;
  while ((at = text.find('<', at)) != std::string_view::npos) {
    const std::size_t begin = at;
    const std::string_view rest = text.substr(at);
    std::string_view close = ">";
    if (rest.starts_with("<?")) close = "?>";
    if (rest.starts_with("<!--")) close = "-->";
    if (rest.starts_with("<![CDATA[")) close = "]]>";
    const std::size_t end = text.find(close, at + 1);
    if (end == std::string_view::npos) break;
    at = end + close.size();
    if (close != ">" || rest.starts_with("<!")) continue;
    const std::string_view tag = text.substr(begin + 1, end - begin - 1);
    if (tag.starts_with('/')) {
      if (--depth == 1 && open != std::string_view::npos) {
        spans.emplace_back(open, at);
        open = std::string_view::npos;
      }
      continue;
    }
    const bool empty = tag.ends_with('/');
    if (depth == 1 && AsciiSameText(tag.substr(0, tag.find_first_of(" \t\r\n/")), name)) {
      if (empty) {
        spans.emplace_back(begin, at);
      } else {
        open = begin;
      }
    }
    if (!empty) ++depth;
  }
  return spans;
}

// Removes the table's elements from the text; one that fills its lines takes them along.
void RemoveTableElements(std::string& text, std::string_view name) {
  const auto spans = TableElements(text, name);
  for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
    std::size_t from = it->first, to = it->second;
    std::size_t line_start = from;
    while (line_start > 0 && IsBlankOnLine(text[line_start - 1])) --line_start;
    std::size_t line_end = to;
    while (line_end < text.size() && IsBlankOnLine(text[line_end])) ++line_end;
    if ((line_start == 0 || IsLineBreak(text[line_start - 1])) &&
        (line_end == text.size() || IsLineBreak(text[line_end]))) {
      from = line_start;
      to = AfterLineBreak(text, line_end);
    }
    text.erase(from, to - from);
  }
}

// Removes the last line whose trimmed text is the root's end tag (a..z case ignored).
void RemoveRootEndLine(std::string& text, std::string_view root_end) {
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t start = end;
    while (start > 0 && !IsLineBreak(text[start - 1])) --start;
    if (AsciiSameText(Trim(std::string_view(text).substr(start, end - start)), root_end)) {
      text.erase(start, AfterLineBreak(text, end) - start);
      return;
    }
    // Step over the line break before the line (CR LF counts as one).
    end = start;
    if (end > 0 && text[end - 1] == '\n') --end;
    if (end > 0 && text[end - 1] == '\r') --end;
  }
}

// The readers know neither declarations nor comments: both are cut before parsing. Values
// are escaped, so their text never holds "<?" or "<!--". Root and table elements carry no
// text of their own, so trimming the whole text loses nothing.
std::string WithoutPrologAndComments(std::string text) {
  for (const auto& [open, close] : {std::pair{"<?", "?>"}, std::pair{"<!--", "-->"}}) {
    std::size_t at = 0;
    while ((at = text.find(open, at)) != std::string::npos) {
      const std::size_t end = text.find(close, at);
      text.erase(at, end == std::string::npos ? std::string::npos
                                              : end + std::string_view(close).size() - at);
    }
  }
  // The tolerant reader finds no first element in a text that starts with blanks.
  return std::string(Trim(text));
}

// Children of node whose element name is name (a..z case ignored); an empty name takes all.
std::vector<TXMLNode*> ChildrenNamed(const TXMLNode* node, std::string_view name) {
  std::vector<TXMLNode*> found;
  if (node == nullptr) return found;
  for (int i = 0; i < node->ChildCount(); ++i) {
    TXMLNode* const child = node->Child(i);
    if (name.empty() || AsciiSameText(child->text, name)) found.push_back(child);
  }
  return found;
}

// Step 2 of a load: the elements named table under every top-level element.
std::vector<TXMLNode*> FindTables(const TXMLNode* root, std::string_view table) {
  std::vector<TXMLNode*> found;
  for (const TXMLNode* const top : ChildrenNamed(root, {})) {
    const std::string_view name = Trim(table);
    for (TXMLNode* const node : ChildrenNamed(top, name)) found.push_back(node);
  }
  return found;
}

// The value text of an element: its first child's text, empty without children.
std::string ElementValue(const TXMLNode* element) {
  const TXMLNode* const first = element->Child(0);
  return first == nullptr ? std::string() : first->text;
}

bool IsStringType(TFieldType t) {
  return t == ftString || t == ftFixedChar || t == ftWideString || t == ftFixedWideChar;
}
bool IsFloatType(TFieldType t) { return t == ftFloat || t == ftCurrency; }
bool IsDecimalType(TFieldType t) { return t == ftBCD || t == ftFMTBcd; }

// NUMERIC and DECIMAL: their exact text under this type, "DECIMAL(precision,scale)" or,
// without a known precision, "DECIMAL". A reader that does not know the word takes the
// column as text of 255 characters, which holds it too.
constexpr std::string_view kDecimalType = "DECIMAL";

// "DECIMAL", "DECIMAL(p,s)": precision and scale, 0 where not given; false for other types.
bool ReadDecimalType(std::string_view type, int& precision, int& scale) {
  if (!type.starts_with(kDecimalType)) return false;
  std::string_view rest = Trim(type.substr(kDecimalType.size()));
  precision = scale = 0;
  if (rest.empty()) return true;
  if (!rest.starts_with('(') || !rest.ends_with(')')) return false;
  rest = rest.substr(1, rest.size() - 2);
  const std::size_t comma = rest.find(',');
  if (comma == std::string_view::npos) return false;
  precision = StrToIntDef(Trim(rest.substr(0, comma)), -1);
  scale = StrToIntDef(Trim(rest.substr(comma + 1)), -1);
  return precision >= 0 && scale >= 0;
}

// A decimal's exact text as the writer gives it; FLOAT values of other files are not.
bool IsPlainDecimal(std::string_view text) {
  TBcd bcd;
  return TryStrToBcd(text, '.', bcd);
}

// A field definition from a METADATA type text.
void AddDefFromType(TFieldDefs& defs, const std::string& name, std::string type) {
  type = AsciiUpper(type);
  TFieldType kind = ftString;
  int size = 255;
  const std::size_t open = type.find('(');
  const std::size_t equal = type.find('=');
  int precision = 0;
  if (int scale = 0; ReadDecimalType(type, precision, scale)) {
    defs.Add(name, ftFMTBcd, scale).Precision = precision;
    return;
  }
  if (type.find("STRING") != std::string::npos &&
      (open != std::string::npos || equal != std::string::npos)) {
    const std::size_t from = open != std::string::npos ? open + 1 : equal + 1;
    const std::size_t close = open != std::string::npos ? type.find(')', from) : std::string::npos;
    size = StrToIntDef(Trim(std::string_view(type).substr(
                           from, close == std::string::npos ? std::string::npos : close - from)),
                       20);
    if (size < 0) size = 20;
  } else if (type == "MEMO") {
    kind = ftMemo;
    size = 0;
  } else if (type == "FLOAT" || type == "INTEGER" || type == "INT64" || type == "DATE" ||
             type == "TIME" || type == "DATETIME") {
    kind = type == "FLOAT"     ? ftFloat
           : type == "INTEGER" ? ftInteger
           : type == "INT64"   ? ftLargeint
           : type == "DATE"    ? ftDate
           : type == "TIME"    ? ftTime
                               : ftDateTime;
    size = 0;
  }
  defs.Add(name, kind, size);
}

}  // namespace

std::string TZULMemTable::DateToXML(TDateTime value) const {
  TFormatSettings fs = FormatSettings();
  fs.DateSeparator = '/';
  fs.TimeSeparator = ':';
  return FormatDateTime(DateFormat, value, fs);
}

std::string TZULMemTable::TimeToXML(TDateTime value) const {
  TFormatSettings fs = FormatSettings();
  fs.DateSeparator = '/';
  fs.TimeSeparator = ':';
  return FormatDateTime(TimeFormat, value, fs);
}

std::string TZULMemTable::DateTimeToXML(TDateTime value) const {
  TFormatSettings fs = FormatSettings();
  fs.DateSeparator = '/';
  fs.TimeSeparator = ':';
  return FormatDateTime(DateTimeFormat, value, fs);
}

TDateTime TZULMemTable::XMLToDate(std::string_view text) const {
  return StrToDateWithFormat(text, DateFormat);
}
TDateTime TZULMemTable::XMLToTime(std::string_view text) const {
  return StrToDateWithFormat(text, TimeFormat);
}
TDateTime TZULMemTable::XMLToDateTime(std::string_view text) const {
  return StrToDateWithFormat(text, DateTimeFormat);
}

std::string TZULMemTable::FloatToXML(double value) {
  TFormatSettings fs = FormatSettings();
  fs.DecimalSeparator = '.';
  return FloatToStr(value, fs);
}

double TZULMemTable::XMLToFloat(std::string_view text) {
  std::string local(text);
  for (char& c : local)
    if (c == '.') c = FormatSettings().DecimalSeparator;
  return StrToFloat(local);
}

std::string TZULMemTable::StrToXML(std::string_view text, bool do_encoding) const {
  if (text.empty()) return {};
  std::string out(text);
  ReplaceAll(out, "&", "&amp;");
  ReplaceAll(out, ">", "&gt;");
  ReplaceAll(out, "<", "&lt;");
  if (!(Encoding == "UTF-8" && do_encoding)) out = AnsiToUtf8(Utf8ToAnsi(out));
  return out;
}

std::string TZULMemTable::XMLToStr(std::string_view text) const {
  std::string out(text);
  // "&amp;" last, so that an escaped "&lt;" comes back as written.
  ReplaceAll(out, "&gt;", ">");
  ReplaceAll(out, "&lt;", "<");
  ReplaceAll(out, "&amp;", "&");
  if (Encoding != "UTF-8") out = AnsiToUtf8(Utf8ToAnsi(out));
  return out;
}

std::string TZULMemTable::FldTypeToXML(const TField& field) const {
  const TFieldType t = field.DataType();
  if (IsStringType(t)) {
    const std::string size = std::to_string(field.Size());
    return xml_version_ >= 2 ? "STRING(" + size + ")" : "STRING=" + size;
  }
  switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftAutoInc: return "INTEGER";
    case ftFloat:
    case ftCurrency: return "FLOAT";
    case ftBCD:
    case ftFMTBcd:
      return field.Precision > 0
                 ? std::string(kDecimalType) + "(" + std::to_string(field.Precision) + "," +
                       std::to_string(std::max(field.Size(), 0)) + ")"
                 : std::string(kDecimalType);
    case ftDate: return "DATE";
    case ftTime: return "TIME";
    case ftDateTime: return "DATETIME";
    case ftBlob:
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo: return "MEMO";
    case ftLargeint: return "INT64";
    default: return "UNKOWN";
  }
}

void TZULMemTable::SaveToXML(const std::string& file_name) {
  const TControlsDisabled controls(*this);
  // What the file holds besides this table stays byte for byte (line breaks in values too).
  std::string kept;
  std::vector<std::string> lines;
  // A file keeps the encoding its prolog names (XML's default UTF-8 without one), so that
  // the text of its other tables never changes.
  std::string encoding = Encoding;
  if (std::filesystem::exists(file_name)) {
    kept = ReadFileText(file_name);
    encoding = NamedEncoding(kept).value_or("UTF-8");
    RemoveTableElements(kept, TableName);
    RemoveRootEndLine(kept, "</" + RootNode + ">");
    if (!kept.empty() && !IsLineBreak(kept.back())) kept += "\r\n";
  } else {
    lines.push_back("<?xml version=\"1.0\" encoding=\"" + Encoding + "\"?>");
    if (!Trim(Comments).empty()) lines.push_back("<!-- " + Comments + "  -->");
    lines.push_back("<" + RootNode + ">");
    if (xml_version_ >= 2) {
      lines.insert(lines.end(), {"<FILEVERSION>", "<VERSION>1.0</VERSION>", "</FILEVERSION>"});
    }
  }
  std::vector<TField*> visible;
  for (TField* const field : Fields())
    if (field->Visible) visible.push_back(field);
  const auto element = [this](const TField* f) {
    return UseDisplayLabel ? f->DisplayLabel() : f->FieldName();
  };
  lines.push_back(" <" + TableName + ">");
  lines.push_back(" <METADATA>");
  for (const TField* const field : visible) {
    const std::string name = element(field);
    lines.push_back("  <" + name + ">" + FldTypeToXML(*field) + "</" + name + ">");
  }
  lines.push_back(" </METADATA>");
  if (xml_version_ >= 2) lines.push_back(" <ROWSET>");
  if (Active()) {
    for (First(); !Eof(); Next()) {
      lines.push_back("  <ROW>");
      for (const TField* const field : visible) {
        const std::string name = element(field);
        lines.push_back("   <" + name + ">" + ValueToXML(*field) + "</" + name + ">");
      }
      lines.push_back("  </ROW>");
    }
  }
  if (xml_version_ >= 2) lines.push_back(" </ROWSET>");
  lines.push_back("</" + TableName + ">");
  lines.push_back("</" + RootNode + ">");
  std::string out = std::move(kept);
  for (const std::string& line : lines) out += line + "\r\n";
  // The bytes follow the prolog: UTF-8 for "UTF-8", else the 8-bit code page, which must
  // hold every character.
  if (encoding != "UTF-8") {
    std::string bytes = Utf8ToAnsi(out);
    if (AnsiToUtf8(bytes) != out) {
      throw CreateResFmt<EDatabaseError>(
          "Table %s cannot be saved into %s: the file's encoding %s cannot hold every character "
          "of the text",
          {TableName, file_name, encoding});
    }
    out = std::move(bytes);
  }
  WriteFileAtomically(file_name, out);
}

std::string TZULMemTable::ValueToXML(const TField& field) const {
  if (field.IsNull()) return {};
  const TFieldType t = field.DataType();
  if (IsFloatType(t)) return FloatToXML(field.AsFloat());
  if (IsDecimalType(t)) {
    // The exact fields hold their plain text with '.'.
    const Variant value = field.Value();
    return value.IsDecimal() || value.IsString() ? value.RawString() : FloatToXML(field.AsFloat());
  }
  if (t == ftDate || t == ftTime || t == ftDateTime) {
    const TDateTime value = field.AsDateTime();
    if (value == 0) return {};
    return t == ftDate ? DateToXML(value) : t == ftTime ? TimeToXML(value) : DateTimeToXML(value);
  }
  const std::string text = field.AsString();
  // Bytes that are no text (a blob's) would be changed on the way, or make the reader take
  // the whole file for the 8-bit code page and change every other value.
  if (!IsValidUtf8(text)) {
    throw CreateResFmt<EDatabaseError>(
        "Field '%s' holds a value that is not UTF-8 text, which the XML file cannot hold",
        {field.FieldName()});
  }
  if (IsStringType(t)) return StrToXML(text, field.Tag == 0);
  return field.Tag != 0 ? text : StrToXML(text, true);
}

void TZULMemTable::LoadFromXML(const std::string& file_name) {
  LoadXML(ReadFileText(file_name), true, true);
}

void TZULMemTable::LoadFromXML(const TStringList& lines) { LoadXML(lines.Text(), false, false); }

bool TZULMemTable::TableExists(const std::string& file_name, std::string_view table_name) {
  const std::unique_ptr<TXMLNode> root =
      xml::ParseXMLText(WithoutPrologAndComments(ReadFileText(file_name)), false);
  return root != nullptr && !FindTables(root.get(), table_name).empty();
}

void TZULMemTable::LoadXML(std::string_view text, bool strict, bool read_encoding) {
  const TControlsDisabled controls(*this);
  const std::unique_ptr<TXMLNode> root =
      xml::ParseXMLText(WithoutPrologAndComments(std::string(text)), strict);
  const std::vector<TXMLNode*> tables = FindTables(root.get(), TableName);
  if (tables.empty())
    throw CreateResFmt<EDatabaseError>("Table %s is not in XML file!", {TableName});
  if (read_encoding) {
    if (std::optional<std::string> named = NamedEncoding(text)) Encoding = std::move(*named);
  }
  if (LoadMetadata) {
    std::vector<TXMLNode*> metadata;
    for (const TXMLNode* const table : tables)
      for (TXMLNode* const node : ChildrenNamed(table, "METADATA")) metadata.push_back(node);
    if (metadata.empty())
      throw CreateResFmt<EDatabaseError>("No metadata available for table %s!", {TableName});
    for (const TXMLNode* const block : metadata) {
      for (const TXMLNode* const element : ChildrenNamed(block, {})) {
        const std::string type = ElementValue(element);
        if (element->text.empty() || type.empty()) continue;
        if (FieldDefs().IndexOf(element->text) >= 0) continue;
        AddDefFromType(FieldDefs(), element->text, type);
        CreateExactField(FieldDefs()[FieldDefs().Count() - 1], this);
      }
    }
  }
  Open();
  const TXMLNode* rows_parent = tables.front();
  if (xml_version_ >= 2) {
    const std::vector<TXMLNode*> sets = ChildrenNamed(rows_parent, "ROWSET");
    if (sets.empty())
      throw CreateResFmt<EDatabaseError>("No rows available for table %s!", {TableName});
    rows_parent = sets.front();
  }
  // The strict reader decodes entities already; the tolerant one leaves them to XMLToStr.
  const bool decode = !strict;
  for (const TXMLNode* const row : ChildrenNamed(rows_parent, "ROW")) {
    Append();
    try {
      for (const TXMLNode* const element : ChildrenNamed(row, {})) {
        TField* const field = FindField(element->text);
        if (field == nullptr) continue;
        const std::string value = ElementValue(element);
        const TFieldType t = field->DataType();
        if (value.empty())
          field->Clear();
        else if (IsFloatType(t) || (IsDecimalType(t) && !IsPlainDecimal(value)))
          field->SetAsFloat(XMLToFloat(value));
        else if (IsDecimalType(t))
          field->SetAsString(value);
        else if (t == ftDate)
          field->SetAsDateTime(XMLToDate(value));
        else if (t == ftTime)
          field->SetAsDateTime(XMLToTime(value));
        else if (t == ftDateTime)
          field->SetAsDateTime(XMLToDateTime(value));
        else if (decode)
          field->SetAsString(XMLToStr(value));
        else
          field->SetAsString(Encoding == "UTF-8" ? value : AnsiToUtf8(Utf8ToAnsi(value)));
      }
      Post();
    } catch (const std::exception&) {
      Cancel();
      throw;
    }
  }
}

}  // namespace imp
