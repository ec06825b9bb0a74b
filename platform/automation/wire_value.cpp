#include "platform/automation/wire_value.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace sw::automation::wire {

using nlohmann::json;

namespace {
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string Base64Encode(const std::vector<uint8_t>& data) {
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  for (size_t i = 0; i < data.size(); i += 3) {
    uint32_t n = static_cast<uint32_t>(data[i]) << 16;
    if (i + 1 < data.size()) n |= static_cast<uint32_t>(data[i + 1]) << 8;
    if (i + 2 < data.size()) n |= data[i + 2];
    out += kBase64[(n >> 18) & 63];
    out += kBase64[(n >> 12) & 63];
    out += i + 1 < data.size() ? kBase64[(n >> 6) & 63] : '=';
    out += i + 2 < data.size() ? kBase64[n & 63] : '=';
  }
  return out;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    uint32_t n = 0;
    int pad = 0;
    for (size_t k = 0; k < 4; ++k) {
      char c = text[i + k];
      const char* at = c ? std::strchr(kBase64, c) : nullptr;
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        ++pad;
        n <<= 6;
        continue;
      }
      if (!at || pad) return std::nullopt;
      n = (n << 6) | static_cast<uint32_t>(at - kBase64);
    }
    out.push_back(static_cast<uint8_t>(n >> 16));
    if (pad < 2) out.push_back(static_cast<uint8_t>(n >> 8));
    if (pad < 1) out.push_back(static_cast<uint8_t>(n));
  }
  return out;
}

