// The loaded library's embedded resources, found by the host through the shared Windows services
// under the library's module handle (the handle its DllMain receives), and gone once it unloads.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "PluginModule.h"
#include "windows.h"

namespace {

uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

TEST(Resources, TheLoadedLibraryHoldsItsImagesAndFont) {
  auto module = std::make_unique<korvo_host::PluginModule>(KORVO_PLUGIN_PATH);
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(module->Entry().startup), &info), 0);
  const HMODULE library = static_cast<HMODULE>(info.dli_fbase);
  ASSERT_NE(library, nullptr);

  // The background, asked for as the layout names it: a PNG of 1200 by 1200 pixels.
  const HRSRC background = FindResourceA(library, "bg@2x.png", "PNG");
  ASSERT_NE(background, nullptr);
  ASSERT_GE(SizeofResource(library, background), 24u);
  const auto* png =
      static_cast<const unsigned char*>(LockResource(LoadResource(library, background)));
  ASSERT_NE(png, nullptr);
  const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(std::equal(signature, signature + 8, png));
  EXPECT_EQ(BigEndian32(png + 16), 1200u);
  EXPECT_EQ(BigEndian32(png + 20), 1200u);

  const HRSRC font = FindResourceA(library, "Roboto-Regular.ttf", "TTF");
  ASSERT_NE(font, nullptr);
  EXPECT_GT(SizeofResource(library, font), 0u);

  // The program itself carries no resource table.
  HMODULE program = nullptr;
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&BigEndian32), &info), 0);
  program = static_cast<HMODULE>(info.dli_fbase);
  EXPECT_EQ(FindResourceA(program, "bg@2x.png", "PNG"), nullptr);

#if !defined(__SANITIZE_THREAD__)
  // Unloading removes the library's table (a ThreadSanitizer build unloads only at exit).
  module.reset();
  EXPECT_EQ(FindResourceA(library, "bg@2x.png", "PNG"), nullptr);
#endif
}

}  // namespace
