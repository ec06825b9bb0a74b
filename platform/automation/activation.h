// Client side of object creation: by ProgID through the registry store, the
// running-object table, and loading of server libraries.
//
// Creation looks the ProgID up under Software\Classes of the user's store.
// An in-process class is made by dlopen of exactly the registered library
// path, its DllGetClassObject and the class factory; a class registered
// with a LocalServer32 command line is started as a child process and
// reached through a proxy (oop_proxy.h). Loaded libraries stay loaded for
// the life of the process.
//
// Every HRESULT-returning function here sets the thread's error info on
// failure; the throwing variants raise EOleError with the same code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/automation/com.h"

namespace sw::automation {

// The four entry points of a server library (C linkage).
using DllGetClassObjectFn = HRESULT (*)(const CLSID*, const IID*, void**);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();

struct TServerLibrary {
  std::string path;
  DllGetClassObjectFn get_class_object = nullptr;
  DllCanUnloadNowFn can_unload_now = nullptr;
  DllRegisterServerFn register_server = nullptr;
  DllUnregisterServerFn unregister_server = nullptr;
};

// Loads (once per path) a server library and finds its entry points.
// CO_E_DLLNOTFOUND when it cannot be loaded, CO_E_ERRORINDLL when an entry
// point is missing.
HRESULT LoadServerLibrary(const std::string& path, const TServerLibrary** out);
// Loads the library and calls its DllRegisterServer / DllUnregisterServer.
HRESULT RegisterServerLibrary(const std::string& path);
HRESULT UnregisterServerLibrary(const std::string& path);

// A new object of the class registered for `progid`. REGDB_E_CLASSNOTREG
// when the ProgID is not registered.
HRESULT CreateInstance(std::string_view progid, TComPtr<IDispatch>* out);
TComPtr<IDispatch> CreateOleObject(std::string_view progid);

// The running instance of the class of `progid`: one registered in this
// process with RegisterActiveObject, or, for an out-of-process class, the
// instance its server reports as running. MK_E_UNAVAILABLE when none runs
// (also when the ProgID is not registered at all).
HRESULT GetActiveObject(std::string_view progid, TComPtr<IDispatch>* out);
TComPtr<IDispatch> GetActiveOleObject(std::string_view progid);

HRESULT RegisterActiveObject(const CLSID& clsid, TComPtr<IDispatch> object, uint32_t* cookie);
HRESULT RevokeActiveObject(uint32_t cookie);

// Throws EOleError with the code and the thread's error info (description,
// source), or a generic text for the code when no error info was set.
[[noreturn]] void ThrowFromErrorInfo(HRESULT hr);

// A short English text for well-known codes ("Type mismatch", ...).
std::string DescribeHResult(HRESULT hr);

}  // namespace sw::automation
