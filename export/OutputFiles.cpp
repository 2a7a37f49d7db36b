#include "export/OutputFiles.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "rtl/CodePage.h"
#include "rtl/Exception.h"
#include "rtl/Paths.h"
#include "rtl/StrUtils.h"
#include "rtl/StringList.h"
#include "rtl/Utf8.h"

namespace imp {

TLineFileWriter::TLineFileWriter(std::string_view file_name, bool unix_format,
                                 std::u16string_view marks)
    : file_name_(Trim(file_name).empty() ? std::string() : std::string(file_name)),
      unix_format_(unix_format),
      guarded_("\r\n") {
  for (const char16_t mark : marks) {
    const char byte = OutputCharByte(mark);
    guarded_ += byte;
    if (OutputCharTable()[static_cast<unsigned char>(byte)] == mark) continue;
    stray_marks_.push_back({utf8::Encode(mark), byte});
    stray_leads_ += stray_marks_.back().Text.front();
  }
}

// The line through the table, each stray mark as its own byte. Stray marks lie above
// U+007F, so their lead bytes never stand inside another character's bytes.
void TLineFileWriter::AppendEncoded(std::string_view line) {
  std::size_t from = 0;
  for (std::size_t at = line.find_first_of(stray_leads_); at != std::string_view::npos;
       at = line.find_first_of(stray_leads_, at)) {
    const auto mark =
        std::find_if(stray_marks_.begin(), stray_marks_.end(),
                     [&](const TStrayMark& m) { return line.substr(at).starts_with(m.Text); });
    if (mark == stray_marks_.end()) {
      ++at;
      continue;
    }
    AppendInOutputCharTable(line.substr(from, at - from), guarded_, bytes_);
    bytes_ += mark->Byte;
    at += mark->Text.size();
    from = at;
  }
  AppendInOutputCharTable(line.substr(from), guarded_, bytes_);
}

TLineFileWriter::~TLineFileWriter() = default;

void TLineFileWriter::Add(std::string_view line) {
  if (file_name_.empty()) return;
  try {
    if (file_ == nullptr)
      file_ = std::make_unique<TAtomicFileWriter>(std::filesystem::path(file_name_));
    bytes_.clear();
    if (unix_format_) {
      AppendUtf8AsAnsi(line, bytes_);
      bytes_ += '\n';
    } else {
      AppendEncoded(line);
      bytes_ += "\r\n";
    }
    file_->Write(bytes_);
  } catch (const EFCreateError& e) {
    // The LF path reports failures as input/output errors.
    if (unix_format_) throw EInOutError(e.what());
    throw;
  }
  ++count_;
}

void TLineFileWriter::Commit() {
  if (file_ == nullptr) return;
  try {
    file_->Commit();
  } catch (const EFCreateError& e) {
    if (unix_format_) throw EInOutError(e.what());
    throw;
  }
  file_.reset();
}

void SaveLinesToFile(const TStringList& lines, std::string_view file_name, bool unix_format,
                     std::u16string_view marks) {
  TLineFileWriter file(file_name, unix_format, marks);
  for (int i = 0; i < lines.Count(); ++i) file.Add(lines[i]);
  file.Commit();
}

}  // namespace imp
