// slidecrafter-page-server: the page server as the wizard's detached helper.
//   slidecrafter-page-server [--listen-fd N] [--idle SECONDS] [--] FOLDER
// The path prefix comes from the environment (SLIDECRAFTER_PAGE_PREFIX),
// not the command line, which other users can read.
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "detached_server.h"
#include "page_server.h"

int main(int argc, char** argv) {
  sw::wizard::TPageServerOptions options;
  try {
    bool endOfOptions = false;
    for (int i = 1; i < argc; ++i) {
      const std::string a = argv[i];
      if (!endOfOptions && a == "--") {
        endOfOptions = true;
      } else if (!endOfOptions && (a == "--listen-fd" || a == "--idle") && i + 1 < argc) {
        (a == "--idle" ? options.idleSeconds : options.listenFd) = std::stoi(argv[++i]);
      } else if (options.folder.empty() && (endOfOptions || !a.starts_with("--"))) {
        options.folder = a;
      } else {
        std::cerr << "usage: slidecrafter-page-server [--listen-fd N] [--idle SECONDS] [--] FOLDER\n";
        return 2;
      }
    }
    if (options.folder.empty()) {
      std::cerr << "usage: slidecrafter-page-server [--listen-fd N] [--idle SECONDS] [--] FOLDER\n";
      return 2;
    }
    if (const char* prefix = std::getenv(sw::wizard::kPageServerPrefixVariable)) options.prefix = prefix;
    unsetenv(sw::wizard::kPageServerPrefixVariable);
    sw::wizard::TPageServer server(options);
    if (options.listenFd < 0) std::cout << server.Url("") << std::endl;
    server.Run();
  } catch (const std::exception& e) {
    std::cerr << "slidecrafter-page-server: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
