#include "common/Settings.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "common/Helpers.h"
#include "common/IniFile.h"
#include "rtl/Format.h"
#include "rtl/Paths.h"

namespace imp {

namespace {

std::mutex& SettingsLock() {
  static std::mutex lock;
  return lock;
}

bool IsBlank(std::string_view s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) > 32) return false;
  }
  return true;
}

std::filesystem::path ResolveFile(std::string_view file_name) {
  return IsBlank(file_name) ? std::filesystem::path(GetSettingsPath())
                            : std::filesystem::path(file_name);
}

bool FileExists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

TSettingsLocation& SettingsLocation() {
  static TSettingsLocation location;
  return location;
}

std::string GetAppDataFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && *config != '\0') return AddTrailingBackslash(config);
  const char* home = std::getenv("HOME");
  return AddTrailingBackslash(std::string(home != nullptr ? home : "") + "/.config");
}

std::string GetIniFolder(std::string_view name, bool force) {
  const TSettingsLocation& location = SettingsLocation();
  if (!location.ExplicitFileName.empty() && !force && FileExists(location.ExplicitFileName)) {
    return {};
  }
  if (location.IniInExeFolder) return AddTrailingBackslash(ProgramDir().string());
  const std::string folder = AddTrailingBackslash(
      GetAppDataFolder() + std::string(IsBlank(name) ? location.ApplicationTitle : name));
  std::filesystem::create_directories(folder);
  return folder;
}

std::string GetIniFileName() {
  const TSettingsLocation& location = SettingsLocation();
  if (!location.ExplicitFileName.empty() &&
      FileExists(GetIniFolder("", false) + location.ExplicitFileName)) {
    return location.ExplicitFileName;
  }
  return ChangeFileExt(ProgramPath().filename().string(), ".ini");
}

std::string GetSettingsPath() { return GetIniFolder("", false) + GetIniFileName(); }

void WriteIniValue(TIniValueKind kind, std::string_view section, std::string_view key,
                   std::string_view file_name, const Variant& value) {
  const std::lock_guard guard(SettingsLock());
  TIniFile ini(ResolveFile(file_name));
  switch (kind) {
    case TIniValueKind::Integer:
      ini.WriteInteger(section, key, StrToIntDef(VarToStr(value), 0));
      break;
    case TIniValueKind::Float: ini.WriteFloat(section, key, StrToFloat(VarToStr(value))); break;
    case TIniValueKind::Boolean: ini.WriteBool(section, key, value.AsBoolean()); break;
    case TIniValueKind::String: ini.WriteString(section, key, VarToStr(value)); break;
  }
  ini.UpdateFile();
}

void UpdateIniFile(std::string_view file_name, const std::function<bool(TIniFile&)>& edit) {
  const std::lock_guard guard(SettingsLock());
  TIniFile ini(ResolveFile(file_name));
  if (edit(ini)) ini.UpdateFile();
}

Variant ReadIniValue(TIniValueKind kind, std::string_view section, std::string_view key,
                     std::string_view file_name, std::string_view default_text) {
  const std::lock_guard guard(SettingsLock());
  const TIniFile ini(ResolveFile(file_name));
  switch (kind) {
    case TIniValueKind::Integer:
      return Variant(ini.ReadInteger(section, key, StrToIntDef(default_text, 0)));
    case TIniValueKind::Float:
      return Variant(ini.ReadFloat(section, key, TolerantStrToFloat(default_text)));
    case TIniValueKind::Boolean:
      return Variant(ini.ReadBool(section, key, StrToIntDef(default_text, 0) != 0));
    case TIniValueKind::String: break;
  }
  return Variant(ini.ReadString(section, key, default_text));
}

std::string ReadIniSection(std::string_view section, std::string_view file_name) {
  const TIniFile ini(ResolveFile(file_name));
  std::string out;
  for (const std::string& line : ini.ReadSectionValues(section)) {
    if (!out.empty()) out += "\r\n";
    out += line;
  }
  return out;
}

bool IniSectionExists(std::string_view section, std::string_view file_name) {
  return TIniFile(ResolveFile(file_name)).SectionExists(section);
}

}  // namespace imp
