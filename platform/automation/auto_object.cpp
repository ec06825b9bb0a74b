#include "platform/automation/auto_object.h"

#include <vector>

#include "platform/automation/error_info.h"
#include "platform/automation/server.h"

namespace sw::automation {

namespace {
std::atomic<int> g_live_objects{0};
}  // namespace

int LiveObjectCount() { return g_live_objects.load(); }
void ObjectBorn() { ++g_live_objects; }
void ObjectDied() { --g_live_objects; }

TAutoObject::TAutoObject(const TInterfaceInfo& iface, std::string progid)
    : iface_(iface), progid_(std::move(progid)) {
  ObjectBorn();
}

TAutoObject::~TAutoObject() {
  if (server_) server_->ObjectDestroyed();
  ObjectDied();
}

void TAutoObject::AttachServer(TComServer& server) {
  if (server_) return;
  server_ = &server;
  server.ObjectCreated();
}

HRESULT TAutoObject::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == iface_.iid) {
    AddRef();
    *out = static_cast<IDispatch*>(this);
    return S_OK;
  }
  return E_NOINTERFACE;
}

uint32_t TAutoObject::AddRef() { return ++refs_; }

uint32_t TAutoObject::Release() {
  uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT TAutoObject::GetIDsOfNames(std::u16string_view name, DISPID* dispid) {
  if (!dispid) return E_POINTER;
  *dispid = iface_.FindName(name);
  return *dispid == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
}

const TMemberInfo* ResolveMember(const TInterfaceInfo& iface, DISPID dispid,
                                 uint16_t flags) {
  if (flags & DISPATCH_PROPERTYPUT) return iface.Find(dispid, TMemberKind::PropertyPut);
  const TMemberInfo* member = nullptr;
  if (flags & DISPATCH_METHOD) member = iface.Find(dispid, TMemberKind::Method);
  if (!member && (flags & DISPATCH_PROPERTYGET))
    member = iface.Find(dispid, TMemberKind::PropertyGet);
  // Callers that say "method" for a parameterless property get (common
  // among scripting clients) reach the get.
  if (!member && (flags & DISPATCH_METHOD))
    member = iface.Find(dispid, TMemberKind::PropertyGet);
  return member;
}

HRESULT TAutoObject::Invoke(DISPID dispid, uint16_t flags,
                            std::span<const Variant> args, Variant* result,
                            TExcepInfo* excep) {
  if (result) *result = Variant();
  const TMemberInfo* member = ResolveMember(iface_, dispid, flags);
  if (!member) return DISP_E_MEMBERNOTFOUND;

  HRESULT code = E_UNEXPECTED;
  std::string message;
  try {
    if (args.size() != member->params.size())
      throw EOleError(DISP_E_BADPARAMCOUNT, member->name + " takes " + std::to_string(member->params.size()) +
                                                " argument(s), not " + std::to_string(args.size()));
    std::vector<Variant> coerced;
    coerced.reserve(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
      Variant value;
      HRESULT hr = args[i].TryChangeType(member->params[i].type, &value);
      if (Failed(hr))
        throw EOleError(hr, "Argument " + member->params[i].name + " of " + member->name +
                                ": cannot convert " + VarTypeName(args[i].Type()) + " to " +
                                VarTypeName(member->params[i].type));
      coerced.push_back(std::move(value));
    }
    TComPtr<IDispatch> keep_alive(this);  // a member may drop the last outside reference
    Variant value = InvokeMember(*member, coerced);
    if (result && member->result != VT_EMPTY) *result = value.ChangeType(member->result);
    return S_OK;
  } catch (const EOleError& e) {
    code = Failed(e.Code()) ? e.Code() : E_UNEXPECTED;
    message = e.what();
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "Unknown failure";
  }
  if (result && member->result != VT_EMPTY) *result = FailureResult(*member);
  TErrorInfo info{Utf8ToUtf16(message), Utf8ToUtf16(progid_), iface_.iid};
  if (excep) *excep = TExcepInfo{code, info.description, info.source};
  SetErrorInfo(std::move(info));
  return code;
}

}  // namespace sw::automation
