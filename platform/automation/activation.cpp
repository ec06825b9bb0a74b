#include "platform/automation/activation.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/automation/error_info.h"
#include "platform/automation/oop_proxy.h"
#include "platform/automation/registration.h"
#include "platform/automation/variant.h"
#include "platform/registry/registry.h"

namespace sw::automation {

namespace {

HRESULT Fail(HRESULT code, const std::string& message, std::string_view source = "") {
  SetErrorInfo({Utf8ToUtf16(message), Utf8ToUtf16(source), IID{}});
  return code;
}

std::mutex g_mutex;  // guards the two tables below

std::map<std::string, std::unique_ptr<TServerLibrary>>& Libraries() {
  static std::map<std::string, std::unique_ptr<TServerLibrary>> libraries;
  return libraries;
}

struct TActiveEntry {
  uint32_t cookie;
  CLSID clsid;
  TComPtr<IDispatch> object;
};

std::vector<TActiveEntry>& ActiveObjects() {
  static std::vector<TActiveEntry> entries;
  return entries;
}

std::optional<TClassLookup> Lookup(std::string_view progid) {
  registry::TRegistry registry;
  return LookupProgID(registry, progid);
}

std::string NotRegistered(std::string_view progid) {
  return "Class not registered: " + std::string(progid);
}

}  // namespace

HRESULT LoadServerLibrary(const std::string& path, const TServerLibrary** out) {
  *out = nullptr;
  std::lock_guard lock(g_mutex);
  auto& libraries = Libraries();
  if (auto it = libraries.find(path); it != libraries.end()) {
    *out = it->second.get();
    return S_OK;
  }
  if (path.empty()) return Fail(CO_E_DLLNOTFOUND, "No server library path");
  // Only the path as given: never a search of the library path for a bare
  // name, so that a registered name cannot pick up some other library.
  std::string open_path = path.find('/') == std::string::npos ? "./" + path : path;
  void* handle = dlopen(open_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    return Fail(CO_E_DLLNOTFOUND, "Cannot load server library " + path + ": " + (why ? why : "unknown error"));
  }
  auto lib = std::make_unique<TServerLibrary>();
  lib->path = path;
  lib->get_class_object = reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
  lib->can_unload_now = reinterpret_cast<DllCanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"));
  lib->register_server = reinterpret_cast<DllRegisterServerFn>(dlsym(handle, "DllRegisterServer"));
  lib->unregister_server = reinterpret_cast<DllUnregisterServerFn>(dlsym(handle, "DllUnregisterServer"));
  if (!lib->get_class_object || !lib->can_unload_now || !lib->register_server ||
      !lib->unregister_server) {
    dlclose(handle);
    return Fail(CO_E_ERRORINDLL, "Not an automation server library (entry points missing): " + path);
  }
  // The handle is kept open for the life of the process: objects and
  // factories of the library may be alive anywhere.
  *out = lib.get();
  libraries.emplace(path, std::move(lib));
  return S_OK;
}

HRESULT RegisterServerLibrary(const std::string& path) {
  const TServerLibrary* lib = nullptr;
  HRESULT hr = LoadServerLibrary(path, &lib);
  if (Failed(hr)) return hr;
  ClearErrorInfo();
  return lib->register_server();
}

HRESULT UnregisterServerLibrary(const std::string& path) {
  const TServerLibrary* lib = nullptr;
  HRESULT hr = LoadServerLibrary(path, &lib);
  if (Failed(hr)) return hr;
  ClearErrorInfo();
  return lib->unregister_server();
}

HRESULT CreateInstance(std::string_view progid, TComPtr<IDispatch>* out) {
  out->Reset();
  std::optional<TClassLookup> found;
  try {
    found = Lookup(progid);
  } catch (const std::exception& e) {
    return Fail(E_UNEXPECTED, e.what(), progid);
  }
  if (!found) return Fail(REGDB_E_CLASSNOTREG, NotRegistered(progid), progid);

  if (found->inproc_server.empty())
    return CreateLocalServerObject(found->local_server, std::string(progid), false, out);

  const TServerLibrary* lib = nullptr;
  HRESULT hr = LoadServerLibrary(found->inproc_server, &lib);
  if (Failed(hr)) return hr;
  void* raw = nullptr;
  ClearErrorInfo();
  hr = lib->get_class_object(&found->clsid, &IID_IClassFactory, &raw);
  if (Failed(hr) || !raw)
    return Fail(Failed(hr) ? hr : E_UNEXPECTED,
                "The server library has no class object for " + std::string(progid), progid);
  auto factory = TComPtr<IClassFactory>::Adopt(static_cast<IClassFactory*>(raw));
  raw = nullptr;
  hr = factory->CreateInstance(nullptr, IID_IDispatch, &raw);
  if (Failed(hr)) return hr;  // the factory set the error info
  *out = TComPtr<IDispatch>::Adopt(static_cast<IDispatch*>(raw));
  return S_OK;
}

TComPtr<IDispatch> CreateOleObject(std::string_view progid) {
  TComPtr<IDispatch> object;
  HRESULT hr = CreateInstance(progid, &object);
  if (Failed(hr)) ThrowFromErrorInfo(hr);
  return object;
}

HRESULT GetActiveObject(std::string_view progid, TComPtr<IDispatch>* out) {
  out->Reset();
  std::optional<TClassLookup> found;
  try {
    found = Lookup(progid);
  } catch (const std::exception& e) {
    return Fail(E_UNEXPECTED, e.what(), progid);
  }
  const std::string unavailable = "Operation unavailable: no running instance of " + std::string(progid);
  if (!found) return Fail(MK_E_UNAVAILABLE, unavailable, progid);
  {
    std::lock_guard lock(g_mutex);
    for (const auto& e : ActiveObjects())
      if (e.clsid == found->clsid) {
        *out = e.object;
        return S_OK;
      }
  }
  if (found->inproc_server.empty() && !found->local_server.empty())
    return CreateLocalServerObject(found->local_server, std::string(progid), true, out);
  return Fail(MK_E_UNAVAILABLE, unavailable, progid);
}

TComPtr<IDispatch> GetActiveOleObject(std::string_view progid) {
  TComPtr<IDispatch> object;
  HRESULT hr = GetActiveObject(progid, &object);
  if (Failed(hr)) ThrowFromErrorInfo(hr);
  return object;
}

HRESULT RegisterActiveObject(const CLSID& clsid, TComPtr<IDispatch> object, uint32_t* cookie) {
  if (!object || !cookie) return E_POINTER;
  std::lock_guard lock(g_mutex);
  static uint32_t next_cookie = 1;
  *cookie = next_cookie++;
  ActiveObjects().push_back({*cookie, clsid, std::move(object)});
  return S_OK;
}

HRESULT RevokeActiveObject(uint32_t cookie) {
  TComPtr<IDispatch> released;  // released outside the lock
  std::lock_guard lock(g_mutex);
  auto& entries = ActiveObjects();
  for (auto it = entries.begin(); it != entries.end(); ++it)
    if (it->cookie == cookie) {
      released = std::move(it->object);
      entries.erase(it);
      return S_OK;
    }
  return E_INVALIDARG;
}

std::string DescribeHResult(HRESULT hr) {
  switch (hr) {
    case E_NOTIMPL: return "Not implemented";
    case E_NOINTERFACE: return "Interface not supported";
    case E_POINTER: return "Invalid pointer";
    case E_ABORT: return "Operation aborted";
    case E_FAIL: return "Unspecified error";
    case E_UNEXPECTED: return "Catastrophic failure";
    case E_OUTOFMEMORY: return "Out of memory";
    case E_INVALIDARG: return "The parameter is incorrect";
    case DISP_E_MEMBERNOTFOUND: return "Member not found";
    case DISP_E_PARAMNOTFOUND: return "Parameter not found";
    case DISP_E_TYPEMISMATCH: return "Type mismatch";
    case DISP_E_UNKNOWNNAME: return "Unknown name";
    case DISP_E_OVERFLOW: return "Overflow";
    case DISP_E_BADINDEX: return "Invalid index";
    case DISP_E_BADPARAMCOUNT: return "Invalid number of parameters";
    case REGDB_E_CLASSNOTREG: return "Class not registered";
    case MK_E_UNAVAILABLE: return "Operation unavailable";
    case CO_E_DLLNOTFOUND: return "Server library not found";
    case CO_E_SERVER_EXEC_FAILURE: return "Server execution failed";
    case RPC_E_DISCONNECTED: return "The object invoked has disconnected from its clients";
    case RPC_E_TIMEOUT: return "The server did not answer in time";
    default: return "Automation error " + HResultText(hr);
  }
}

void ThrowFromErrorInfo(HRESULT hr) {
  auto info = GetErrorInfo();
  if (info && !info->description.empty())
    throw EOleError(hr, Utf16ToUtf8(info->description), Utf16ToUtf8(info->source));
  throw EOleError(hr, DescribeHResult(hr), info ? Utf16ToUtf8(info->source) : std::string());
}

}  // namespace sw::automation
