// "Test" of the IMP_Lumbo window through the real driver manager and Debian's FreeTDS
// driver against a server that does not answer: the driver gives up and the window reports
// the connection error. scripts/test installs the driver; under CI its absence fails.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <string>

#include "app/MainFrm.h"
#include "dac/DACDatabase.h"
#include "dac/ODBCApi.h"
#include "importers/lumbo/LumboProfile.h"
#include "tests/app/AppSupport.h"

namespace imp {
namespace {

const char* const kFreeTds = "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so";

// A local TCP port that nothing listens on: bound once to find a free one, then closed.
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

TEST(LumboFreeTds, TestAgainstAServerThatDoesNotAnswerReportsTheConnectionError) {
  if (!std::filesystem::exists(kFreeTds)) {
    if (testenv::RunningInCi()) FAIL() << "FreeTDS driver missing under CI: " << kFreeTds;
    GTEST_SKIP() << "no FreeTDS driver (apt-get install tdsodbc)";
  }
  const apptest::TAppSettings settings(std::string("[ODBCMSSQL]\nDriver=") + kFreeTds +
                                       "\nPort=" + std::to_string(ClosedPort()) +
                                       "\nTDS_Version=7.4\nUID=lumbo\nPWD=lumbo\n");
  TMainFrm window(lumbo::LumboProfile());
  window.show();
  window.findChild<QLineEdit*>("Server")->setText("127.0.0.1");
  window.findChild<QLineEdit*>("Database")->setText("lumbo");
  QTest::mouseClick(window.findChild<QPushButton*>("BTN_TestDBOrigem"), Qt::LeftButton);

  ASSERT_EQ(settings.ui.Messages.size(), 1u);
  EXPECT_EQ(settings.ui.Messages[0].Caption, "Information");
  EXPECT_EQ(settings.ui.Messages[0].Header, "Error connection to database!");

  // What the window reported: the driver's own failure to reach the server.
  TDACDatabase db;
  db.SetParams({std::string("Driver=") + kFreeTds, "Port=" + std::to_string(ClosedPort()),
                "TDS_Version=7.4", "UID=lumbo", "PWD=lumbo"});
  db.ServerName = "127.0.0.1";
  db.DatabaseName = "lumbo";
  db.LoginPrompt = false;
  try {
    db.SetConnected(true);
    ADD_FAILURE() << "connected to a closed port";
  } catch (const EODBCError& e) {
    EXPECT_NE(std::string(e.what()).find("[FreeTDS]"), std::string::npos) << e.what();
  }
  EXPECT_EQ(db.DBType(), DBMsSqlServer);
}

}  // namespace
}  // namespace imp
