#pragma once
// The render road of the command: one effect instance, driven the way a host drives it. This is
// the only place the command touches the plug-in; everything else sees parameters as name and
// range, and audio as single-precision host buffers.
//
// For now the instance is a KORVO object built directly and its audio goes through the
// framework's render step. Driving the plug-in through the loaded library instead means
// replacing EffectInstance.cpp; the interface below stays.
//
// Threads: the command runs every operation on its one thread, which acts as the host thread
// (construction, parameters, initialisation) and, in Render, as the audio thread.

#include <memory>
#include <string>

class KORVO;

namespace korvo_host {

struct ParamInfo {
  std::string name;  // the parameter's text, e.g. "VOLUME 1"
  double min = 0.0;
  double max = 0.0;
  bool stepped = false;  // holds whole numbers only
};

class EffectInstance {
 public:
  // Creates the instance with its parameters at their defaults.
  EffectInstance();
  ~EffectInstance();
  EffectInstance(const EffectInstance&) = delete;
  EffectInstance& operator=(const EffectInstance&) = delete;

  int NParams() const;
  ParamInfo Param(int index) const;
  // Stores a value (in the parameter's own units) and delivers the change to the plug-in.
  void SetParam(int index, double value);

  // Effect initialisation: the sample rate as a host delivers it, in single precision, then the
  // plug-in's reset. Call before the first Render.
  void Initialise(double sampleRate);

  // One host block of nChannels (1: the mono configuration, 2: stereo) planar single-precision
  // channels, nFrames frames, inputs and outputs distinct. The plug-in always processes two
  // channels; in mono the second input is silent and the second output discarded.
  void Render(const float* const* inputs, float* const* outputs, int nChannels,
              int nFrames) noexcept;

 private:
  std::unique_ptr<KORVO> mPlug;
};

}  // namespace korvo_host
