/* C interface of the Slidewright automation run time (libsw_automation.so),
 * for clients in other languages (Python ctypes, C programs).
 *
 * Objects are opaque references to dispatch objects; every sw_object a
 * function hands out is owned by the caller and freed with sw_release.
 * Values are opaque sw_variant handles, freed with sw_variant_free. Texts
 * are UTF-8. Functions returning sw_hresult return 0 or another
 * non-negative value on success, a negative HRESULT on failure; after a
 * failed sw_create, sw_get_active or sw_invoke, sw_error_description and
 * sw_error_source tell what the server said (valid until the next call on
 * the same thread).
 *
 * The registry store is the user's (SLIDEWRIGHT_REGISTRY overrides the file).
 *
 * Objects are apartment-threaded: call an object only on the thread that
 * made or received it.
 */
#ifndef SW_AUTOMATION_C_H
#define SW_AUTOMATION_C_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The version of this interface. It grows when a function is added or
 * changes; a client compares sw_abi_version() with the number it was
 * written for. */
#define SW_AUTOMATION_ABI_VERSION 1

typedef int32_t sw_hresult;
typedef struct sw_object sw_object;
typedef struct sw_variant sw_variant;

/* Value kinds (VARTYPE numbers). */
enum {
  SW_VT_EMPTY = 0,
  SW_VT_NULL = 1,
  SW_VT_I4 = 3,
  SW_VT_R8 = 5,
  SW_VT_BSTR = 8,
  SW_VT_DISPATCH = 9,
  SW_VT_BOOL = 11,
  SW_VT_VARIANT = 12, /* in member tables only: any value */
  SW_VT_UI1_ARRAY = 0x2011
};

/* The dispid of an object's default member. */
enum { SW_DISPID_VALUE = 0 };

/* Invoke flags; METHOD and PROPERTYGET may be combined. */
enum { SW_DISPATCH_METHOD = 1, SW_DISPATCH_PROPERTYGET = 2, SW_DISPATCH_PROPERTYPUT = 4 };

/* SW_AUTOMATION_ABI_VERSION of the loaded library. */
int sw_abi_version(void);

/* Creation by ProgID, and the running instance of a class. */
sw_hresult sw_create(const char* progid, sw_object** out);
sw_hresult sw_get_active(const char* progid, sw_object** out);

/* Calls `member` (by name, any case) with `argc` arguments in natural order
 * (a property put's value last); "" calls the default member
 * (SW_DISPID_VALUE, DISP_E_MEMBERNOTFOUND when the object has none).
 * `result` may be NULL; otherwise it receives a new value (empty when the
 * member returns nothing). */
sw_hresult sw_invoke(sw_object* object, const char* member, int flags,
                     sw_variant* const* args, int argc, sw_variant** result);

/* Takes another reference / drops one. sw_release(NULL) does nothing. */
sw_object* sw_addref(sw_object* object);
void sw_release(sw_object* object);

/* Objects of the run time alive in this process: automation objects of
 * every loaded server library and proxies of out-of-process objects. */
int sw_live_objects(void);

/* Member tables. sw_get_type_info gives the table an object is described
 * by (S_OK), or S_FALSE (1) and NULL when it has none. An out-of-process
 * object answers its server's description, in which every parameter and
 * result is SW_VT_VARIANT, or none when its server gives none. The texts
 * stay valid until sw_type_info_free. */
typedef struct sw_type_info sw_type_info;
typedef struct sw_member_info {
  int32_t dispid; /* SW_DISPID_VALUE: the default member */
  int kind;       /* SW_DISPATCH_METHOD, _PROPERTYGET or _PROPERTYPUT */
  const char* name;
  const char* help;
  int result_type;              /* SW_VT_*; SW_VT_EMPTY: returns nothing */
  const char* result_interface; /* for SW_VT_DISPATCH results: the interface name, or "" */
  int param_count;              /* a put's value counts as its last parameter */
} sw_member_info;

sw_hresult sw_get_type_info(sw_object* object, sw_type_info** out);
const char* sw_type_info_name(const sw_type_info* info);
/* The interface's GUID, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", or ""
 * when it has none (an out-of-process object's table). One GUID, one table:
 * clients may keep what they learnt from a table by its GUID. */
const char* sw_type_info_guid(const sw_type_info* info);
int sw_type_info_count(const sw_type_info* info);
/* Member `index` (0 to count - 1); E_INVALIDARG out of range. */
sw_hresult sw_type_info_member(const sw_type_info* info, int index, sw_member_info* out);
/* Parameter `param` of member `index`: its name and SW_VT_* type. */
sw_hresult sw_type_info_param(const sw_type_info* info, int index, int param, const char** name,
                              int* type);
void sw_type_info_free(sw_type_info* info);

/* The error of the last failed call on this thread ("" / 0 when none). */
const char* sw_error_description(void);
const char* sw_error_source(void);
sw_hresult sw_error_code(void);

/* Server libraries: load one and call its DllRegisterServer or
 * DllUnregisterServer. */
sw_hresult sw_register_server(const char* library_path);
sw_hresult sw_unregister_server(const char* library_path);

/* Values. Constructors return NULL only when out of memory. */
sw_variant* sw_variant_empty(void);
sw_variant* sw_variant_i4(int32_t value);
sw_variant* sw_variant_r8(double value);
sw_variant* sw_variant_bool(int value); /* any non-zero: true */
sw_variant* sw_variant_str(const char* utf8);
/* A BSTR of `count` UTF-16 code units, held exactly (NULs and unpaired
 * surrogates included). */
sw_variant* sw_variant_utf16(const uint16_t* data, size_t count);
sw_variant* sw_variant_bytes(const uint8_t* data, size_t size, int32_t lower_bound);
sw_variant* sw_variant_object(sw_object* object); /* takes its own reference */
void sw_variant_free(sw_variant* value);

int sw_variant_type(const sw_variant* value);
/* Coercing reads (DISP_E_TYPEMISMATCH / DISP_E_OVERFLOW when impossible). */
sw_hresult sw_variant_to_i4(const sw_variant* value, int32_t* out);
sw_hresult sw_variant_to_r8(const sw_variant* value, double* out);
sw_hresult sw_variant_to_bool(const sw_variant* value, int* out); /* 1 or 0 */
/* A new UTF-8 text; free it with sw_free. */
sw_hresult sw_variant_to_str(const sw_variant* value, char** out);
/* The value as a BSTR in `*count` new UTF-16 code units; free them with
 * sw_free (*out may be NULL when *count is 0). */
sw_hresult sw_variant_to_utf16(const sw_variant* value, uint16_t** out, size_t* count);
/* The bytes of a byte array, valid while the value lives. */
sw_hresult sw_variant_bytes_get(const sw_variant* value, const uint8_t** data, size_t* size,
                                int32_t* lower_bound);
/* A new reference to the object a value holds (NULL for a null reference). */
sw_hresult sw_variant_to_object(const sw_variant* value, sw_object** out);

void sw_free(void* memory);

#ifdef __cplusplus
}
#endif

#endif /* SW_AUTOMATION_C_H */
