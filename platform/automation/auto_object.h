// TAutoObject: the dispatch frame shared by every automation object.
//
// A derived class describes itself by a member table (TInterfaceInfo) and
// implements InvokeMember. The frame resolves the dispid and the invoke
// flags to one member, checks the argument count, coerces each argument to
// its declared type, calls the member and turns any exception into the
// call's HRESULT plus the thread's error info (description = the message,
// source = the object's ProgID): EOleError keeps its code when it is a
// failure code, every other exception gives E_UNEXPECTED.
#pragma once

#include <atomic>
#include <span>
#include <string>

#include "platform/automation/com.h"
#include "platform/automation/type_info.h"
#include "platform/automation/variant.h"

namespace sw::automation {

class TComServer;

class TAutoObject : public IDispatch {
 public:
  TAutoObject(const TInterfaceInfo& iface, std::string progid);
  TAutoObject(const TAutoObject&) = delete;
  TAutoObject& operator=(const TAutoObject&) = delete;
  virtual ~TAutoObject();

  // A new object holding one reference, owned by the result.
  template <class T, class... A>
  static TComPtr<T> Create(A&&... args) {
    return TComPtr<T>(new T(std::forward<A>(args)...));
  }

  HRESULT QueryInterface(const IID& iid, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  HRESULT GetIDsOfNames(std::u16string_view name, DISPID* dispid) override;
  HRESULT Invoke(DISPID dispid, uint16_t flags, std::span<const Variant> args,
                 Variant* result, TExcepInfo* excep) override;
  const TInterfaceInfo* GetTypeInfo() override { return &iface_; }

  const std::string& ProgID() const { return progid_; }
  // Counts this object among the server's live objects until destroyed.
  void AttachServer(TComServer& server);

 protected:
  // `args` are coerced to the member's parameter types. The returned value
  // is coerced to the member's result type. Throw to fail the call.
  virtual Variant InvokeMember(const TMemberInfo& member,
                               std::span<const Variant> args) = 0;
  // The out value a failed call leaves (empty unless a member promises
  // one, such as false or 0).
  virtual Variant FailureResult(const TMemberInfo&) const { return {}; }

 private:
  const TInterfaceInfo& iface_;
  std::string progid_;
  std::atomic<uint32_t> refs_{0};
  TComServer* server_ = nullptr;
};

// Resolves a dispid and invoke flags to the member that serves them.
const TMemberInfo* ResolveMember(const TInterfaceInfo& iface, DISPID dispid,
                                 uint16_t flags);

}  // namespace sw::automation
