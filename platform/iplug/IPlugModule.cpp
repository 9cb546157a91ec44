#include "IPlugModule.h"

HINSTANCE gModuleHandle = nullptr;

void StoreModuleHandle(HINSTANCE module) {
  gModuleHandle = module;
}

// The library's entry point: it only keeps the handle.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)reason;
  (void)reserved;
  StoreModuleHandle(instance);
  return TRUE;
}
