// The C interface (sw_automation_c.h) over the C++ run time.
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/automation/activation.h"
#include "platform/automation/error_info.h"
#include "platform/automation/late_bound.h"
#include "platform/automation/sw_automation_c.h"
#include "platform/automation/type_info.h"
#include "platform/automation/variant.h"

using namespace sw::automation;

struct sw_variant {
  Variant value;
};

// A copy of a member table, so that it outlives the object it came from.
struct sw_type_info {
  TInterfaceInfo info;
  std::string guid;
};

namespace {

IDispatch* AsDispatch(sw_object* o) { return reinterpret_cast<IDispatch*>(o); }
sw_object* AsObject(IDispatch* d) { return reinterpret_cast<sw_object*>(d); }

struct TLastError {
  sw_hresult code = 0;
  std::string description;
  std::string source;
};
thread_local TLastError t_last;

sw_hresult Remember(HRESULT code, const std::string& description, const std::string& source) {
  t_last = {code, description, source};
  return code;
}

sw_hresult RememberFromErrorInfo(HRESULT code) {
  try {
    ThrowFromErrorInfo(code);
  } catch (const EOleError& e) {
    return Remember(code, e.what(), e.Source());
  }
}

template <class F>
sw_hresult Guard(F&& body) {
  try {
    t_last = {};
    return body();
  } catch (const EOleError& e) {
    return Remember(Failed(e.Code()) ? e.Code() : E_UNEXPECTED, e.what(), e.Source());
  } catch (const std::bad_alloc&) {
    return Remember(E_OUTOFMEMORY, "Out of memory", "");
  } catch (const std::exception& e) {
    return Remember(E_UNEXPECTED, e.what(), "");
  }
}

sw_variant* NewVariant(Variant v) { return new (std::nothrow) sw_variant{std::move(v)}; }

}  // namespace

