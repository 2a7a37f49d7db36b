#include "app/MainBlock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <functional>
#include <string>

#include "importers/qira/QiraProfile.h"
#include "tests/app/AppSupport.h"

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

}  // namespace
}  // namespace imp
