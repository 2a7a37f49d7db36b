#include "rtl/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>
#include <vector>

#include "rtl/Exception.h"

namespace imp {

namespace fs = std::filesystem;

namespace {

std::string ErrorText(int error) { return std::generic_category().message(error); }

[[noreturn]] void ThrowCreateError(const fs::path& path, int error) {
  throw EFCreateError("Cannot create file \"" + path.string() + "\". " + ErrorText(error));
}

// Closes the descriptor unless released; removes the file unless kept.
class TTempFile {
 public:
  TTempFile(int fd, fs::path path) : fd_(fd), path_(std::move(path)) {}
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;
  ~TTempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(path_.c_str());
  }
  int Fd() const { return fd_; }
  const fs::path& Path() const { return path_; }
  // Closes now and reports the close error (a delayed write error shows up here).
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }
  void Keep() { kept_ = true; }
  // Hands the descriptor and the file over to the caller.
  void Release() {
    fd_ = -1;
    kept_ = true;
  }

 private:
  int fd_;
  fs::path path_;
  bool kept_ = false;
};

TTempFile CreateTemp(const fs::path& dir, const std::string& name, const fs::path& reported) {
  const fs::path pattern = (dir.empty() ? fs::path(".") : dir) / (name + "XXXXXX");
  std::vector<char> buffer(pattern.native().begin(), pattern.native().end());
  buffer.push_back('\0');
  const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) ThrowCreateError(reported, errno);
  return TTempFile(fd, fs::path(buffer.data()));
}

// The process umask, read without changing it; 022 when /proc is not there.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
  }
  return 022;
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

void SyncDirectory(const fs::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the rename has happened; durability of the folder is best effort
  ::fsync(fd);
  ::close(fd);
}

// A file that its owner made read-only is not replaced: the rename would succeed where
// writing into the file would not. No write permission bit at all refuses root too, as a
// read-only file does on the system the files come from.
void RefuseReadOnlyFile(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if ((st.st_mode & 0222) == 0) ThrowCreateError(path, EACCES);
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) ThrowCreateError(path, errno);
}

// The path made absolute and lexically normal, without a trailing '/'.
fs::path NormalPath(const fs::path& path) {
  std::error_code error;
  fs::path result = fs::absolute(path, error);
  if (error) result = path;
  result = result.lexically_normal();
  if (!result.has_filename() && result.has_relative_path()) result = result.parent_path();
  return result;
}

// The program's file as /proc/self/exe names it while the program loads. Read later, the link
// may name a file put in its place: an upgrade that renames a new file over the program
// makes it read "<path> (deleted)".
struct TStartPath {
  fs::path path;
  std::error_code error;
};

const TStartPath& StartPath() {
  static const TStartPath start = [] {
    TStartPath read;
    read.path = fs::read_symlink("/proc/self/exe", read.error);
    return read;
  }();
  return start;
}

[[maybe_unused]] const bool kStartPathRead = (StartPath(), true);

}  // namespace

fs::path ProgramPath() {
  const TStartPath& start = StartPath();
  if (start.error) throw EOSError("Cannot find the program's path. " + start.error.message());
  return start.path;
}

fs::path ProgramDir() { return ProgramPath().parent_path(); }

fs::path TempDir() {
  std::error_code error;
  fs::path path = fs::temp_directory_path(error);
  if (error) throw EOSError("Cannot find the temporary folder. " + error.message());
  return path;
}

fs::path MakeTempFile(const fs::path& dir, std::string_view prefix) {
  const std::string name(prefix);
  TTempFile file = CreateTemp(dir, name, dir / (name + "XXXXXX"));
  if (const int error = file.Close(); error != 0) ThrowCreateError(file.Path(), error);
  file.Keep();
  return file.Path();
}

void WriteFileAtomically(const fs::path& path, std::string_view bytes, fs::perms mode) {
  TAtomicFileWriter file(path, mode);
  file.Write(bytes);
  file.Commit();
}

namespace {
constexpr std::size_t kWriteBuffer = 1 << 16;
}  // namespace

TAtomicFileWriter::TAtomicFileWriter(const fs::path& path, fs::perms mode)
    : path_(path), mode_(mode) {
  RefuseReadOnlyFile(path);
  // A hidden name beside the target, short enough to stay within NAME_MAX.
  const std::string base = path.filename().string().substr(0, 200);
  TTempFile file = CreateTemp(path.parent_path(), "." + base + ".", path);
  temp_ = file.Path();
  fd_ = file.Fd();
  file.Release();
  buffer_.reserve(kWriteBuffer);
}

TAtomicFileWriter::~TAtomicFileWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

void TAtomicFileWriter::Write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kWriteBuffer) Flush();
  if (bytes.size() >= kWriteBuffer) {
    if (const int error = WriteAll(fd_, bytes); error != 0) ThrowCreateError(path_, error);
    return;
  }
  buffer_.append(bytes);
}

void TAtomicFileWriter::Flush() {
  const int error = WriteAll(fd_, buffer_);
  buffer_.clear();
  if (error != 0) ThrowCreateError(path_, error);
}

void TAtomicFileWriter::Commit() {
  Flush();
  const auto fileMode = static_cast<mode_t>(mode_) & ~CurrentUmask() & 07777;
  int error = 0;
  if (::fchmod(fd_, fileMode) != 0) error = errno;
  if (error == 0 && ::fsync(fd_) != 0) error = errno;
  const int closed = ::close(fd_);
  fd_ = -1;
  if (error == 0 && closed != 0) error = errno;
  if (error == 0 && ::rename(temp_.c_str(), path_.c_str()) != 0) error = errno;
  if (error != 0) ThrowCreateError(path_, error);
  temp_.clear();
  SyncDirectory(path_.parent_path());
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
  std::string result(path);
  if (!result.empty() && result.back() != '/') result += '/';
  return result;
}

std::string ExtractFilePath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ExtractFileName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractFileExt(std::string_view path) {
  const std::size_t last = path.find_last_of("./");
  if (last == std::string_view::npos || path[last] != '.') return std::string();
  return std::string(path.substr(last));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  std::size_t last = path.find_last_of("./");
  if (last == std::string_view::npos || path[last] != '.') last = path.size();
  return std::string(path.substr(0, last)) + std::string(ext);
}

bool IsInsideDirectory(const fs::path& dir, const fs::path& path) {
  const fs::path base = NormalPath(dir);
  const fs::path full = NormalPath(path.is_absolute() ? path : dir / path);
  const auto [baseIt, fullIt] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
  return baseIt == base.end() && fullIt != full.end();
}

}  // namespace imp
