#include "page_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <list>

#include "http_request.h"
#include "page_text.h"
#include "web_page_error.h"

namespace sw::wizard {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// At the limit the listening socket is not polled for reads and Accept stops, so further clients
// wait in the listen backlog.
constexpr size_t kMaxConnections = 64;
// A file is read into the send buffer this much at a time, so a large movie never sits in memory
// whole.
constexpr size_t kChunk = 256 * 1024;
// After answering, up to this many further request bytes are read and dropped before the
// connection is closed anyway.
constexpr size_t kMaxDrained = 1024 * 1024;

// Owns one descriptor and closes it when destroyed or reset; it can only be moved, and -1 means it
// holds none.
class TFd {
 public:
  explicit TFd(int fd = -1) : fd_(fd) {}
  ~TFd() { Reset(); }
  TFd(TFd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  TFd& operator=(TFd&& o) noexcept {
    if (this != &o) {
      Reset(o.fd_);
      o.fd_ = -1;
    }
    return *this;
  }
  int Get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// Appends strerror(errno), so it has to be called straight after the failing call, before anything
// else can change errno.
[[noreturn]] void Fail(const std::string& what) {
  throw TWebPageError("page server: " + what + ": " + std::strerror(errno));
}

// The type is picked by the name's ending, compared without ASCII letter case: "Movie.SWF" gets
// the Flash type, and an unmatched name such as LICENSE_MIT is served as plain text.
std::string ContentType(const std::string& name) {
  auto ends = [&](std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
      const char c = name[name.size() - suffix.size() + i];
      if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != suffix[i]) return false;
    }
    return true;
  };
  if (ends(".html")) return "text/html; charset=utf-8";
  if (ends(".swf")) return "application/x-shockwave-flash";
  if (ends(".js")) return "text/javascript";
  if (ends(".wasm")) return "application/wasm";
  return "text/plain; charset=utf-8";
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Content Too Large";
    default: return "Error";
  }
}

// A connection is reading its head, sending (responding and not draining) or draining; a socket
// reset to -1 marks it for removal.
struct TConnection {
  TFd socket;
  std::string in;           // request bytes received
  bool responding = false;
  bool draining = false;    // answered; reading what the client still sends until it closes
  size_t drained = 0;
  std::string out;          // bytes to send (head, then chunks of the file)
  size_t outAt = 0;         // how many of them went out
  TFd file;                 // the file being sent
  // Bytes of the file still to be read; Content-Length is already sent, so Send closes the
  // connection if the file ends early.
  uint64_t fileLeft = 0;
  Clock::time_point deadline;
};

}  // namespace

// On any failure the TFd closes the socket during the throw; only on success is it released to the
// caller.
int ListenLoopback(uint16_t port) {
  TFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.Get() < 0) Fail("socket");
  const int one = 1;
  setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (bind(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    Fail("cannot listen on 127.0.0.1:" + std::to_string(port));
  }
  if (listen(fd.Get(), 64) != 0) Fail("listen");
  return fd.Release();
}

// getrandom may fill fewer bytes than asked or be interrupted, so it is called until all 16 are
// filled; each byte becomes two lowercase hex digits, high nibble first, so 0xA7 gives "a7".
std::string RandomPrefix() {
  unsigned char bytes[16];
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail("getrandom");
    got += static_cast<size_t>(n);
  }
  std::string prefix;
  for (unsigned char b : bytes) {
    prefix += "0123456789abcdef"[b >> 4];
    prefix += "0123456789abcdef"[b & 15];
  }
  return prefix;
}

// The name is encoded as a single segment; an empty name yields the URL of the folder itself,
// ending in "/PREFIX/".
std::string PageServerUrl(uint16_t port, const std::string& prefix, const std::string& name) {
  return "http://127.0.0.1:" + std::to_string(port) + "/" + prefix + "/" + PercentEncodeSegment(name);
}

