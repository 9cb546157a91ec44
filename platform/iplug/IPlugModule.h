#pragma once
// The plug-in library's own module handle, which the library's entry point stores at every call
// (load and unload) and the editor uses to find the library's resources and to register its
// window class.

#include "windows.h"

// Written only by the entry point, before any editor exists; read on any thread afterwards.
extern HINSTANCE gModuleHandle;

void StoreModuleHandle(HINSTANCE module);
