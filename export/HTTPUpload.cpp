#include "export/HTTPUpload.h"

#include <curl/curl.h>
#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>

#include "common/SHA512.h"
#include "export/RC4.h"
#include "rtl/CodePage.h"
#include "rtl/StringList.h"

namespace imp {

namespace {

constexpr int kChunkLines = 1000;
constexpr int kDroppedKeyBytes = 3072;
constexpr std::size_t kSaltBytes = 128;
constexpr long kConnectTimeoutSeconds = 30;

using TSalt = std::array<std::uint8_t, kSaltBytes>;

// Salt bytes lie in 1..254, drawn without bias from the system's random source.
TSalt MakeSalt() {
  TSalt salt{};
  std::size_t filled = 0;
  std::array<std::uint8_t, 2 * kSaltBytes> random{};
  while (filled < salt.size()) {
    const ssize_t got = getrandom(random.data(), random.size(), 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw EOSError(std::string("Cannot read the system's random source: ") +
                     std::strerror(errno));
    }
    for (ssize_t i = 0; i < got && filled < salt.size(); ++i)
      if (random[static_cast<std::size_t>(i)] < 254)
        salt[filled++] = static_cast<std::uint8_t>(random[static_cast<std::size_t>(i)] + 1);
  }
  return salt;
}

std::string HexUpper(std::span<const std::uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (const std::uint8_t b : bytes) {
    text += kHex[b >> 4];
    text += kHex[b & 0x0F];
  }
  return text;
}

// Every byte but the unreserved characters of RFC 3986 as %XX.
std::string PercentEncode(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
        b == '.' || b == '_' || b == '~') {
      text += c;
    } else {
      text += '%';
      text += kHex[b >> 4];
      text += kHex[b & 0x0F];
    }
  }
  return text;
}

// The body encrypted in place under SHA-512(salt, password); answers the salt in hex.
std::string Encrypt(std::string& body, const std::string& password) {
  const TSalt salt = MakeSalt();
  TSHA512Context context;
  SHA512Init(context);
  SHA512Update(context, salt.data(), salt.size());
  SHA512Update(context, password.data(), password.size());
  SHA512Final(context);
  TSHA512Digest key;
  SHA512Digest(context, key);
  TRC4().EncryptString(key, std::span(reinterpret_cast<std::uint8_t*>(body.data()), body.size()),
                       kDroppedKeyBytes);
  return HexUpper(salt);
}

std::string ChunkUrl(const THttpUploadSettings& settings, std::string_view name,
                     const std::string& salt_hex) {
  const std::string sep = settings.Server.find('?') != std::string::npos ? "&" : "?";
  // The name travels as the 8-bit code page's bytes, as the receivers expect.
  const std::string key = "key=" + PercentEncode(Utf8ToAnsi(name));
  if (settings.Method == 0)
    return settings.Server + sep + (salt_hex.empty() ? key : "shakey=" + salt_hex + "&" + key);
  const std::string query = settings.Query.empty() ? "" : "&" + settings.Query;
  return settings.Server + sep + key + query + (salt_hex.empty() ? "" : "&shakey=" + salt_hex);
}

// The server as errors name it: without user, password, query or fragment, which may hold
// secrets.
std::string ServerForMessages(std::string_view server) {
  server = server.substr(0, server.find_first_of("?#"));
  const std::size_t scheme = server.find("://");
  const std::size_t host = scheme == std::string_view::npos ? 0 : scheme + 3;
  const std::size_t path = std::min(server.find('/', host), server.size());
  const std::size_t at = server.substr(0, path).rfind('@');
  if (at == std::string_view::npos || at < host) return std::string(server);
  return std::string(server.substr(0, host)) + std::string(server.substr(at + 1));
}

std::once_flag curl_init_once;

