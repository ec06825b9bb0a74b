// slidewright: command-line front end of the Slidewright toolkit.
#include <cstdio>
#include <exception>
#include <string>

#include "command.h"

// Picks a command by the first argument and runs it on the remaining arguments. The words help, -h
// and --help print the command list, or one command's usage when a name follows. Exit codes are 0
// for help, 2 for a missing or unknown command, the command's own result otherwise, and 1 when the
// command throws.
static void PrintOverview() {
  std::printf(
      "usage: slidewright COMMAND [ARGS...]\n"
      "       slidewright help COMMAND\n\n"
      "commands:\n");
  for (const auto& c : swtool::Commands())
    std::printf("  %-12s %s\n", c.name, c.summary);
}

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintOverview();
    return 2;
  }
  std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    if (argc >= 3) {
      if (const auto* c = swtool::FindCommand(argv[2])) {
        std::fputs(c->usage, stdout);
        return 0;
      }
      std::fprintf(stderr, "slidewright: unknown command '%s'\n", argv[2]);
      return 2;
    }
    PrintOverview();
    return 0;
  }
  const auto* command = swtool::FindCommand(name);
  if (!command) {
    std::fprintf(stderr, "slidewright: unknown command '%s' (try --help)\n",
                 name.c_str());
    return 2;
  }
  // The command gets only the words after its name, from argv[2] up to the end.
  swtool::Args args(argv + 2, argv + argc);
  try {
    return command->run(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "slidewright %s: %s\n", name.c_str(), e.what());
    return 1;
  }
}
