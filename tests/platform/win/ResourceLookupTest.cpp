// The resources embedded in a module, looked up by its handle. The test program links the static
// core and is therefore a module that carries the editor's resource table.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/ThisModule.h"
#include "windows.h"

namespace {

using korvo_test::ThisModule;

std::vector<unsigned char> FileBytes(const std::string& name) {
  std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/resources/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<unsigned char> ResourceBytes(HMODULE module, HRSRC resource) {
  const DWORD size = SizeofResource(module, resource);
  const auto* bytes =
      static_cast<const unsigned char*>(LockResource(LoadResource(module, resource)));
  if (!bytes) return {};
  return {bytes, bytes + size};
}

struct Lookup {
  const char* name;  // as asked for
  const char* type;
  const char* file;  // the file in resources/ it must give
};

TEST(ResourceLookup, FindsEveryResourceByNameWithOrWithoutQuotesInAnyCase) {
  const Lookup lookups[] = {
      {"\"BG@2X.PNG\"", "PNG", "BG@2x.png"},
      {"bg@2x.png", "PNG", "BG@2x.png"},
      {"\"KNOB@2X.PNG\"", "PNG", "KNOB@2x.png"},
      {"Knob@2x.PNG", "png", "KNOB@2x.png"},
      {"\"SW@2X.PNG\"", "PNG", "SW@2x.png"},
      {"sw@2x.png", "PNG", "SW@2x.png"},
      {"\"SW2@2X.PNG\"", "PNG", "SW2@2x.png"},
      {"\"sw2@2x.png\"", "PNG", "SW2@2x.png"},
      {"\"BUTTON@2X.PNG\"", "PNG", "BUTTON@2x.png"},
      {"BUTTON@2x.png", "PNG", "BUTTON@2x.png"},
      {"\"ROBOTO-REGULAR.TTF\"", "TTF", "Roboto-Regular.ttf"},
      {"Roboto-Regular.ttf", "TTF", "Roboto-Regular.ttf"},
  };
  const HMODULE module = ThisModule();
  ASSERT_NE(module, nullptr);
  for (const Lookup& lookup : lookups) {
    SCOPED_TRACE(std::string(lookup.name) + " / " + lookup.type);
    const HRSRC resource = FindResourceA(module, lookup.name, lookup.type);
    ASSERT_NE(resource, nullptr);
    const std::vector<unsigned char> expected = FileBytes(lookup.file);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(SizeofResource(module, resource), expected.size());
    EXPECT_TRUE(ResourceBytes(module, resource) == expected);
  }
}

TEST(ResourceLookup, NamesTypesAndHandlesThatHoldNothingGiveNull) {
  const HMODULE module = ThisModule();
  const Lookup misses[] = {
      {"BG@2X.PNG", "TTF", ""},           // wrong type
      {"ROBOTO-REGULAR.TTF", "PNG", ""},  // wrong type
      {"BG@2X.PNG", "PNG ", ""},          // types are compared whole
      {"BG.png", "PNG", ""},              // only the double-resolution name is stored
      {"BG@2X", "PNG", ""},               // names are compared whole
      {"\"BG@2X.PNG", "PNG", ""},         // one quote is part of the name
      {"\"\"BG@2X.PNG\"\"", "PNG", ""},   // only one pair is taken off
      {"", "PNG", ""},
  };
  for (const Lookup& miss : misses) {
    SCOPED_TRACE(std::string(miss.name) + " / " + miss.type);
    EXPECT_EQ(FindResourceA(module, miss.name, miss.type), nullptr);
  }
  // Numeric names and types, as MAKEINTRESOURCE makes them.
  EXPECT_EQ(FindResourceA(module, reinterpret_cast<LPCSTR>(1), "PNG"), nullptr);
  EXPECT_EQ(FindResourceA(module, "BG@2X.PNG", reinterpret_cast<LPCSTR>(10)), nullptr);

  // A module that registered nothing (the C library), and no module.
  HMODULE libc = nullptr;
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                 reinterpret_cast<LPCSTR>(&std::abort), &libc));
  EXPECT_EQ(FindResourceA(libc, "BG@2X.PNG", "PNG"), nullptr);
  EXPECT_EQ(FindResourceA(nullptr, "BG@2X.PNG", "PNG"), nullptr);

  // A resource is loaded and measured only through the module that holds it.
  const HRSRC resource = FindResourceA(module, "BG@2X.PNG", "PNG");
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(LoadResource(libc, resource), nullptr);
  EXPECT_EQ(SizeofResource(libc, resource), 0u);
  EXPECT_EQ(LoadResource(module, nullptr), nullptr);
  EXPECT_EQ(SizeofResource(module, nullptr), 0u);
  EXPECT_EQ(LockResource(nullptr), nullptr);
}

}  // namespace
