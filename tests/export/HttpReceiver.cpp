#include "HttpReceiver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <stdexcept>

namespace imp::test {

namespace {

constexpr int kPollMs = 100;
constexpr int kIdleLimitMs = 5000;
constexpr int kTrickleMs = 500;
constexpr std::size_t kMaxRequestBytes = 16 * 1024 * 1024;

int BindLoopback(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    throw std::runtime_error("bind failed");
  }
  port = ntohs(address.sin_port);
  return fd;
}

// Waits up to the idle limit for data; false on timeout, end or error.
bool ReadMore(int fd, std::string& buffer) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, kIdleLimitMs) <= 0) return false;
  char chunk[65536];
  const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
  if (got <= 0) return false;
  buffer.append(chunk, static_cast<std::size_t>(got));
  return buffer.size() <= kMaxRequestBytes;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::vector<std::string> TReceivedRequest::Header(const std::string& name) const {
  std::vector<std::string> values;
  for (const auto& [key, value] : Headers)
    if (key == Lower(name)) values.push_back(value);
  return values;
}

THttpReceiver::THttpReceiver(std::string status, std::string extra_headers, int max_requests,
                             THttpReply reply)
    : status_(std::move(status)), extra_headers_(std::move(extra_headers)), reply_(reply) {
  listener_ = BindLoopback(port_);
  if (listen(listener_, 8) != 0) {
    close(listener_);
    throw std::runtime_error("listen failed");
  }
  thread_ = std::thread([this, max_requests] { Serve(max_requests); });
}

THttpReceiver::~THttpReceiver() {
  stop_ = true;
  thread_.join();
  close(listener_);
}

std::string THttpReceiver::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<TReceivedRequest> THttpReceiver::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

void THttpReceiver::Serve(int max_requests) {
  int served = 0;
  int idle_ms = 0;
  while (!stop_ && served < max_requests && idle_ms < kIdleLimitMs) {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, kPollMs) <= 0) {
      idle_ms += kPollMs;
      continue;
    }
    idle_ms = 0;
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    if (ServeOne(connection)) ++served;
    close(connection);
  }
}

bool THttpReceiver::ServeOne(int connection) {
  std::string buffer;
  std::size_t end = std::string::npos;
  while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
    if (!ReadMore(connection, buffer)) return false;
  TReceivedRequest request;
  std::size_t line_start = buffer.find("\r\n") + 2;
  const std::string request_line = buffer.substr(0, line_start - 2);
  const std::size_t first_blank = request_line.find(' ');
  request.Method = request_line.substr(0, first_blank);
  request.Target = request_line.substr(first_blank + 1, request_line.rfind(' ') - first_blank - 1);
  std::size_t content_length = 0;
  while (line_start < end) {
    const std::size_t line_end = buffer.find("\r\n", line_start);
    const std::string line = buffer.substr(line_start, line_end - line_start);
    const std::size_t colon = line.find(':');
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    request.Headers.emplace_back(Lower(line.substr(0, colon)), value);
    if (request.Headers.back().first == "content-length") content_length = std::stoul(value);
    line_start = line_end + 2;
  }
  request.Body = buffer.substr(end + 4);
  while (request.Body.size() < content_length)
    if (!ReadMore(connection, request.Body)) return false;
  {
    const std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
  }
  if (reply_ != THttpReply::AtOnce) {
    Misbehave(connection);
    return true;
  }
  const std::string reply = "HTTP/1.1 " + status_ + "\r\n" + extra_headers_ +
                            "Content-Length: 2\r\nConnection: close\r\n\r\nok";
  (void)send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
  return true;
}

void THttpReceiver::Misbehave(int connection) {
  if (reply_ == THttpReply::Trickle) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n";
    (void)send(connection, head.data(), head.size(), MSG_NOSIGNAL);
  }
  for (int waited_ms = 0; !stop_ && waited_ms < kIdleLimitMs; waited_ms += kTrickleMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kTrickleMs));
    if (reply_ == THttpReply::Trickle && send(connection, "..", 2, MSG_NOSIGNAL) != 2) return;
  }
}

int UnusedPort() {
  int port = 0;
  close(BindLoopback(port));
  return port;
}

}  // namespace imp::test
