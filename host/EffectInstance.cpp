#include "EffectInstance.h"

#include "plugin/KORVO.h"

namespace korvo_host {

EffectInstance::EffectInstance() : mPlug(std::make_unique<KORVO>(iplug::CreationInfo{})) {}

EffectInstance::~EffectInstance() = default;

int EffectInstance::NParams() const {
  return mPlug->NParams();
}

ParamInfo EffectInstance::Param(int index) const {
  const iplug::IParam& param = *mPlug->ParamAt(index);
  return {param.Name(), param.Min(), param.Max(), param.Stepped()};
}

void EffectInstance::SetParam(int index, double value) {
  mPlug->ParamAt(index)->Set(value);
  mPlug->OnParamChange(index);
}

void EffectInstance::Initialise(double sampleRate) {
  mPlug->SetSampleRate(static_cast<double>(static_cast<float>(sampleRate)));
  mPlug->ResetProcessing();
}

void EffectInstance::Render(const float* const* inputs, float* const* outputs, int nChannels,
                            int nFrames) noexcept {
  // The framework's render step: block-size growth and its reset, float to double, the block
  // processor with two channels each way, double to float of the connected outputs.
  mPlug->ProcessHostBlock(inputs, nChannels, outputs, nChannels, nFrames, false);
}

}  // namespace korvo_host