class TPageServer::TImpl {
 public:
  // The root is canonical because OpenInside compares fully resolved file paths against it as a
  // string prefix.
  explicit TImpl(TPageServerOptions options) : options_(std::move(options)) {
    std::error_code ec;
    root_ = fs::canonical(options_.folder, ec).string();
    if (ec || !fs::is_directory(root_)) {
      throw TWebPageError("page server: cannot serve \"" + options_.folder + "\": " +
                          (ec ? ec.message() : std::string("not a folder")));
    }
    if (options_.prefix.empty()) options_.prefix = RandomPrefix();
    if (options_.listenFd >= 0) {
      listen_.Reset(options_.listenFd);
      sockaddr_in addr{};
      socklen_t len = sizeof addr;
      if (getsockname(listen_.Get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.sin_family != AF_INET ||
          addr.sin_addr.s_addr != htonl(INADDR_LOOPBACK)) {
        throw TWebPageError("page server: the socket given is not a 127.0.0.1 socket");
      }
      // Accept relies on accept4 failing instead of blocking, so a socket taken over is made
      // nonblocking, and close-on-exec like one bound here.
      fcntl(listen_.Get(), F_SETFL, fcntl(listen_.Get(), F_GETFL) | O_NONBLOCK);
      fcntl(listen_.Get(), F_SETFD, FD_CLOEXEC);
    } else {
      listen_.Reset(ListenLoopback(options_.port));
    }
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    // The port is read back from the socket, so port 0 and a socket taken over both report the
    // port actually bound.
    if (getsockname(listen_.Get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0) Fail("getsockname");
    port_ = ntohs(addr.sin_port);
    wake_.Reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (wake_.Get() < 0) Fail("eventfd");
  }

  uint16_t Port() const { return port_; }
  std::string ListeningAddress() const {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    char text[INET_ADDRSTRLEN] = {};
    if (getsockname(listen_.Get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.sin_family != AF_INET ||
        !inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text)) {
      return {};
    }
    return std::string(text) + ":" + std::to_string(ntohs(addr.sin_port));
  }
  const std::string& Prefix() const { return options_.prefix; }

  void Stop() {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wake_.Get(), &one, sizeof one);
  }

  void Run() {
    // The idle clock starts here and restarts whenever a request head is complete or rejected.
    lastRequest_ = Clock::now();
    for (;;) {
      Clock::time_point now = Clock::now();
      const Clock::time_point idleEnd = lastRequest_ + std::chrono::seconds(options_.idleSeconds);
      // Idle shutdown also waits until no connection is open, so it never cuts off a transfer in
      // progress.
      if (options_.idleSeconds > 0 && connections_.empty() && now >= idleEnd) return;

      // fds[0] is the wake eventfd, fds[1] the listener and fds[2 + i] the i-th connection in list
      // order; the loop after poll relies on that order.
      std::vector<pollfd> fds;
      fds.push_back({wake_.Get(), POLLIN, 0});
      fds.push_back({listen_.Get(), static_cast<short>(connections_.size() < kMaxConnections ? POLLIN : 0), 0});
      Clock::time_point wakeAt = Clock::time_point::max();
      if (options_.idleSeconds > 0) wakeAt = idleEnd;
      for (const TConnection& c : connections_) {
        fds.push_back({c.socket.Get(), static_cast<short>(c.responding && !c.draining ? POLLOUT : POLLIN), 0});
        wakeAt = std::min(wakeAt, c.deadline);
      }
      int timeout = -1;
      if (wakeAt != Clock::time_point::max()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wakeAt - now).count();
        // The cast truncates, so 1 ms is added to wake at or after the earliest deadline rather
        // than just before it: 2.7 ms left gives 2, then 3. The wait is never negative and at most
        // one minute.
        timeout = static_cast<int>(std::clamp<long long>(left + 1, 0, 60 * 1000));
      }
      if (poll(fds.data(), fds.size(), timeout) < 0) {
        if (errno == EINTR) continue;
        Fail("poll");
      }
      // Stop takes precedence over any other ready descriptor.
      if (fds[0].revents) return;
      now = Clock::now();
      auto it = connections_.begin();
      // Connections are served before the list is pruned or extended, so the iterator stays in
      // step with the pollfds.
      for (size_t i = 2; i < fds.size(); ++i, ++it) {
        if (fds[i].revents) Serve(*it, now);
      }
      connections_.remove_if([&](const TConnection& c) { return c.socket.Get() < 0 || now >= c.deadline; });
      // Accepting comes last, after pruning, so new connections are never paired with pollfds of
      // this round.
      if (fds[1].revents & POLLIN) Accept(now);
    }
  }

