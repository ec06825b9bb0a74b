// slidewright register / unregister: self-registration of an automation
// server library (its DllRegisterServer / DllUnregisterServer), of the
// "PowerPoint.Application" stand-in, or of an out-of-process server by its
// command line.
#include <limits.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

#include "command.h"
#include "platform/automation/activation.h"
#include "platform/automation/error_info.h"
#include "platform/automation/registration.h"
#include "platform/automation/variant.h"
#include "platform/office/office_registration.h"
#include "platform/registry/registry.h"

namespace {

namespace fs = std::filesystem;
using namespace sw::automation;

// The libSlidewright.so that belongs to this program: beside it, in the
// build tree's presentation/ folder, or in ../lib of an installed tree.
std::string DefaultLibrary() {
  char self[PATH_MAX];
  // readlink does not terminate the string, so one byte is kept free and the terminator is written
  // at index n. A result of zero or below falls back to the bare file name.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "libSlidewright.so";
  self[n] = '\0';
  fs::path dir = fs::path(self).parent_path();
  // Candidates are tried in order: beside the executable, then the build tree, then the installed
  // tree. The first that exists is canonicalized. Example: for /opt/sw/bin/slidewright with only
  // /opt/sw/lib/libSlidewright.so present, the third candidate wins.
  for (fs::path candidate : {dir / "libSlidewright.so", dir / "../../presentation/libSlidewright.so",
                             dir / "../lib/libSlidewright.so"}) {
    std::error_code ec;
    if (fs::exists(candidate, ec)) return fs::weakly_canonical(candidate, ec).string();
  }
  // When no candidate exists, the path beside the executable is still returned instead of failing
  // here.
  return (dir / "libSlidewright.so").string();
}

// Turns an HRESULT into the exit status. On success it prints the action, the target and the
// registry file path, and returns 0. On failure it prefers a non-empty description from
// GetErrorInfo over DescribeHResult of the code, and returns 1.
int Report(HRESULT hr, const char* what, const std::string& target) {
  if (Succeeded(hr)) {
    std::printf("%s %s in %s\n", what, target.c_str(),
                sw::registry::TRegistry::DefaultPath().c_str());
    return 0;
  }
  auto info = GetErrorInfo();
  std::string why = info && !info->description.empty() ? Utf16ToUtf8(info->description)
                                                       : DescribeHResult(hr);
  std::fprintf(stderr, "slidewright: %s failed (%s): %s\n", what, HResultText(hr).c_str(), why.c_str());
  return 1;
}

// Absolute library path.
std::string AbsoluteLibrary(const std::string& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  // If fs::absolute reports an error, the given path is used as it is.
  return ec ? path : absolute.lexically_normal().string();
}

// The office stand-in: registered when LibreOffice Impress and its Python
// bridge are installed. `required` makes its absence an error.
int RunOffice(bool registering, bool required) {
  namespace office = sw::office;
  // Unregistering always reports success: UnregisterOffice gives no result here, and Report is
  // passed S_OK.
  if (!registering) {
    office::UnregisterOffice();
    return Report(S_OK, "unregistered", office::kOfficeProgID);
  }
  // A non-empty reason from OfficeMissing skips registration. With required false, as on the
  // implicit run after the default library, this is only a message and the status stays 0; with
  // --office it is status 1.
  std::string missing = office::OfficeMissing();
  if (!missing.empty()) {
    std::fprintf(stderr, "slidewright: %s not registered: %s\n", office::kOfficeProgID, missing.c_str());
    return required ? 1 : 0;
  }
  // The office server is registered with a command line built from its server script.
  office::RegisterOffice(office::OfficeCommandLine(office::OfficeServerScript()));
  return Report(S_OK, "registered", office::kOfficeProgID);
}

int Run(const swtool::Args& args, bool registering) {
  const char* name = registering ? "register" : "unregister";
  CLI::App app;
  std::string library, progid, clsidText, command, description;
  bool officeOnly = false;
  app.add_option("LIBRARY", library);
  app.add_flag("--office", officeOnly);
  CLI::Option* progidOption = app.add_option("--progid", progid);
  // needs() makes the parser reject --clsid without --progid. For register, --description needs
  // --command, which in turn needs --progid.
  app.add_option("--clsid", clsidText)->needs(progidOption);
  if (registering) {
    CLI::Option* commandOption = app.add_option("--command", command)->needs(progidOption);
    app.add_option("--description", description)->needs(commandOption);
  }
  if (auto status = swtool::ParseCommandLine(app, name, args)) return *status;
  // --office, --progid and a library (given or default) are three modes that exclude each other;
  // the two checks enforce this before any registry work.
  if (officeOnly && (!library.empty() || !progid.empty()))
    return swtool::UsageError(name, "--office registers the office stand-in alone");
  if (!library.empty() && !progid.empty())
    return swtool::UsageError(name, "a LIBRARY and --progid exclude each other");
  if (officeOnly) return RunOffice(registering, true);
  if (!progid.empty()) {
    auto clsid = TGUID::Parse(clsidText);
    // When Parse yields no GUID, the usage error shows the expected braced form.
    if (!clsid) return swtool::UsageError(name, "--progid needs --clsid {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}");
    if (registering) {
      if (command.empty()) return swtool::UsageError(name, "--progid needs --command \"SERVER COMMAND LINE\"");
      // No result of the local-server calls is used, so both branches report S_OK.
      RegisterLocalServer(*clsid, progid, description, command);
      return Report(S_OK, "registered", progid);
    }
    UnregisterLocalServer(*clsid, progid);
    return Report(S_OK, "unregistered", progid);
  }
  // Whether the library was defaulted is recorded before library is overwritten with a path,
  // because that decides whether the office server is handled too.
  const bool defaultLibrary = library.empty();
  library = AbsoluteLibrary(defaultLibrary ? DefaultLibrary() : library);
  HRESULT hr = registering ? RegisterServerLibrary(library) : UnregisterServerLibrary(library);
  int status = Report(hr, registering ? "registered" : "unregistered", library);
  // The office step follows only a successful default-library step and runs with required false,
  // so a missing office install leaves the status at 0.
  if (defaultLibrary && status == 0) status = RunOffice(registering, false);
  return status;
}

// Both commands share Run; the flag picks the action and enables the register-only options.
int RunRegister(const swtool::Args& args) { return Run(args, true); }
int RunUnregister(const swtool::Args& args) { return Run(args, false); }

}  // namespace

