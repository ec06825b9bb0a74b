// Sub-command dispatcher of the slidewright program.
//
// Each sub-command lives in its own cmd_<name>.cpp and registers itself with
// a file-scope SW_COMMAND(...) object; main() looks the first argument up.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace swtool {

using Args = std::vector<std::string>;

struct Command {
  const char* name;
  const char* summary;  // one line for the overview of --help
  const char* usage;    // full help text of the sub-command
  int (*run)(const Args& args);  // args after the sub-command name
};

// Registers a command; returns true so it can initialise a static.
bool RegisterCommand(const Command& command);
const std::vector<Command>& Commands();
const Command* FindCommand(const std::string& name);

// Parses a command's arguments with the options and positionals the command
// declared on app. Returns the exit status when the command stops here: 0
// after printing the command's help for -h or --help, 2 after printing what
// is wrong (an unknown option, a missing or malformed value, an argument too
// many or missing). Returns nothing when the command goes on.
std::optional<int> ParseCommandLine(CLI::App& app, const std::string& name, const Args& args);

// Prints "slidewright NAME: MESSAGE (see slidewright NAME --help)" and
// returns 2, the status of a command line that cannot be run.
int UsageError(const std::string& name, const std::string& message);

}  // namespace swtool

#define SW_COMMAND_CONCAT2(a, b) a##b
#define SW_COMMAND_CONCAT(a, b) SW_COMMAND_CONCAT2(a, b)
#define SW_COMMAND(...)                                                     \
  static const bool SW_COMMAND_CONCAT(sw_command_registered_, __LINE__) = \
      ::swtool::RegisterCommand(::swtool::Command{__VA_ARGS__})