 private:
  void Accept(Clock::time_point now) {
    while (connections_.size() < kMaxConnections) {
      const int fd = accept4(listen_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;
      TConnection& c = connections_.emplace_back();
      c.socket.Reset(fd);
      c.deadline = now + std::chrono::seconds(options_.requestSeconds);
    }
  }

  void Serve(TConnection& c, Clock::time_point now) {
    if (c.draining) return Drain(c);
    if (!c.responding) {
      char buffer[4096];
      const ssize_t got = recv(c.socket.Get(), buffer, sizeof buffer, 0);
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
      if (got <= 0) {
        c.socket.Reset();
        return;
      }
      c.in.append(buffer, static_cast<size_t>(got));
      // The whole buffer is parsed again after each read; the parser rejects a head over
      // kMaxRequestHead, so c.in stays bounded.
      const THeadParse head = ParseRequestHead(c.in);
      if (head.kind == THeadParse::Incomplete) return;
      lastRequest_ = now;
      // Body bytes already read past the head are dropped here; any that follow are drained after
      // the answer.
      c.in.clear();
      c.in.shrink_to_fit();
      if (head.kind == THeadParse::Bad) Respond(c, head.status, "");
      else Answer(c, head.request);
      // Set once c.out holds the response, so Send below starts writing at once instead of waiting
      // for the next poll.
      c.responding = true;
      c.deadline = now + std::chrono::seconds(options_.requestSeconds);
    }
    Send(c, now);
  }

  // Reading ends at the client's close, an error, or more than kMaxDrained bytes; each of these
  // closes the socket.
  void Drain(TConnection& c) {
    char buffer[16384];
    const ssize_t got = recv(c.socket.Get(), buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (got > 0) c.drained += static_cast<size_t>(got);
    if (got <= 0 || c.drained > kMaxDrained) c.socket.Reset();
  }

  // extra holds complete header lines, each ending in CR LF. For 404 the body is "404 Not
  // Found\n", so Content-Length is 14.
  void Respond(TConnection& c, int status, const std::string& extra) {
    const std::string body = std::to_string(status) + " " + Reason(status) + "\n";
    c.out = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
            "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\n" + extra + "Connection: close\r\n\r\n" + body;
  }

  // GET and HEAD get the same head, but only GET stores the open file, so for HEAD fileLeft stays
  // 0 and Send stops after the head.
  void Answer(TConnection& c, const THttpRequest& request) {
    const bool head = request.method == "HEAD";
    if (request.method != "GET" && !head) return Respond(c, 405, "Allow: GET, HEAD\r\n");
    const TRequestPath path = ResolveRequestPath(request.target, options_.prefix);
    if (path.status != 200) return Respond(c, path.status, "");
    TFd file = OpenInside(path.name);
    struct stat st{};
    // A folder, a device or anything else that is not a regular file is reported as missing, like
    // a file that could not be opened.
    if (file.Get() < 0 || fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return Respond(c, 404, "");
    c.out = "HTTP/1.1 200 OK\r\nContent-Type: " + ContentType(path.name) +
            "\r\nContent-Length: " + std::to_string(st.st_size) +
            "\r\nCache-Control: no-cache\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n";
    if (!head) {
      c.file = std::move(file);
      c.fileLeft = static_cast<uint64_t>(st.st_size);
    }
  }

  // Opens folder/name when the file, links resolved, lies inside the folder.
  TFd OpenInside(const std::string& name) const {
    // O_NONBLOCK keeps open from waiting on a FIFO; Answer then turns away anything that is not a
    // regular file.
    TFd file(open((root_ + "/" + name).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.Get() < 0) return file;
    std::error_code ec;
    // The /proc link of the open descriptor names the file actually opened, links resolved, so a
    // link leading out of the folder fails the prefix check.
    const fs::path real = fs::read_symlink("/proc/self/fd/" + std::to_string(file.Get()), ec);
    // The trailing slash keeps a sibling such as /srv/pages2 from passing as inside /srv/pages; a
    // root of "/" already ends in one.
    const std::string inside = root_ == "/" ? root_ : root_ + "/";
    if (ec || !real.string().starts_with(inside)) return TFd();
    return file;
  }

  // Writes until the socket would block, refilling c.out from the file each time it is fully sent;
  // when both are used up it half-closes and starts draining.
  void Send(TConnection& c, Clock::time_point now) {
    for (;;) {
      if (c.outAt == c.out.size() && c.fileLeft > 0) {
        c.outAt = 0;
        // The buffer is reused for every chunk: with 300 KiB left the first read asks for 256 KiB,
        // the next for 44 KiB.
        c.out.resize(static_cast<size_t>(std::min<uint64_t>(kChunk, c.fileLeft)));
        const ssize_t got = read(c.file.Get(), c.out.data(), c.out.size());
        if (got <= 0) {  // the file shrank or failed: the length sent cannot be kept
          c.socket.Reset();
          return;
        }
        c.out.resize(static_cast<size_t>(got));
        c.fileLeft -= static_cast<uint64_t>(got);
      }
      if (c.outAt == c.out.size()) {
        // Closing with unread request bytes would reset the connection and
        // could destroy the answer before the client reads it, so the rest
        // is read and dropped until the client closes (or the limits hit).
        shutdown(c.socket.Get(), SHUT_WR);
        c.draining = true;
        c.deadline = now + std::chrono::seconds(options_.requestSeconds);
        return;
      }
      const ssize_t put = send(c.socket.Get(), c.out.data() + c.outAt, c.out.size() - c.outAt, MSG_NOSIGNAL);
      if (put < 0 && (errno == EAGAIN || errno == EINTR)) return;
      if (put <= 0) {
        c.socket.Reset();
        return;
      }
      c.outAt += static_cast<size_t>(put);
      // Every accepted write moves the deadline, so only a client that stops reading for
      // requestSeconds is dropped.
      c.deadline = now + std::chrono::seconds(options_.requestSeconds);
    }
  }

  TPageServerOptions options_;
  std::string root_;
  TFd listen_, wake_;
  uint16_t port_ = 0;
  // In a list, removing one connection moves no other, and iteration order matches the pollfds
  // built from it.
  std::list<TConnection> connections_;
  Clock::time_point lastRequest_;
};

TPageServer::TPageServer(TPageServerOptions options) : impl_(std::make_unique<TImpl>(std::move(options))) {}
TPageServer::~TPageServer() = default;
uint16_t TPageServer::Port() const { return impl_->Port(); }
std::string TPageServer::ListeningAddress() const { return impl_->ListeningAddress(); }
const std::string& TPageServer::Prefix() const { return impl_->Prefix(); }
std::string TPageServer::Url(const std::string& name) const { return PageServerUrl(Port(), Prefix(), name); }
void TPageServer::Run() { impl_->Run(); }
void TPageServer::Stop() { impl_->Stop(); }

}  // namespace sw::wizard
