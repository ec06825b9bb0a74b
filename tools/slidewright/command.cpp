#include "command.h"

#include <algorithm>

namespace swtool {

static std::vector<Command>& Registry() {
  static std::vector<Command> commands;
  return commands;
}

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

bool HasFlag(const Args& args, const std::string& flag) {
  return std::find(args.begin(), args.end(), flag) != args.end();
}

std::string OptionValue(const Args& args, const std::string& option) {
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == option) return args[i + 1];
  return {};
}

std::vector<std::string> Positionals(const Args& args,
                                     const std::vector<std::string>& valued) {
  std::vector<std::string> out;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (std::find(valued.begin(), valued.end(), a) != valued.end()) {
      ++i;  // skip the option's value
      continue;
    }
    if (a.size() > 1 && a[0] == '-') continue;
    out.push_back(a);
  }
  return out;
}

}  // namespace swtool
