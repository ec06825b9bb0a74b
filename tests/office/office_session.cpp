#include "office_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>

#include "platform/automation/registration.h"
#include "platform/office/office_registration.h"

namespace swtest {

namespace fs = std::filesystem;

VariantPtr Arg(int value) { return VariantPtr(sw_variant_i4(value)); }
VariantPtr Arg(double value) { return VariantPtr(sw_variant_r8(value)); }
VariantPtr Arg(const std::string& value) { return VariantPtr(sw_variant_str(value.c_str())); }

std::string TCallResult::Text() const {
  char* text = nullptr;
  if (!value || sw_variant_to_str(value.get(), &text) < 0) return "<not text: " + Describe() + ">";
  std::string out = text;
  sw_free(text);
  return out;
}

double TCallResult::Number() const {
  double out = -1e300;
  if (value) sw_variant_to_r8(value.get(), &out);
  return out;
}

int TCallResult::Integer() const {
  int32_t out = -999999;
  if (value) sw_variant_to_i4(value.get(), &out);
  return out;
}

TLate TCallResult::Object() const {
  sw_object* object = nullptr;
  if (value) sw_variant_to_object(value.get(), &object);
  return TLate(object);
}

std::string TCallResult::Describe() const {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<uint32_t>(hr));
  return std::string(code) + " " + description + " (" + source + ")";
}

TLate& TLate::operator=(TLate&& other) noexcept {
  if (this != &other) {
    sw_release(object_);
    object_ = other.object_;
    other.object_ = nullptr;
  }
  return *this;
}

void TLate::Reset() {
  sw_release(object_);
  object_ = nullptr;
}

namespace {

TCallResult Finish(sw_hresult hr, sw_variant* value) {
  TCallResult r;
  r.hr = hr;
  r.value.reset(value);
  if (hr < 0) {
    r.description = sw_error_description();
    r.source = sw_error_source();
  }
  return r;
}

TCallResult FromObject(sw_hresult hr, sw_object* object) {
  sw_variant* value = nullptr;
  if (hr >= 0) {
    value = sw_variant_object(object);
    sw_release(object);
    return Finish(hr, value);
  }
  return Finish(hr, nullptr);
}

}  // namespace

TCallResult TLate::Create(const char* progid) {
  sw_object* object = nullptr;
  sw_hresult hr = sw_create(progid, &object);
  return FromObject(hr, object);
}

TCallResult TLate::GetActive(const char* progid) {
  sw_object* object = nullptr;
  sw_hresult hr = sw_get_active(progid, &object);
  return FromObject(hr, object);
}

TCallResult TLate::Invoke(const char* member, int flags, std::vector<VariantPtr> args) const {
  std::vector<sw_variant*> raw;
  for (auto& a : args) raw.push_back(a.get());
  sw_variant* result = nullptr;
  sw_hresult hr = sw_invoke(object_, member, flags, raw.data(), static_cast<int>(raw.size()), &result);
  return Finish(hr, result);
}

TCallResult TLate::Get(const char* member, std::vector<VariantPtr> args) const {
  return Invoke(member, SW_DISPATCH_PROPERTYGET, std::move(args));
}

TCallResult TLate::Call(const char* member, std::vector<VariantPtr> args) const {
  return Invoke(member, SW_DISPATCH_METHOD, std::move(args));
}

const TCallResult& Must(const TCallResult& r) {
  EXPECT_TRUE(r.Ok()) << r.Describe();
  return r;
}

namespace {

const char* kVariables[] = {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "TMPDIR", "SLIDEWRIGHT_REGISTRY"};

std::vector<std::string> CommandLine(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == '\0') {
      out.push_back(all.substr(start, i - start));
      start = i + 1;
    }
  return out;
}

std::vector<pid_t> ProcessesWith(const std::string& needle, const std::string& program) {
  std::vector<pid_t> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t pid = static_cast<pid_t>(std::stol(name));
    bool program_seen = false, needle_seen = false;
    for (const auto& arg : CommandLine(pid)) {
      program_seen |= arg.find(program) != std::string::npos;
      needle_seen |= arg.find(needle) != std::string::npos;
    }
    if (program_seen && needle_seen) out.push_back(pid);
  }
  return out;
}

}  // namespace

TOfficeSession::TOfficeSession(const std::string& extra_arguments) {
  std::string pattern = (fs::temp_directory_path() / "sw-office-XXXXXX").string();
  root_ = mkdtemp(pattern.data());
  for (const char* name : kVariables) {
    const char* value = std::getenv(name);
    saved_env_.emplace_back(name, value ? value : std::string("\x01"));
  }
  fs::create_directories(root_ / "run");
  fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directories(root_ / "cache");
  fs::create_directories(TempFolder());
  fs::create_directories(Work());
  setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
  setenv("TMPDIR", TempFolder().c_str(), 1);
  setenv("SLIDEWRIGHT_REGISTRY", (root_ / "user.reg").c_str(), 1);
  sw::office::RegisterOffice(sw::office::OfficeCommandLine(SW_OFFICE_SERVER, extra_arguments));
}

TOfficeSession::~TOfficeSession() {
  WaitForInstanceEnd();
  // A scenario that failed may leave an office behind: end it by its PID.
  for (pid_t pid : OfficeProcesses()) kill(pid, SIGKILL);
  for (const auto& [name, value] : saved_env_) {
    if (value == "\x01")
      unsetenv(name.c_str());
    else
      setenv(name.c_str(), value.c_str(), 1);
  }
  std::error_code ec;
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root_, ec);
}

std::vector<pid_t> TOfficeSession::OfficeProcesses() const {
  return ProcessesWith(Profile().string(), "soffice.bin");
}

std::vector<pid_t> TOfficeSession::ServerProcesses() const {
  // The instance process carries no folder of the scenario in its command
  // line; its environment does.
  std::vector<pid_t> out;
  for (pid_t pid : ProcessesWith("--instance", "office_server.py")) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    std::string env((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (env.find("XDG_RUNTIME_DIR=" + (root_ / "run").string() + '\0') != std::string::npos)
      out.push_back(pid);
  }
  return out;
}

void TOfficeSession::NoteOffice() {
  std::ifstream in(RuntimeFolder() / "office.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string key = "\"pipe\": \"";
  size_t at = text.find(key);
  if (at == std::string::npos) return;
  at += key.size();
  pipes_.push_back(text.substr(at, text.find('"', at) - at));
}

bool TOfficeSession::WaitForInstanceEnd() const {
  // Bounded only against a hung instance; the instance ends in well under a
  // second once its last client is gone.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < deadline) {
    if (ServerProcesses().empty() && OfficeProcesses().empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::vector<std::string> TOfficeSession::Leftovers() const {
  std::vector<std::string> out;
  for (pid_t pid : OfficeProcesses()) out.push_back("soffice.bin pid " + std::to_string(pid));
  for (pid_t pid : ServerProcesses()) out.push_back("server pid " + std::to_string(pid));
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(TempFolder(), ec))
    out.push_back("temporary " + entry.path().string());
  if (fs::exists(RuntimeFolder() / "server.sock")) out.push_back("server socket");
  if (fs::exists(RuntimeFolder() / "office.json")) out.push_back("office state file");
  for (const auto& pipe : pipes_)
    for (const char* dir : {"/tmp", "/var/tmp"}) {
      fs::path path = fs::path(dir) / ("OSL_PIPE_" + std::to_string(getuid()) + "_" + pipe);
      if (fs::exists(fs::symlink_status(path, ec))) out.push_back("UNO pipe " + path.string());
    }
  return out;
}

}  // namespace swtest
