// The plug-in library's dynamic symbol table holds exactly the seven component-framework entry
// points, and the loaded module answers each of them by name; the entry points that make no
// objects answer as a library without components and class factories does.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "AAX_Exports.h"
#include "PluginModule.h"

namespace {

const std::set<std::string> kEntryPoints = {
    "ACFCanUnloadNow",   "ACFGetClassFactory", "ACFGetSDKVersion", "ACFRegisterComponent",
    "ACFRegisterPlugin", "ACFShutdown",        "ACFStartup"};

// The names of the symbols the library defines in its dynamic symbol table.
std::set<std::string> DefinedDynamicSymbols(const std::string& path) {
  std::set<std::string> names;
  const std::string command = "nm -D --defined-only --format=posix '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return names;
  }
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    names.insert(text.substr(0, text.find(' ')));
  }
  EXPECT_EQ(pclose(pipe), 0) << command;
  return names;
}

TEST(Exports, TheDynamicSymbolTableHoldsExactlyTheSevenEntryPoints) {
  EXPECT_EQ(DefinedDynamicSymbols(KORVO_PLUGIN_PATH), kEntryPoints);
}

TEST(Exports, TheLoadedModuleAnswersEachEntryPointByName) {
  void* handle = dlopen(KORVO_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  for (const std::string& name : kEntryPoints) {
    SCOPED_TRACE(name);
    void* address = dlsym(handle, name.c_str());
    ASSERT_NE(address, nullptr);
    Dl_info info{};
    ASSERT_NE(dladdr(address, &info), 0);
    EXPECT_EQ(std::string(info.dli_sname), name);
  }
  // A symbol of the library's insides is not reachable.
  EXPECT_EQ(dlsym(handle, "AAXRegisterPlugin"), nullptr);
  EXPECT_EQ(dlclose(handle), 0);
}

TEST(Exports, EntryPointsWithoutObjectsAnswerUnimplemented) {
  korvo_host::PluginModule module(KORVO_PLUGIN_PATH);
  const korvo_host::EntryPoints& entry = module.Entry();

  void* object = &object;
  EXPECT_EQ(entry.getClassFactory(nullptr, IID_IACFUnknown, IID_IACFUnknown, &object),
            ACF_E_NOTIMPL);
  EXPECT_EQ(object, nullptr);
  IACFComponentDefinition* component = reinterpret_cast<IACFComponentDefinition*>(&object);
  EXPECT_EQ(entry.registerComponent(nullptr, 0, &component), ACF_E_NOTIMPL);
  EXPECT_EQ(component, nullptr);

  acfUInt64 version = 0;
  EXPECT_EQ(entry.getSDKVersion(&version), ACF_OK);
  EXPECT_EQ(version, kACF_SDKVersion);
  EXPECT_EQ(entry.getSDKVersion(nullptr), ACF_E_POINTER);
}

}  // namespace
