#pragma once
// The framework's audio processor base: sample rate, channel configurations, block size and the
// render step that turns host buffers into a call of the plug-in's block operation.

#include <memory>
#include <vector>

#include "IPlugConfig.h"

namespace iplug {

enum ERoute { kInput = 0, kOutput = 1 };

struct IBusInfo {
  ERoute mDirection;
  int mNChans;
};

// One channel configuration: its input buses and its output buses.
struct IOConfig {
  std::vector<IBusInfo> mBuses[2];
  int NBuses(ERoute direction) const { return static_cast<int>(mBuses[direction].size()); }
  const IBusInfo* GetBusInfo(ERoute direction, int index) const;
  int NChansOnBusSAFE(ERoute direction, int index) const;
  int TotalNChannels(ERoute direction) const;
};

class IPlugProcessor {
 public:
  using sample = double;

  static constexpr double kDefaultSampleRate = 48000.0;
  static constexpr int kDefaultBlockSize = 512;

  // The processor starts at kDefaultSampleRate with a block size of kDefaultBlockSize frames and
  // zero-filled scratch buffers of that length for the largest channel counts of
  // config.mChannelIOText.
  explicit IPlugProcessor(const PluginConfig& config);
  virtual ~IPlugProcessor();
  IPlugProcessor(const IPlugProcessor&) = delete;
  IPlugProcessor& operator=(const IPlugProcessor&) = delete;

  // [audio thread] Processes one block; the framework's version copies inputs to outputs.
  virtual void RenderBlock(sample** inputs, sample** outputs, int nFrames) noexcept;
  // [audio thread, or the initialising thread before audio] The framework's version does nothing.
  virtual void ResetProcessing() noexcept {}

  double CurrentSampleRate() const { return mSampleRate; }
  void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }
  int BlockSize() const { return mBlockSize; }
  int MaxNChannels(ERoute direction) const { return mMaxNChannels[direction]; }
  const std::vector<std::unique_ptr<IOConfig>>& IOConfigs() const { return mIOConfigs; }

  // Parses a channel I/O text ("1-1 2-2": configurations separated by blanks, input and output
  // parts joined by "-", buses of a part separated by ".", each bus its channel count; a count of
  // 0 adds no bus). Appends one configuration per part pair to configs and raises the four
  // largest values, which start from what the caller passes. Returns the number appended.
  static int ParseIOConfigs(const char* text, std::vector<std::unique_ptr<IOConfig>>& configs,
                            int& maxNInChans, int& maxNOutChans, int& maxNInBuses,
                            int& maxNOutBuses);

  // [audio thread] The framework's render step for one host block of single-precision channels
  // (channel c of inputs / outputs holds nFrames samples for c below the connected count):
  //  1. nFrames > BlockSize() (signed): every scratch buffer is resized to nFrames and zero-filled,
  //     the new size recorded and ResetProcessing called; the constructor's size is
  //     kDefaultBlockSize, so only a block longer than that and than every earlier one does this
  //     (and it is the one step that allocates). A block the buffers cannot grow for (the memory
  //     is not there) is the stand-in's own case: it keeps its buffers and block size, calls
  //     neither ResetProcessing nor RenderBlock, writes silence to the connected outputs and ends
  //     the step there;
  //  2. each connected input (none for an instrument, plug-in kind 1) is widened to double into
  //     its scratch buffer; an unconnected one keeps its zeros;
  //  3. bypassed: the scratch inputs are copied to the scratch outputs, RenderBlock is not called;
  //  4. otherwise RenderBlock with every channel each way and nFrames;
  //  5. each connected output is rounded to single precision into the host's buffer; the others
  //     are computed and discarded.
  void ProcessHostBlock(const float* const* inputs, int nInputsConnected, float* const* outputs,
                        int nOutputsConnected, int nFrames, bool bypassed) noexcept;

 private:
  int mPluginKind = 0;  // 0 effect, 1 instrument, 2 MIDI effect
  double mSampleRate = kDefaultSampleRate;
  int mBlockSize = 0;
  int mMaxNChannels[2] = {0, 0};
  std::vector<std::unique_ptr<IOConfig>> mIOConfigs;
  std::vector<std::vector<sample>> mScratch[2];
  std::vector<sample*> mScratchPointers[2];

  // Every scratch buffer zero-filled at nFrames and the block size nFrames; false, and nothing
  // changed, when the memory for the new buffers cannot be had.
  bool ResizeScratch(int nFrames) noexcept;
};

}  // namespace iplug
