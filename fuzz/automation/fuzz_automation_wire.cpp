// Fuzzes what an out-of-process server can send (reply lines, their values
// and described member tables) and the other texts the run time parses: numeric and boolean
// text in conversions, registered command lines and GUIDs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/automation/guid.h"
#include "platform/automation/oop_proxy.h"
#include "platform/automation/variant.h"
#include "platform/automation/wire_value.h"

using namespace sw::automation;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    nlohmann::json reply = wire::ParseReply(text, "Fuzz.Server");
    Variant value = wire::ReplyResult(
        reply, [](int64_t) { return TComPtr<IDispatch>(); }, "Fuzz.Server");
    (void)wire::Encode(value, [](IDispatch*) { return std::optional<int64_t>(1); });
  } catch (const EOleError&) {
  }
  try {
    nlohmann::json reply = wire::ParseReply(text, "Fuzz.Server");
    if (reply.contains("result"))
      (void)wire::DescribedInterface(reply["result"], [](const std::string& name) {
        return name.size() % 3 == 0 ? DISPID_UNKNOWN : static_cast<DISPID>(name.size());
      });
  } catch (const EOleError&) {
  }
  Variant wide = Variant::FromUtf8(text);
  for (VARTYPE type : {VT_I4, VT_R8, VT_BOOL, VT_BSTR, VT_DISPATCH, VT_UI1_ARRAY}) {
    Variant out;
    (void)wide.TryChangeType(type, &out);
  }
  try {
    (void)SplitCommandLine(text);
  } catch (const EOleError&) {
  }
  (void)TGUID::Parse(text);
  if (auto bytes = wire::Base64Decode(text)) (void)wire::Base64Encode(*bytes);
  return 0;
}