extern "C" {

int sw_abi_version(void) { return SW_AUTOMATION_ABI_VERSION; }

int sw_live_objects(void) { return LiveObjectCount(); }

sw_hresult sw_create(const char* progid, sw_object** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return Guard([&]() -> sw_hresult {
    if (!progid) return Remember(E_POINTER, "No ProgID", "");
    TComPtr<IDispatch> object;
    HRESULT hr = CreateInstance(progid, &object);
    if (Failed(hr)) return RememberFromErrorInfo(hr);
    *out = AsObject(object.Detach());
    return S_OK;
  });
}

sw_hresult sw_get_active(const char* progid, sw_object** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return Guard([&]() -> sw_hresult {
    if (!progid) return Remember(E_POINTER, "No ProgID", "");
    TComPtr<IDispatch> object;
    HRESULT hr = GetActiveObject(progid, &object);
    if (Failed(hr)) return RememberFromErrorInfo(hr);
    *out = AsObject(object.Detach());
    return S_OK;
  });
}

sw_hresult sw_invoke(sw_object* object, const char* member, int flags, sw_variant* const* args,
                     int argc, sw_variant** result) {
  if (result) *result = nullptr;
  return Guard([&]() -> sw_hresult {
    if (!object || !member || argc < 0 || (argc > 0 && !args))
      return Remember(E_POINTER, "Invalid arguments to sw_invoke", "");
    std::vector<Variant> values;
    for (int i = 0; i < argc; ++i) {
      if (!args[i]) return Remember(E_POINTER, "Null argument to sw_invoke", "");
      values.push_back(args[i]->value);
    }
    TLateBound target{TComPtr<IDispatch>(AsDispatch(object))};
    Variant value = target.Invoke(member, static_cast<uint16_t>(flags), values);
    if (result) {
      *result = NewVariant(std::move(value));
      if (!*result) return Remember(E_OUTOFMEMORY, "Out of memory", "");
    }
    return S_OK;
  });
}

sw_object* sw_addref(sw_object* object) {
  if (object) AsDispatch(object)->AddRef();
  return object;
}

void sw_release(sw_object* object) {
  if (object) AsDispatch(object)->Release();
}

sw_hresult sw_get_type_info(sw_object* object, sw_type_info** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return Guard([&]() -> sw_hresult {
    if (!object) return Remember(E_POINTER, "No object", "");
    const TInterfaceInfo* info = AsDispatch(object)->GetTypeInfo();
    if (!info) return S_FALSE;
    *out = new sw_type_info{*info, info->iid == IID{} ? std::string() : info->iid.ToString()};
    return S_OK;
  });
}

const char* sw_type_info_name(const sw_type_info* info) { return info ? info->info.name.c_str() : ""; }

const char* sw_type_info_guid(const sw_type_info* info) { return info ? info->guid.c_str() : ""; }

int sw_type_info_count(const sw_type_info* info) {
  return info ? static_cast<int>(info->info.members.size()) : 0;
}

sw_hresult sw_type_info_member(const sw_type_info* info, int index, sw_member_info* out) {
  if (!info || !out) return E_POINTER;
  if (index < 0 || static_cast<size_t>(index) >= info->info.members.size()) return E_INVALIDARG;
  const TMemberInfo& m = info->info.members[static_cast<size_t>(index)];
  out->dispid = m.dispid;
  out->kind = m.kind == TMemberKind::Method        ? SW_DISPATCH_METHOD
              : m.kind == TMemberKind::PropertyGet ? SW_DISPATCH_PROPERTYGET
                                                   : SW_DISPATCH_PROPERTYPUT;
  out->name = m.name.c_str();
  out->help = m.help.c_str();
  out->result_type = m.result;
  out->result_interface = m.result_interface.c_str();
  out->param_count = static_cast<int>(m.params.size());
  return S_OK;
}

sw_hresult sw_type_info_param(const sw_type_info* info, int index, int param, const char** name,
                              int* type) {
  if (!info || !name || !type) return E_POINTER;
  if (index < 0 || static_cast<size_t>(index) >= info->info.members.size()) return E_INVALIDARG;
  const TMemberInfo& m = info->info.members[static_cast<size_t>(index)];
  if (param < 0 || static_cast<size_t>(param) >= m.params.size()) return E_INVALIDARG;
  *name = m.params[static_cast<size_t>(param)].name.c_str();
  *type = m.params[static_cast<size_t>(param)].type;
  return S_OK;
}

void sw_type_info_free(sw_type_info* info) { delete info; }

const char* sw_error_description(void) { return t_last.description.c_str(); }
const char* sw_error_source(void) { return t_last.source.c_str(); }
sw_hresult sw_error_code(void) { return t_last.code; }

sw_hresult sw_register_server(const char* path) {
  return Guard([&]() -> sw_hresult {
    if (!path) return Remember(E_POINTER, "No library path", "");
    HRESULT hr = RegisterServerLibrary(path);
    return Failed(hr) ? RememberFromErrorInfo(hr) : hr;
  });
}

sw_hresult sw_unregister_server(const char* path) {
  return Guard([&]() -> sw_hresult {
    if (!path) return Remember(E_POINTER, "No library path", "");
    HRESULT hr = UnregisterServerLibrary(path);
    return Failed(hr) ? RememberFromErrorInfo(hr) : hr;
  });
}

sw_variant* sw_variant_empty(void) { return NewVariant(Variant()); }
sw_variant* sw_variant_i4(int32_t value) { return NewVariant(Variant(value)); }
sw_variant* sw_variant_r8(double value) { return NewVariant(Variant(value)); }
sw_variant* sw_variant_bool(int value) { return NewVariant(Variant::Bool(value != 0)); }

sw_variant* sw_variant_str(const char* utf8) {
  try {
    return NewVariant(Variant::FromUtf8(utf8 ? utf8 : ""));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

sw_variant* sw_variant_utf16(const uint16_t* data, size_t count) {
  try {
    std::u16string text;
    if (data && count) text.assign(reinterpret_cast<const char16_t*>(data), count);
    return NewVariant(Variant(std::move(text)));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

sw_variant* sw_variant_bytes(const uint8_t* data, size_t size, int32_t lower_bound) {
  try {
    TByteArray array;
    array.lower_bound = lower_bound;
    if (data && size) array.data.assign(data, data + size);
    return NewVariant(Variant(std::move(array)));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

sw_variant* sw_variant_object(sw_object* object) {
  return NewVariant(Variant(TComPtr<IDispatch>(AsDispatch(object))));
}

void sw_variant_free(sw_variant* value) { delete value; }

int sw_variant_type(const sw_variant* value) { return value ? static_cast<int>(value->value.Type()) : static_cast<int>(SW_VT_EMPTY); }

sw_hresult sw_variant_to_i4(const sw_variant* value, int32_t* out) {
  if (!value || !out) return E_POINTER;
  return Guard([&]() -> sw_hresult {
    *out = value->value.AsI4();
    return S_OK;
  });
}

sw_hresult sw_variant_to_r8(const sw_variant* value, double* out) {
  if (!value || !out) return E_POINTER;
  return Guard([&]() -> sw_hresult {
    *out = value->value.AsR8();
    return S_OK;
  });
}

sw_hresult sw_variant_to_bool(const sw_variant* value, int* out) {
  if (!value || !out) return E_POINTER;
  return Guard([&]() -> sw_hresult {
    *out = value->value.AsBool() ? 1 : 0;
    return S_OK;
  });
}

sw_hresult sw_variant_to_str(const sw_variant* value, char** out) {
  if (!value || !out) return E_POINTER;
  *out = nullptr;
  return Guard([&]() -> sw_hresult {
    std::string text = value->value.AsUtf8();
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy) return Remember(E_OUTOFMEMORY, "Out of memory", "");
    std::memcpy(copy, text.c_str(), text.size() + 1);
    *out = copy;
    return S_OK;
  });
}

sw_hresult sw_variant_to_utf16(const sw_variant* value, uint16_t** out, size_t* count) {
  if (!value || !out || !count) return E_POINTER;
  *out = nullptr;
  *count = 0;
  return Guard([&]() -> sw_hresult {
    std::u16string text = value->value.AsBStr();
    if (text.empty()) return S_OK;
    auto* copy = static_cast<uint16_t*>(std::malloc(text.size() * sizeof(uint16_t)));
    if (!copy) return Remember(E_OUTOFMEMORY, "Out of memory", "");
    std::memcpy(copy, text.data(), text.size() * sizeof(uint16_t));
    *out = copy;
    *count = text.size();
    return S_OK;
  });
}

sw_hresult sw_variant_bytes_get(const sw_variant* value, const uint8_t** data, size_t* size,
                                int32_t* lower_bound) {
  if (!value || !data || !size || !lower_bound) return E_POINTER;
  return Guard([&]() -> sw_hresult {
    const TByteArray& array = value->value.AsByteArray();
    *data = array.data.data();
    *size = array.data.size();
    *lower_bound = array.lower_bound;
    return S_OK;
  });
}

sw_hresult sw_variant_to_object(const sw_variant* value, sw_object** out) {
  if (!value || !out) return E_POINTER;
  *out = nullptr;
  return Guard([&]() -> sw_hresult {
    *out = AsObject(value->value.AsDispatch().Detach());
    return S_OK;
  });
}

void sw_free(void* memory) { std::free(memory); }

}  // extern "C"
