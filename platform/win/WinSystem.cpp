#include "windows.h"

// No metric has a value on this machine; SM_DIGITIZER answers no capability.
int GetSystemMetrics(int) {
  return 0;
}
