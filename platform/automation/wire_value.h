// Values and replies of the out-of-process protocol (see oop_proxy.h and
// docs/automation.md): JSON lines <-> Variants. Everything a server sends is
// checked here; malformed input raises EOleError(RPC_E_INVALID_DATA) and
// never reads out of bounds or recurses without limit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/type_info.h"
#include "platform/automation/variant.h"

namespace sw::automation::wire {

inline constexpr size_t kMaxLine = 64u << 20;
inline constexpr int kMaxDepth = 64;

std::string Base64Encode(const std::vector<uint8_t>& data);
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

// Parses one reply line: a JSON object with an "id". `progid` names the
// server in messages.
nlohmann::json ParseReply(std::string_view line, const std::string& progid);

// A server object handle (> 0) to a proxy.
using TMakeObject = std::function<TComPtr<IDispatch>(int64_t handle)>;
// The handle of a proxy of this connection, or nullopt for any other object.
using THandleOf = std::function<std::optional<int64_t>(IDispatch* object)>;

nlohmann::json Encode(const Variant& value, const THandleOf& handle_of);
Variant Decode(const nlohmann::json& value, const TMakeObject& make_object, const std::string& progid);

// The reply's result, or its error raised as EOleError (the server's code,
// description and source; E_FAIL when it gave no failure code).
Variant ReplyResult(const nlohmann::json& reply, const TMakeObject& make_object, const std::string& progid);

// The dispid a member name gets in a described table (DISPID_UNKNOWN: none).
using TDispidOf = std::function<DISPID(const std::string& name)>;

// The member table of a "describe" result; null when it is not of that form.
// Every member takes and returns any value (VT_VARIANT): the server converts.
// The default member's entries carry DISPID_VALUE.
std::unique_ptr<TInterfaceInfo> DescribedInterface(const nlohmann::json& result, const TDispidOf& dispid_of);

}  // namespace sw::automation::wire
