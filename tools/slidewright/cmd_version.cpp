/*
 * Prints "slidewright" and SW_VERSION. Because the parser declares no options, any argument is an
 * error with status 2.
 */
#include <CLI/CLI.hpp>

#include <cstdio>

#include "command.h"

namespace {

int RunVersion(const swtool::Args& args) {
  CLI::App app;
  if (auto status = swtool::ParseCommandLine(app, "version", args)) return *status;
  std::printf("slidewright %s\n", SW_VERSION);
  return 0;
}

}  // namespace

SW_COMMAND("version", "print the program's version",
           "usage: slidewright version\n\nPrints the version of the toolkit.\n",
           RunVersion);
