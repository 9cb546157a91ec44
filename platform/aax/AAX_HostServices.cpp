/*
 * Keeps one services pointer in an atomic, swapped at startup and shutdown. Assertion reports and
 * traces read it on each call and do nothing when it is null.
 */
#include "AAX_HostServices.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {
std::atomic<AAX_IACFHostServices*> gHostServices{nullptr};
}

void AAX_StartupHostServices(IACFUnknown* host) {
  AAX_IACFHostServices* services = nullptr;
  // If the query fails, the pointer is reset to null so that nothing written by a failed query is
  // kept.
  if (host &&
      host->QueryInterface(IID_IAAXHostServicesV1, reinterpret_cast<void**>(&services)) != ACF_OK)
    services = nullptr;
  // Releasing the previous services stops a second startup from leaking a reference.
  if (AAX_IACFHostServices* previous = gHostServices.exchange(services)) previous->Release();
}

void AAX_ShutdownHostServices() {
  if (AAX_IACFHostServices* previous = gHostServices.exchange(nullptr)) previous->Release();
}

AAX_IACFHostServices* AAX_GetHostServices() {
  return gHostServices.load();
}

int32_t ReportHostAssert(const char* file, int32_t line, const char* condition, int32_t flag) {
  AAX_IACFHostServices* services = AAX_GetHostServices();
  if (!services) return 0;
  return services->HandleAssertFailure(file, line, condition, flag);
}

void AAX_Trace(AAX_ETracePriorityHost priority, const char* format, ...) {
  AAX_IACFHostServices* services = AAX_GetHostServices();
  if (!services) return;
  // The extra byte holds the terminator; vsnprintf cuts a longer message at kMaxTraceLength
  // characters.
  char message[kMaxTraceLength + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  services->Trace(priority, message);
}
