// The page server: what it serves, what it refuses, where it listens and
// when it ends.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "webpage_test_support.h"
#include "wizard/webpage/detached_server.h"
#include "wizard/webpage/page_server.h"

namespace sw::wizard {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// A served folder with a page, a movie and Ruffle's files, and beside it
// and inside it files that must never be served.
class PageServer : public ::testing::Test {
 protected:
  // SetUp builds a site in which every file that must not be served contains SECRET. It also adds
  // outside.html beside the site, a folder named like a page, a link leading out, a link to
  // deck.html inside, and a link to the whole temp folder.
  void SetUp() override {
    site = temp / "site";
    WriteFile(site / "deck.html", "<!DOCTYPE html>page");
    WriteFile(site / "Q&A #2.swf", "FWS movie");
    WriteFile(site / "UPPER.SWF", "FWS upper");
    WriteFile(site / "ruffle" / "ruffle.js", "ruffle js");
    WriteFile(site / "ruffle" / "core.ruffle.abc.js", "core js");
    WriteFile(site / "ruffle" / "abc.wasm", "wasm");
    WriteFile(site / "ruffle" / "ruffle.js.map", "SECRET map");
    WriteFile(site / "notes.txt", "SECRET notes");
    WriteFile(site / ".hidden.html", "SECRET hidden");
    WriteFile(temp / "outside.html", "SECRET outside");
    fs::create_directories(site / "folder.html");
    fs::create_symlink(temp / "outside.html", site / "link.html");
    fs::create_symlink("deck.html", site / "inner.html");
    fs::create_symlink(temp.Path(), site / "up");
    TPageServerOptions options;
    options.folder = site.string();
    options.prefix = "p7f3";
    // The fixture stops the server itself in TearDown. requestSeconds is the option that bounds a
    // request, and the slow-request test below depends on the server closing an unfinished one.
    options.idleSeconds = 0;
    options.requestSeconds = 2;
    server = std::make_unique<TPageServer>(options);
    // Run blocks, so it runs on its own thread. Port is read straight after that thread is
    // launched, perhaps before Run has started, so the tests rely on the port being known once the
    // constructor returns.
    running = std::async(std::launch::async, [this] { server->Run(); });
    port = server->Port();
  }
  // Stop comes first so that Run can return. get then waits for Run and passes on anything it
  // threw.
  void TearDown() override {
    server->Stop();
    running.get();
  }

