#include "app/MainBlock.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "common/DeploymentDefaults.h"
#include "common/IniFile.h"
#include "common/Settings.h"
#include "export/OutputFiles.h"
#include "importers/qira/QiraProfile.h"
#include "rtl/StringList.h"
#include "tests/app/AppSupport.h"
#include "tests/app/MainBlockChild.h"

namespace imp {
namespace {

using apptest::ExpectCleanExit;
using apptest::RunCurrentTestInChild;
using apptest::TAtStart;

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
  std::string too_large;
  const TAtStart at_start([&] {
    QTimer::singleShot(0, QCoreApplication::instance(), [&] {
      // The C library's text in the desktop's language, which the message carries.
      too_large = std::strerror(EFBIG);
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
  testing::WriteText((dir / "message.txt").string(), too_large + "\n" + message);
}

TEST(MainBlock, WritePastTheFileSizeLimitFailsAndKeepsTheOldFile) {
  if (const char* dir = std::getenv(kLimitedChild)) return WriteUnderFileSizeLimit(dir);
  const testing::TTempDir dir;
  std::filesystem::create_directory(dir.Path() / "out");
  testing::WriteText((dir.Path() / "out" / "crvnmfam.000").string(), "old\r\n");

  ExpectCleanExit(RunCurrentTestInChild("/proc/self/exe",
                                        {std::string(kLimitedChild) + "=" + dir.Path().string()}));
  const std::string text = testing::ReadText((dir.Path() / "message.txt").string());
  const std::size_t line_end = text.find('\n');
  ASSERT_NE(line_end, std::string::npos) << text;
  const std::string too_large = text.substr(0, line_end);
  const std::string message = text.substr(line_end + 1);
  EXPECT_NE(message.find(too_large), std::string::npos) << message;
  EXPECT_EQ(testing::ReadText((dir.Path() / "out" / "crvnmfam.000").string()), "old\r\n");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "out"))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"crvnmfam.000"});
}

// Set for the copy of this program that replaces its own file: the folder it runs from.
constexpr const char* kReplacedChild = "IMP_REPLACED_CHILD";

// In the child, run as dir/IMP_QIRA: once the window shows, the program file is replaced as
// an upgrade does it; the settings and defaults paths are noted and the window closes with
// an edited server.
void ReplaceProgramWhileItRuns(const std::filesystem::path& dir) {
  std::string paths;
  const TAtStart at_start([&] {
    QTimer::singleShot(0, QCoreApplication::instance(), [&] {
      std::filesystem::copy_file(dir / "IMP_QIRA", dir / "IMP_QIRA.new");
      std::filesystem::rename(dir / "IMP_QIRA.new", dir / "IMP_QIRA");
      paths = GetSettingsPath() + "\n" + DeploymentDefaultsPath().string();
      for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* server = window->findChild<QLineEdit*>("Server");
        if (server == nullptr) continue;
        server->setText("edited");
        window->close();
      }
    });
  });
  char name[] = "IMP_QIRA";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(RunMainBlock(1, argv, qira::QiraProfile()), 0);
  testing::WriteText((dir / "paths.txt").string(), paths);
}

TEST(MainBlock, ProgramReplacedWhileItRunsKeepsItsSettingsAndDefaultsFiles) {
  if (const char* dir = std::getenv(kReplacedChild)) return ReplaceProgramWhileItRuns(dir);
  const testing::TTempDir temp;
  const std::filesystem::path dir = std::filesystem::canonical(temp.Path());
  std::filesystem::copy_file("/proc/self/exe", dir / "IMP_QIRA");
  // No server yet: the window starts without connecting.
  testing::WriteText((dir / "IMP_QIRA.ini").string(), "[DATABASE]\nTYPE=3\n");
  testing::WriteText((dir / "IMP_QIRA.defaults").string(), apptest::kDefaults);

  ExpectCleanExit(RunCurrentTestInChild((dir / "IMP_QIRA").string(),
                                        {std::string(kReplacedChild) + "=" + dir.string()}));
  EXPECT_EQ(testing::ReadText((dir / "paths.txt").string()),
            (dir / "IMP_QIRA.ini").string() + "\n" + (dir / "IMP_QIRA.defaults").string());
  const TIniFile ini(dir / "IMP_QIRA.ini");
  EXPECT_EQ(ini.ReadString("DATABASE", "SERVER", ""), "edited");
  EXPECT_EQ(ini.ReadString("DIRECTORY", "OUTPUT", ""), (dir / "output").string());
  EXPECT_FALSE(std::filesystem::exists(dir / "IMP_QIRA (deleted).ini"));
}

}  // namespace
}  // namespace imp
