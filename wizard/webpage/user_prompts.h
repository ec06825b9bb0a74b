// Message and question boxes of the web page unit and the desktop helpers,
// answered by whoever calls them: the wizard shows Qt boxes, the command
// line answers without asking, tests answer as they need.
#pragma once

#include <string>

namespace sw::wizard {

enum class TMessageIcon { Information, Warning, Error };

class TUserPrompts {
 public:
  virtual ~TUserPrompts() = default;
  // A message with an OK button.
  virtual void ShowMessage(const std::string& text, const std::string& caption, TMessageIcon icon) = 0;
  // A warning question with Yes and No; true for Yes.
  virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
};

}  // namespace sw::wizard
