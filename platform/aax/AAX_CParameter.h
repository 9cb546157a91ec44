#pragma once
// The library's host parameters: AAX_CParameter, one host-visible parameter with its identifier
// text, name and normalized value (0 to 1), and AAX_CParameterManager, an effect instance's list of
// them, found by identifier.
//
// Threads: the list changes only while the instance is initialised or torn down (host thread);
// afterwards any host thread may look parameters up and read or update values. The value is one
// atomic double, read and written whole.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AAX.h"
#include "AAX_IACFController.h"

class AAX_CParameter {
 public:
  // Display text of a normalized value.
  using DisplayFunc = std::function<std::string(double normalizedValue)>;

  // An empty display function shows the normalized value with "%g". numberOfSteps: 2 for a
  // two-state parameter, larger for finer ones; it is kept for the host and nothing else reads it.
  AAX_CParameter(std::string identifier, std::string name, double defaultNormalizedValue,
                 int32_t numberOfSteps, bool automatable, DisplayFunc display = {});
  AAX_CParameter(const AAX_CParameter&) = delete;
  AAX_CParameter& operator=(const AAX_CParameter&) = delete;

  const std::string& Identifier() const { return mIdentifier; }
  const std::string& Name() const { return mName; }
  double GetNormalizedDefaultValue() const { return mDefaultNormalizedValue; }
  int32_t GetNumberOfSteps() const { return mNumberOfSteps; }
  bool Automatable() const { return mAutomatable; }
  double GetNormalizedValue() const { return mNormalizedValue.load(std::memory_order_relaxed); }
  std::string ValueString(double normalizedValue) const;

  // The host's road in: stores the value limited to [0, 1]; NaN changes nothing.
  void UpdateNormalizedValue(double normalizedValue);
  // The plug-in's road out: an automatable parameter with a controller asks the host
  // (PostSetValueRequest) and keeps its value until the host updates it; any other stores at once.
  void SetNormalizedValue(double normalizedValue);
  // Gesture begin / end, passed to the controller when there is one.
  void Touch();
  void Release();

  // Borrowed; the effect parameters that own the list hold the reference.
  void SetController(AAX_IACFController* controller) { mController = controller; }

 private:
  std::string mIdentifier;
  std::string mName;
  double mDefaultNormalizedValue;
  int32_t mNumberOfSteps;
  bool mAutomatable;
  DisplayFunc mDisplay;
  std::atomic<double> mNormalizedValue;
  AAX_IACFController* mController = nullptr;
};

class AAX_CParameterManager {
 public:
  // Takes the parameter over and gives it the current controller. A null parameter answers
  // AAX_ERROR_NULL_OBJECT, an identifier already in the list AAX_ERROR_INVALID_PARAMETER_ID (the
  // parameter is then discarded).
  AAX_Result AddParameter(std::unique_ptr<AAX_CParameter> parameter);
  void RemoveAllParameters() { mParameters.clear(); }

  int32_t NumParameters() const { return static_cast<int32_t>(mParameters.size()); }
  // Null outside 0 .. NumParameters() - 1.
  AAX_CParameter* GetParameter(int32_t index) const;
  // Null for an identifier that no parameter has (or a null one).
  AAX_CParameter* GetParameterByID(AAX_CParamID id) const;

  // Given to every parameter, those added later included.
  void SetController(AAX_IACFController* controller);

 private:
  std::vector<std::unique_ptr<AAX_CParameter>> mParameters;
  AAX_IACFController* mController = nullptr;
};
