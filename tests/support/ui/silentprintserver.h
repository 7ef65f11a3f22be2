#pragma once
// A print server that never answers: a socket on the loopback address that takes connections (the
// system completes them from its backlog) and never reads or writes a byte, as a hung or overloaded
// server does. CUPS_SERVER points the test's process at it while the object lives.

#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

#include "tests/support/testsupport.h"

namespace qorva::test {

class SilentPrintServer {
 public:
  SilentPrintServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 64) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    name_ = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    env_.emplace("CUPS_SERVER", name_.c_str());
    ::cupsSetServer(nullptr);  // libcups reads CUPS_SERVER afresh
  }
  ~SilentPrintServer() {
    env_.reset();
    ::cupsSetServer(nullptr);
    if (fd_ >= 0) ::close(fd_);
  }
  SilentPrintServer(const SilentPrintServer&) = delete;
  SilentPrintServer& operator=(const SilentPrintServer&) = delete;

  // "127.0.0.1:port"; empty when no socket could be made.
  const std::string& name() const { return name_; }

 private:
  int fd_ = -1;
  std::string name_;
  std::optional<ScopedEnv> env_;
};

// Seconds taken by f.
template <class F>
double SecondsFor(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace qorva::test
