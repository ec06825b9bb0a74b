#include "platform/automation/oop_proxy.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/automation/error_info.h"
#include "platform/automation/type_info.h"
#include "platform/automation/variant.h"
#include "platform/automation/wire_value.h"

extern char** environ;

namespace sw::automation {

using nlohmann::json;

namespace {

// Private interface id through which a proxy recognises its own kind.
constexpr IID IID_LocalServerProxy = MakeGuid("{6C1D3E0A-52B4-4F0B-9A57-1E2C3D4B5A60}");

int TimeoutMs() {
  if (const char* text = std::getenv("SLIDEWRIGHT_OOP_TIMEOUT_MS")) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && value > 0 && value <= 24L * 3600 * 1000)
      return static_cast<int>(value);
  }
  return 120000;
}

class TServerConnection;

class TProxyDispatch final : public IDispatch {
 public:
  TProxyDispatch(std::shared_ptr<TServerConnection> connection, int64_t handle)
      : connection_(std::move(connection)), handle_(handle) {
    ObjectBorn();
  }
  ~TProxyDispatch() { ObjectDied(); }

  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_LocalServerProxy) {
      AddRef();
      *out = static_cast<IDispatch*>(this);
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override;
  HRESULT GetIDsOfNames(std::u16string_view name, DISPID* dispid) override;
  HRESULT Invoke(DISPID dispid, uint16_t flags, std::span<const Variant> args,
                 Variant* result, TExcepInfo* excep) override;
  const TInterfaceInfo* GetTypeInfo() override;

  const std::shared_ptr<TServerConnection>& Connection() const { return connection_; }
  int64_t Handle() const { return handle_; }

 private:
  std::shared_ptr<TServerConnection> connection_;
  int64_t handle_;
  uint32_t refs_ = 0;
  std::vector<std::u16string> names_;  // dispid n names names_[n - 1]
  bool described_ = false;
  std::unique_ptr<TInterfaceInfo> type_info_;  // from the server's "describe"
};

class TServerConnection : public std::enable_shared_from_this<TServerConnection> {
 public:
  explicit TServerConnection(std::string progid) : progid_(std::move(progid)) {}
  ~TServerConnection() { Stop(); }

  void Start(const std::vector<std::string>& argv);
  // Sends a request and waits for its reply; transport failures throw
  // EOleError and end the connection.
  json Request(json request);
  bool Connected() const { return fd_ >= 0; }
  const std::string& ProgID() const { return progid_; }

  json Encode(const Variant& value);
  Variant Result(const json& reply);

 private:
  [[noreturn]] void Broken(HRESULT code, const std::string& why);
  void WriteAll(const std::string& data);
  std::string ReadLine();
  // Closes the channel and reaps the server: a server that is still running
  // gets a grace period to exit on end of input (none when it is known to
  // hang), then SIGTERM, then SIGKILL.
  void Stop(bool hung = false);

  std::string progid_;
  int fd_ = -1;
  pid_t pid_ = -1;
  int64_t next_id_ = 1;
  std::string buffer_;
};

void TServerConnection::Start(const std::vector<std::string>& argv) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
    throw EOleError(CO_E_SERVER_EXEC_FAILURE, std::string("Cannot create the server's channel: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = argv[0].find('/') == std::string::npos
               ? posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ)
               : posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    throw EOleError(CO_E_SERVER_EXEC_FAILURE,
                    "Cannot start the server " + argv[0] + ": " + std::strerror(rc));
  }
  fd_ = fds[0];
  pid_ = pid;
}

