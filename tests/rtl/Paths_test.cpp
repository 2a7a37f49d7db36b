#include "rtl/Paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "rtl/Exception.h"

namespace imp {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int Mode(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0);
  return static_cast<int>(st.st_mode & 07777);
}

int EntryCount(const fs::path& dir) {
  return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

void ExpectCreateError(const std::function<void()>& action, const std::string& message) {
  try {
    action();
    ADD_FAILURE() << "no EFCreateError, expected: " << message;
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.what(), message);
  }
}

class PathsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/imp-paths-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST(Paths, DelphiFileNameHelpers) {
  struct Case {
    const char* path;
    const char* filePath;
    const char* fileName;
    const char* ext;
    const char* changed;  // ChangeFileExt(path, ".csv")
  };
  const Case cases[] = {
      {"/out/a.txt", "/out/", "a.txt", ".txt", "/out/a.csv"},
      {"a.tar.gz", "", "a.tar.gz", ".gz", "a.tar.csv"},
      {"dir.x/name", "dir.x/", "name", "", "dir.x/name.csv"},
      {"/out/", "/out/", "", "", "/out/.csv"},
      {"/out/.hidden", "/out/", ".hidden", ".hidden", "/out/.csv"},
      {"trail.", "", "trail.", ".", "trail.csv"},
      {"", "", "", "", ".csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ExtractFilePath(c.path), c.filePath);
    EXPECT_EQ(ExtractFileName(c.path), c.fileName);
    EXPECT_EQ(ExtractFileExt(c.path), c.ext);
    EXPECT_EQ(ChangeFileExt(c.path, ".csv"), c.changed);
  }
  EXPECT_EQ(IncludeTrailingPathDelimiter("/out"), "/out/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/out/"), "/out/");
  EXPECT_EQ(IncludeTrailingPathDelimiter(""), "");
}

TEST(Paths, IsInsideDirectoryAfterLexicalNormalisation) {
  struct Case {
    const char* dir;
    const char* path;
    bool inside;
  };
  const Case cases[] = {
      {"/exp/out", "file.txt", true},
      {"/exp/out/", "sub/../file.txt", true},
      {"/exp/out", "/exp/out//a/./b", true},
      {"/exp/out", "../out2/file", false},
      {"/exp/out", "../../etc/passwd", false},
      {"/exp/out", "/exp/outside", false},
      {"/exp/out", "/etc/passwd", false},
      {"/exp/out", "", false},
      {"/exp/out", ".", false},
      {"/exp/out", "sub/..", false},
      {"/", "etc", true},
      {"rel/out", "x", true},
      {"rel/out", "../x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dir) + " + " + c.path);
    EXPECT_EQ(IsInsideDirectory(c.dir, c.path), c.inside);
  }
}

TEST(Paths, ProgramAndTempLocations) {
  EXPECT_EQ(ProgramPath(), fs::read_symlink("/proc/self/exe"));
  EXPECT_EQ(ProgramDir(), ProgramPath().parent_path());
  EXPECT_TRUE(fs::is_directory(TempDir()));
}

TEST_F(PathsFiles, MakeTempFileCreatesAPrivateEmptyFile) {
  const fs::path a = MakeTempFile(dir_, "TMP");
  const fs::path b = MakeTempFile(dir_, "TMP");
  EXPECT_NE(a, b);
  EXPECT_EQ(a.parent_path(), dir_);
  EXPECT_EQ(a.filename().string().rfind("TMP", 0), 0u);
  EXPECT_EQ(fs::file_size(a), 0u);
  EXPECT_EQ(Mode(a), 0600);
  ExpectCreateError([&] { (void)MakeTempFile(dir_ / "missing", "p"); },
                    "Cannot create file \"" + (dir_ / "missing" / "pXXXXXX").string() +
                        "\". No such file or directory");
}

TEST_F(PathsFiles, WriteFileAtomicallyReplacesTheWholeFile) {
  const fs::path target = dir_ / "out.txt";
  const mode_t oldMask = ::umask(027);
  WriteFileAtomically(target, "first version, longer");
  ::umask(oldMask);
  EXPECT_EQ(Mode(target), 0640);  // 0666 less the umask
  const std::string bytes("a\0b\r\n\xFF", 6);
  WriteFileAtomically(target, bytes, fs::perms(0600));
  EXPECT_EQ(ReadAll(target), bytes);
  EXPECT_EQ(Mode(target), 0600);
  WriteFileAtomically(target, "");
  EXPECT_EQ(fs::file_size(target), 0u);
  EXPECT_EQ(EntryCount(dir_), 1);  // no temporary file left
}

TEST_F(PathsFiles, WriteFileAtomicallyReplacesALinkInsteadOfWritingThroughIt) {
  const fs::path elsewhere = dir_ / "elsewhere";
  WriteFileAtomically(elsewhere, "keep");
  fs::create_symlink(elsewhere, dir_ / "link");
  WriteFileAtomically(dir_ / "link", "new");
  EXPECT_EQ(ReadAll(elsewhere), "keep");
  EXPECT_FALSE(fs::is_symlink(dir_ / "link"));
  EXPECT_EQ(ReadAll(dir_ / "link"), "new");
}

// Without any write permission the file stays as it is, also for a process that could
// write it anyway (root).
TEST_F(PathsFiles, ReadOnlyFileIsNotReplaced) {
  const fs::path target = dir_ / "locked.txt";
  WriteFileAtomically(target, "old");
  fs::permissions(target, fs::perms(0444));
  const std::string message = "Cannot create file \"" + target.string() + "\". Permission denied";
  ExpectCreateError([&] { WriteFileAtomically(target, "new"); }, message);
  ExpectCreateError([&] { TAtomicFileWriter file(target); }, message);
  EXPECT_EQ(ReadAll(target), "old");
  EXPECT_EQ(Mode(target), 0444);
  EXPECT_EQ(EntryCount(dir_), 1);
  // Made writable again, it is replaced as before.
  fs::permissions(target, fs::perms(0644));
  WriteFileAtomically(target, "new");
  EXPECT_EQ(ReadAll(target), "new");
}

TEST_F(PathsFiles, FailedWriteLeavesNoTemporaryFileAndRaises) {
  struct Case {
    const char* name;
    fs::path target;
    const char* osText;
  };
  fs::create_directory(dir_ / "taken");
  WriteFileAtomically(dir_ / "taken" / "old.txt", "old");
  const Case cases[] = {
      {"target is a folder", dir_ / "taken", "Is a directory"},
      {"folder missing", dir_ / "missing" / "x.txt", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectCreateError([&] { WriteFileAtomically(c.target, "data"); },
                      "Cannot create file \"" + c.target.string() + "\". " + c.osText);
    EXPECT_EQ(EntryCount(dir_), 1);
    EXPECT_EQ(ReadAll(dir_ / "taken" / "old.txt"), "old");
  }
}

}  // namespace
}  // namespace imp
