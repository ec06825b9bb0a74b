#include <cstdio>

#include "command.h"

namespace {

int RunVersion(const swtool::Args&) {
  std::printf("slidewright %s\n", SW_VERSION);
  return 0;
}

}  // namespace

SW_COMMAND("version", "print the program's version",
           "usage: slidewright version\n\nPrints the version of the toolkit.\n",
           RunVersion);
