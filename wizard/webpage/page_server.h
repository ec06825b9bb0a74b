// A small HTTP server on 127.0.0.1 for one folder's web pages: the page of a
// movie plays only when served over HTTP (a browser does not let a file:
// page fetch Ruffle's WebAssembly). It serves the folder's pages (*.html),
// movies (*.swf) and Ruffle's runtime files in its folder "ruffle", all
// under a random path prefix (other local users can reach 127.0.0.1 ports),
// and nothing else: no listings, no file outside the folder (links are
// resolved and checked), GET and HEAD only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace sw::wizard {

struct TPageServerOptions {
  std::string folder;          // the folder served
  std::string prefix;          // the first path segment; empty: a random one
  int idleSeconds = 600;       // ends after this long without a request; 0: never
  int requestSeconds = 10;     // a request must arrive, and a response move on, within this
  uint16_t port = 0;           // 0: a free port
  int listenFd = -1;           // a listening socket on 127.0.0.1 to take over instead of binding
};

class TPageServer {
 public:
  // Binds 127.0.0.1 (or takes over options.listenFd). Throws TWebPageError.
  explicit TPageServer(TPageServerOptions options);
  ~TPageServer();
  TPageServer(const TPageServer&) = delete;
  TPageServer& operator=(const TPageServer&) = delete;

  uint16_t Port() const;
  // The address the listening socket is bound to, "127.0.0.1:PORT".
  std::string ListeningAddress() const;
  const std::string& Prefix() const;
  // http://127.0.0.1:PORT/PREFIX/NAME with the name percent-encoded.
  std::string Url(const std::string& name) const;

  // Serves until the idle time has passed or Stop() is called.
  void Run();
  // Ends Run() soon; callable from another thread or a signal handler.
  void Stop();

 private:
  class TImpl;
  std::unique_ptr<TImpl> impl_;
};

// 128 random bits as 32 hexadecimal digits.
std::string RandomPrefix();

// A socket listening on 127.0.0.1:port (0: a free port), close-on-exec.
// Throws TWebPageError.
int ListenLoopback(uint16_t port);

// http://127.0.0.1:PORT/PREFIX/NAME with the name percent-encoded.
std::string PageServerUrl(uint16_t port, const std::string& prefix, const std::string& name);

}  // namespace sw::wizard
