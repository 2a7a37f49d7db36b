#include "common/IniFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "rtl/AsciiCase.h"
#include "rtl/CodePage.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/Paths.h"
#include "rtl/ResFmt.h"
#include "rtl/Utf8.h"

namespace imp {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
  return s;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec) && !ec) return {};
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in || std::filesystem::is_directory(path, ec)) {
    const int err = errno != 0 ? errno : EISDIR;
    throw EFOpenError("Cannot open file \"" + path.string() + "\". " + std::strerror(err));
  }
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    throw EFOpenError("Cannot open file \"" + path.string() + "\". " + std::strerror(EIO));
  }
  return text;
}

// The file's bytes as UTF-8 text. UTF-16 by its byte-order mark (what Windows editors save
// as "Unicode"). Otherwise each line on its own: UTF-8 when it reads as such, else the 8-bit
// code page of a Windows installation (a whole file carried over, or one line edited
// there), so one stray byte changes no other line. Whatever is read is written as UTF-8.
std::string DecodeText(const std::filesystem::path& path, std::string_view bytes) {
  const bool big_endian = bytes.starts_with("\xFE\xFF");
  if (big_endian || bytes.starts_with("\xFF\xFE")) {
    bytes.remove_prefix(2);
    std::string text = utf8::FromUtf16(utf8::Utf16Units(bytes, big_endian));
    // A cut unit or a lone surrogate: what it meant is unknown, and a write would keep it.
    if (bytes.size() % 2 != 0 || !IsValidUtf8(text)) {
      throw EFOpenError("Cannot open file \"" + path.string() +
                        "\". The file is not valid UTF-16 text");
    }
    return text;
  }
  // A UTF-8 mark is no part of the first line, whatever that line's encoding.
  while (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view line = bytes.substr(0, end == std::string_view::npos ? end : end + 1);
    bytes.remove_prefix(line.size());
    text += IsValidUtf8(line) ? std::string(line) : AnsiToUtf8(line);
  }
  return text;
}

bool HoldsLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// Why a key=value line would not read back as that key; empty when it would.
std::string_view KeyFault(std::string_view key, std::string_view value) {
  if (key.empty()) return "it is empty";
  if (HoldsLineBreak(key)) return "it holds a line break";
  if (key.find('=') != std::string_view::npos) return "it holds \"=\"";
  if (Trim(key).size() != key.size()) return "it starts or ends with a blank";
  if (key.front() == ';') return "it starts with \";\"";
  if (key.front() == '[' && Trim(value).ends_with(']')) {
    return "with its value it reads as a section";
  }
  return {};
}

}  // namespace

TIniFile::TIniFile(std::filesystem::path file_name) : file_name_(std::move(file_name)) {
  SetText(DecodeText(file_name_, ReadWholeFile(file_name_)));
}

void TIniFile::SetText(std::string_view text) {
  preamble_.clear();
  sections_.clear();
  // Every leading mark goes: one left in the text would be lost at the next read.
  while (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  line_break_ = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view trimmed = Trim(line);
    if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
      sections_.push_back({std::string(trimmed.substr(1, trimmed.size() - 2)), {}});
      continue;
    }
    if (sections_.empty()) {
      preamble_.emplace_back(line);
      continue;
    }
    TLine l;
    const std::size_t eq = line.find('=');
    if (eq != std::string_view::npos && trimmed.front() != ';' &&
        !Trim(line.substr(0, eq)).empty()) {
      // Blanks around keys and values are not part of them (hand-edited "Driver = x").
      l.key = std::string(Trim(line.substr(0, eq)));
      l.value = std::string(Trim(line.substr(eq + 1)));
    } else {
      l.raw = std::string(line);
    }
    sections_.back().lines.push_back(std::move(l));
  }
}

std::string TIniFile::Text() const {
  std::string out;
  for (const std::string& line : preamble_) out += line + line_break_;
  for (const TSection& s : sections_) {
    out += "[" + s.name + "]" + line_break_;
    for (const TLine& l : s.lines) {
      out += (l.key.empty() ? l.raw : l.key + "=" + l.value) + line_break_;
    }
  }
  return out;
}

void TIniFile::UpdateFile() const {
  WriteFileAtomically(file_name_, Text(), std::filesystem::perms(0600));
}

