// TLateBound: a client's handle on a dispatch object, called by member name
// as a late-bound automation client does; an empty name calls the default
// member (DISPID_VALUE). Failures raise EOleError carrying the server's code,
// description and source.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/automation/com.h"
#include "platform/automation/variant.h"

namespace sw::automation {

class TLateBound {
 public:
  TLateBound() = default;
  explicit TLateBound(TComPtr<IDispatch> object) : object_(std::move(object)) {}
  // Wraps the dispatch reference a Variant holds (type mismatch otherwise).
  explicit TLateBound(const Variant& value) : object_(value.AsDispatch()) {}
  static TLateBound Create(std::string_view progid);

  Variant Get(std::string_view name, std::vector<Variant> args = {}) const;
  void Put(std::string_view name, Variant value) const;
  Variant Call(std::string_view name, std::vector<Variant> args = {}) const;
  Variant Invoke(std::string_view name, uint16_t flags, std::span<const Variant> args) const;

  const TComPtr<IDispatch>& Object() const { return object_; }
  explicit operator bool() const { return static_cast<bool>(object_); }

 private:
  TComPtr<IDispatch> object_;
};

}  // namespace sw::automation
