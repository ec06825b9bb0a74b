// `serve`: the pages of a folder over HTTP on 127.0.0.1, in the foreground
// until Ctrl-C. A page opened from disk cannot start Ruffle (the browser
// refuses its WebAssembly to a file:// page); served, it plays.
#include <CLI/CLI.hpp>
#include <signal.h>
#include <spawn.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "command.h"
#include "convert/convert_args.h"
#include "convert/natural_order.h"
#include "wizard/webpage/page_server.h"

// Passed to posix_spawnp, so xdg-open inherits this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kName = "slidewright serve";

// Set only while the server object exists inside RunServe's try block, and cleared on both ways
// out. The signal handler therefore never calls a destroyed server.
sw::wizard::TPageServer* gServer = nullptr;

// This is the handler for SIGINT and SIGTERM. It does nothing before a server is set.
void OnStop(int) {
  if (gServer) gServer->Stop();
}

struct TServeArgs {
  std::string folder = ".";
  // Port 0 asks for a free port, as the option's help says; the cast in RunServe relies on the
  // 0..65535 check.
  int port = 0;
  bool open = false;
};

// Both RunServe and ServeHelp use this, so the options that are parsed and the help that is
// printed cannot drift apart.
void DefineServeArgs(CLI::App& app, TServeArgs& a) {
  swtool::UseShortOptionHelp(app);
  app.description(
      "Serves the web pages of a folder (written by slidewright convert or the wizard), their movies and\n"
      "Ruffle's files on 127.0.0.1 until Ctrl-C, and prints the address of each page. Other files are not\n"
      "served; the addresses start with a random path that other local users cannot guess.");
  app.add_option("folder", a.folder, "the folder of the pages (default: the current one)")->type_name("DIR");
  app.add_option("--port", a.port, "the port to listen on (default: a free one)")
      ->type_name("N")
      ->check(CLI::Range(0, 65535).description(""));
  app.add_flag("--open", a.open, "open the first page in the desktop's browser (xdg-open)");
}

// Builds a throwaway parser only to render the help text. The text is used both for registration
// and for --help.
std::string ServeHelp() {
  CLI::App app;
  TServeArgs args;
  DefineServeArgs(app, args);
  return app.help("slidewright serve");
}

// The folder's pages, in natural order.
std::vector<std::string> Pages(const std::string& folder) {
  std::vector<std::string> pages;
  std::error_code ec;
  // The error_code overloads end the loop quietly on an unreadable folder or entry, so a failure
  // gives a partial or empty list instead of an exception.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The size check excludes a file named just ".html". Only regular files count.
    if (name.size() > 5 && name.ends_with(".html") && it->is_regular_file(ec)) pages.push_back(name);
  }
  std::sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) { return swtool::NaturalLess(a, b); });
  return pages;
}

// Starts the browser without waiting for it (xdg-open may wait for the
// application it starts).
void OpenInBrowser(const std::string& url) {
  ::signal(SIGCHLD, SIG_IGN);  // no zombie is left behind
  std::vector<std::string> words = {"xdg-open", url};
  std::vector<char*> argv;
  // The argv pointers point into words, which outlives the spawn call.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Only a failure to start is reported. Because the child is not waited for, an error inside
  // xdg-open goes unseen.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0)
    std::fprintf(stderr, "%s: cannot start xdg-open; open the address above by hand\n", kName);
}

int RunServe(const swtool::Args& rawArgs) {
  CLI::App app;
  TServeArgs args;
  DefineServeArgs(app, args);
  try {
    // This command parses by itself instead of using ParseCommandLine, so it can print ServeHelp
    // and messages under kName. It still returns 2 for a bad command line, like UsageError.
    std::vector<std::string> reversed(rawArgs.rbegin(), rawArgs.rend());
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    std::fputs(ServeHelp().c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "%s: %s (see slidewright serve --help)\n", kName, e.what());
    return 2;
  }
  std::error_code ec;
  if (!fs::is_directory(args.folder, ec)) {
    std::fprintf(stderr, "%s: %s: no such folder\n", kName, args.folder.c_str());
    return 2;
  }
  const std::vector<std::string> pages = Pages(args.folder);
  sw::wizard::TPageServerOptions options;
  options.folder = args.folder;
  options.idleSeconds = 0;
  options.port = static_cast<uint16_t>(args.port);
  try {
    sw::wizard::TPageServer server(options);
    gServer = &server;
    // The handlers are installed only after gServer is set. A Ctrl-C before this point ends the
    // process in the default way.
    struct sigaction action {};
    action.sa_handler = OnStop;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    std::printf("serving %s on http://%s/ (Ctrl-C stops)\n", fs::absolute(args.folder).lexically_normal().c_str(),
                server.ListeningAddress().c_str());
    if (pages.empty()) std::printf("the folder holds no pages (*.html) yet\n");
    for (const std::string& page : pages) std::printf("%s\n", server.Url(page).c_str());
    std::fflush(stdout);
    // The browser is started after the addresses are printed and flushed, so the user sees them
    // even if xdg-open fails.
    if (args.open && !pages.empty()) OpenInBrowser(server.Url(pages.front()));
    server.Run();
    gServer = nullptr;
  } catch (const std::exception& e) {
    gServer = nullptr;
    std::fprintf(stderr, "%s: %s\n", kName, e.what());
    return 1;
  }
  std::fprintf(stderr, "%s: stopped\n", kName);
  return 0;
}

}  // namespace

// The static string keeps the help text alive, so the c_str pointer handed to SW_COMMAND below
// stays valid. Statics within one file are initialised in order, so this one is ready first.
static const std::string kServeHelp = ServeHelp();

SW_COMMAND("serve", "serve a folder's web pages on 127.0.0.1 so that their movies play", kServeHelp.c_str(),
           RunServe);
