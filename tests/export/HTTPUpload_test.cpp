#include "export/HTTPUpload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "HttpReceiver.h"
#include "common/SHA512.h"
#include "export/RC4.h"
#include "rtl/StringList.h"
#include "tests/support/VectorDataSet.h"

namespace imp {
namespace {

using test::THttpReceiver;
using test::TReceivedRequest;

TStringList NumberedLines(int count) {
  TStringList lines;
  for (int i = 1; i <= count; ++i) lines.Add("line " + std::to_string(i));
  return lines;
}

std::string CrLfText(const TStringList& lines, int begin, int end) {
  std::string text;
  for (int i = begin; i < end; ++i) text += lines[i] + "\r\n";
  return text;
}

THttpUploadSettings Settings(const THttpReceiver& receiver) {
  THttpUploadSettings settings;
  settings.Server = receiver.Url("/upload");
  settings.Username = "user";
  settings.Password = "secret";
  return settings;
}

std::vector<std::string> RangeHeaders(const std::vector<TReceivedRequest>& requests) {
  std::vector<std::string> ranges;
  for (const TReceivedRequest& r : requests) {
    const std::vector<std::string> values = r.Header("Content-Range-Lines");
    EXPECT_EQ(values.size(), 1u) << "exactly one range header";
    ranges.push_back(values.empty() ? "" : values.front());
  }
  return ranges;
}

TEST(HTTPUpload, SendsChunksOfAThousandLinesWithTheirRanges) {
  const THttpReceiver receiver;
  const TStringList lines = NumberedLines(2500);
  THttpLineRange range;
  UploadLines(Settings(receiver), lines, "PRODUCT", range);

  const std::vector<TReceivedRequest> requests = receiver.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(RangeHeaders(requests),
            (std::vector<std::string>{"1-1000/2500", "1001-2000/2500", "2001-2500/2500"}));
  for (std::size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(i);
    const TReceivedRequest& r = requests[i];
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Target, "/upload?key=PRODUCT");
    EXPECT_EQ(r.Header("Content-Type"),
              std::vector<std::string>{"application/x-www-form-urlencoded"});
    EXPECT_EQ(r.Header("Authorization"), std::vector<std::string>{"Basic dXNlcjpzZWNyZXQ="});
    const int begin = static_cast<int>(i) * 1000;
    EXPECT_EQ(r.Body, CrLfText(lines, begin, std::min(begin + 1000, 2500)));
  }
  EXPECT_EQ(range.First, 2001);
  EXPECT_EQ(range.Last, 2500);
}

TEST(HTTPUpload, LineNumbersContinueOverAWritersOutputs) {
  const THttpReceiver receiver;
  const THttpUploadSettings settings = Settings(receiver);
  THttpLineRange range;
  UploadLines(settings, NumberedLines(1000), "A", range);
  UploadLines(settings, TStringList(), "EMPTY", range);
  UploadLines(settings, NumberedLines(3), "B", range);
  UploadLines(settings, NumberedLines(1500), "C", range);
  EXPECT_EQ(
      RangeHeaders(receiver.Requests()),
      (std::vector<std::string>{"1-1000/1000", "1001-1003/3", "1004-2003/1500", "2004-2503/1500"}));
}

TEST(HTTPUpload, BuildsTheUrlForEachMethod) {
  struct Case {
    const char* name;
    const char* path;
    int method;
    const char* query;
    const char* key;
    const char* target;
  };
  const Case cases[] = {
      {"plain address", "/upload", 0, "", "PRODUCT", "/upload?key=PRODUCT"},
      {"address with a query", "/upload?site=3", 0, "", "PRODUCT", "/upload?site=3&key=PRODUCT"},
      {"query text instead of credentials", "/upload", 1, "a=1", "PRODUCT",
       "/upload?key=PRODUCT&a=1"},
      {"empty query text", "/upload", 2, "", "PRODUCT", "/upload?key=PRODUCT"},
      {"name is percent-encoded", "/upload", 0, "", "my file&x=1.txt",
       "/upload?key=my%20file%26x%3D1.txt"},
      {"name in the 8-bit code page", "/upload", 0, "", "caf\xC3\xA9", "/upload?key=caf%E9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const THttpReceiver receiver;
    THttpUploadSettings settings = Settings(receiver);
    settings.Server = receiver.Url(c.path);
    settings.Method = c.method;
    settings.Query = c.query;
    THttpLineRange range;
    UploadLines(settings, NumberedLines(2), c.key, range);
    const std::vector<TReceivedRequest> requests = receiver.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Target, c.target);
    EXPECT_EQ(requests[0].Header("Authorization").size(), c.method == 0 ? 1u : 0u);
  }
}

// The receiver's side: salt from the shakey value, key = SHA-512(salt, password).
std::string Decrypt(const std::string& salt_hex, std::string body, const std::string& password) {
  std::vector<std::uint8_t> salt;
  for (std::size_t i = 0; i + 1 < salt_hex.size(); i += 2)
    salt.push_back(static_cast<std::uint8_t>(std::stoi(salt_hex.substr(i, 2), nullptr, 16)));
  TSHA512Context context;
  SHA512Init(context);
  SHA512Update(context, salt.data(), salt.size());
  SHA512Update(context, password.data(), password.size());
  SHA512Final(context);
  TSHA512Digest key;
  SHA512Digest(context, key);
  TRC4().EncryptString(key, std::span(reinterpret_cast<std::uint8_t*>(body.data()), body.size()),
                       3072);
  return body;
}

void ExpectSaltHex(const std::string& hex) {
  ASSERT_EQ(hex.size(), 256u);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const std::string byte = hex.substr(i, 2);
    EXPECT_EQ(byte.find_first_not_of("0123456789ABCDEF"), std::string::npos) << byte;
    EXPECT_NE(byte, "00");
    EXPECT_NE(byte, "FF");
  }
}