const TIniFile::TSection* TIniFile::FindSection(std::string_view name) const {
  for (const TSection& s : sections_) {
    if (AsciiSameText(s.name, name)) return &s;
  }
  return nullptr;
}

TIniFile::TSection* TIniFile::FindSection(std::string_view name) {
  return const_cast<TSection*>(std::as_const(*this).FindSection(name));
}

const TIniFile::TLine* TIniFile::FindKey(const TSection& section, std::string_view key) {
  for (const TLine& l : section.lines) {
    if (!l.key.empty() && AsciiSameText(l.key, key)) return &l;
  }
  return nullptr;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view def) const {
  const TSection* s = FindSection(section);
  const TLine* l = s == nullptr ? nullptr : FindKey(*s, key);
  return l == nullptr ? std::string(def) : l->value;
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
  return StrToIntDef(ReadString(section, key, ""), def);
}

double TIniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
  const std::string text = ReadString(section, key, "");
  double value = def;
  if (text.empty() || !TryStrToFloat(text, value)) return def;
  return value;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // A line break would cut the line and inject keys and sections; the value is not named,
  // it may be a password.
  if (HoldsLineBreak(section)) {
    throw CreateResFmt<EIniFileException>(
        "The settings file cannot hold the section [%s]: its name holds a line break",
        {std::string(section)});
  }
  if (const std::string_view fault = KeyFault(key, value); !fault.empty()) {
    throw CreateResFmt<EIniFileException>(
        "The settings file cannot hold the key \"%s\" of section [%s]: %s",
        {std::string(key), std::string(section), std::string(fault)});
  }
  if (HoldsLineBreak(value)) {
    throw CreateResFmt<EIniFileException>(
        "The value of key \"%s\" in section [%s] holds a line break, which the settings file "
        "cannot hold",
        {std::string(key), std::string(section)});
  }
  // Read back without them, and a peer's reader drops them too: refused, not quoted.
  if (Trim(value).size() != value.size()) {
    throw CreateResFmt<EIniFileException>(
        "The value of key \"%s\" in section [%s] starts or ends with a blank, which the "
        "settings file cannot hold",
        {std::string(key), std::string(section)});
  }
  TSection* s = FindSection(section);
  if (s == nullptr) {
    // A blank line keeps sections apart in a file that did not end with one.
    if (!sections_.empty() &&
        (sections_.back().lines.empty() || !Trim(sections_.back().lines.back().raw).empty() ||
         !sections_.back().lines.back().key.empty())) {
      sections_.back().lines.push_back({});
    }
    sections_.push_back({std::string(section), {}});
    s = &sections_.back();
  }
  if (TLine* l = const_cast<TLine*>(FindKey(*s, key))) {
    l->value = std::string(value);
    return;
  }
  // After the last key line, so that trailing blank lines stay between sections.
  auto at = s->lines.end();
  while (at != s->lines.begin() && std::prev(at)->key.empty() && Trim(std::prev(at)->raw).empty()) {
    --at;
  }
  s->lines.insert(at, TLine{"", std::string(key), std::string(value)});
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, IntToStr(value));
}

void TIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
  WriteString(section, key, FloatToStr(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const TSection& s : sections_) names.push_back(s.name);
  return names;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  if (const TSection* s = FindSection(section)) {
    for (const TLine& l : s->lines) {
      if (!l.key.empty()) keys.push_back(l.key);
    }
  }
  return keys;
}

std::vector<std::string> TIniFile::ReadSectionValues(std::string_view section) const {
  std::vector<std::string> lines;
  if (const TSection* s = FindSection(section)) {
    for (const TLine& l : s->lines) {
      if (!l.key.empty()) lines.push_back(l.key + "=" + l.value);
    }
  }
  return lines;
}

bool TIniFile::SectionExists(std::string_view section) const {
  return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  const TSection* s = FindSection(section);
  return s != nullptr && FindKey(*s, key) != nullptr;
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  TSection* s = FindSection(section);
  if (s == nullptr) return;
  const TLine* l = FindKey(*s, key);
  if (l != nullptr) s->lines.erase(s->lines.begin() + (l - s->lines.data()));
}

void TIniFile::EraseSection(std::string_view section) {
  std::erase_if(sections_, [&](const TSection& s) { return AsciiSameText(s.name, section); });
}

}  // namespace imp
