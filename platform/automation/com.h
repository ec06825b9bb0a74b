// The object model of the automation run time: reference-counted objects
// with typed access (IUnknown), late-bound calls (IDispatch), class factories
// (IClassFactory) and TComPtr, the smart pointer that owns one reference.
//
// Objects cross shared-library boundaries as pointers to these interfaces;
// an object is destroyed by its own Release when the last reference goes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/automation/guid.h"
#include "platform/automation/hresult.h"

namespace sw::automation {

class Variant;
struct TInterfaceInfo;

using DISPID = int32_t;
inline constexpr DISPID DISPID_UNKNOWN = -1;
// The default member: what a client reaches by calling or indexing the
// object itself (`Item` of a collection, so that slides(1) is
// slides.Item(1)). A member table gives it this dispid.
inline constexpr DISPID DISPID_VALUE = 0;

// Invoke flags; a caller may combine METHOD and PROPERTYGET.
inline constexpr uint16_t DISPATCH_METHOD = 1;
inline constexpr uint16_t DISPATCH_PROPERTYGET = 2;
inline constexpr uint16_t DISPATCH_PROPERTYPUT = 4;

inline constexpr IID IID_IUnknown = MakeGuid("{00000000-0000-0000-C000-000000000046}");
inline constexpr IID IID_IDispatch = MakeGuid("{00020400-0000-0000-C000-000000000046}");
inline constexpr IID IID_IClassFactory = MakeGuid("{00000001-0000-0000-C000-000000000046}");

class IUnknown {
 public:
  // On success *out holds a new reference the caller must Release.
  virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;  // only Release destroys
};

// Failure details that Invoke fills in when a member fails.
struct TExcepInfo {
  HRESULT scode = S_OK;
  std::u16string description;
  std::u16string source;
};

class IDispatch : public IUnknown {
 public:
  // Case-insensitive look-up of a member name; DISP_E_UNKNOWNNAME if absent.
  virtual HRESULT GetIDsOfNames(std::u16string_view name, DISPID* dispid) = 0;
  // `args` in natural order (first parameter first); for a property put the
  // new value is the last argument. `result` may be null. On failure
  // `excep` (may be null) receives the error's code, description and source.
  virtual HRESULT Invoke(DISPID dispid, uint16_t flags,
                         std::span<const Variant> args, Variant* result,
                         TExcepInfo* excep) = 0;
  // The member table this object is described by, or null. It lives as
  // long as the object.
  virtual const TInterfaceInfo* GetTypeInfo() = 0;

 protected:
  ~IDispatch() = default;
};

class IClassFactory : public IUnknown {
 public:
  virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;
  virtual HRESULT LockServer(bool lock) = 0;

 protected:
  ~IClassFactory() = default;
};

// Owns one reference to an interface pointer.
template <class T>
class TComPtr {
 public:
  TComPtr() = default;
  TComPtr(std::nullptr_t) {}
  // Takes a new reference of its own (AddRef).
  explicit TComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  // Takes over a reference the caller already owns (no AddRef).
  static TComPtr Adopt(T* p) {
    TComPtr r;
    r.p_ = p;
    return r;
  }
  TComPtr(const TComPtr& o) : TComPtr(o.p_) {}
  TComPtr(TComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  TComPtr(const TComPtr<U>& o) : TComPtr(static_cast<T*>(o.Get())) {}
  TComPtr& operator=(TComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~TComPtr() {
    if (p_) p_->Release();
  }

  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const TComPtr& o) const { return p_ == o.p_; }
  // Gives up the reference to the caller.
  T* Detach() { return std::exchange(p_, nullptr); }
  void Reset() { TComPtr().swap(*this); }
  void swap(TComPtr& o) noexcept { std::swap(p_, o.p_); }

 private:
  T* p_ = nullptr;
};

// Objects of the run time alive in this process: every automation object
// (TAutoObject) of every server library, and every out-of-process proxy.
// Leak checks compare it before and after a run of calls.
int LiveObjectCount();
void ObjectBorn();
void ObjectDied();

// Typed access: QueryInterface into a TComPtr; null when not supported.
template <class T>
TComPtr<T> QueryAs(IUnknown* object, const IID& iid) {
  void* out = nullptr;
  if (!object || Failed(object->QueryInterface(iid, &out)) || !out) return {};
  return TComPtr<T>::Adopt(static_cast<T*>(out));
}

}  // namespace sw::automation