void TServerConnection::Stop(bool hung) {
  if (fd_ >= 0) {
    close(fd_);  // the server sees end of input and exits
    fd_ = -1;
  }
  if (pid_ > 0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(hung ? 0 : 2000);
    int signals_sent = 0;
    while (true) {
      int status = 0;
      pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_ || (r < 0 && errno != EINTR)) break;
      if (std::chrono::steady_clock::now() >= deadline) {
        kill(pid_, signals_sent == 0 ? SIGTERM : SIGKILL);
        if (signals_sent++ >= 1) {
          waitpid(pid_, &status, 0);
          break;
        }
        deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
  }
  buffer_.clear();
}

void TServerConnection::Broken(HRESULT code, const std::string& why) {
  Stop(code == RPC_E_TIMEOUT);
  throw EOleError(code, why, progid_);
}

void TServerConnection::WriteAll(const std::string& data) {
  size_t done = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs());
  while (done < data.size()) {
    ssize_t n = send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) Broken(RPC_E_TIMEOUT, "The out-of-process server for " + progid_ + " did not answer in time");
      pollfd p{fd_, POLLOUT, 0};
      poll(&p, 1, static_cast<int>(left));
      continue;
    }
    Broken(RPC_E_DISCONNECTED, "The out-of-process server for " + progid_ + " has exited");
  }
}

std::string TServerConnection::ReadLine() {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs());
  size_t scanned = 0;  // the part of buffer_ known to hold no newline
  while (true) {
    size_t end = buffer_.find('\n', scanned);
    scanned = buffer_.size();
    if (end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return line;
    }
    if (buffer_.size() > wire::kMaxLine)
      Broken(RPC_E_INVALID_DATA, "The out-of-process server for " + progid_ + " sent an over-long reply");
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) Broken(RPC_E_TIMEOUT, "The out-of-process server for " + progid_ + " did not answer in time");
    pollfd p{fd_, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char chunk[65536];
    ssize_t n = recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n > 0) {
      buffer_.append(chunk, static_cast<size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      Broken(RPC_E_DISCONNECTED, "The out-of-process server for " + progid_ + " has exited");
    }
  }
}

json TServerConnection::Request(json request) {
  if (fd_ < 0) throw EOleError(RPC_E_DISCONNECTED, "The out-of-process server for " + progid_ + " has exited", progid_);
  int64_t id = next_id_++;
  request["id"] = id;
  WriteAll(request.dump(-1, ' ', false, json::error_handler_t::replace) + "\n");
  while (true) {
    std::string line = ReadLine();
    if (line.empty()) continue;
    json reply;
    try {
      reply = wire::ParseReply(line, progid_);
    } catch (const EOleError& e) {
      Broken(e.Code(), e.what());
    }
    if (reply["id"] == id) return reply;
    // A reply to an earlier request that timed out on our side cannot
    // arrive (a timeout ends the connection); anything else is a fault.
    Broken(RPC_E_INVALID_DATA, "The out-of-process server for " + progid_ + " answered out of turn");
  }
}

json TServerConnection::Encode(const Variant& value) {
  return wire::Encode(value, [this](IDispatch* object) -> std::optional<int64_t> {
    auto proxy = QueryAs<TProxyDispatch>(object, IID_LocalServerProxy);
    if (!proxy || proxy->Connection().get() != this) return std::nullopt;
    return proxy->Handle();
  });
}

Variant TServerConnection::Result(const json& reply) {
  auto self = shared_from_this();
  return wire::ReplyResult(
      reply, [self](int64_t handle) { return TComPtr<IDispatch>(new TProxyDispatch(self, handle)); }, progid_);
}

HRESULT Report(const EOleError& e, const std::string& fallback_source, TExcepInfo* excep) {
  HRESULT code = Failed(e.Code()) ? e.Code() : E_UNEXPECTED;
  std::u16string source = Utf8ToUtf16(e.Source().empty() ? fallback_source : e.Source());
  TErrorInfo info{Utf8ToUtf16(e.what()), source, IID{}};
  if (excep) *excep = TExcepInfo{code, info.description, info.source};
  SetErrorInfo(std::move(info));
  return code;
}

uint32_t TProxyDispatch::Release() {
  uint32_t left = --refs_;
  if (left == 0) {
    if (connection_->Connected()) {
      try {
        connection_->Request(json{{"op", "release"}, {"object", handle_}});
      } catch (const std::exception&) {
        // The server is gone or misbehaves; the connection is closed.
      }
    }
    delete this;
  }
  return left;
}