SW_COMMAND("register", "register an automation server library (default: libSlidewright.so)",
           "usage: slidewright register [LIBRARY]\n"
           "       slidewright register --office\n"
           "       slidewright register --progid PROGID --clsid {GUID} --command \"COMMAND LINE\"\n"
           "                            [--description TEXT]\n\n"
           "Loads the server library (by default the libSlidewright.so that belongs to this\n"
           "program) and calls its DllRegisterServer: its classes, ProgIDs and type library are\n"
           "written under Software\\Classes of the user's registry store (the file named by\n"
           "SLIDEWRIGHT_REGISTRY, else ~/.config/slidewright/user.reg).\n"
           "Without LIBRARY it also registers PowerPoint.Application, the office stand-in\n"
           "(LibreOffice Impress through office_server.py), when LibreOffice Impress and\n"
           "python3-uno are installed; --office registers only the stand-in.\n"
           "With --progid, registers an out-of-process server started by COMMAND LINE (split\n"
           "at blanks, double quotes group; no shell is involved).\n",
           RunRegister);

SW_COMMAND("unregister", "remove an automation server library's registration",
           "usage: slidewright unregister [LIBRARY]\n"
           "       slidewright unregister --office\n"
           "       slidewright unregister --progid PROGID --clsid {GUID}\n\n"
           "Loads the server library (default as for register) and calls its\n"
           "DllUnregisterServer, which removes its classes and type library from the user's\n"
           "registry store; without LIBRARY also the office stand-in (--office: only\n"
           "the stand-in); with --progid, removes an out-of-process server's class.\n",
           RunUnregister);