struct TSlistFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// One libcurl handle for one output's upload.
class THttpClient {
 public:
  THttpClient() {
    std::call_once(curl_init_once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    curl_ = curl_easy_init();
    if (curl_ == nullptr) throw EHTTPError("Cannot start the HTTP client");
  }
  ~THttpClient() { curl_easy_cleanup(curl_); }
  THttpClient(const THttpClient&) = delete;
  THttpClient& operator=(const THttpClient&) = delete;

  // Errors begin with what, which says what was being sent and where.
  void Post(const THttpUploadSettings& settings, const std::string& url, const std::string& body,
            const std::string& range, const std::string& what) {
    std::unique_ptr<curl_slist, TSlistFree> headers;
    for (const std::string& line : {std::string("Content-Type: application/x-www-form-urlencoded"),
                                    "Content-Range-Lines: " + range, std::string("Expect:")}) {
      curl_slist* const grown = curl_slist_append(headers.get(), line.c_str());
      if (grown == nullptr) throw EHTTPError(what + "Out of memory");
      // Appending keeps the head of a list that has one.
      if (!headers) headers.reset(grown);
    }
    std::array<char, CURL_ERROR_SIZE> error{};
    status_line_.clear();
    curl_easy_reset(curl_);
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(
        curl_, CURLOPT_TIMEOUT_MS,
        static_cast<long>(std::max<std::int64_t>(settings.RequestTimeLimit.count(), 1)));
    curl_easy_setopt(curl_, CURLOPT_POST, 1L);
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &THttpClient::DiscardReply);
    curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &THttpClient::ReadHeader);
    curl_easy_setopt(curl_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, error.data());
    if (settings.Method == 0) {
      curl_easy_setopt(curl_, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
      curl_easy_setopt(curl_, CURLOPT_USERNAME, settings.Username.c_str());
      curl_easy_setopt(curl_, CURLOPT_PASSWORD, settings.Password.c_str());
    }
    const CURLcode result = curl_easy_perform(curl_);
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, nullptr);
    if (result != CURLE_OK)
      throw EHTTPError(what + (error[0] != '\0' ? error.data() : curl_easy_strerror(result)));
    long code = 0;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &code);
    if (code < 200 || code > 299) {
      throw EHTTPError(
          what + (status_line_.empty() ? "HTTP error " + std::to_string(code) : status_line_));
    }
  }

 private:
  static size_t DiscardReply(char* /*data*/, size_t size, size_t count, void* /*user*/) {
    return size * count;
  }
  // Keeps the last status line, without its line break.
  static size_t ReadHeader(char* data, size_t size, size_t count, void* user) {
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
      std::string& status = static_cast<THttpClient*>(user)->status_line_;
      status.assign(line);
      while (!status.empty() && (status.back() == '\r' || status.back() == '\n')) status.pop_back();
    }
    return size * count;
  }

  CURL* curl_ = nullptr;
  std::string status_line_;
};

// Lines [begin, end) of one output as one request.
void PostLines(THttpClient& client, const THttpUploadSettings& settings, const TStringList& lines,
               int begin, int end, std::string_view name, const THttpLineRange& range) {
  std::string body;
  for (int i = begin; i < end; ++i) body += lines[i] + "\r\n";
  if (body.empty()) return;
  const std::string salt_hex =
      settings.HasEncryption ? Encrypt(body, settings.EncryptionPassword) : std::string();
  const std::string lines_sent = std::to_string(range.First) + "-" + std::to_string(range.Last);
  const std::string total = std::to_string(lines.Count());
  client.Post(settings, ChunkUrl(settings, name, salt_hex), body, lines_sent + "/" + total,
              "Sending lines " + lines_sent + " of " + total + " of output \"" + std::string(name) +
                  "\" to " + ServerForMessages(settings.Server) + " failed: ");
}

}  // namespace

void UploadLines(const THttpUploadSettings& settings, const TStringList& lines,
                 std::string_view name, THttpLineRange& range) {
  if (lines.IsEmpty()) return;
  THttpClient client;
  for (int begin = 0; begin < lines.Count(); begin += kChunkLines) {
    const int end = std::min(begin + kChunkLines, lines.Count());
    range.First = range.Last + 1;
    range.Last = range.First + (end - begin) - 1;
    PostLines(client, settings, lines, begin, end, name, range);
  }
}

}  // namespace imp