TEST(HTTPUpload, EncryptsEachChunkUnderItsOwnSalt) {
  const THttpReceiver receiver;
  THttpUploadSettings settings = Settings(receiver);
  settings.HasEncryption = true;
  settings.EncryptionPassword = "p\xC3\xA4ss";  // its UTF-8 bytes enter the key
  TStringList lines = NumberedLines(1001);
  lines.Put(0, "\xE2\x82\xAC uro");
  THttpLineRange range;
  UploadLines(settings, lines, "PRODUCT", range);

  const std::vector<TReceivedRequest> requests = receiver.Requests();
  ASSERT_EQ(requests.size(), 2u);
  std::vector<std::string> salts;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string& target = requests[i].Target;
    const std::string head = "/upload?shakey=";
    ASSERT_EQ(target.substr(0, head.size()), head);
    const std::string salt = target.substr(head.size(), 256);
    ExpectSaltHex(salt);
    EXPECT_EQ(target.substr(head.size() + 256), "&key=PRODUCT");
    const std::string plain = i == 0 ? CrLfText(lines, 0, 1000) : CrLfText(lines, 1000, 1001);
    EXPECT_EQ(requests[i].Body.size(), plain.size());
    EXPECT_NE(requests[i].Body, plain);
    EXPECT_EQ(Decrypt(salt, requests[i].Body, settings.EncryptionPassword), plain);
    salts.push_back(salt);
  }
  EXPECT_NE(salts[0], salts[1]) << "every chunk draws a fresh salt";
}

TEST(HTTPUpload, PutsTheSaltAfterTheQueryTextForOtherMethods) {
  const THttpReceiver receiver;
  THttpUploadSettings settings = Settings(receiver);
  settings.Method = 1;
  settings.Query = "a=1";
  settings.HasEncryption = true;
  settings.EncryptionPassword = "pw";
  THttpLineRange range;
  UploadLines(settings, NumberedLines(1), "N", range);
  const std::vector<TReceivedRequest> requests = receiver.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string head = "/upload?key=N&a=1&shakey=";
  ASSERT_EQ(requests[0].Target.substr(0, head.size()), head);
  const std::string salt = requests[0].Target.substr(head.size());
  ExpectSaltHex(salt);
  EXPECT_EQ(Decrypt(salt, requests[0].Body, "pw"), "line 1\r\n");
}

