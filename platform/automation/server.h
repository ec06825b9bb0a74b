// The frame of an in-process automation server: one class factory per
// coclass (multi-instance: every creation yields a new object), the live
// object and lock counts behind DllCanUnloadNow, and self-registration.
//
// A server library keeps one TComServer, adds its factories when it is
// loaded and forwards its four exported entry points to it:
//
//   extern "C" HRESULT DllGetClassObject(const CLSID*, const IID*, void**);
//   extern "C" HRESULT DllCanUnloadNow();
//   extern "C" HRESULT DllRegisterServer();
//   extern "C" HRESULT DllUnregisterServer();
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/automation/auto_object.h"
#include "platform/automation/com.h"
#include "platform/automation/type_info.h"

namespace sw::automation {

class TComServer;

// Makes a new object of one coclass; throws (EOleError or any exception) to
// fail the creation.
using TCreateFunction = std::function<TComPtr<TAutoObject>()>;

class TAutoObjectFactory final : public IClassFactory {
 public:
  TAutoObjectFactory(TComServer& server, const TCoClassInfo& coclass,
                     std::string progid, TCreateFunction create);

  HRESULT QueryInterface(const IID& iid, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override;
  HRESULT LockServer(bool lock) override;

  // A new object; failures throw EOleError carrying the ProgID as source.
  TComPtr<IDispatch> CreateObject();

  const TCoClassInfo& CoClass() const { return coclass_; }
  const std::string& ProgID() const { return progid_; }
  const char* ThreadingModel() const { return "Apartment"; }

 private:
  TComServer& server_;
  const TCoClassInfo& coclass_;
  std::string progid_;
  TCreateFunction create_;
  std::atomic<uint32_t> refs_{0};
};

class TComServer {
 public:
  explicit TComServer(const TTypeLibInfo& typelib);
  TComServer(const TComServer&) = delete;
  TComServer& operator=(const TComServer&) = delete;

  // Factories in the order they were added; the ProgID is the type
  // library's name, a dot and the coclass name.
  TAutoObjectFactory& AddFactory(const TCoClassInfo& coclass, TCreateFunction create);
  const std::vector<TComPtr<TAutoObjectFactory>>& Factories() const { return factories_; }
  TAutoObjectFactory* FindFactory(const CLSID& clsid) const;

  // The entry points' work.
  HRESULT GetClassObject(const CLSID* clsid, const IID* iid, void** out);
  HRESULT CanUnloadNow() const;
  // Registers the type library and every class with `module_path` as its
  // in-process server, in the current user's registry store.
  HRESULT RegisterServer(const std::string& module_path);
  HRESULT UnregisterServer();

  const TTypeLibInfo& TypeLib() const { return typelib_; }
  int LiveObjects() const { return objects_; }

  void ObjectCreated() { ++objects_; }
  void ObjectDestroyed() { --objects_; }
  void Lock() { ++locks_; }
  void Unlock() { --locks_; }

 private:
  const TTypeLibInfo& typelib_;
  std::vector<TComPtr<TAutoObjectFactory>> factories_;
  std::atomic<int> objects_{0};
  std::atomic<int> locks_{0};
};

// The real path of the shared object that holds `address` (an address of a
// function of that module), or empty.
std::string ModulePathOf(const void* address);

// Runs `body`; an exception becomes its HRESULT (E_UNEXPECTED unless it is
// an EOleError with a failure code) and the thread's error info with
// `source`.
HRESULT CallGuarded(const std::string& source, const std::function<void()>& body);

}  // namespace sw::automation
