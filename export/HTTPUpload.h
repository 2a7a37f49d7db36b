#pragma once
// Sends an output's lines to an HTTP server: POST requests of at most 1000 lines, each
// with the "Content-Range-Lines" header, optionally RC4-encrypted under the SHA-512 of a
// fresh random salt and the encryption password. One request at a time, on the caller's
// thread; the caller waits for every reply.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/Exception.h"

namespace imp {

class TStringList;

// Each request's whole time: connecting, sending the chunk and reading the reply. A chunk
// holds at most 1000 lines, so two minutes is a generous bound.
inline constexpr std::chrono::milliseconds kHttpRequestTimeLimit = std::chrono::minutes(2);

// Where and how a writer uploads, from the settings file.
struct THttpUploadSettings {
  std::string Server;  // the upload URL; may already hold a query
  // Method 0: basic authentication with Username and Password. Any other: no
  // credentials, Query (when not empty) appended to every URL.
  int Method = 0;
  std::string Username;
  std::string Password;
  std::string Query;
  bool HasEncryption = false;
  std::string EncryptionPassword;
  // Not a setting: the writers keep the bound above; tests shorten it.
  std::chrono::milliseconds RequestTimeLimit = kHttpRequestTimeLimit;
};

// The numbers of the lines sent by one writer: they continue over its outputs.
struct THttpLineRange {
  std::int64_t First = 0;
  std::int64_t Last = 0;
};

// A failed request: "Sending lines 1001-2000 of 2500 of output \"NAME\" to SERVER failed: "
// (SERVER without user, password or query) followed by the reply's status line
// ("HTTP/1.1 404 Not Found") for a reply outside 2xx (redirects are not followed), else the
// transfer's error text ("Operation timed out after ...", "Empty reply from server").
class EHTTPError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EHTTPError"; }
};

// Sends all lines of one output under name (percent-encoded in the URL's "key" value),
// 1000 lines a request, advancing range; the header is "First-Last/Total" with Total the
// line count of this output. An output without lines sends nothing. Each request ends after
// settings.RequestTimeLimit. EHTTPError ends the upload; chunks sent before stay sent.
void UploadLines(const THttpUploadSettings& settings, const TStringList& lines,
                 std::string_view name, THttpLineRange& range);

}  // namespace imp
