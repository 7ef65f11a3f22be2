#pragma once
// A print server of the test's own on the loopback address that answers a given number of
// questions, each after a given delay, and then answers no more (keeping every connection open, as
// a server does that hangs under load or behind a link that dropped). Its answers are plain: every
// IPP question is answered "successful" with no printer named, every other request "not found".
// CUPS_SERVER points the test's process at it while the object lives. The server serves at most
// for its lifetime: then it closes every connection and takes no more, so that a program that would
// wait for it is freed within seconds instead of libcups' minute for each answer.

#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/testsupport.h"

namespace qorva::test {

// The two ways of a print server that answers, then does not, that the print tests meet.
struct HalfAnsweringServer {
  const char* what;
  int answers, delayMs;
};
inline constexpr HalfAnsweringServer kHalfAnsweringServers[] = {{"answers once, then hangs", 1, 0},
                                                                {"answers each question after 1.5 s", 1000, 1500}};

class FakePrintServer {
 public:
  // Answers the first `answers` requests, each `delayMs` after it came; serves for lifetimeMs.
  FakePrintServer(int answers, int delayMs, int lifetimeMs) : answers_(answers), delayMs_(delayMs) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 64) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    name_ = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    env_.emplace("CUPS_SERVER", name_.c_str());
    ::cupsSetServer(nullptr);  // libcups reads CUPS_SERVER afresh
    end_ = Clock::now() + std::chrono::milliseconds(lifetimeMs);
    thread_ = std::thread([this] { serve(); });
  }
  ~FakePrintServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    env_.reset();
    ::cupsSetServer(nullptr);
  }
  FakePrintServer(const FakePrintServer&) = delete;
  FakePrintServer& operator=(const FakePrintServer&) = delete;

  // "127.0.0.1:port"; empty when no socket could be made.
  const std::string& name() const { return name_; }
  // Requests answered so far, and requests seen.
  int answered() const { return answered_; }
  int asked() const { return asked_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Client {
    int fd;
    std::string in;
    std::vector<std::pair<Clock::time_point, std::string>> due;  // answers and when they go out
  };

  // One whole request at the front of in: its answer, and in without it; false while incomplete.
  bool takeRequest(std::string& in, std::string& answer) {
    const size_t head = in.find("\r\n\r\n");
    if (head == std::string::npos) return false;
    std::string lower = in.substr(0, head);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    size_t length = 0;
    if (const size_t at = lower.find("\r\ncontent-length:"); at != std::string::npos)
      length = std::strtoul(lower.c_str() + at + 17, nullptr, 10);
    size_t end = head + 4 + length;
    if (lower.find("transfer-encoding: chunked") != std::string::npos) {
      const size_t last = in.find("\r\n0\r\n\r\n", head);
      if (in.compare(head + 4, 3, "0\r\n") == 0) end = head + 9;
      else if (last == std::string::npos) return false;
      else end = last + 7;
    }
    if (in.size() < end) return false;
    if (lower.compare(0, 5, "post ") == 0 && in.size() >= head + 4 + 8) {
      // IPP 2.0, successful-ok, the request's id; the charset and language every answer carries.
      std::string body = std::string("\x02\x00\x00\x00", 4) + in.substr(head + 4 + 4, 4);
      auto attribute = [&body](char tag, const std::string& attrName, const std::string& value) {
        body += tag;
        body += static_cast<char>(attrName.size() >> 8);
        body += static_cast<char>(attrName.size() & 0xff);
        body += attrName;
        body += static_cast<char>(value.size() >> 8);
        body += static_cast<char>(value.size() & 0xff);
        body += value;
      };
      body += '\x01';
      attribute('\x47', "attributes-charset", "utf-8");
      attribute('\x48', "attributes-natural-language", "en");
      body += '\x03';
      answer = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n\r\n" + body;
    } else {
      answer = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    }
    in.erase(0, end);
    return true;
  }

  void serve() {
    std::vector<Client> clients;
    while (!stop_ && Clock::now() < end_) {
      std::vector<pollfd> fds{{listener_, POLLIN, 0}};
      for (const Client& c : clients) fds.push_back({c.fd, POLLIN, 0});
      ::poll(fds.data(), fds.size(), 5);
      if (fds[0].revents & POLLIN) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) clients.push_back({fd, {}, {}});
      }
      for (size_t i = 0; i < clients.size(); ++i) {
        Client& c = clients[i];
        if (i + 1 < fds.size() && (fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR))) {
          char buffer[65536];
          const ssize_t n = ::read(c.fd, buffer, sizeof buffer);
          if (n <= 0) {
            ::close(c.fd);
            c.fd = -1;
            continue;
          }
          c.in.append(buffer, static_cast<size_t>(n));
        }
        // "100 Continue" as soon as a body is announced, or the client waits for it.
        if (const size_t head = c.in.find("\r\n\r\n"); head != std::string::npos && !continued_[c.fd % 1024]) {
          std::string lower = c.in.substr(0, head);
          std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
          if (lower.find("expect: 100-continue") != std::string::npos) {
            const std::string go = "HTTP/1.1 100 Continue\r\n\r\n";
            [[maybe_unused]] const ssize_t w = ::write(c.fd, go.data(), go.size());
          }
          continued_[c.fd % 1024] = true;
        }
        std::string answer;
        while (takeRequest(c.in, answer)) {
          continued_[c.fd % 1024] = false;
          ++asked_;
          if (asked_ > answers_) continue;  // heard, never answered
          c.due.emplace_back(Clock::now() + std::chrono::milliseconds(delayMs_), answer);
        }
        while (!c.due.empty() && c.due.front().first <= Clock::now()) {
          const std::string& out = c.due.front().second;
          [[maybe_unused]] const ssize_t w = ::write(c.fd, out.data(), out.size());
          ++answered_;
          c.due.erase(c.due.begin());
        }
      }
      std::erase_if(clients, [](const Client& c) { return c.fd < 0; });
    }
    for (const Client& c : clients) ::close(c.fd);
    ::close(listener_);
  }

  int answers_;
  int delayMs_;
  int listener_ = -1;
  std::string name_;
  std::optional<ScopedEnv> env_;
  Clock::time_point end_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> answered_{0};
  std::atomic<int> asked_{0};
  bool continued_[1024] = {};
};

}  // namespace qorva::test
