/*
 * Holds each parameter's value and the manager's list of parameters. The host writes values
 * through UpdateNormalizedValue, which limits them to [0, 1]. The plug-in writes through
 * SetNormalizedValue, which goes out to the controller when the parameter is automatable and has
 * one. The manager hands its current controller to each parameter as it is added, and passes a new
 * controller to every parameter already in the list.
 */
#include "AAX_CParameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

AAX_CParameter::AAX_CParameter(std::string identifier, std::string name,
                               double defaultNormalizedValue, int32_t numberOfSteps,
                               bool automatable, DisplayFunc display)
    : mIdentifier(std::move(identifier)),
      mName(std::move(name)),
      mDefaultNormalizedValue(defaultNormalizedValue),
      mNumberOfSteps(numberOfSteps),
      mAutomatable(automatable),
      mDisplay(std::move(display)),
      mNormalizedValue(defaultNormalizedValue) {}

std::string AAX_CParameter::ValueString(double normalizedValue) const {
  // Without a display function, "%g" is used, so 0.5 reads "0.5".
  if (mDisplay) return mDisplay(normalizedValue);
  char text[32];
  std::snprintf(text, sizeof text, "%g", normalizedValue);
  return text;
}

void AAX_CParameter::UpdateNormalizedValue(double normalizedValue) {
  // std::clamp returns NaN unchanged, so without this check a NaN would be stored.
  if (std::isnan(normalizedValue)) return;
  // 1.5 is stored as 1.0 and -0.2 as 0.0.
  mNormalizedValue.store(std::clamp(normalizedValue, 0.0, 1.0), std::memory_order_relaxed);
}

void AAX_CParameter::SetNormalizedValue(double normalizedValue) {
  // Here the stored value stays as it is until the host calls back with
  // UpdateParameterNormalizedValue.
  if (mAutomatable && mController)
    mController->PostSetValueRequest(mIdentifier.c_str(), normalizedValue);
  else
    UpdateNormalizedValue(normalizedValue);
}

void AAX_CParameter::Touch() {
  if (mController) mController->PostTouchRequest(mIdentifier.c_str());
}

void AAX_CParameter::Release() {
  if (mController) mController->PostReleaseRequest(mIdentifier.c_str());
}

AAX_Result AAX_CParameterManager::AddParameter(std::unique_ptr<AAX_CParameter> parameter) {
  if (!parameter) return AAX_ERROR_NULL_OBJECT;
  // Keeping identifiers unique lets GetParameterByID find at most one parameter; the rejected
  // parameter is destroyed when the function returns.
  if (GetParameterByID(parameter->Identifier().c_str())) return AAX_ERROR_INVALID_PARAMETER_ID;
  // A parameter added after SetController still gets the controller.
  parameter->SetController(mController);
  mParameters.push_back(std::move(parameter));
  return AAX_SUCCESS;
}

AAX_CParameter* AAX_CParameterManager::GetParameter(int32_t index) const {
  if (index < 0 || index >= NumParameters()) return nullptr;
  return mParameters[static_cast<size_t>(index)].get();
}

AAX_CParameter* AAX_CParameterManager::GetParameterByID(AAX_CParamID id) const {
  if (!id) return nullptr;
  // A linear search that compares the stored string with the C text.
  for (const auto& parameter : mParameters)
    if (parameter->Identifier() == id) return parameter.get();
  return nullptr;
}

void AAX_CParameterManager::SetController(AAX_IACFController* controller) {
  mController = controller;
  for (const auto& parameter : mParameters) parameter->SetController(controller);
}
