#include "platform/automation/late_bound.h"

#include "platform/automation/activation.h"
#include "platform/automation/error_info.h"

namespace sw::automation {

TLateBound TLateBound::Create(std::string_view progid) {
  return TLateBound(CreateOleObject(progid));
}

Variant TLateBound::Get(std::string_view name, std::vector<Variant> args) const {
  return Invoke(name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, args);
}

void TLateBound::Put(std::string_view name, Variant value) const {
  Variant args[] = {std::move(value)};
  Invoke(name, DISPATCH_PROPERTYPUT, args);
}

Variant TLateBound::Call(std::string_view name, std::vector<Variant> args) const {
  return Invoke(name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args);
}

Variant TLateBound::Invoke(std::string_view name, uint16_t flags,
                           std::span<const Variant> args) const {
  if (!object_) throw EOleError(E_POINTER, "Call of " + std::string(name) + " on no object");
  // An empty name is the default member, which has a dispid of its own.
  DISPID dispid = DISPID_VALUE;
  HRESULT hr = S_OK;
  if (!name.empty()) {
    hr = object_->GetIDsOfNames(Utf8ToUtf16(name), &dispid);
    if (Failed(hr)) throw EOleError(hr, "Unknown name: " + std::string(name));
  }
  ClearErrorInfo();
  Variant result;
  TExcepInfo excep;
  hr = object_->Invoke(dispid, flags, args, &result, &excep);
  if (Failed(hr)) {
    if (excep.description.empty() && hr == DISP_E_MEMBERNOTFOUND && name.empty())
      throw EOleError(hr, "The object has no default member");
    if (!excep.description.empty())
      throw EOleError(hr, Utf16ToUtf8(excep.description), Utf16ToUtf8(excep.source));
    ThrowFromErrorInfo(hr);
  }
  return result;
}

}  // namespace sw::automation
