// The wizard's message and question boxes: Qt message boxes.
#pragma once

#include "wizard/webpage/user_prompts.h"

class QWidget;

namespace sw::wizard {

class TQtPrompts : public TUserPrompts {
 public:
  explicit TQtPrompts(QWidget* parent = nullptr) : parent_(parent) {}
  void ShowMessage(const std::string& text, const std::string& caption, TMessageIcon icon) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;

 private:
  QWidget* parent_;
};

}  // namespace sw::wizard
