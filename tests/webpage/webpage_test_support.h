// Shared pieces of the web page tests: temporary folders, files, a plain
// HTTP exchange over loopback and prompts that record what they were asked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "wizard/webpage/user_prompts.h"

namespace sw::wizard::testing {

// A fresh folder under the system's temporary folder, removed at the end.
class TTempFolder {
 public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// What a server sent back for one request; closedEarly when the connection
// ended before a status line arrived.
struct THttpReply {
  int status = 0;
  std::string head;
  std::string body;
  bool closedEarly = false;
  std::string Header(const std::string& name) const;  // value of the first field of that name
};

// Sends bytes to 127.0.0.1:port, then reads until the server closes.
THttpReply HttpExchange(uint16_t port, const std::string& request);
THttpReply HttpGet(uint16_t port, const std::string& target, const std::string& method = "GET");

struct TPrompt {
  std::string text, caption;
  bool question = false;
  TMessageIcon icon = TMessageIcon::Information;
};

// Answers every question with a fixed answer and records each box.
class TRecordingPrompts : public TUserPrompts {
 public:
  explicit TRecordingPrompts(bool answer = true) : answer_(answer) {}
  void ShowMessage(const std::string& text, const std::string& caption, TMessageIcon icon) override {
    asked.push_back({text, caption, false, icon});
  }
  bool AskYesNo(const std::string& text, const std::string& caption) override {
    asked.push_back({text, caption, true, TMessageIcon::Warning});
    return answer_;
  }
  std::vector<TPrompt> asked;

 private:
  bool answer_;
};

}  // namespace sw::wizard::testing
