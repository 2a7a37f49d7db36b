#pragma once
// Running the main block in a test: an action that runs as soon as its application exists,
// and a copy of the test program, started with its own environment, that runs the current
// test again as a program does (its own process, locale and limits).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace imp::apptest {

// What a test runs as soon as the main block's application exists.
inline std::function<void()>& AtStart() {
  static std::function<void()> action;
  return action;
}

inline void CallAtStart() {
  if (AtStart()) AtStart()();
}

[[maybe_unused]] inline const bool kAtStartRegistered = [] {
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

// The name of a NAME=value entry.
inline std::string_view VariableName(std::string_view entry) {
  return entry.substr(0, entry.find('='));
}

// Runs the current test again in a child: the program at exe, with the inherited environment
// less the variables named in unset or set, plus the NAME=value entries of set. The child's
// wait status.
inline int RunCurrentTestInChild(const std::string& exe, std::vector<std::string> set,
                                 const std::vector<std::string>& unset = {}) {
  const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
  std::string program = exe;
  std::string filter = std::string("--gtest_filter=") + test.test_suite_name() + "." + test.name();
  std::vector<char*> args = {program.data(), filter.data(), nullptr};
  std::vector<char*> env;
  for (std::string& entry : set) env.push_back(entry.data());
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view name = VariableName(*e);
    bool dropped = false;
    for (const std::string& n : unset) dropped = dropped || name == n;
    for (const std::string& entry : set) dropped = dropped || name == VariableName(entry);
    if (!dropped) env.push_back(*e);
  }
  env.push_back(nullptr);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, args.data(), env.data()) != 0) {
    ADD_FAILURE() << "the child did not start";
    return status;
  }
  // A child stuck on a dialog ends the test instead of hanging it.
  for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; ++waited) {
    if (waited == 1200) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "the child did not end within two minutes";
      break;
    }
    usleep(100 * 1000);
  }
  return status;
}

inline void ExpectCleanExit(int status) {
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace imp::apptest
