#pragma once
// TIniFile: a settings file of [sections] and key=value lines held in memory. File order is
// kept, section and key names match ignoring a..z case, blanks around keys and values are
// dropped. UTF-16 is read by its byte-order mark; otherwise a line that is not UTF-8 is read
// as Windows-1252 (a leading UTF-8 mark is no part of the first line). Saving writes UTF-8
// to a temporary file beside the target and renames it (mode 0600). One thread at a time.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Exception.h"

namespace imp {

// A section, key or value that the file's line format cannot hold.
class EIniFileException : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EIniFileException"; }
};

class TIniFile {
 public:
  // Reads the file: a missing file is empty; an existing file that cannot be read raises
  // EFOpenError "Cannot open file \"%s\". %s" (the OS error text, or that the file is not
  // valid UTF-16 text).
  explicit TIniFile(std::filesystem::path file_name);

  const std::filesystem::path& FileName() const { return file_name_; }

  // A missing key gives the default; a present key its value, also when empty.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  // Decimal or hexadecimal ("$", "0x"); the default when missing or not an integer.
  int ReadInteger(std::string_view section, std::string_view key, int def) const;
  // Read with the process format settings; the default when missing or not a number.
  double ReadFloat(std::string_view section, std::string_view key, double def) const;
  // The stored integer is not 0.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;

  // Replaces the first key of that name, else appends the key to the section (created at
  // the end of the file when missing). Changes stay in memory until UpdateFile.
  // EIniFileException, and no change, for what the line format cannot hold: a line break
  // anywhere; a value that starts or ends with a blank; a key that is empty, holds "=",
  // starts with ";" or a blank, ends with a blank, or starts with "[" while its value ends
  // with "]".
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void WriteFloat(std::string_view section, std::string_view key, double value);
  void WriteBool(std::string_view section, std::string_view key, bool value);  // "1" / "0"

  // Section names in file order.
  std::vector<std::string> ReadSections() const;
  // Keys of a section in file order; empty when the section is missing.
  std::vector<std::string> ReadSection(std::string_view section) const;
  // "key=value" lines of a section in file order.
  std::vector<std::string> ReadSectionValues(std::string_view section) const;
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  void DeleteKey(std::string_view section, std::string_view key);
  void EraseSection(std::string_view section);

  // The whole file as it would be written.
  std::string Text() const;
  void SetText(std::string_view text);
  // Writes the file atomically with mode 0600; EFCreateError on failure (also for a file
  // without write permission), old file intact.
  void UpdateFile() const;

 private:
  struct TLine {
    std::string raw;  // the line as read, for lines that are not key=value
    std::string key;  // empty for other lines
    std::string value;
  };
  struct TSection {
    std::string name;
    std::vector<TLine> lines;
  };

  const TSection* FindSection(std::string_view name) const;
  TSection* FindSection(std::string_view name);
  static const TLine* FindKey(const TSection& section, std::string_view key);

  std::filesystem::path file_name_;
  std::vector<std::string> preamble_;  // lines before the first section
  std::vector<TSection> sections_;
  std::string line_break_ = "\n";
};

}  // namespace imp
