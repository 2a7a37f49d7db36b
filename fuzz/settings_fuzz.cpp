// The settings reader: any bytes as a settings file, read, edited and written back.
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "common/IniFile.h"
#include "fuzz/FuzzInput.h"
#include "rtl/Paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path path = imp::fuzz::PrivateFolder() / "fuzz.ini";
  imp::WriteFileAtomically(path, imp::fuzz::AsText(data, size));
  try {
    imp::TIniFile ini(path);
    for (const std::string& section : ini.ReadSections()) {
      for (const std::string& key : ini.ReadSection(section)) {
        (void)ini.ReadString(section, key, "");
        (void)ini.ReadInteger(section, key, 0);
        (void)ini.ReadFloat(section, key, 0);
      }
      (void)ini.ReadSectionValues(section);
    }
    ini.WriteString("DATABASE", "SERVER", "fuzz");
    ini.DeleteKey("PARAMS", "ROUNDCURR");
    ini.UpdateFile();
    // What was written reads back to the same sections, keys and values (line ends of
    // other lines may change: a lone CR before a line feed reads as a CR LF).
    const imp::TIniFile again(path);
    if (again.ReadSections() != ini.ReadSections()) std::abort();
    for (const std::string& section : ini.ReadSections())
      if (again.ReadSectionValues(section) != ini.ReadSectionValues(section)) std::abort();
  } catch (const std::exception&) {
    // Refusing an input is fine; crashing or corrupting is not.
  }
  return 0;
}