TEST(HTTPUpload, AFailedReplyRaisesAndStopsTheUpload) {
  struct Case {
    const char* name;
    const char* status;
    const char* headers;
    const char* reply;
  };
  const Case cases[] = {
      {"server error", "500 Internal Server Error", "", "HTTP/1.1 500 Internal Server Error"},
      {"redirect is not followed", "302 Found", "Location: /elsewhere\r\n", "HTTP/1.1 302 Found"},
      {"unauthorized", "401 Unauthorized", "", "HTTP/1.1 401 Unauthorized"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const THttpReceiver receiver(c.status, c.headers);
    THttpLineRange range;
    test::ExpectError<EHTTPError>(
        [&] { UploadLines(Settings(receiver), NumberedLines(2500), "PRODUCT", range); },
        "Sending lines 1-1000 of 2500 of output \"PRODUCT\" to " + receiver.Url("/upload") +
            " failed: " + c.reply);
    EXPECT_EQ(receiver.Requests().size(), 1u) << "later chunks are not sent";
  }
}

TEST(HTTPUpload, ErrorsNameTheServerWithoutCredentialsOrQuery) {
  const THttpReceiver receiver("500 Internal Server Error");
  THttpUploadSettings settings = Settings(receiver);
  const std::string url = receiver.Url("/upload");
  settings.Server = "http://user:s3cret@" + url.substr(7) + "?token=s3cret";
  settings.Method = 1;
  settings.Query = "sig=s3cret";
  THttpLineRange range{2000, 2000};
  test::ExpectError<EHTTPError>([&] { UploadLines(settings, NumberedLines(3), "B", range); },
                                "Sending lines 2001-2003 of 3 of output \"B\" to " + url +
                                    " failed: HTTP/1.1 500 Internal Server Error");
}

// The message of the EHTTPError that the upload raises.
std::string UploadError(const THttpUploadSettings& settings, const TStringList& lines,
                        std::string_view name, THttpLineRange& range) {
  try {
    UploadLines(settings, lines, name, range);
  } catch (const EHTTPError& e) {
    return e.what();
  }
  ADD_FAILURE() << "nothing raised";
  return {};
}

// A reply that trickles in, or never comes, must not hold the export: each request has a
// bound for its whole time (two minutes in the writers, one second here).
TEST(HTTPUpload, ABoundEndsAReplyThatTricklesOrNeverComes) {
  EXPECT_EQ(THttpUploadSettings().RequestTimeLimit, std::chrono::minutes(2));
  for (const test::THttpReply reply : {test::THttpReply::Trickle, test::THttpReply::Never}) {
    SCOPED_TRACE(static_cast<int>(reply));
    const THttpReceiver receiver(reply);
    THttpUploadSettings settings = Settings(receiver);
    settings.RequestTimeLimit = std::chrono::seconds(1);
    THttpLineRange range;
    const std::string message = UploadError(settings, NumberedLines(2), "PRODUCT", range);
    const std::string head =
        "Sending lines 1-2 of 2 of output \"PRODUCT\" to " + receiver.Url("/upload") + " failed: ";
    EXPECT_EQ(message.substr(0, head.size()), head) << message;
    EXPECT_NE(message.find("timed out"), std::string::npos) << message;
  }
}

TEST(HTTPUpload, AServerThatStopsAnsweringFailsTheChunkItWasSent) {
  const THttpReceiver receiver("200 OK", "", 1);  // answers the first request only
  THttpUploadSettings settings = Settings(receiver);
  settings.RequestTimeLimit = std::chrono::seconds(1);
  THttpLineRange range;
  const std::string message = UploadError(settings, NumberedLines(2500), "PRODUCT", range);
  const std::string head = "Sending lines 1001-2000 of 2500 of output \"PRODUCT\" to " +
                           receiver.Url("/upload") + " failed: ";
  EXPECT_EQ(message.substr(0, head.size()), head) << message;
  EXPECT_EQ(receiver.Requests().size(), 1u);
}

TEST(HTTPUpload, AnUnreachableServerRaises) {
  THttpUploadSettings settings;
  settings.Server = "http://127.0.0.1:" + std::to_string(test::UnusedPort()) + "/upload";
  THttpLineRange range;
  const std::string message = UploadError(settings, NumberedLines(1), "PRODUCT", range);
  EXPECT_TRUE(message.starts_with("Sending lines 1-1 of 1 of output \"PRODUCT\" to " +
                                  settings.Server + " failed: "))
      << message;
  EXPECT_NE(message.find("Failed to connect"), std::string::npos) << message;
}

TEST(HTTPUpload, RefusesAddressesThatAreNotHttp) {
  THttpUploadSettings settings;
  settings.Server = "file:///etc/passwd";
  THttpLineRange range;
  EXPECT_THROW(UploadLines(settings, NumberedLines(1), "PRODUCT", range), EHTTPError);
}

}  // namespace
}  // namespace imp
