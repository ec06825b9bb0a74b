// Class and type-library registration in the current user's registry store,
// under "Software\Classes" (the per-user class root):
//
//   <ProgID>                            @ = description
//   <ProgID>\CLSID                      @ = {clsid}
//   CLSID\{clsid}                       @ = description
//   CLSID\{clsid}\ProgID                @ = <ProgID>
//   CLSID\{clsid}\InprocServer32        @ = library path, ThreadingModel = "Apartment"
//   CLSID\{clsid}\LocalServer32         @ = command line (out-of-process servers)
//   CLSID\{clsid}\TypeLib               @ = {libid}
//   TypeLib\{libid}\<major.minor>       @ = library help string
//   TypeLib\{libid}\<major.minor>\0\linux   @ = library path
//   TypeLib\{libid}\<major.minor>\FLAGS     @ = "0"
//   Interface\{iid}                     @ = interface name
//   Interface\{iid}\TypeLib             @ = {libid}, Version = "<major.minor>"
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/automation/guid.h"
#include "platform/automation/type_info.h"
#include "platform/registry/hive.h"
#include "platform/registry/registry.h"

namespace sw::automation {

inline constexpr std::string_view kClassesRoot = "Software\\Classes";

struct TClassRegistration {
  CLSID clsid;
  std::string progid;
  std::string description;
  std::string inproc_server;  // path of the server library, or empty
  std::string local_server;   // command line of an out-of-process server, or empty
  std::string threading_model = "Apartment";
  TGUID typelib;              // null: none
};

void RegisterClass(registry::THive& hive, const TClassRegistration& r);
// Removes the class key and the ProgID key (the latter only while it still
// names this class).
void UnregisterClass(registry::THive& hive, const CLSID& clsid, std::string_view progid);
void RegisterTypeLib(registry::THive& hive, const TTypeLibInfo& typelib,
                     const std::string& module_path);
void UnregisterTypeLib(registry::THive& hive, const TTypeLibInfo& typelib);

// Convenience for out-of-process servers: registers the class in the
// default store (SLIDEWRIGHT_REGISTRY or the user's file) in one change.
void RegisterLocalServer(const CLSID& clsid, const std::string& progid,
                         const std::string& description, const std::string& command_line);
void UnregisterLocalServer(const CLSID& clsid, const std::string& progid);

// What the store says about a ProgID.
struct TClassLookup {
  CLSID clsid;
  std::string inproc_server;
  std::string local_server;
};
std::optional<TClassLookup> LookupProgID(const registry::TRegistry& registry,
                                         std::string_view progid);

}  // namespace sw::automation