  TTempFolder temp;
  fs::path site;
  std::unique_ptr<TPageServer> server;
  std::future<void> running;
  uint16_t port = 0;
};

// Each target is fetched with both GET and HEAD. HEAD reports the same length with an empty body.
// The type follows the extension regardless of case (UPPER.SWF), a query is ignored, and a link
// that stays inside the folder is served.
TEST_F(PageServer, ServesPagesMoviesAndRuffleWithTheirTypes) {
  struct Case {
    std::string target, type, body;
  };
  const Case cases[] = {
      {"/p7f3/deck.html", "text/html; charset=utf-8", "<!DOCTYPE html>page"},
      {"/p7f3/Q%26A%20%232.swf", "application/x-shockwave-flash", "FWS movie"},
      {"/p7f3/UPPER.SWF", "application/x-shockwave-flash", "FWS upper"},
      {"/p7f3/deck.html?x=1", "text/html; charset=utf-8", "<!DOCTYPE html>page"},
      {"/p7f3/inner.html", "text/html; charset=utf-8", "<!DOCTYPE html>page"},  // a link that stays inside
      {"/p7f3/ruffle/ruffle.js", "text/javascript", "ruffle js"},
      {"/p7f3/ruffle/core.ruffle.abc.js", "text/javascript", "core js"},
      {"/p7f3/ruffle/abc.wasm", "application/wasm", "wasm"},
  };
  for (const Case& c : cases) {
    const THttpReply get = HttpGet(port, c.target);
    EXPECT_EQ(get.status, 200) << c.target;
    EXPECT_EQ(get.Header("Content-Type"), c.type) << c.target;
    EXPECT_EQ(get.Header("Content-Length"), std::to_string(c.body.size())) << c.target;
    EXPECT_EQ(get.body, c.body) << c.target;
    const THttpReply head = HttpGet(port, c.target, "HEAD");
    EXPECT_EQ(head.status, 200) << c.target;
    EXPECT_EQ(head.Header("Content-Length"), std::to_string(c.body.size())) << c.target;
    EXPECT_EQ(head.body, "") << c.target;
  }
  // Url percent-encodes the name the same way the page writer does.
  EXPECT_EQ(server->Url("Q&A #2.swf"), "http://127.0.0.1:" + std::to_string(port) + "/p7f3/Q%26A%20%232.swf");
}

TEST_F(PageServer, RefusesEverythingOutsideTheAllowList) {
  const std::string host = "Host: 127.0.0.1\r\n";
  struct Case {
    std::string what, request;
  };
  const std::vector<Case> cases = {
      {"wrong prefix", "GET /p7f4/deck.html HTTP/1.1\r\n\r\n"},
      {"no prefix", "GET /deck.html HTTP/1.1\r\n\r\n"},
      {"prefix only", "GET /p7f3/ HTTP/1.1\r\n\r\n"},
      {"prefix without slash", "GET /p7f3 HTTP/1.1\r\n\r\n"},
      {"root", "GET / HTTP/1.1\r\n\r\n"},
      {"dot dot", "GET /p7f3/../outside.html HTTP/1.1\r\n\r\n"},
      {"dot dot in ruffle", "GET /p7f3/ruffle/../deck.html HTTP/1.1\r\n\r\n"},
      {"encoded dot dot", "GET /p7f3/%2e%2e/outside.html HTTP/1.1\r\n\r\n"},
      {"encoded slash", "GET /p7f3/%2e%2e%2foutside.html HTTP/1.1\r\n\r\n"},
      {"encoded slash in ruffle", "GET /p7f3/ruffle%2fruffle.js HTTP/1.1\r\n\r\n"},
      {"absolute path", "GET /etc/passwd HTTP/1.1\r\n\r\n"},
      {"absolute path after prefix", "GET /p7f3//etc/passwd HTTP/1.1\r\n\r\n"},
      {"absolute form", "GET http://127.0.0.1/p7f3/deck.html HTTP/1.1\r\n\r\n"},
      {"link pointing outside", "GET /p7f3/link.html HTTP/1.1\r\n\r\n"},
      {"folder link pointing outside", "GET /p7f3/up/outside.html HTTP/1.1\r\n\r\n"},
      {"directory", "GET /p7f3/folder.html HTTP/1.1\r\n\r\n"},
      {"ruffle directory", "GET /p7f3/ruffle/ HTTP/1.1\r\n\r\n"},
      {"not an allowed type", "GET /p7f3/notes.txt HTTP/1.1\r\n\r\n"},
      {"hidden file", "GET /p7f3/.hidden.html HTTP/1.1\r\n\r\n"},
      {"source map", "GET /p7f3/ruffle/ruffle.js.map HTTP/1.1\r\n\r\n"},
      {"missing file", "GET /p7f3/nothing.html HTTP/1.1\r\n\r\n"},
      {"encoded NUL", "GET /p7f3/deck.html%00.txt HTTP/1.1\r\n\r\n"},
      {"broken escape", "GET /p7f3/deck%zz.html HTTP/1.1\r\n\r\n"},
      {"POST", "POST /p7f3/deck.html HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello"},
      {"PUT", "PUT /p7f3/new.html HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello"},
      {"DELETE", "DELETE /p7f3/deck.html HTTP/1.1\r\n\r\n"},
      {"OPTIONS", "OPTIONS * HTTP/1.1\r\n\r\n"},
      {"lower-case method", "get /p7f3/deck.html HTTP/1.1\r\n\r\n"},
      {"HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n"},
      {"garbage", "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n"},
      {"space in field name", "GET /p7f3/deck.html HTTP/1.1\r\nHost : x\r\n\r\n"},
      {"100 KB header", "GET /p7f3/deck.html HTTP/1.1\r\nX-Big: " + std::string(100 * 1024, 'a') + "\r\n\r\n"},
      {"many fields", "GET /p7f3/deck.html HTTP/1.1\r\n" + [] {
         // The 500 short fields stay within the same accepted outcomes.
         std::string s;
         for (int i = 0; i < 500; ++i) s += "X-" + std::to_string(i) + ": 1\r\n";
         return s;
       }() + "\r\n"},
  };
  for (const Case& c : cases) {
    const THttpReply reply = HttpExchange(port, c.request);
    // A refused request may be closed early or answered with 404, 405, 400 or 413. Its body must
    // never carry a served page, a SECRET file or the contents of /etc/passwd.
    EXPECT_TRUE(reply.closedEarly || reply.status == 404 || reply.status == 405 || reply.status == 400 ||
                reply.status == 413)
        << c.what << ": " << reply.status;
    EXPECT_EQ(reply.body.find("SECRET"), std::string::npos) << c.what;
    EXPECT_EQ(reply.body.find("page"), std::string::npos) << c.what;
    EXPECT_EQ(reply.body.find("root:"), std::string::npos) << c.what;
  }
  // The method and size cases have their own answers.
  EXPECT_EQ(HttpExchange(port, cases[23].request).status, 405);
  EXPECT_EQ(HttpExchange(port, cases[23].request).Header("Allow"), "GET, HEAD");
  EXPECT_EQ(HttpExchange(port, cases[31].request).status, 413);
  // The server still serves after all that.
  EXPECT_EQ(HttpGet(port, "/p7f3/deck.html").status, 200);
}

// The head is sent without its closing blank line, so it stays unfinished. A second client is
// still served in the meantime. The recv loop ends only when the server closes the connection or
// recv fails, and whatever arrived must not contain the page.
TEST_F(PageServer, RequestThatNeverEndsIsClosedWithoutHoldingUpOthers) {
  const int slow = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  ASSERT_EQ(connect(slow, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const std::string part = "GET /p7f3/deck.html HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  ASSERT_EQ(send(slow, part.data(), part.size(), MSG_NOSIGNAL), static_cast<ssize_t>(part.size()));
  // Another client is served meanwhile.
  EXPECT_EQ(HttpGet(port, "/p7f3/deck.html").body, "<!DOCTYPE html>page");
  // The unfinished one is closed by the server, with nothing served.
  char buffer[256];
  ssize_t got;
  std::string answer;
  while ((got = recv(slow, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<size_t>(got));
  close(slow);
  EXPECT_EQ(answer.find("page"), std::string::npos) << answer;
}

TEST_F(PageServer, ListensOnLoopbackOnly) {
  // ListenLoopback(0) asks for port 0, so the system picks a free port. getsockname then shows it
  // bound to IPv4 loopback on a real, nonzero port.
  EXPECT_EQ(server->ListeningAddress(), "127.0.0.1:" + std::to_string(port));
  // The socket the detached helper gets is made the same way.
  const int listening = ListenLoopback(0);
  sockaddr_in bound{};
  socklen_t len = sizeof bound;
  ASSERT_EQ(getsockname(listening, reinterpret_cast<sockaddr*>(&bound), &len), 0);
  close(listening);
  EXPECT_EQ(bound.sin_family, AF_INET);
  EXPECT_EQ(ntohl(bound.sin_addr.s_addr), INADDR_LOOPBACK);
  EXPECT_NE(ntohs(bound.sin_port), 0);
}

// With no prefix set, the server makes a 32-character one. After a single request, Run must return
// by itself within 60 s because idleSeconds is 1.
TEST(PageServerLife, EndsAfterItsIdleTime) {
  TTempFolder temp;
  WriteFile(temp / "deck.html", "page");
  TPageServerOptions options;
  options.folder = temp.Path().string();
  options.idleSeconds = 1;
  TPageServer server(options);
  EXPECT_EQ(server.Prefix().size(), 32u);
  auto running = std::async(std::launch::async, [&] { server.Run(); });
  EXPECT_EQ(HttpGet(server.Port(), "/" + server.Prefix() + "/deck.html").body, "page");
  // Generous: only a server that never ends fails here.
  ASSERT_EQ(running.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  running.get();
}

TEST(PageServerLife, RandomPrefixesDiffer) {
  const std::string a = RandomPrefix(), b = RandomPrefix();
  // Both prefixes must differ from each other and consist only of lower-case hex digits.
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
}

// The helper serves under its own prefix and gives 404 for any other. The loop then tries to
// connect every 100 ms, up to 600 times (60 s), and ends once a connect fails, which shows the
// helper has stopped listening.
TEST(PageServerLife, DetachedHelperServesUnderItsPrefixAndEnds) {
  TTempFolder temp;
  WriteFile(temp / "deck.html", "detached page");
  const TDetachedServer server = StartDetachedPageServer(temp.Path().string(), 1);
  EXPECT_EQ(server.prefix.size(), 32u);
  EXPECT_EQ(server.Url("deck.html"),
            "http://127.0.0.1:" + std::to_string(server.port) + "/" + server.prefix + "/deck.html");
  const THttpReply reply = HttpGet(server.port, "/" + server.prefix + "/deck.html");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "detached page");
  EXPECT_EQ(HttpGet(server.port, "/wrong/deck.html").status, 404);
  // The helper ends by itself: connections are refused once it has.
  bool ended = false;
  for (int i = 0; i < 600 && !ended; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(server.port);
    ended = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0;
    close(fd);
  }
  EXPECT_TRUE(ended);
}

// A missing folder makes the constructor throw. Starting the detached helper also throws for a
// missing folder, and when its third argument names a program that does not exist.
TEST(PageServerLife, MissingFolderOrHelperIsAnError) {
  TTempFolder temp;
  TPageServerOptions options;
  options.folder = (temp / "none").string();
  EXPECT_ANY_THROW(TPageServer{options});
  EXPECT_ANY_THROW(StartDetachedPageServer((temp / "none").string()));
  EXPECT_ANY_THROW(StartDetachedPageServer(temp.Path().string(), 1, (temp / "no-such-program").string()));
}

}  // namespace
}  // namespace sw::wizard
