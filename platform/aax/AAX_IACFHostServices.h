#pragma once
// The host's services that ACFStartup hands to the plug-in library (QueryInterface of the host
// unknown with IID_IAAXHostServicesV1): assertion reports and trace messages. Any thread may call
// them between ACFStartup and ACFShutdown.

#include "AAX.h"
#include "ACF.h"

class AAX_IACFHostServices : public IACFUnknown {
 public:
  // A failed assertion: source path, line, the condition's text and a flag (1: report and go on).
  // The answer is returned to the code that reported it.
  virtual AAX_Result HandleAssertFailure(const char* file, int32_t line, const char* note,
                                         int32_t flags) = 0;
  // One formatted trace message.
  virtual AAX_Result Trace(AAX_ETracePriorityHost priority, const char* message) = 0;

 protected:
  ~AAX_IACFHostServices() = default;
};
