#include "export/FieldSpec.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <span>

#include "common/Settings.h"
#include "rtl/Clock.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/ResFmt.h"
#include "rtl/StrUtils.h"
#include "rtl/Utf8.h"
#include "rtl/data/DataSet.h"

namespace imp {

namespace {

// A floating value below this magnitude is an empty date.
constexpr double kZeroDate = 0.00000001;

// A value's line breaks become blanks (one each, so widths hold): a record stays one line.
void BlankLineBreaks(std::string& text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
}

// A fixed record's control characters become blanks the same way: it stays one line of
// plain text.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

void BlankControls(std::string& text, std::size_t from = 0) {
  for (std::size_t i = from; i < text.size(); ++i)
    if (IsControl(text[i])) text[i] = ' ';
}

// An unquoted separated text loses its separators to blanks: a field stays one field.
void BlankSeparators(std::string& text, char16_t separator) {
  const std::string mark = utf8::Encode(separator);
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
    text.replace(at, mark.size(), " ");
}

// The field whose value a resolved spec formats: the one named, else the one at its index.
const TField* SpecField(const std::string& spec, const TField* named, const TDataSet* data_set) {
  if (named != nullptr || data_set == nullptr) return named;
  const std::size_t colon = spec.find(':');
  if (colon == std::string::npos) return nullptr;
  const int index = StrToIntDef(std::string_view(spec).substr(1, colon - 1), -1);
  if (index < 0 || index >= data_set->FieldCount()) return nullptr;
  return data_set->Fields()[static_cast<std::size_t>(index)];
}

// A spec's failure as users see it: the spec, the field it named, then the failure.
Exception ConversionError(const std::string& spec, const TField* named, const std::exception& e) {
  const std::string head = named != nullptr ? "Error converting \"" + spec + "\" on field \"" +
                                                  named->FieldName() + "\"!"
                                            : "Error converting \"" + spec + "\"!";
  return Exception(head + "\n\r" + e.what());
}

// An exact decimal slot's text as days since 30 December 1899.
double DecimalDays(const Variant& value) {
  return StrToFloat(value.RawString(), PointFormatSettings());
}

bool IsDateLetter(char c) { return c == 'K' || c == 'T' || c == 'k' || c == 't'; }

// A spec may name its field where the index belongs ("sNAME:-40"): the name is replaced
// by the field's index. Answers the field so named, or nullptr.
const TField* ResolveFieldName(std::string& spec, const TDataSet* data_set) {
  const std::size_t colon = spec.find(':');
  if (data_set == nullptr || colon == std::string::npos) return nullptr;
  const std::string ref = spec.substr(1, colon - 1);
  if (StrToIntDef(ref, -1) >= 0) return nullptr;
  const TField* field = data_set->FindField(ref);
  if (field == nullptr) throw Exception("Could not find field!");
  spec.replace(1, ref.size(), std::to_string(field->Index()));
  return field;
}

// The widest plain spec formatted without Format; wider ones take the general road.
constexpr int kPlainLimit = 255;

int PlainNumber(std::string_view text, std::size_t& pos) {
  int n = 0;
  const std::size_t start = pos;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 4)
    n = n * 10 + (text[pos++] - '0');
  return pos == start ? -1 : n;
}

// Fills the plain form of a resolved value spec ("s3:-40.40"), when it has one.
void ParsePlain(TCompiledTemplate::TPiece& piece) {
  const std::string_view spec = piece.Text;
  const char letter = static_cast<char>(spec.front() | 0x20);
  if (letter != 's' && letter != 'd') return;
  std::size_t pos = 1;
  const int index = PlainNumber(spec, pos);
  if (index < 0 || pos >= spec.size() || spec[pos] != ':') return;
  ++pos;
  bool left = false;
  if (pos < spec.size() && spec[pos] == '-') {
    left = true;
    ++pos;
  }
  const int width = PlainNumber(spec, pos);
  int precision = -1;
  if (pos < spec.size() && spec[pos] == '.') {
    ++pos;
    precision = std::max(PlainNumber(spec, pos), 0);
  }
  if (pos != spec.size() || width > kPlainLimit || precision > kPlainLimit) return;
  piece.Index = index;
  piece.Left = left;
  piece.Width = width;
  piece.Precision = precision;
}

// Format's text for a plain spec whose value has the letter's kind; false otherwise.
bool PlainText(const TCompiledTemplate::TPiece& piece, const TConstArray& values,
               std::string& text) {
  const auto index = static_cast<std::size_t>(piece.Index);
  if (index >= values.size() || values.IsDecimal(index)) return false;
  const Variant& value = values[index];
  std::size_t length = 0;
  if ((piece.Text.front() | 0x20) == 's') {
    if (!value.IsString()) return false;
    const std::string& s = value.RawString();
    text = piece.Precision >= 0 ? utf8::Head(s, static_cast<std::size_t>(piece.Precision)) : s;
    length = utf8::Length(text);
  } else {
    if (!value.IsOrdinal() || value.VarType() == varBoolean || value.VarType() == varUInt64)
      return false;
    const std::int64_t v = value.RawInt();
    std::uint64_t magnitude =
        v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    char digits[24];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    text.clear();
    if (v < 0) text += '-';
    if (piece.Precision > n) text.append(static_cast<std::size_t>(piece.Precision - n), '0');
    while (n > 0) text += digits[--n];
    length = text.size();
  }
  if (piece.Width > 0 && static_cast<std::size_t>(piece.Width) > length) {
    const std::size_t pad = static_cast<std::size_t>(piece.Width) - length;
    if (piece.Left) {
      text.append(pad, ' ');
    } else {
      text.insert(0, pad, ' ');
    }
  }
  return true;
}

// PlainText of an "s" spec, its control characters blanked, appended to out in one pass; false
// when the value is not text.
bool AppendPlainText(const TCompiledTemplate::TPiece& piece, const TConstArray& values,
                     std::string& out) {
  const auto index = static_cast<std::size_t>(piece.Index);
  if (index >= values.size() || values.IsDecimal(index)) return false;
  const Variant& value = values[index];
  if (!value.IsString()) return false;
  const std::string& s = value.RawString();
  // The bytes of the first Precision characters, and how many characters they hold.
  std::size_t end = s.size();
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (utf8::IsContinuation(s[i])) continue;
    if (piece.Precision >= 0 && chars == static_cast<std::size_t>(piece.Precision)) {
      end = i;
      break;
    }
    ++chars;
  }
  const std::size_t pad = piece.Width > 0 && static_cast<std::size_t>(piece.Width) > chars
                              ? static_cast<std::size_t>(piece.Width) - chars
                              : 0;
  if (!piece.Left) out.append(pad, ' ');
  const std::size_t from = out.size();
  out.append(s, 0, end);
  BlankControls(out, from);
  if (piece.Left) out.append(pad, ' ');
  return true;
}

}  // namespace

