// The settings reader: any bytes as a settings file, read, edited and written back.
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "common/IniFile.h"
#include "fuzz/FuzzInput.h"
#include "rtl/Paths.h"

namespace {

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "imp_fuzz_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path path = Folder() / "fuzz.ini";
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
    // What was written reads back to the same text.
    const imp::TIniFile again(path);
    if (again.Text() != ini.Text()) std::abort();
  } catch (const std::exception&) {
    // Refusing an input is fine; crashing or corrupting is not.
  }
  return 0;
}
