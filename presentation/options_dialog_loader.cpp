#include "presentation/options_dialog_loader.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <string>

#include "platform/automation/hresult.h"
#include "platform/automation/server.h"
#include "presentation/dialog/options_dialog_plugin.h"
#include "presentation/resources/navigation_template.h"

namespace sw::presentation {

using automation::EOleError;

namespace {

using TShow = int (*)(SwOptionsDialogRequest*);

// SLIDEWRIGHT_OPTIONS_DIALOG names the plugin where a program links the
// library's code itself (the tests); otherwise it lies beside the library.
std::string PluginPath() {
  if (const char* path = std::getenv("SLIDEWRIGHT_OPTIONS_DIALOG"); path && *path) return path;
  std::string module = automation::ModulePathOf(reinterpret_cast<const void*>(&RunOptionsDialog));
  std::string::size_type slash = module.rfind('/');
  std::string dir = slash == std::string::npos ? "." : module.substr(0, slash);
  return dir + "/" + dialog::kOptionsDialogPluginName;
}

[[noreturn]] void NotAvailable(const std::string& why) {
  throw EOleError(automation::E_NOTIMPL, "ShowOptionsDialog is not available: " + why);
}

// The plugin stays loaded for the life of the process: Qt cannot be
// unloaded once started.
TShow LoadPlugin() {
  static TShow show = nullptr;
  if (show) return show;
  const std::string path = PluginPath();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = dlerror();
    NotAvailable(std::string("its plugin cannot be loaded: ") + (error ? error : path));
  }
  show = reinterpret_cast<TShow>(dlsym(handle, dialog::kOptionsDialogEntry));
  if (!show) NotAvailable(path + " has no entry " + dialog::kOptionsDialogEntry);
  return show;
}

}  // namespace

void CheckOptionsDialogAvailable() {
  struct stat info {};
  if (stat(PluginPath().c_str(), &info) != 0)
    NotAvailable("this build of the library has no options dialog");
  // A process that runs Qt already may have chosen its platform otherwise
  // (a -platform argument): the plugin decides there.
  if (void* qt = dlopen("libQt6Core.so.6", RTLD_LAZY | RTLD_NOLOAD)) {
    dlclose(qt);
    return;
  }
  std::string message = dialog::NoDisplayMessage();
  if (!message.empty()) throw EOleError(automation::E_UNEXPECTED, message);
}

bool RunOptionsDialog(TEMF2SWFOptions& options, uint32_t parent) {
  CheckOptionsDialogAvailable();
  TShow show = LoadPlugin();
  SwOptionsDialogRequest request{};
  request.size = sizeof request;
  request.options = &options;
  request.parent_window = parent;
  request.builtin_template = kBuiltInNavigationTemplate;
  int result = show(&request);
  if (result < 0)
    throw EOleError(automation::E_UNEXPECTED, request.error[0] ? request.error : "The options dialog failed");
  return result == 1;
}

}  // namespace sw::presentation
