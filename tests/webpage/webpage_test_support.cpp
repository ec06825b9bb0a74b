/*
 * Test helpers: a temporary folder made with mkdtemp and removed by its destructor, whole-file
 * read and write that throw on failure, and a one-shot HTTP/1.1 client over loopback. HttpGet
 * builds a request with "Connection: close". HttpExchange sends it, reads until the server closes,
 * then splits the bytes into status, head and body, and THttpReply::Header searches that head. A
 * reply that lacks an "HTTP/1.1 " start or the blank line after the head comes back whole as the
 * body, with closedEarly set.
 */
#include "webpage_test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sw::wizard::testing {
namespace fs = std::filesystem;

TTempFolder::TTempFolder() {
  std::string pattern = (fs::temp_directory_path() / "sw-webpage-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in the buffer itself, so the pattern string holds the
  // created folder's name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TTempFolder::~TTempFolder() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing, even when the folder is already
  // gone.
  fs::remove_all(path_, ignored);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string THttpReply::Header(const std::string& name) const {
  std::istringstream lines(head);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t colon = line.find(':');
    // The colon must sit exactly at the name's length, and the name is compared without regard to
    // case. For "content-length: 12" and the name "Content-Length", the colon is at 14, which
    // equals the name's size, so the line matches; "Content-Type-Options" does not match
    // "Content-Type".
    if (colon == std::string::npos || colon != name.size() || strncasecmp(line.c_str(), name.c_str(), colon) != 0) {
      continue;
    }
    // Spaces after the colon are dropped; the CR was removed above.
    return line.substr(line.find_first_not_of(' ', colon + 1));
  }
  return {};
}

THttpReply HttpExchange(uint16_t port, const std::string& request) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    throw std::runtime_error(std::string("connect failed: ") + std::strerror(errno));
  }
  // The server may answer (and close) before all of a large request is in.
  size_t at = 0;
  while (at < request.size()) {
    const ssize_t put = send(fd, request.data() + at, request.size() - at, MSG_NOSIGNAL);
    // A failed or zero send stops sending without an error, so the reading below still returns
    // whatever the server answered early.
    if (put <= 0) break;
    at += static_cast<size_t>(put);
  }
  std::string all;
  char buffer[65536];
  for (;;) {
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;  // closed, or reset after an early answer
    all.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  THttpReply reply;
  const size_t end = all.find("\r\n\r\n");
  if (!all.starts_with("HTTP/1.1 ") || end == std::string::npos) {
    reply.closedEarly = true;
    reply.body = all;
    return reply;
  }
  // The status is the three characters right after "HTTP/1.1 ", at offset 9.
  reply.status = std::stoi(all.substr(9, 3));
  // The head keeps the CRLF of its last field but not the blank line. The body is everything read
  // up to the close, not limited by any Content-Length.
  reply.head = all.substr(0, end + 2);
  reply.body = all.substr(end + 4);
  return reply;
}

THttpReply HttpGet(uint16_t port, const std::string& target, const std::string& method) {
  return HttpExchange(port, method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nConnection: close\r\n\r\n");
}

}  // namespace sw::wizard::testing
