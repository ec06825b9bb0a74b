// The four exported entry points of the Slidewright server library.
#include "platform/automation/server.h"
#include "presentation/library_server.h"

using sw::automation::CLSID;
using sw::automation::HRESULT;
using sw::automation::IID;

namespace {
// The factories are made when the library is loaded.
[[maybe_unused]] const bool g_factories_made = (sw::presentation::SlidewrightServer(), true);
}  // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID* clsid, const IID* iid,
                                                                 void** out) {
  return sw::presentation::SlidewrightServer().GetClassObject(clsid, iid, out);
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
  return sw::presentation::SlidewrightServer().CanUnloadNow();
}

__attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  return sw::presentation::SlidewrightServer().RegisterServer(
      sw::automation::ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer)));
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
  return sw::presentation::SlidewrightServer().UnregisterServer();
}

}  // extern "C"
