#include "presentation/library_server.h"

#include "presentation/ppt_addon.h"
#include "presentation/presentation_options.h"
#include "presentation/type_library.h"

namespace sw::presentation {

using namespace automation;

void AddSlidewrightFactories(TComServer& server) {
  server.AddFactory(PresentationCoClass(), [&server] {
    return TComPtr<TAutoObject>(TAutoObject::Create<TPresentationAutoObject>(server));
  });
  server.AddFactory(PresentationOptionsCoClass(), [] {
    return TComPtr<TAutoObject>(TAutoObject::Create<TPresentationOptions>());
  });
  server.AddFactory(PPTToPresentationAddonCoClass(), [] {
    return TComPtr<TAutoObject>(TAutoObject::Create<TPPTToPresentationAddon>());
  });
}

TComServer& SlidewrightServer() {
  static TComServer* server = [] {
    // Lives as long as the process: objects may outlive any unload attempt.
    static TComServer instance(SlidewrightTypeLib());
    AddSlidewrightFactories(instance);
    return &instance;
  }();
  return *server;
}

}  // namespace sw::presentation
