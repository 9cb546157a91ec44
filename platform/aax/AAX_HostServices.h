#pragma once
// The host's services as the plug-in library keeps them between ACFStartup and ACFShutdown, and
// the two ways the library's code reaches them: assertion reports and traces. Without services
// (before ACFStartup, after ACFShutdown, or a host that offers none) both go nowhere.

#include <cstddef>
#include <cstdint>

#include "AAX.h"
#include "AAX_IACFHostServices.h"
#include "ACF.h"

// [ACFStartup's thread] Keeps the services that `host` offers (one reference), releasing any kept
// before; a null host or one without services leaves none.
void AAX_StartupHostServices(IACFUnknown* host);
// [ACFShutdown's thread] Releases the kept services.
void AAX_ShutdownHostServices();
// The kept services, or null. The pointer stays valid until AAX_ShutdownHostServices.
AAX_IACFHostServices* AAX_GetHostServices();

// [any thread] Reports a failed assertion (source path, line, condition text, flag) to the host's
// assertion-report service and returns its answer; without services does nothing and returns 0.
// Never stops the caller.
int32_t ReportHostAssert(const char* file, int32_t line, const char* condition, int32_t flag);

// The longest trace message, in characters; a longer one is cut.
inline constexpr size_t kMaxTraceLength = 1023;

// [any thread but the audio thread] Formats a message (printf rules, at most kMaxTraceLength
// characters) and sends it to the host's trace service.
void AAX_Trace(AAX_ETracePriorityHost priority, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