namespace {

// Nesting depth of a JSON text, so that a hostile reply cannot exhaust the
// stack of the recursive parser.
bool DepthWithin(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

}  // namespace

json ParseReply(std::string_view line, const std::string& progid) {
  json reply = DepthWithin(line, kMaxDepth) ? json::parse(line, nullptr, false) : json(json::value_t::discarded);
  if (reply.is_discarded() || !reply.is_object() || !reply.contains("id"))
    throw EOleError(RPC_E_INVALID_DATA, "The out-of-process server for " + progid + " sent an invalid reply", progid);
  return reply;
}

json Encode(const Variant& value, const THandleOf& handle_of) {
  switch (value.Type()) {
    case VT_EMPTY: return nullptr;
    case VT_NULL: return json{{"null", true}};
    case VT_I4: return value.AsI4();
    case VT_R8: {
      double d = value.AsR8();
      if (!std::isfinite(d)) throw EOleError(DISP_E_TYPEMISMATCH, "A non-finite number cannot be sent to an out-of-process server");
      return d;
    }
    case VT_BOOL: return value.AsBool();
    case VT_BSTR: return value.AsUtf8();
    case VT_UI1_ARRAY: {
      const TByteArray& a = value.AsByteArray();
      return json{{"bytes", Base64Encode(a.data)}, {"lbound", a.lower_bound}};
    }
    case VT_DISPATCH: {
      TComPtr<IDispatch> object = value.AsDispatch();
      if (!object) return json{{"object", nullptr}};
      std::optional<int64_t> handle = handle_of(object.Get());
      if (!handle)
        throw EOleError(DISP_E_TYPEMISMATCH, "Only the server's own objects can be passed to an out-of-process server");
      return json{{"object", *handle}};
    }
    default: throw EOleError(DISP_E_TYPEMISMATCH, "Value kind not supported by out-of-process calls");
  }
}

Variant Decode(const json& v, const TMakeObject& make_object, const std::string& progid_) {
  auto invalid = [&]() -> Variant {
    throw EOleError(RPC_E_INVALID_DATA, "The out-of-process server for " + progid_ + " sent a value of unknown form", progid_);
  };
  if (v.is_null()) return {};
  if (v.is_boolean()) return Variant::Bool(v.get<bool>());
  if (v.is_number_integer()) {
    if (v.is_number_unsigned()) {
      uint64_t u = v.get<uint64_t>();
      if (u <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return Variant(static_cast<int32_t>(u));
      return Variant(static_cast<double>(u));
    }
    int64_t i = v.get<int64_t>();
    if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max())
      return Variant(static_cast<int32_t>(i));
    return Variant(static_cast<double>(i));
  }
  if (v.is_number()) return Variant(v.get<double>());
  if (v.is_string()) return Variant::FromUtf8(v.get_ref<const std::string&>());
  if (!v.is_object()) return invalid();
  if (v.contains("object")) {
    const json& h = v["object"];
    if (h.is_null()) return Variant(TComPtr<IDispatch>());
    if (!h.is_number_integer() || h.get<int64_t>() <= 0) return invalid();
    return Variant(make_object(h.get<int64_t>()));
  }
  if (v.contains("bytes")) {
    const json& b = v["bytes"];
    if (!b.is_string()) return invalid();
    auto data = Base64Decode(b.get_ref<const std::string&>());
    if (!data) return invalid();
    TByteArray array;
    array.data = std::move(*data);
    if (v.contains("lbound")) {
      const json& lb = v["lbound"];
      if (!lb.is_number_integer() || lb.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
          lb.get<int64_t>() > std::numeric_limits<int32_t>::max())
        return invalid();
      array.lower_bound = static_cast<int32_t>(lb.get<int64_t>());
    }
    return Variant(std::move(array));
  }
  if (v.contains("null")) return Variant::Null();
  return invalid();
}

// The reply's error as an EOleError, or its result.
Variant ReplyResult(const json& reply, const TMakeObject& make_object, const std::string& progid) {
  if (reply.contains("error")) {
    const json& e = reply["error"];
    HRESULT code = E_FAIL;
    std::string description = "Out-of-process call failed";
    std::string source = progid;
    if (e.is_object()) {
      if (e.contains("hresult") && e["hresult"].is_number_integer()) {
        int64_t c = e["hresult"].get<int64_t>();
        // Accept both the signed and the unsigned spelling of a code.
        if (c >= std::numeric_limits<int32_t>::min() && c <= std::numeric_limits<uint32_t>::max())
          code = static_cast<HRESULT>(static_cast<uint32_t>(c));
        if (!Failed(code)) code = E_FAIL;
      }
      if (e.contains("description") && e["description"].is_string()) description = e["description"];
      if (e.contains("source") && e["source"].is_string()) source = e["source"];
    }
    throw EOleError(code, description, source);
  }
  if (!reply.contains("result"))
    throw EOleError(RPC_E_INVALID_DATA, "The out-of-process server for " + progid + " sent an invalid reply", progid);
  return Decode(reply["result"], make_object, progid);
}

std::unique_ptr<TInterfaceInfo> DescribedInterface(const json& result, const TDispidOf& dispid_of) {
  constexpr size_t kMaxMembers = 4096, kMaxParams = 64;
  if (!result.is_object() || !result.contains("members") || !result["members"].is_array() ||
      result["members"].size() > kMaxMembers)
    return nullptr;
  auto info = std::make_unique<TInterfaceInfo>();
  if (result.contains("name") && result["name"].is_string()) info->name = result["name"];
  std::string default_member;
  if (result.contains("default") && result["default"].is_string()) default_member = result["default"];
  for (const json& m : result["members"]) {
    if (!m.is_object() || !m.contains("name") || !m["name"].is_string() || !m.contains("kind") ||
        !m["kind"].is_string())
      return nullptr;
    TMemberInfo member{0, m["name"], TMemberKind::Method, {}, VT_VARIANT};
    const std::string& kind = m["kind"].get_ref<const std::string&>();
    if (kind == "get") {
      member.kind = TMemberKind::PropertyGet;
    } else if (kind == "put") {
      member.kind = TMemberKind::PropertyPut;
      member.result = VT_EMPTY;
    } else if (kind != "method") {
      return nullptr;
    }
    if (member.name.empty()) return nullptr;
    if (m.contains("params")) {
      if (!m["params"].is_array() || m["params"].size() > kMaxParams) return nullptr;
      for (const json& p : m["params"]) {
        if (!p.is_string()) return nullptr;
        member.params.push_back({p.get<std::string>(), VT_VARIANT});
      }
    }
    if (member.kind == TMemberKind::PropertyPut && member.params.empty()) member.params.push_back({"Value", VT_VARIANT});
    if (!default_member.empty() && SameName(Utf8ToUtf16(default_member), member.name)) {
      member.dispid = DISPID_VALUE;
    } else {
      member.dispid = dispid_of(member.name);
      if (member.dispid == DISPID_UNKNOWN) return nullptr;
    }
    info->members.push_back(std::move(member));
  }
  return info;
}

}  // namespace sw::automation::wire
