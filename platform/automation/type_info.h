// Member tables: the type library of an automation server, as data.
//
// A server describes each dispatch interface by its members (name, dispid,
// kind, parameters, help string); the dispatch frame (TAutoObject) reaches
// members by dispid or by name and coerces arguments to the declared types.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/com.h"
#include "platform/automation/variant.h"

namespace sw::automation {

enum class TMemberKind { Method, PropertyGet, PropertyPut };

struct TParamInfo {
  std::string name;
  VARTYPE type;  // VT_VARIANT accepts any value unchanged
};

struct TMemberInfo {
  DISPID dispid;
  std::string name;
  TMemberKind kind;
  std::vector<TParamInfo> params;  // in-parameters; a put's value is the last
  VARTYPE result = VT_EMPTY;       // the retval's type; VT_EMPTY: none
  std::string help = {};
  std::string result_interface = {};  // for VT_DISPATCH results: the interface name
};

struct TInterfaceInfo {
  std::string name;
  IID iid;
  std::vector<TMemberInfo> members;
  std::string help;

  // Members of a dispid (a property has a get and a put); name look-up is
  // case-insensitive (ASCII). Null / DISPID_UNKNOWN when absent.
  const TMemberInfo* Find(DISPID dispid, TMemberKind kind) const;
  DISPID FindName(std::u16string_view name) const;
  bool HasDispid(DISPID dispid) const;
};

struct TEnumInfo {
  std::string name;
  TGUID guid;
  std::vector<std::pair<std::string, int32_t>> values;
};

struct TCoClassInfo {
  std::string name;
  CLSID clsid;
  const TInterfaceInfo* default_interface;
  std::string help;  // also the class's registry description
};

struct TTypeLibInfo {
  std::string name;
  TGUID libid;
  uint16_t major_version;
  uint16_t minor_version;
  std::string help;
  std::vector<const TCoClassInfo*> coclasses;
  std::vector<const TInterfaceInfo*> interfaces;
  std::vector<const TEnumInfo*> enums;

  // "<library name>.<coclass name>"
  std::string ProgID(const TCoClassInfo& coclass) const;
};

// Case-insensitive comparison of ASCII names.
bool SameName(std::u16string_view a, std::string_view b);

}  // namespace sw::automation
