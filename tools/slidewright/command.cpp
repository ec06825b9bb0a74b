/*
 * Keeps the registry of sub-commands, sorted by name, along with the shared parsing and error
 * helpers. SW_COMMAND statics fill the registry before main runs. The function-local static exists
 * whenever another file's static initialiser first registers, whatever order the files are
 * initialised in.
 */
#include "command.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>

namespace swtool {

static std::vector<Command>& Registry() {
  static std::vector<Command> commands;
  return commands;
}

// lower_bound keeps the list sorted. A duplicate name is inserted before the existing entry, so
// FindCommand's scan returns the most recent registration.
bool RegisterCommand(const Command& command) {
  auto& commands = Registry();
  auto at = std::lower_bound(commands.begin(), commands.end(), command,
                             [](const Command& a, const Command& b) {
                               return std::string(a.name) < b.name;
                             });
  commands.insert(at, command);
  return true;
}

const std::vector<Command>& Commands() { return Registry(); }

const Command* FindCommand(const std::string& name) {
  for (const auto& c : Registry())
    if (name == c.name) return &c;
  return nullptr;
}

int UsageError(const std::string& name, const std::string& message) {
  std::fprintf(stderr, "slidewright %s: %s (see slidewright %s --help)\n", name.c_str(), message.c_str(),
               name.c_str());
  return 2;
}

std::optional<int> ParseCommandLine(CLI::App& app, const std::string& name, const Args& args) {
  try {
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    const Command* command = FindCommand(name);
    // A registered command's own usage text is preferred. CLI11's generated help is used only for
    // a name not in the registry.
    std::fputs(command ? command->usage : app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& e) {
    return UsageError(name, e.what());
  }
  return std::nullopt;
}

}  // namespace swtool
