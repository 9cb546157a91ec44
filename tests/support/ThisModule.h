#pragma once
// The test program's own module handle, from the address of one of its objects: the test binary
// links the module's resource table like the plug-in library does.

#include "windows.h"

namespace korvo_test {

inline HMODULE ThisModule() {
  static const int inThisModule = 0;
  HMODULE module = nullptr;
  return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCSTR>(&inThisModule), &module)
             ? module
             : nullptr;
}

}  // namespace korvo_test
