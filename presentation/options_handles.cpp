#include "presentation/options_handles.h"

#include <map>
#include <mutex>
#include <random>

namespace sw::presentation {

namespace {

std::mutex g_mutex;

std::map<int32_t, TPresentationAutoObject*>& Table() {
  static std::map<int32_t, TPresentationAutoObject*> table;
  return table;
}

}  // namespace

int32_t TOptionsHandles::Issue(TPresentationAutoObject& owner) {
  static std::random_device entropy;  // the kernel's random source
  std::lock_guard lock(g_mutex);
  auto& table = Table();
  while (true) {
    int32_t handle = static_cast<int32_t>(entropy() & 0x7FFFFFFFu);
    if (handle == 0 || table.count(handle)) continue;
    table.emplace(handle, &owner);
    return handle;
  }
}

void TOptionsHandles::Revoke(int32_t handle) {
  std::lock_guard lock(g_mutex);
  Table().erase(handle);
}

TPresentationAutoObject* TOptionsHandles::Find(int32_t handle) {
  std::lock_guard lock(g_mutex);
  auto& table = Table();
  auto it = table.find(handle);
  return it == table.end() ? nullptr : it->second;
}

}  // namespace sw::presentation
