#include "export/FieldSpec.h"

#include <cmath>
#include <exception>
#include <span>

#include "common/Settings.h"
#include "rtl/Clock.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "rtl/data/DataSet.h"

namespace imp {

namespace {

// A floating value below this magnitude is an empty date.
constexpr double kZeroDate = 0.00000001;

void AppendUtf8(std::string& out, char16_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string CharText(char16_t c) {
  std::string text;
  AppendUtf8(text, c);
  return text;
}

std::size_t CodePointCount(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

// A value's line breaks become blanks (one each, so widths hold): a record stays one line.
void BlankLineBreaks(std::string& text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
}

// An unquoted separated value loses its separators to blanks: a field stays one field.
void BlankSeparators(std::string& text, char16_t separator) {
  const std::string mark = CharText(separator);
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
    text.replace(at, mark.size(), " ");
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

}  // namespace

std::string TFieldSpecFormatter::ExpandTemplate(std::string_view text, const TConstArray& values,
                                                const TDataSet* data_set) const {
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
      result += FormatFieldSpec(text.substr(i + 1, close - i - 1), values, data_set);
      i = close + 1;
    }
  }
  return result;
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
    if (IsDateLetter(spec.front())) return DateSpec(spec, values);
    return ValueSpec(spec, values);
  } catch (const std::exception& e) {
    const std::string head = named != nullptr ? "Error converting \"" + spec + "\" on field \"" +
                                                    named->FieldName() + "\"!"
                                              : "Error converting \"" + spec + "\"!";
    throw Exception(head + "\n\r" + e.what());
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
  if (Separated()) AppendUtf8(result, Separator);
  WriteGeneratorValue(key, std::int64_t{value} + 1);
  return result;
}

// letter format (now) or letter index ":" format (the row's value; a zero date is empty).
std::string TFieldSpecFormatter::DateSpec(std::string_view spec, const TConstArray& values) const {
  const std::size_t colon = spec.find(':');
  std::string text;
  if (colon == std::string_view::npos) {
    text = FormatDateTime(spec.substr(1), Now());
  } else {
    const int index = StrToIntDef(spec.substr(1, colon - 1), 0);
    if (index < 0 || static_cast<std::size_t>(index) >= values.size())
      throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    const Variant& value = values[static_cast<std::size_t>(index)];
    const std::string_view format = spec.substr(colon + 1);
    if (value.IsFloat() && std::fabs(value.AsDouble()) < kZeroDate) {
      if (Separated()) return CharText(Separator);
      // Blanks as wide as a date would be, so the record keeps its width.
      return std::string(CodePointCount(FormatDateTime(format, 0)), ' ');
    }
    text = FormatDateTime(format, value.IsFloat() ? value.AsDouble() : Now());
  }
  BlankLineBreaks(text);
  if (!Separated()) return text;
  BlankSeparators(text, Separator);
  std::string result = Trim(text);
  AppendUtf8(result, Separator);
  return result;
}

// letter index ":" rest, formatted as "%" index ":" rest letter over the whole row.
std::string TFieldSpecFormatter::ValueSpec(std::string_view spec, const TConstArray& values) const {
  if (spec.find(':') == std::string_view::npos)
    throw Exception("Index not defined for " + std::string(spec));
  const char letter = spec.front();
  std::string text = Format("%" + std::string(spec.substr(1)) + letter,
                            std::span<const Variant>(values.data(), values.size()));
  BlankLineBreaks(text);
  if (!Separated()) {
    // Upper-case letters pad with zeros; they stand before a sign ("00-42").
    if (letter < 'a' || letter > 'z')
      for (std::size_t i = 0; i + 1 < text.size() && text[i] == ' '; ++i) text[i] = '0';
    return text;
  }
  std::string result;
  if (StringDelimiter != 0 && (letter == 'S' || letter == 's')) {
    if (StringDelimiter == u'"') {
      std::string doubled;
      for (const char c : text) {
        doubled += c;
        if (c == '"') doubled += '"';
      }
      text = std::move(doubled);
    }
    AppendUtf8(result, StringDelimiter);
    result += Trim(text);
    AppendUtf8(result, StringDelimiter);
  } else {
    BlankSeparators(text, Separator);
    result = Trim(text);
  }
  AppendUtf8(result, Separator);
  return result;
}

}  // namespace imp
