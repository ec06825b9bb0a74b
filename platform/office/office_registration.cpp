#include "platform/office/office_registration.h"

#include <limits.h>
#include <unistd.h>

#include <filesystem>

#include "platform/automation/registration.h"

namespace sw::office {

namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string OfficeServerScript() {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  self[n] = '\0';
  fs::path dir = fs::path(self).parent_path();
  for (fs::path candidate : {dir / "../../platform/office/office_server.py",
                             dir / "../share/slidewright/office/office_server.py"}) {
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) return fs::weakly_canonical(candidate, ec).string();
  }
  return {};
}

std::string OfficeMissing() {
  std::error_code ec;
  if (!fs::exists("/usr/lib/libreoffice/program/soffice.bin", ec))
    return "LibreOffice Impress is not installed (Debian: libreoffice-impress)";
  if (!fs::exists("/usr/lib/libreoffice/program/libsdlo.so", ec))
    return "LibreOffice Impress is not installed (Debian: libreoffice-impress)";
  if (!fs::exists(kOfficePython, ec) || !fs::exists("/usr/lib/python3/dist-packages/uno.py", ec))
    return "LibreOffice's Python bridge is not installed (Debian: python3-uno)";
  if (OfficeServerScript().empty()) return "office_server.py is not beside this program";
  return {};
}

std::string OfficeCommandLine(const std::string& script, const std::string& arguments) {
  std::string line = Quote(kOfficePython) + " " + Quote(script);
  if (!arguments.empty()) line += " " + arguments;
  return line;
}

void RegisterOffice(const std::string& command_line) {
  automation::RegisterLocalServer(kOfficeClsid, kOfficeProgID,
                                  "Slidewright office stand-in (LibreOffice Impress)", command_line);
}

void UnregisterOffice() { automation::UnregisterLocalServer(kOfficeClsid, kOfficeProgID); }

}  // namespace sw::office
