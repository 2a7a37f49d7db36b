// The QApplication that the widget tests need, created before the first test runs. Compiled
// into each widget test program (a static library would drop its registration).
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "rtl/ProcessLocale.h"

namespace {

class TQtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QApplication>(argc_, argv_);
    // As the main block: the application took the C locale from the environment.
    imp::SetProgramCLocale();
    QApplication::setApplicationDisplayName("IMP_TEST");
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[16] = "imp_qt_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

}  // namespace
