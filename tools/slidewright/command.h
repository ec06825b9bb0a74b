// Sub-command dispatcher of the slidewright program.
//
// Each sub-command lives in its own cmd_<name>.cpp and registers itself with
// a file-scope SW_COMMAND(...) object; main() looks the first argument up.
#pragma once

#include <string>
#include <vector>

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

// Helpers shared by sub-commands.
bool HasFlag(const Args& args, const std::string& flag);
// Value following an option ("-o FILE"); empty when absent.
std::string OptionValue(const Args& args, const std::string& option);
// Arguments that are neither options nor option values. `valued` lists the
// options that take a value.
std::vector<std::string> Positionals(const Args& args,
                                     const std::vector<std::string>& valued);

}  // namespace swtool

#define SW_COMMAND_CONCAT2(a, b) a##b
#define SW_COMMAND_CONCAT(a, b) SW_COMMAND_CONCAT2(a, b)
#define SW_COMMAND(...)                                                     \
  static const bool SW_COMMAND_CONCAT(sw_command_registered_, __LINE__) = \
      ::swtool::RegisterCommand(::swtool::Command{__VA_ARGS__})
