// The registry of embedded resources: one per process, shared by every module (as the system's
// loader keeps each loaded image's resource directory), guarded by its own mutex. The tables
// themselves are constant data of their modules; the registry only points at them.

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "windows.h"

namespace {

struct Registration {
  HMODULE module;
  const korvo_win::ResourceTable* table;
};

struct Registry {
  std::mutex mutex;
  std::vector<Registration> modules;
};

// Never destroyed, so that modules may unregister from their exit-time finalisers.
Registry& TheRegistry() {
  static Registry* const registry = new Registry;
  return *registry;
}

// Names and types given as numbers (MAKEINTRESOURCE) are pointer values below 0x10000.
bool IsNumeric(LPCSTR text) {
  return reinterpret_cast<uintptr_t>(text) < 0x10000;
}

// The name without one pair of enclosing double quotes.
std::string_view Unquoted(std::string_view name) {
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    return name.substr(1, name.size() - 2);
  return name;
}

char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiUpper(x) == AsciiUpper(y);
         });
}

// Under the registry's lock: the module's table, or null.
const korvo_win::ResourceTable* TableOf(const Registry& registry, HMODULE module) {
  for (const Registration& r : registry.modules)
    if (r.module == module) return r.table;
  return nullptr;
}

// The entry `resource` when it is one of the registered module's entries, else null.
const korvo_win::EmbeddedResource* EntryOf(HMODULE module, HRSRC resource) {
  if (!module || !resource) return nullptr;
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> lock(registry.mutex);
  const korvo_win::ResourceTable* table = TableOf(registry, module);
  if (!table) return nullptr;
  const auto* entry = reinterpret_cast<const korvo_win::EmbeddedResource*>(resource);
  for (int i = 0; i < table->mCount; ++i)
    if (&table->mEntries[i] == entry) return entry;
  return nullptr;
}

}  // namespace

namespace korvo_win {

void RegisterModuleResources(HMODULE module, const ResourceTable* table) {
  if (!module || !table) return;
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> lock(registry.mutex);
  for (Registration& r : registry.modules)
    if (r.module == module) {
      r.table = table;
      return;
    }
  registry.modules.push_back({module, table});
}

void UnregisterModuleResources(HMODULE module) {
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> lock(registry.mutex);
  std::erase_if(registry.modules, [&](const Registration& r) { return r.module == module; });
}

}  // namespace korvo_win

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  if (!module || IsNumeric(name) || IsNumeric(type)) return nullptr;
  const std::string_view wanted = Unquoted(name);
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> lock(registry.mutex);
  const korvo_win::ResourceTable* table = TableOf(registry, module);
  if (!table) return nullptr;
  for (int i = 0; i < table->mCount; ++i) {
    const korvo_win::EmbeddedResource& entry = table->mEntries[i];
    if (EqualIgnoringCase(Unquoted(entry.mName), wanted) && EqualIgnoringCase(entry.mType, type))
      return reinterpret_cast<HRSRC>(const_cast<korvo_win::EmbeddedResource*>(&entry));
  }
  return nullptr;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  const korvo_win::EmbeddedResource* entry = EntryOf(module, resource);
  return entry ? const_cast<unsigned char*>(entry->mBytes) : nullptr;
}

LPVOID LockResource(HGLOBAL data) {
  return data;
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  const korvo_win::EmbeddedResource* entry = EntryOf(module, resource);
  return entry ? entry->mSize : 0;
}
