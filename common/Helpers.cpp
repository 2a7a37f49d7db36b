#include "common/Helpers.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "BuildInfo.h"
#include "common/Dictionary.h"
#include "common/Settings.h"
#include "common/XML.h"
#include "rtl/AsciiCase.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/Paths.h"
#include "rtl/ResFmt.h"
#include "rtl/StringList.h"

namespace imp {

namespace {

bool IsBlank(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

// '*' any run, '?' one character; a..z case ignored.
bool MatchesMask(std::string_view name, std::string_view mask) {
  std::size_t n = 0, m = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || AsciiUpperChar(mask[m]) == AsciiUpperChar(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++;
      resume = n;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

// Delphi's Copy on a 0-based position: clamped to the text.
std::string_view Piece(std::string_view s, std::size_t at, std::size_t count) {
  return at >= s.size() ? std::string_view() : s.substr(at, count);
}

std::string ReduceISO(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if ((c >= '0' && c <= '9') || c == ':' || c == 'T') out += c;
  }
  return out;
}

bool IsTimeForm(const std::string& r) {
  const bool has_colon = r.find(':') != std::string::npos;
  const bool has_t = r.find('T') != std::string::npos;
  return (r.size() == 9 && r[0] == 'T' && has_colon) || (r.size() == 8 && !has_t && has_colon);
}

bool TryPiece(std::string_view s, std::size_t at, std::size_t count, int& out) {
  std::int64_t v = 0;
  if (!TryStrToInt64(Piece(s, at, count), v)) return false;
  out = static_cast<int>(v);
  return true;
}

bool TryTimeAt(std::string_view r, std::size_t at, TDateTime& out) {
  int h = 0, n = 0, s = 0;
  return TryPiece(r, at, 2, h) && TryPiece(r, at + 3, 2, n) && TryPiece(r, at + 6, 2, s) &&
         TryEncodeTime(h, n, s, 0, out);
}

}  // namespace

std::string GetAppVersion() {
  std::string version = std::to_string(buildinfo::kVersionMajor) + "." +
                        std::to_string(buildinfo::kVersionMinor) + "." +
                        std::to_string(buildinfo::kVersionRelease) + "." +
                        std::to_string(buildinfo::kVersionBuild);
  const std::string_view flag = buildinfo::kBuildFlag;
  if (flag == "Debug" || flag == "Beta") version += " " + std::string(flag);
  return version;
}

std::string TranslateString(std::string_view text) { return TranslateText(text); }

std::string GetSettingsFolder(bool force) { return GetIniFolder("", force); }

std::string GetSettingsFileName() { return GetIniFileName(); }

bool IsTrueText(std::string_view text) { return text == "T" || AsciiSameText(text, "true"); }

double TolerantStrToFloat(std::string_view text) {
  const TFormatSettings& fs = FormatSettings();
  double value = 0;
  if (text.find(fs.ThousandSeparator) == std::string_view::npos && TryStrToFloat(text, value)) {
    return value;
  }
  std::string reduced;
  bool negative = false;
  for (const char c : text) {
    if ((c >= '0' && c <= '9') || c == fs.DecimalSeparator) {
      reduced += c;
    } else if (c == '-' && reduced.empty()) {
      negative = true;  // a sign before the number, not a separator inside it
    }
  }
  if (reduced.empty() || !TryStrToFloat(reduced, value)) return 0;
  return negative ? -value : value;
}

void GetFileList(std::string_view folder, std::string_view mask, TStringList& list) {
  std::error_code ec;
  if (IsBlank(folder) || !std::filesystem::is_directory(folder, ec)) return;
  list.Clear();
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file(ec) && !IsBlank(name) && MatchesMask(name, mask)) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  const std::string prefix = IncludeBackslash(folder);
  for (const std::string& name : names) list.Add(prefix + name);
}

std::string GetTempFolder() { return IncludeBackslash(TempDir().string()); }

std::string MakeTempFileName() { return MakeTempFile(TempDir(), "TMP").string(); }

std::string RemoveBlanks(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c != '\0' && c != '\t' && c != '\n' && c != '\r' && c != ' ') out += c;
  }
  return out;
}

std::string DateTimeToISO(char separator, TDateTime value) {
  const std::string date_sep = separator == '\0' ? "" : std::string(1, separator);
  const std::string time_sep(1, FormatSettings().TimeSeparator);
  const TDateParts d = DecodeDate(value);
  const TTimeParts t = DecodeTime(value);
  auto two = [](int v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
  std::string year = std::to_string(d.Year);
  year.insert(0, year.size() < 4 ? 4 - year.size() : 0, '0');
  return year + date_sep + two(d.Month) + date_sep + two(d.Day) + "T" + two(t.Hour) + time_sep +
         two(t.Minute) + time_sep + two(t.Second);
}

bool IsISODateTime(std::string_view text) {
  const std::string r = ReduceISO(text);
  TDateTime unused = 0;
  const bool has_t = r.find('T') != std::string::npos;
  if (r.size() == 8 && !has_t && r.find(':') != std::string::npos && TryTimeAt(r, 0, unused)) {
    return true;
  }
  if (r.size() < 8) return false;
  int y = 0, m = 0, d = 0;
  if (!TryPiece(r, 0, 4, y) || !TryPiece(r, 4, 2, m) || !TryPiece(r, 6, 2, d) ||
      !TryEncodeDate(y, m, d, unused)) {
    return false;
  }
  return r.size() <= 9 || TryTimeAt(r, 9, unused);
}

TDateTime ISOToDateTime(std::string_view text) {
  const std::string r = ReduceISO(text);
  if (IsTimeForm(r)) {
    const std::size_t at = r[0] == 'T' ? 1 : 0;
    return EncodeTime(StrToInt(Piece(r, at, 2)), StrToInt(Piece(r, at + 3, 2)),
                      StrToInt(Piece(r, at + 6, 2)), 0);
  }
  if (r.size() < 8) throw CreateResFmt<Exception>("Invaild ISO DateTime format: %s.", {text});
  const int y = StrToInt(Piece(r, 0, 4));
  const int m = StrToInt(Piece(r, 4, 2));
  const int d = StrToInt(Piece(r, 6, 2));
  TDateTime result = (y == 0 && m == 0 && d == 0) ? 0 : EncodeDate(y, m, d);
  if (r.size() > 9) {
    result += EncodeTime(StrToInt(Piece(r, 9, 2)), StrToInt(Piece(r, 12, 2)),
                         StrToInt(Piece(r, 15, 2)), 0);
  }
  return result;
}

std::string DecodeXMLEntities(std::string_view text) { return xml::XMLUnescape(text); }

std::uint32_t DarkenColor(std::uint32_t color, int percent) {
  auto darken = [percent](std::uint32_t channel) {
    const std::int64_t c = static_cast<std::int64_t>(channel);
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(c - Round(static_cast<double>(c) * percent / 100.0), 0, 255));
  };
  return darken(color & 0xFF) | darken((color >> 8) & 0xFF) << 8 |
         darken((color >> 16) & 0xFF) << 16;
}

}  // namespace imp
