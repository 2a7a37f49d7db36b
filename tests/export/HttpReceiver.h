#pragma once
// A small HTTP/1.1 receiver for the upload tests: listens on 127.0.0.1 on a free port,
// records each request and answers it with a fixed status, one request per connection, or
// misbehaves as asked. Its thread stops by itself after max_requests requests, when nobody
// connects for a few seconds, or when the object is destroyed.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace imp::test {

struct TReceivedRequest {
  std::string Method;
  std::string Target;
  std::vector<std::pair<std::string, std::string>> Headers;  // names lower-cased
  std::string Body;

  // Every value of the header, in order.
  std::vector<std::string> Header(const std::string& name) const;
};

// How the receiver answers a request it has read.
enum class THttpReply {
  AtOnce,
  Trickle,  // "200 OK" announcing a long body, then two bytes of it every half second
  Never,    // nothing: the connection stays open and silent
};

class THttpReceiver {
 public:
  // status: "200 OK"; extra_headers: further reply header lines, each ending in CR LF.
  explicit THttpReceiver(std::string status = "200 OK", std::string extra_headers = "",
                         int max_requests = 16)
      : THttpReceiver(std::move(status), std::move(extra_headers), max_requests,
                      THttpReply::AtOnce) {}
  // A misbehaving receiver; it gives up on a connection after a few seconds.
  explicit THttpReceiver(THttpReply reply) : THttpReceiver("200 OK", "", 16, reply) {}
  ~THttpReceiver();
  THttpReceiver(const THttpReceiver&) = delete;
  THttpReceiver& operator=(const THttpReceiver&) = delete;

  // "http://127.0.0.1:<port>" followed by path.
  std::string Url(const std::string& path) const;
  std::vector<TReceivedRequest> Requests() const;

 private:
  void Serve(int max_requests);
  bool ServeOne(int connection);

  THttpReceiver(std::string status, std::string extra_headers, int max_requests, THttpReply reply);
  void Misbehave(int connection);

  std::string status_;
  std::string extra_headers_;
  THttpReply reply_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<TReceivedRequest> requests_;
  std::thread thread_;
};

// A port on 127.0.0.1 that nothing listens on.
int UnusedPort();

}  // namespace imp::test