std::string TFieldSpecFormatter::ExpandTemplate(
    std::string_view text, const TConstArray& values, const TDataSet* data_set,
    std::vector<std::pair<std::size_t, std::size_t>>* spec_ranges) const {
  std::string result;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '[') {
      result += text[i++];
    } else if (i + 1 < text.size() && text[i + 1] == '[') {
      result += '[';
      i += 2;
    } else {
      const std::size_t close = text.find(']', i + 1);
      if (close == std::string_view::npos) break;
      const std::size_t from = result.size();
      result += FormatFieldSpec(text.substr(i + 1, close - i - 1), values, data_set);
      if (spec_ranges != nullptr) spec_ranges->emplace_back(from, result.size());
      i = close + 1;
    }
  }
  return result;
}

TCompiledTemplate TFieldSpecFormatter::Compile(std::string_view text, const TDataSet* data_set) {
  TCompiledTemplate compiled;
  compiled.DataSet = data_set;
  std::string literal;
  const auto flush = [&] {
    if (literal.empty()) return;
    compiled.Pieces.push_back({std::move(literal), false, false, nullptr, {}});
    literal.clear();
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '[') {
      literal += text[i++];
    } else if (i + 1 < text.size() && text[i + 1] == '[') {
      literal += '[';
      i += 2;
    } else {
      const std::size_t close = text.find(']', i + 1);
      if (close == std::string_view::npos) break;
      flush();
      TCompiledTemplate::TPiece piece{
          std::string(text.substr(i + 1, close - i - 1)), true, false, nullptr, {}};
      if (!piece.Text.empty()) {
        try {
          if (piece.Text.front() == '+') {
            piece.Raw = true;
          } else {
            piece.Named = ResolveFieldName(piece.Text, data_set);
            if (!IsDateLetter(piece.Text.front())) {
              piece.Format = "%" + piece.Text.substr(1) + piece.Text.front();
              ParsePlain(piece);
            }
          }
        } catch (const std::exception&) {
          piece.Text = std::string(text.substr(i + 1, close - i - 1));
          piece.Raw = true;
        }
      }
      compiled.Pieces.push_back(std::move(piece));
      i = close + 1;
    }
  }
  flush();
  return compiled;
}