HRESULT TProxyDispatch::GetIDsOfNames(std::u16string_view name, DISPID* dispid) {
  if (!dispid) return E_POINTER;
  if (name.empty()) return DISP_E_UNKNOWNNAME;
  // Names are resolved by the server at call time; here each distinct name
  // (compared without case) gets a local dispid.
  std::string ascii_name = Utf16ToUtf8(name);
  for (size_t i = 0; i < names_.size(); ++i)
    if (SameName(names_[i], ascii_name)) {
      *dispid = static_cast<DISPID>(i + 1);
      return S_OK;
    }
  names_.emplace_back(name);
  *dispid = static_cast<DISPID>(names_.size());
  return S_OK;
}

HRESULT TProxyDispatch::Invoke(DISPID dispid, uint16_t flags, std::span<const Variant> args,
                               Variant* result, TExcepInfo* excep) {
  if (result) *result = Variant();
  if (dispid != DISPID_VALUE && (dispid < 1 || static_cast<size_t>(dispid) > names_.size()))
    return DISP_E_MEMBERNOTFOUND;
  // The default member travels as the empty name.
  std::string member = dispid == DISPID_VALUE ? std::string() : Utf16ToUtf8(names_[static_cast<size_t>(dispid) - 1]);
  try {
    json list = json::array();
    for (const Variant& a : args) list.push_back(connection_->Encode(a));
    json reply = connection_->Request(json{{"op", "invoke"},
                                           {"object", handle_},
                                           {"member", member},
                                           {"flags", flags},
                                           {"args", std::move(list)}});
    Variant value = connection_->Result(reply);
    if (result) *result = std::move(value);
    return S_OK;
  } catch (const EOleError& e) {
    return Report(e, connection_->ProgID(), excep);
  } catch (const std::exception& e) {
    return Report(EOleError(E_UNEXPECTED, e.what()), connection_->ProgID(), excep);
  }
}

const TInterfaceInfo* TProxyDispatch::GetTypeInfo() {
  if (!described_ && connection_->Connected()) {
    described_ = true;
    try {
      json reply = connection_->Request(json{{"op", "describe"}, {"object", handle_}});
      // A server that does not describe its objects answers an error.
      if (!reply.contains("error") && reply.contains("result"))
        type_info_ = wire::DescribedInterface(reply["result"], [this](const std::string& name) {
          DISPID dispid = DISPID_UNKNOWN;
          GetIDsOfNames(Utf8ToUtf16(name), &dispid);
          return dispid;
        });
    } catch (const std::exception&) {
      // The connection is gone; the object has no table.
    }
  }
  return type_info_.get();
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> out;
  std::string current;
  bool in_arg = false, quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
        current += line[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        current += c;
      }
    } else if (c == ' ' || c == '\t') {
      if (in_arg) out.push_back(std::move(current));
      current.clear();
      in_arg = false;
    } else if (c == '"') {
      quoted = in_arg = true;
    } else {
      current += c;
      in_arg = true;
    }
  }
  if (quoted) throw EOleError(CO_E_SERVER_EXEC_FAILURE, "Unbalanced quote in server command line");
  if (in_arg) out.push_back(std::move(current));
  if (out.empty()) throw EOleError(CO_E_SERVER_EXEC_FAILURE, "Empty server command line");
  return out;
}

HRESULT CreateLocalServerObject(const std::string& command_line, const std::string& progid,
                                bool active, TComPtr<IDispatch>* out) {
  out->Reset();
  try {
    auto connection = std::make_shared<TServerConnection>(progid);
    connection->Start(SplitCommandLine(command_line));
    json reply = connection->Request(json{{"op", "create"}, {"progid", progid}, {"active", active}});
    Variant value = connection->Result(reply);
    if (value.Type() != VT_DISPATCH || !value.AsDispatch())
      throw EOleError(RPC_E_INVALID_DATA, "The out-of-process server for " + progid + " made no object", progid);
    *out = value.AsDispatch();
    return S_OK;
  } catch (const EOleError& e) {
    return Report(e, progid, nullptr);
  } catch (const std::exception& e) {
    return Report(EOleError(E_UNEXPECTED, e.what()), progid, nullptr);
  }
}

}  // namespace sw::automation
