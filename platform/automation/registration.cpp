#include "platform/automation/registration.h"

namespace sw::automation {

namespace {

std::string Key(std::initializer_list<std::string_view> parts) {
  std::string key(kClassesRoot);
  for (auto p : parts) {
    key += '\\';
    key += p;
  }
  return key;
}

std::string VersionText(const TTypeLibInfo& t) {
  return std::to_string(t.major_version) + "." + std::to_string(t.minor_version);
}

}  // namespace

void RegisterClass(registry::THive& hive, const TClassRegistration& r) {
  const std::string clsid = r.clsid.ToString();
  hive.WriteString(Key({r.progid}), "", r.description);
  hive.WriteString(Key({r.progid, "CLSID"}), "", clsid);
  const std::string class_key = Key({"CLSID", clsid});
  hive.WriteString(class_key, "", r.description);
  hive.WriteString(class_key + "\\ProgID", "", r.progid);
  if (!r.inproc_server.empty()) {
    hive.WriteString(class_key + "\\InprocServer32", "", r.inproc_server);
    hive.WriteString(class_key + "\\InprocServer32", "ThreadingModel", r.threading_model);
  }
  if (!r.local_server.empty()) hive.WriteString(class_key + "\\LocalServer32", "", r.local_server);
  if (!r.typelib.IsNull()) hive.WriteString(class_key + "\\TypeLib", "", r.typelib.ToString());
}

void UnregisterClass(registry::THive& hive, const CLSID& clsid, std::string_view progid) {
  hive.DeleteKey(Key({"CLSID", clsid.ToString()}));
  auto named = hive.ReadString(Key({progid, "CLSID"}), "");
  if (named) {
    auto parsed = TGUID::Parse(*named);
    if (parsed && *parsed == clsid) hive.DeleteKey(Key({progid}));
  }
}

void RegisterTypeLib(registry::THive& hive, const TTypeLibInfo& t, const std::string& module_path) {
  const std::string libid = t.libid.ToString();
  const std::string version_key = Key({"TypeLib", libid, VersionText(t)});
  hive.WriteString(version_key, "", t.help);
  hive.WriteString(version_key + "\\0\\linux", "", module_path);
  hive.WriteString(version_key + "\\FLAGS", "", "0");
  for (const TInterfaceInfo* i : t.interfaces) {
    const std::string key = Key({"Interface", i->iid.ToString()});
    hive.WriteString(key, "", i->name);
    hive.WriteString(key + "\\TypeLib", "", libid);
    hive.WriteString(key + "\\TypeLib", "Version", VersionText(t));
  }
}

void UnregisterTypeLib(registry::THive& hive, const TTypeLibInfo& t) {
  for (const TInterfaceInfo* i : t.interfaces) hive.DeleteKey(Key({"Interface", i->iid.ToString()}));
  hive.DeleteKey(Key({"TypeLib", t.libid.ToString()}));
}

void RegisterLocalServer(const CLSID& clsid, const std::string& progid,
                         const std::string& description, const std::string& command_line) {
  registry::TRegistry registry;
  registry.Update([&](registry::THive& hive) {
    TClassRegistration r;
    r.clsid = clsid;
    r.progid = progid;
    r.description = description;
    r.local_server = command_line;
    RegisterClass(hive, r);
  });
}

void UnregisterLocalServer(const CLSID& clsid, const std::string& progid) {
  registry::TRegistry registry;
  registry.Update([&](registry::THive& hive) { UnregisterClass(hive, clsid, progid); });
}

std::optional<TClassLookup> LookupProgID(const registry::TRegistry& registry,
                                         std::string_view progid) {
  if (progid.empty() || progid.find('\\') != std::string_view::npos) return std::nullopt;
  registry::THive hive = registry.Snapshot();
  auto clsid_text = hive.ReadString(Key({progid, "CLSID"}), "");
  if (!clsid_text) return std::nullopt;
  auto clsid = TGUID::Parse(*clsid_text);
  if (!clsid) return std::nullopt;
  const std::string class_key = Key({"CLSID", clsid->ToString()});
  TClassLookup found;
  found.clsid = *clsid;
  found.inproc_server = hive.ReadString(class_key + "\\InprocServer32", "").value_or("");
  found.local_server = hive.ReadString(class_key + "\\LocalServer32", "").value_or("");
  if (found.inproc_server.empty() && found.local_server.empty()) return std::nullopt;
  return found;
}

}  // namespace sw::automation