void TFieldSpecFormatter::Expand(const TCompiledTemplate& compiled, const TConstArray& values,
                                 std::string& out) const {
  out.clear();
  for (const TCompiledTemplate::TPiece& piece : compiled.Pieces) {
    if (!piece.Spec) {
      out += piece.Text;
    } else if (piece.Text.empty()) {
      continue;
    } else if (piece.Raw) {
      out += FormatFieldSpec(piece.Text, values, compiled.DataSet);
    } else if (piece.Index >= 0 && !Separated() && piece.Text.front() == 's' &&
               AppendPlainText(piece, values, out)) {
      continue;
    } else if (piece.Index >= 0 && PlainText(piece, values, text_)) {
      // Lower-case letters in fixed rendering keep the text but for its control characters.
      const char letter = piece.Text.front();
      if (!Separated() && letter >= 'a' && letter <= 'z') {
        BlankControls(text_);
        out += text_;
      } else {
        try {
          out += ValueText(letter, text_, {piece.Text, piece.Named, compiled.DataSet});
        } catch (const std::exception& e) {
          throw ConversionError(piece.Text, piece.Named, e);
        }
      }
    } else {
      out += ResolvedSpec(piece.Text, {piece.Text, piece.Named, compiled.DataSet}, piece.Format,
                          values);
    }
  }
}

std::string TFieldSpecFormatter::FormatFieldSpec(std::string_view spec_text,
                                                 const TConstArray& values,
                                                 const TDataSet* data_set) const {
  if (spec_text.empty()) return {};
  std::string spec(spec_text);
  const TField* named = nullptr;
  try {
    if (spec.front() == '+') return CounterSpec(spec);
    named = ResolveFieldName(spec, data_set);
  } catch (const std::exception& e) {
    throw Exception("Error converting \"" + spec + "\"!\n\r" + e.what());
  }
  const std::string format =
      IsDateLetter(spec.front()) ? std::string() : "%" + spec.substr(1) + spec.front();
  return ResolvedSpec(spec, {spec, named, data_set}, format, values);
}

// A spec whose field name is resolved: a date spec, or a value spec with its format.
std::string TFieldSpecFormatter::ResolvedSpec(const std::string& spec, const TSpecOrigin& origin,
                                              const std::string& format,
                                              const TConstArray& values) const {
  try {
    if (IsDateLetter(spec.front())) return DateSpec(spec, values, origin);
    if (spec.find(':') == std::string::npos) throw Exception("Index not defined for " + spec);
    return ValueText(
        spec.front(),
        FormatWithDecimals(format, std::span<const Variant>(values.data(), values.size()),
                           values.Decimals),
        origin);
  } catch (const std::exception& e) {
    throw ConversionError(spec, origin.Named, e);
  }
}

int TFieldSpecFormatter::ReadGeneratorValue(std::string_view key) const {
  return ReadIniValue(TIniValueKind::Integer, ScriptName, key, "", "1").AsInteger();
}

void TFieldSpecFormatter::WriteGeneratorValue(std::string_view key, std::int64_t value) const {
  WriteIniValue(TIniValueKind::Integer, ScriptName, key, "", Variant(value));
}

// "+" [key ":"] rest: the counter (key GENERATOR_ID when none is given) formatted as
// "%" rest "d", then stored increased by one.
std::string TFieldSpecFormatter::CounterSpec(std::string_view spec) const {
  const std::size_t colon = spec.find(':');
  const bool keyed = colon != std::string_view::npos;
  const std::string_view key = keyed ? spec.substr(1, colon - 1) : "GENERATOR_ID";
  const std::string_view rest = spec.substr(keyed ? colon + 1 : 1);
  const int value = ReadGeneratorValue(key);
  std::string result = Format("%" + std::string(rest) + "d", {Variant(value)});
  if (Separated()) utf8::Append(result, Separator);
  WriteGeneratorValue(key, std::int64_t{value} + 1);
  return result;
}

// letter format (now) or letter index ":" format (the row's value; a zero date is empty).
std::string TFieldSpecFormatter::DateSpec(std::string_view spec, const TConstArray& values,
                                          const TSpecOrigin& origin) const {
  const std::size_t colon = spec.find(':');
  std::string text;
  if (colon == std::string_view::npos) {
    text = FormatDateTime(spec.substr(1), Now());
  } else {
    const int index = StrToIntDef(spec.substr(1, colon - 1), 0);
    if (index < 0 || static_cast<std::size_t>(index) >= values.size())
      throw CreateResFmt<EListError>("List index out of bounds (%d)", {index});
    const Variant& value = values[static_cast<std::size_t>(index)];
    const std::string_view format = spec.substr(colon + 1);
    // A date is a double: an exact decimal read as a date goes through one.
    const bool number = value.IsFloat() || values.IsDecimal(static_cast<std::size_t>(index));
    const double when = !number ? 0 : value.IsFloat() ? value.AsDouble() : DecimalDays(value);
    if (number && std::fabs(when) < kZeroDate) {
      if (Separated()) return utf8::Encode(Separator);
      // Blanks as wide as a date would be, so the record keeps its width.
      return std::string(utf8::Length(FormatDateTime(format, 0)), ' ');
    }
    text = FormatDateTime(format, number ? when : Now());
  }
  if (!Separated()) {
    BlankControls(text);
    return text;
  }
  BlankLineBreaks(text);
  std::string result = Trim(text);
  RefuseSeparator(result, origin);
  utf8::Append(result, Separator);
  return result;
}

