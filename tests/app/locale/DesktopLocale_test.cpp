// Both programs started from a desktop session in Brazilian Portuguese: LANG=pt_BR.UTF-8,
// whose numbers have a decimal comma, and no LC_ALL. Each test runs the main block again in a
// child process with that environment, as the desktop starts the program; the locale comes
// compiled from the build folder (LOCPATH).
#include "app/MainBlock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/MessageUi.h"
#include "importers/lumbo/LumboProfile.h"
#include "importers/qira/QiraProfile.h"
#include "tests/app/AppSupport.h"
#include "tests/app/MainBlockChild.h"

namespace imp {
namespace {

using apptest::TAtStart;

const std::filesystem::path kLocaleDir = IMP_LOCALE_DIR;
constexpr const char* kQiraDatabase = "imp_locale_qira";

// Set for the copy of this program that runs as the desktop starts it: the folder to work in.
constexpr const char* kQiraChild = "IMP_LOCALE_QIRA_CHILD";
constexpr const char* kLumboChild = "IMP_LOCALE_LUMBO_CHILD";

// Starts the current test again under the desktop's locale: only LANG names one.
int RunUnderDesktopLocale(const char* marker, const std::filesystem::path& dir) {
  return apptest::RunCurrentTestInChild(
      "/proc/self/exe",
      {std::string(marker) + "=" + dir.string(), "LANG=pt_BR.UTF-8",
       "LOCPATH=" + kLocaleDir.string()},
      {"LC_ALL", "LC_CTYPE", "LC_NUMERIC", "LC_TIME", "LC_COLLATE", "LC_MONETARY", "LC_MESSAGES",
       "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION",
       "LANGUAGE"});
}

// The numbers the C library writes and reads, as the ODBC drivers use it, and those the
// desktop shows through Qt.
std::string NumbersSeen() {
  char written[32];
  std::snprintf(written, sizeof written, "%g", 2.5);
  return std::string("C library: 2.5 written as ") + written + ", \"2.5\" read as " +
         QString::number(std::strtod("2.5", nullptr)).toStdString() + "\nQt: 2.5 shown as " +
         QLocale::system().toString(2.5).toStdString() + "\n";
}

std::string MessagesSeen(const TRecordingMessageUi& ui) {
  std::string text = "messages:";
  for (const auto& m : ui.Messages) text += " [" + m.Header + m.ExceptionMessage + "]";
  return text + "\n";
}

// The desktop's numbers, as the application took them from the environment; an empty text
// when the locale did not load, which the report then shows.
std::string DesktopNumbers() {
  const char* name = std::setlocale(LC_NUMERIC, nullptr);
  return std::string("desktop: ") + (name != nullptr ? name : "") + "\n";
}

QWidget* MainWindow() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->findChild<QPushButton*>("BTNExport") != nullptr) return window;
  return nullptr;
}

// In the child: the window starts on the fixture database and "&Export" is pressed.
void ExportUnderDesktopLocale(const std::filesystem::path& dir) {
  IMP_REQUIRE_PG(pg);
  apptest::TAppSettings settings(apptest::PgSection(pg) + "[DATABASE]\nSERVER=" + pg.host +
                                 "\nDATABASE=" + kQiraDatabase +
                                 "\n[DIRECTORY]\nOUTPUT=" + (dir / "output").string() + "\n");
  std::string report;
  const TAtStart at_start([&] {
    report = DesktopNumbers();
    QTimer::singleShot(0, QCoreApplication::instance(), [&] {
      SetMessageUi(&settings.ui);
      if (QWidget* window = MainWindow()) window->findChild<QPushButton*>("BTNExport")->click();
      report += NumbersSeen() + MessagesSeen(settings.ui);
      QCoreApplication::quit();
    });
  });
  char name[] = "IMP_QIRA";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(RunMainBlock(1, argv, qira::QiraProfile()), 0);
  testing::WriteText((dir / "report.txt").string(), report);
}

TEST(DesktopLocale, QiraExportsTheSampleAsUnderTheCLocale) {
  if (const char* dir = std::getenv(kQiraChild)) return ExportUnderDesktopLocale(dir);
  IMP_REQUIRE_PG(pg);
  const apptest::TQiraDatabase db(pg, kQiraDatabase);
  ASSERT_TRUE(db.Loaded());
  const testing::TTempDir dir;

  apptest::ExpectCleanExit(RunUnderDesktopLocale(kQiraChild, dir.Path()));
  // The desktop's own formats stay in the window; the drivers' numbers are the C library's.
  EXPECT_EQ(testing::ReadText((dir.Path() / "report.txt").string()),
            "desktop: pt_BR.UTF-8\n"
            "C library: 2.5 written as 2.5, \"2.5\" read as 2.5\n"
            "Qt: 2.5 shown as 2,5\n"
            "messages:\n");
  apptest::ExpectExportedFiles(dir.Path() / "output");
}

// In the child: the second program's window starts, without a database to connect to.
void StartLumboUnderDesktopLocale(const std::filesystem::path& dir) {
  apptest::TAppSettings settings("");
  std::string report;
  const TAtStart at_start([&] {
    report = DesktopNumbers();
    QTimer::singleShot(0, QCoreApplication::instance(), [&] {
      SetMessageUi(&settings.ui);
      const QWidget* window = MainWindow();
      report += "caption: " + (window != nullptr ? window->windowTitle().toStdString() : "") +
                "\n" + NumbersSeen() + MessagesSeen(settings.ui);
      QCoreApplication::quit();
    });
  });
  char name[] = "IMP_Lumbo";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(RunMainBlock(1, argv, lumbo::LumboProfile()), 0);
  testing::WriteText((dir / "report.txt").string(), report);
}

TEST(DesktopLocale, LumboStartsWithTheCLibrarysNumbers) {
  if (const char* dir = std::getenv(kLumboChild)) return StartLumboUnderDesktopLocale(dir);
  const testing::TTempDir dir;

  apptest::ExpectCleanExit(RunUnderDesktopLocale(kLumboChild, dir.Path()));
  EXPECT_EQ(testing::ReadText((dir.Path() / "report.txt").string()),
            "desktop: pt_BR.UTF-8\n"
            "caption: Import Lumbo Database (v1.0.1.7)\n"
            "C library: 2.5 written as 2.5, \"2.5\" read as 2.5\n"
            "Qt: 2.5 shown as 2,5\n"
            "messages:\n");
}

}  // namespace
}  // namespace imp
