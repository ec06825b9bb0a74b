// Registration of the "PowerPoint.Application" stand-in: LibreOffice
// Impress behind an out-of-process automation server of ours
// (office_server.py, run by Debian's /usr/bin/python3, the interpreter that
// imports LibreOffice's uno module).
#pragma once

#include <string>

#include "platform/automation/guid.h"

namespace sw::office {

inline constexpr char kOfficeProgID[] = "PowerPoint.Application";
inline constexpr automation::CLSID kOfficeClsid =
    automation::MakeGuid("{6D3F1C52-9B7A-4E0C-8F21-3A5B7C9D0E14}");
inline constexpr char kOfficePython[] = "/usr/bin/python3";

// office_server.py belonging to the running program: in the build tree's
// platform/office folder, or in ../share/slidewright/office of an installed
// tree. Empty when neither exists.
std::string OfficeServerScript();

// Empty when the stand-in can run here (LibreOffice Impress and python3-uno
// installed); otherwise why not.
std::string OfficeMissing();

// The registered command line: the interpreter and the script, each quoted.
std::string OfficeCommandLine(const std::string& script, const std::string& arguments = "");

// Registers or removes the stand-in's class in the default registry store.
void RegisterOffice(const std::string& command_line);
void UnregisterOffice();

}  // namespace sw::office
