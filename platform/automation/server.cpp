#include "platform/automation/server.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include "platform/automation/error_info.h"
#include "platform/automation/registration.h"
#include "platform/registry/registry.h"

namespace sw::automation {

HRESULT CallGuarded(const std::string& source, const std::function<void()>& body) {
  HRESULT code = E_UNEXPECTED;
  std::string message;
  try {
    body();
    return S_OK;
  } catch (const EOleError& e) {
    if (Failed(e.Code())) code = e.Code();
    message = e.what();
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "Unknown failure";
  }
  SetErrorInfo({Utf8ToUtf16(message), Utf8ToUtf16(source), IID{}});
  return code;
}

TAutoObjectFactory::TAutoObjectFactory(TComServer& server, const TCoClassInfo& coclass,
                                       std::string progid, TCreateFunction create)
    : server_(server), coclass_(coclass), progid_(std::move(progid)), create_(std::move(create)) {}

HRESULT TAutoObjectFactory::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IClassFactory) {
    AddRef();
    *out = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  return E_NOINTERFACE;
}

uint32_t TAutoObjectFactory::AddRef() { return ++refs_; }

uint32_t TAutoObjectFactory::Release() {
  uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

TComPtr<IDispatch> TAutoObjectFactory::CreateObject() {
  try {
    TComPtr<TAutoObject> object = create_();
    if (!object) throw EOleError(E_UNEXPECTED, "Class factory made no object");
    object->AttachServer(server_);
    return TComPtr<IDispatch>(object);
  } catch (const EOleError& e) {
    throw EOleError(Failed(e.Code()) ? e.Code() : E_UNEXPECTED, e.what(), progid_);
  } catch (const std::exception& e) {
    throw EOleError(E_UNEXPECTED, e.what(), progid_);
  }
}

HRESULT TAutoObjectFactory::CreateInstance(IUnknown* outer, const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  TComPtr<IDispatch> object;
  HRESULT hr = CallGuarded(progid_, [&] { object = CreateObject(); });
  if (Failed(hr)) return hr;
  return object->QueryInterface(iid, out);
}

HRESULT TAutoObjectFactory::LockServer(bool lock) {
  if (lock)
    server_.Lock();
  else
    server_.Unlock();
  return S_OK;
}

TComServer::TComServer(const TTypeLibInfo& typelib) : typelib_(typelib) {}

TAutoObjectFactory& TComServer::AddFactory(const TCoClassInfo& coclass, TCreateFunction create) {
  auto* factory = new TAutoObjectFactory(*this, coclass, typelib_.ProgID(coclass), std::move(create));
  factories_.emplace_back(factory);
  return *factory;
}

TAutoObjectFactory* TComServer::FindFactory(const CLSID& clsid) const {
  for (const auto& f : factories_)
    if (f->CoClass().clsid == clsid) return f.Get();
  return nullptr;
}

HRESULT TComServer::GetClassObject(const CLSID* clsid, const IID* iid, void** out) {
  if (!out || !clsid || !iid) return E_POINTER;
  *out = nullptr;
  TAutoObjectFactory* factory = FindFactory(*clsid);
  if (!factory) return CLASS_E_CLASSNOTAVAILABLE;
  return factory->QueryInterface(*iid, out);
}

HRESULT TComServer::CanUnloadNow() const {
  return objects_ == 0 && locks_ == 0 ? S_OK : S_FALSE;
}

HRESULT TComServer::RegisterServer(const std::string& module_path) {
  return CallGuarded(typelib_.name, [&] {
    if (module_path.empty()) throw EOleError(SELFREG_E_CLASS, "Cannot find the server library's path");
    registry::TRegistry registry;
    registry.Update([&](registry::THive& hive) {
      RegisterTypeLib(hive, typelib_, module_path);
      for (const auto& f : factories_) {
        TClassRegistration r;
        r.clsid = f->CoClass().clsid;
        r.progid = f->ProgID();
        r.description = f->CoClass().help;
        r.inproc_server = module_path;
        r.threading_model = f->ThreadingModel();
        r.typelib = typelib_.libid;
        RegisterClass(hive, r);
      }
    });
  });
}

HRESULT TComServer::UnregisterServer() {
  return CallGuarded(typelib_.name, [&] {
    registry::TRegistry registry;
    registry.Update([&](registry::THive& hive) {
      for (const auto& f : factories_) UnregisterClass(hive, f->CoClass().clsid, f->ProgID());
      UnregisterTypeLib(hive, typelib_);
    });
  });
}

std::string ModulePathOf(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return {};
  char resolved[PATH_MAX];
  if (!realpath(info.dli_fname, resolved)) return info.dli_fname;
  return resolved;
}

}  // namespace sw::automation
