// The connection's login step through the scripted driver manager: the dialog's caption,
// what it writes back, OnLogin in its place, and a cancelled login.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dac/ODBCConnection.h"
#include "tests/dac/FakeODBC.h"

namespace imp {
namespace {

std::string& Sent() {
  static std::string sent;
  return sent;
}
SQLRETURN RecordedConnect(SQLHDBC, SQLHWND, SQLCHAR* in, SQLSMALLINT, SQLCHAR* out, SQLSMALLINT,
                          SQLSMALLINT* length, SQLUSMALLINT) {
  Sent() = reinterpret_cast<const char*>(in);
  std::strcpy(reinterpret_cast<char*>(out), "DSN=fake");
  *length = 8;
  return SQL_SUCCESS;
}

TEST(ODBCLogin, TheLoginStepAsksAndWritesBackOrIsCancelled) {
  fake::Reset();
  TODBCFunctions table = fake::FakeODBCTable();
  table.SQLDriverConnect = RecordedConnect;
  const fake::TFakeODBCOverride override(table);
  std::string asked;
  const auto dialog = [&](bool ok) -> TLoginDialog {
    return [&asked, ok](const std::string& caption, std::string& user, std::string& password) {
      asked += caption + "|" + user + "|" + password;
      user = "bob";
      password = "p;w";
      return ok;
    };
  };
  const struct {
    const char* name;
    std::vector<std::string> params;
    bool prompt;
    TLoginDialog dialog;
    bool onLogin;
    const char* asked;
    const char* sent;  // empty: no connect
    const char* error;
  } cases[] = {
      {"dialog OK",
       {"DSN= shop ", "UID=ann", "PWD=old"},
       true,
       dialog(true),
       false,
       "shop|ann|old",
       "DSN= shop;UID=bob;PWD={p;w}",
       ""},
      {"caption from the file DSN",
       {"FILEDSN=/srv/dsn/shop.dsn"},
       true,
       dialog(true),
       false,
       "shop.dsn||",
       "FILEDSN=/srv/dsn/shop.dsn;UID=bob;PWD={p;w}",
       ""},
      {"cancelled",
       {"DSN=shop", "UID=ann"},
       true,
       dialog(false),
       false,
       "shop|ann|",
       "",
       "Operation cancelled at user's request"},
      {"OnLogin instead of the dialog",
       {"DSN=shop", "UID=ann"},
       true,
       dialog(false),
       true,
       "event:ann|",
       "DSN=shop;UID=ann",
       ""},
      {"no prompt",
       {"DSN=shop", "UID=ann"},
       false,
       dialog(false),
       true,
       "",
       "DSN=shop;UID=ann",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    asked.clear();
    Sent().clear();
    SetLoginDialog(c.dialog);
    TODBCConnection connection;
    connection.SetParams(c.params);
    connection.LoginPrompt = c.prompt;
    if (c.onLogin) {
      connection.OnLogin = [&](TODBCConnection&, const std::string& user,
                               const std::string& password) {
        asked += "event:" + user + "|" + password;
      };
    }
    try {
      connection.Open();
      EXPECT_STREQ("", c.error);
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(connection.Connected(), *c.sent != '\0');
  }
  SetLoginDialog(nullptr);
}

}  // namespace
}  // namespace imp
