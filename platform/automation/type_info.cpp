#include "platform/automation/type_info.h"

namespace sw::automation {

namespace {
char16_t Lower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}
}  // namespace

bool SameName(std::u16string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

const TMemberInfo* TInterfaceInfo::Find(DISPID dispid, TMemberKind kind) const {
  for (const auto& m : members)
    if (m.dispid == dispid && m.kind == kind) return &m;
  return nullptr;
}

DISPID TInterfaceInfo::FindName(std::u16string_view name) const {
  for (const auto& m : members)
    if (SameName(name, m.name)) return m.dispid;
  return DISPID_UNKNOWN;
}

bool TInterfaceInfo::HasDispid(DISPID dispid) const {
  for (const auto& m : members)
    if (m.dispid == dispid) return true;
  return false;
}

std::string TTypeLibInfo::ProgID(const TCoClassInfo& coclass) const {
  return name + "." + coclass.name;
}

}  // namespace sw::automation