// A value spec's text as its format "%" index ":" rest letter over the whole row gave it,
// rendered fixed or separated.
std::string TFieldSpecFormatter::ValueText(char letter, std::string text,
                                           const TSpecOrigin& origin) const {
  if (!Separated()) {
    BlankControls(text);
    // Upper-case letters pad with zeros; they stand before a sign ("00-42").
    if (letter < 'a' || letter > 'z')
      for (std::size_t i = 0; i + 1 < text.size() && text[i] == ' '; ++i) text[i] = '0';
    return text;
  }
  BlankLineBreaks(text);
  std::string result;
  const bool is_text = letter == 'S' || letter == 's';
  if (StringDelimiter != 0 && is_text) {
    utf8::Append(result, StringDelimiter);
    result += Trim(DoubleDelimiters(text, origin));
    utf8::Append(result, StringDelimiter);
  } else {
    if (is_text) BlankSeparators(text, Separator);
    result = Trim(text);
    // A blank cannot stand for a blank separator: such text stops the line as a number does.
    RefuseSeparator(result, origin);
  }
  utf8::Append(result, Separator);
  return result;
}

// A number or date is never changed to keep its field whole, nor text whose separators the
// blank cannot replace: one whose bytes hold the separator's cannot be written unquoted.
void TFieldSpecFormatter::RefuseSeparator(std::string_view text, const TSpecOrigin& origin) const {
  const TLineBytes& line_bytes = LineBytes();
  const std::string mark = line_bytes.MarkBytes(Separator);
  bytes_.clear();
  line_bytes.Append(text, bytes_);
  if (bytes_.find(mark) != std::string::npos)
    RaiseMarkInValue(text, origin, "separator", Separator, mark);
}

// Every character written as the delimiter's byte is doubled inside the quotes, whatever
// character it is.
std::string TFieldSpecFormatter::DoubleDelimiters(std::string_view text,
                                                  const TSpecOrigin& origin) const {
  const TLineBytes& line_bytes = LineBytes();
  const std::string mark = line_bytes.MarkBytes(StringDelimiter);
  bytes_.clear();
  line_bytes.Append(text, bytes_);
  if (bytes_.find(mark) == std::string::npos) return std::string(text);
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    (void)utf8::Decode(text, pos, utf8::TDecode::Strict);
    const std::string_view character = text.substr(start, pos - start);
    bytes_.clear();
    line_bytes.Append(character, bytes_);
    out += character;
    if (bytes_ == mark) {
      out += character;
    } else if (bytes_.find(mark) != std::string::npos) {
      // Two bytes of one character (beyond U+FFFF in the table) cannot be doubled alone.
      RaiseMarkInValue(text, origin, "string delimiter", StringDelimiter, mark);
    }
  }
  return out;
}

// "The value ... of field ... holds the separator ..."; where the value holds the mark's
// byte through another character, the byte is named.
void TFieldSpecFormatter::RaiseMarkInValue(std::string_view text, const TSpecOrigin& origin,
                                           std::string_view role, char16_t mark,
                                           const std::string& mark_bytes) const {
  const TField* field = SpecField(origin.Spec, origin.Named, origin.DataSet);
  const std::string own = utf8::Encode(mark);
  const std::string shown = mark < u' ' ? "#" + std::to_string(mark) : own;
  std::string message = "The value \"" + std::string(text) + "\"" +
                        (field != nullptr ? " of field \"" + field->FieldName() + "\"" : "") +
                        " holds the " + std::string(role) + " \"" + shown + "\"";
  if (text.find(own) == std::string_view::npos && mark_bytes.size() == 1)
    message += " (byte " + std::to_string(static_cast<unsigned char>(mark_bytes[0])) +
               " of the output file)";
  throw Exception(message);
}

const TLineBytes& TFieldSpecFormatter::LineBytes() const {
  std::u16string marks;
  for (const char16_t mark : {Separator, StringDelimiter})
    if (mark != 0) marks += mark;
  if (line_bytes_.Form() != Form || line_bytes_.Marks() != marks)
    line_bytes_ = TLineBytes(Form, marks);
  return line_bytes_;
}

}  // namespace imp
