// One scenario of the office stand-in: its own runtime, cache and temporary
// folders and registry store (so parallel tests and leftover instances
// never meet), the stand-in registered there, and a late-bound client over
// the C interface of the automation run time, calling members by name.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/sw_automation_c.h"

namespace swtest {

struct VariantDeleter {
  void operator()(sw_variant* v) const { sw_variant_free(v); }
};
using VariantPtr = std::unique_ptr<sw_variant, VariantDeleter>;

// An argument list entry: an owned value.
VariantPtr Arg(int value);
VariantPtr Arg(double value);
VariantPtr Arg(const std::string& value);
inline VariantPtr Arg(const char* value) { return Arg(std::string(value)); }

class TLate;

// What one call gave: the HRESULT, the value, and the server's error info.
struct TCallResult {
  sw_hresult hr = 0;
  VariantPtr value;
  std::string description, source;

  bool Ok() const { return hr >= 0; }
  std::string Text() const;
  double Number() const;
  int Integer() const;
  TLate Object() const;
  std::string Describe() const;  // for failure messages
};

// A client's reference to a server object.
class TLate {
 public:
  TLate() = default;
  explicit TLate(sw_object* object) : object_(object) {}
  TLate(TLate&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
  TLate& operator=(TLate&& other) noexcept;
  ~TLate() { sw_release(object_); }
  TLate(const TLate&) = delete;
  TLate& operator=(const TLate&) = delete;

  static TCallResult Create(const char* progid);
  static TCallResult GetActive(const char* progid);

  TCallResult Get(const char* member, std::vector<VariantPtr> args = {}) const;
  TCallResult Call(const char* member, std::vector<VariantPtr> args = {}) const;
  explicit operator bool() const { return object_ != nullptr; }
  void Reset();
  // The reference as an argument value of its own.
  VariantPtr AsArg() const { return VariantPtr(sw_variant_object(object_)); }

 private:
  TCallResult Invoke(const char* member, int flags, std::vector<VariantPtr> args) const;
  sw_object* object_ = nullptr;
};

// Fails the current test when the call failed, and returns it.
const TCallResult& Must(const TCallResult& r);

class TOfficeSession {
 public:
  // `extra_arguments` go after the server script on the registered command
  // line (the fake office's description, say).
  explicit TOfficeSession(const std::string& extra_arguments = "");
  ~TOfficeSession();
  TOfficeSession(const TOfficeSession&) = delete;
  TOfficeSession& operator=(const TOfficeSession&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path Work() const { return root_ / "work"; }  // decks and exports
  std::filesystem::path RuntimeFolder() const { return root_ / "run" / "slidewright-office"; }
  std::filesystem::path Profile() const { return root_ / "cache" / "slidewright" / "office-profile"; }
  std::filesystem::path TempFolder() const { return root_ / "tmp"; }

  // The soffice.bin processes running on this scenario's profile.
  std::vector<pid_t> OfficeProcesses() const;
  // The per-user server processes of this scenario.
  std::vector<pid_t> ServerProcesses() const;
  // Waits until the scenario's server and office processes have ended;
  // false after a generous bound.
  bool WaitForInstanceEnd() const;
  // What the scenario's office left behind: processes, temporary folders,
  // UNO pipes. Empty when clean.
  std::vector<std::string> Leftovers() const;
  // Notes the running office's UNO pipe, which Leftovers() then checks.
  void NoteOffice();

 private:
  std::vector<std::string> pipes_;
  std::filesystem::path root_;
  std::vector<std::pair<std::string, std::string>> saved_env_;
};

}  // namespace swtest
