#include "app/MainBlock.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "export/OutputFiles.h"
#include "importers/qira/QiraProfile.h"
#include "rtl/StringList.h"
#include "tests/app/AppSupport.h"

extern char** environ;

namespace imp {
namespace {

// What a test runs as soon as the main block's application exists.
std::function<void()>& AtStart() {
  static std::function<void()> action;
  return action;
}

void CallAtStart() {
  if (AtStart()) AtStart()();
}

[[maybe_unused]] const bool kRegistered = [] {
  qAddPreRoutine(CallAtStart);
  return true;
}();

class TAtStart {
 public:
  explicit TAtStart(std::function<void()> action) { AtStart() = std::move(action); }
  ~TAtStart() { AtStart() = nullptr; }
  TAtStart(const TAtStart&) = delete;
  TAtStart& operator=(const TAtStart&) = delete;
};

TEST(MainBlock, QtActsOnNoCommandLineArgument) {
  const apptest::TAppSettings settings("");
  bool right_to_left = true;
  const TAtStart at_start([&] {
    QTimer::singleShot(0, QCoreApplication::instance(), [&] {
      right_to_left = QGuiApplication::isRightToLeft();
      QCoreApplication::quit();
    });
  });
  char name[] = "IMP_QIRA";
  char reverse[] = "-reverse";
  char* argv[] = {name, reverse, nullptr};

  EXPECT_EQ(RunMainBlock(2, argv, qira::QiraProfile()), 0);
  EXPECT_FALSE(right_to_left);
  // Nothing was taken out of the arguments either.
  EXPECT_STREQ(argv[1], "-reverse");
  EXPECT_TRUE(settings.ui.Messages.empty());
}

TEST(MainBlock, ExceptionWhileCreatingTheWindowGoesToTheLogAndEndsTheProgram) {
  const apptest::TAppSettings settings("[LOG]\nLOGTYPE=0\n");
  TProgramProfile profile = qira::QiraProfile();
  profile.ScriptLists[0].ObjectName = "not a name";
  char name[] = "IMP_QIRA";
  char* argv[] = {name, nullptr};

  EXPECT_EQ(RunMainBlock(1, argv, profile), 1);
  const std::string log = testing::ReadText((settings.Dir() / "log.txt").string());
  EXPECT_NE(log.find("Exception: 'not a name' is not a valid component name\r\n"),
            std::string::npos)
      << log;
}

// Set for the copy of this program that runs under the file-size limit: the folder to work in.
constexpr const char* kLimitedChild = "IMP_FILE_LIMIT_CHILD";

// In the child: the main block starts, then writes an output file far past a 64 KiB limit.
void WriteUnderFileSizeLimit(const std::filesystem::path& dir) {
  const apptest::TAppSettings settings("");
  const rlimit limit{64 * 1024, 64 * 1024};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::string message = "no error";
  const TAtStart at_start([&] {
    QTimer::singleShot(0, QCoreApplication::instance(), [&] {
      TStringList lines;
      for (int i = 0; i < 20000; ++i) lines.Add(std::string(60, 'x'));
      try {
        SaveLinesToFile(lines, (dir / "out" / "crvnmfam.000").string(), false);
      } catch (const std::exception& e) {
        message = e.what();
      }
      QCoreApplication::quit();
    });
  });
  char name[] = "IMP_QIRA";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(RunMainBlock(1, argv, qira::QiraProfile()), 0);
  testing::WriteText((dir / "message.txt").string(), message);
}

TEST(MainBlock, WritePastTheFileSizeLimitFailsAndKeepsTheOldFile) {
  if (const char* dir = std::getenv(kLimitedChild)) return WriteUnderFileSizeLimit(dir);
  const testing::TTempDir dir;
  std::filesystem::create_directory(dir.Path() / "out");
  testing::WriteText((dir.Path() / "out" / "crvnmfam.000").string(), "old\r\n");

  // This test program again, running only this test, as the child.
  const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
  std::string exe = "/proc/self/exe";
  std::string filter = std::string("--gtest_filter=") + test.test_suite_name() + "." + test.name();
  std::vector<char*> args = {exe.data(), filter.data(), nullptr};
  std::string marker = std::string(kLimitedChild) + "=" + dir.Path().string();
  std::vector<char*> env = {marker.data()};
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  env.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, args.data(), env.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);

  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string message = testing::ReadText((dir.Path() / "message.txt").string());
  EXPECT_NE(message.find("File too large"), std::string::npos) << message;
  EXPECT_EQ(testing::ReadText((dir.Path() / "out" / "crvnmfam.000").string()), "old\r\n");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "out"))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"crvnmfam.000"});
}

}  // namespace
}  // namespace imp
