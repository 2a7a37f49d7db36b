#pragma once
// The program's settings file: where it is, and the typed, locked read and write routines
// every part of the system uses. Each call opens the file and closes it again; nothing is
// cached. Location state is set once at start-up, before any other thread exists.
#include <functional>
#include <string>
#include <string_view>

#include "rtl/Paths.h"
#include "rtl/Variant.h"

namespace imp {

class TIniFile;

// The first argument of ReadIniValue and WriteIniValue.
enum class TIniValueKind { Integer = 0, Float = 1, Boolean = 2, String = 3 };

struct TSettingsLocation {
  // Keep the settings file in the program's folder; else in the user's settings folder.
  bool IniInExeFolder = true;
  // An explicit settings-file name (a full path when it exists on its own); empty: none.
  std::string ExplicitFileName;
  // The folder name under the user's settings folder when a blank name is given.
  std::string ApplicationTitle;
};
TSettingsLocation& SettingsLocation();

// $XDG_CONFIG_HOME, else $HOME/.config, with a trailing '/'.
std::string GetAppDataFolder();
// IncludeTrailingPathDelimiter under the settings unit's name.
inline std::string AddTrailingBackslash(std::string_view path) {
  return IncludeTrailingPathDelimiter(path);
}
// The program's folder, or the user's settings folder + name (the application title when
// blank), created when missing; "" when the explicit file exists and force is false.
std::string GetIniFolder(std::string_view name, bool force);
// The explicit file name when that file exists in GetIniFolder("", false); else the program
// file's name with ".ini" in place of its extension, without folder.
std::string GetIniFileName();
// The path used for an empty or blank file name.
std::string GetSettingsPath();

// Writes value with the kind's conversion and saves the file at once (atomically, mode
// 0600). Integer: text to integer, 0 when not one; Float: text to number, EConvertError when
// not one; Boolean: "1" or "0"; String: the text. EFOpenError when an existing file cannot be
// read, EFCreateError when it cannot be written, EIniFileException for what the file cannot
// hold (see TIniFile::WriteString).
void WriteIniValue(TIniValueKind kind, std::string_view section, std::string_view key,
                   std::string_view file_name, const Variant& value);
// Reads the file under the settings lock, lets edit change it and, when edit answers true,
// saves it once (atomically, mode 0600): several keys land together or not at all.
// EFOpenError and EFCreateError as WriteIniValue.
void UpdateIniFile(std::string_view file_name, const std::function<bool(TIniFile&)>& edit);
// The key's value of the kind, else the default text converted: Integer as an integer (0 when
// not one), Float through TolerantStrToFloat, Boolean as an integer not 0, String as is.
// A missing file reads as empty.
Variant ReadIniValue(TIniValueKind kind, std::string_view section, std::string_view key,
                     std::string_view file_name, std::string_view default_text);
// The section's "key=value" lines in file order, joined by CR LF; "" when missing.
std::string ReadIniSection(std::string_view section, std::string_view file_name);
bool IniSectionExists(std::string_view section, std::string_view file_name);

}  // namespace imp
