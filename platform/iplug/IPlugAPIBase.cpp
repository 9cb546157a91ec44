#include "IPlugAPIBase.h"

#include <cmath>
#include <cstring>

namespace iplug {

IPlugAPIBase::IPlugAPIBase(const PluginConfig& config)
    : IPluginBase(config.mParamCount, config), mParamChangeFromProcessor(kParamTransferSize) {
  // Registration takes the timer-list lock: under the factory lock when an instance is built.
  mTimer = Timer::Create([this](Timer&) { OnTimer(); }, kTimerIntervalMs);
}

IPlugAPIBase::~IPlugAPIBase() {
  // The timer first: once it is out of the list nothing drains the queue any more.
  mTimer.reset();
}

bool IPlugAPIBase::MatchesStateChunk(const uint8_t* storedPayload, int startPos) const {
  for (int i = 0; i < NParams(); ++i) {
    double stored = 0.0;
    std::memcpy(&stored, storedPayload + startPos + 8 * i, sizeof stored);
    const float diff =
        std::fabs(static_cast<float>(ParamAt(i)->CurrentValue()) - static_cast<float>(stored));
    if (!(static_cast<double>(diff) < 1e-05)) return false;
  }
  return true;
}

void IPlugAPIBase::SetParamFromEditor(int paramIdx, double normalizedValue) {
  IParam* param = ParamAt(paramIdx);
  if (!param || std::isnan(normalizedValue)) return;
  param->SetNormalized(normalizedValue);
  OnParamChange(paramIdx, kUI, -1);
  InformHostOfParamChange(paramIdx, normalizedValue);
}

void IPlugAPIBase::QueueParamValueForEditor(int paramIdx, double value) noexcept {
  mParamChangeFromProcessor.Push(ParamTuple{paramIdx, value});
}

void IPlugAPIBase::OnTimer() {
  ParamTuple change{};
  while (mParamChangeFromProcessor.Pop(change))
    SendParameterValueToEditor(change.idx, change.value, false);
}

}  // namespace iplug
