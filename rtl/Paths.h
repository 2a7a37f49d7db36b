#pragma once
// Program and temporary locations, Delphi's file-name helpers on '/' paths, temporary
// files made with mkstemp and whole-file writes that replace the target atomically.
#include <filesystem>
#include <string>
#include <string_view>

namespace imp {

// The running executable (/proc/self/exe as the program started) and its folder: the same
// for the whole run, also when the file is replaced while the program runs.
std::filesystem::path ProgramPath();
std::filesystem::path ProgramDir();
std::filesystem::path TempDir();

// Creates an empty file dir/<prefix>XXXXXX with mode 0600 and returns its path.
// EFCreateError "Cannot create file \"%s\". %s" (the OS error text) on failure.
std::filesystem::path MakeTempFile(const std::filesystem::path& dir, std::string_view prefix);

// Writes bytes to a temporary file in path's folder, fsyncs it and renames it over path,
// so readers see the old file or the new one, never a part. mode is applied as open(2)
// does (less the umask). On failure the temporary file is removed, the old file stays
// untouched and EFCreateError "Cannot create file \"%s\". %s" is raised; so for a file
// without write permission ("Permission denied"), which is never replaced. A symbolic link
// at path is replaced, not written through.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::filesystem::perms mode = std::filesystem::perms(0666));

// The same write in pieces, for files too large to hold in memory: the bytes go to the
// temporary file as they come (buffered), and Commit fsyncs it and renames it over path.
// Without Commit (a failure on the way) the temporary file is removed and the old file
// stays. Errors are EFCreateError as above.
class TAtomicFileWriter {
 public:
  explicit TAtomicFileWriter(const std::filesystem::path& path,
                             std::filesystem::perms mode = std::filesystem::perms(0666));
  ~TAtomicFileWriter();
  TAtomicFileWriter(const TAtomicFileWriter&) = delete;
  TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

  void Write(std::string_view bytes);
  void Commit();

 private:
  void Flush();

  std::filesystem::path path_;
  std::filesystem::path temp_;
  int fd_ = -1;
  std::filesystem::perms mode_;
  std::string buffer_;
};

// Delphi's helpers with '/' as the only delimiter.
// The path with '/' appended when it is not empty and does not end in one (an empty path
// stays empty: a name after it stays relative instead of landing in the root).
std::string IncludeTrailingPathDelimiter(std::string_view path);
// Up to and including the last '/'; "" when there is none.
std::string ExtractFilePath(std::string_view path);
std::string ExtractFileName(std::string_view path);
// From the last '.' after the last '/', the dot included; "" when there is none.
std::string ExtractFileExt(std::string_view path);
std::string ChangeFileExt(std::string_view path, std::string_view ext);

// Whether path, taken relative to dir unless absolute, lies inside dir after lexical
// normalisation ("..", "." and repeated '/' resolved; links are not followed). dir itself
// is not inside.
bool IsInsideDirectory(const std::filesystem::path& dir, const std::filesystem::path& path);

}  // namespace imp
