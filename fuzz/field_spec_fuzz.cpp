// The field-spec formatter: the first byte picks the rendering (fixed or separated, with or
// without quoting), the rest is a line template over a row holding every value kind.
#include <exception>
#include <filesystem>
#include <string>

#include "common/Settings.h"
#include "export/FieldSpec.h"
#include "fuzz/FuzzInput.h"
#include "rtl/Paths.h"

namespace {

// Counters live in a settings file of their own, emptied before each input that has any:
// counter names come from the input, and a file that kept them all would only grow.
void ResetPrivateSettings() {
  static const std::string file = (imp::fuzz::PrivateFolder() / "fuzz.ini").string();
  imp::WriteFileAtomically(file, "[Counters]\n");
  imp::SettingsLocation().ExplicitFileName = file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // Each counter spec saves the settings file; a few of them cover that code.
  const std::string_view text = imp::fuzz::AsText(data + 1, size - 1);
  std::size_t counters = 0;
  for (std::size_t at = text.find("[+"); at != std::string_view::npos; at = text.find("[+", at + 2))
    if (++counters > 4) return 0;
  if (counters > 0) ResetPrivateSettings();
  imp::TFieldSpecFormatter formatter;
  formatter.ScriptName = "Counters";
  const char16_t separators[] = {0, u';', u',', u'\t', u'\u00A7'};
  formatter.Separator = separators[data[0] % 5];
  formatter.StringDelimiter = (data[0] & 0x80) != 0 ? u'"' : (data[0] & 0x40) != 0 ? u'\'' : 0;
  const imp::TConstArray row = {
      imp::Variant(42),           imp::Variant(std::string("a\"b;\r\nc\xC3\xA9")),
      imp::Variant(12.5),         imp::Variant(45351.604166),
      imp::Variant(0.0),          imp::Variant(std::int64_t{-9007199254740993}),
      imp::Variant(std::string())};
  try {
    (void)formatter.ExpandTemplate(text, row, nullptr);
  } catch (const std::exception&) {
  }
  return 0;
}
