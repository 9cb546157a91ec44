/*
 * Parses the channel I/O text into IOConfig bus lists and runs the framework's block processing.
 * The constructor parses the configurations and sizes per-direction scratch buffers to the largest
 * channel totals found and the default block size. ProcessHostBlock converts host float buffers
 * into the scratch buffers, fills the output scratch by a bypass copy or RenderBlock, and converts
 * back. The default RenderBlock copies inputs to outputs. A larger host block grows the scratch
 * buffers and then calls ResetProcessing.
 */
#include "IPlugProcessor.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace iplug {

namespace {
// Parses "a.b.c" into buses; returns false on anything that is not a list of counts.
bool ParseBuses(const std::string& part, ERoute direction, std::vector<IBusInfo>& buses) {
  // Example: "2.1" adds buses of 2 and 1 channels. "0" is accepted but adds no bus. An empty
  // string, "2..1", a trailing "2." and any non-digit all return false; the <= test lets the
  // trailing-dot case reach the empty-count check.
  size_t start = 0;
  while (start <= part.size()) {
    const size_t dot = part.find('.', start);
    const std::string count =
        part.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos) return false;
    const int n = std::atoi(count.c_str());
    // A count of zero is valid but creates no bus.
    if (n > 0) buses.push_back({direction, n});
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return true;
}
}  // namespace

const IBusInfo* IOConfig::GetBusInfo(ERoute direction, int index) const {
  // Returns null for an index outside the direction's bus list.
  if (index < 0 || index >= NBuses(direction)) return nullptr;
  return &mBuses[direction][static_cast<size_t>(index)];
}

int IOConfig::NChansOnBusSAFE(ERoute direction, int index) const {
  const IBusInfo* bus = GetBusInfo(direction, index);
  // Returns 0 channels for an index with no bus.
  return bus ? bus->mNChans : 0;
}

int IOConfig::TotalNChannels(ERoute direction) const {
  int total = 0;
  for (const IBusInfo& bus : mBuses[direction]) total += bus.mNChans;
  return total;
}

int IPlugProcessor::ParseIOConfigs(const char* text,
                                   std::vector<std::unique_ptr<IOConfig>>& configs,
                                   int& maxNInChans, int& maxNOutChans, int& maxNInBuses,
                                   int& maxNOutBuses) {
  // Tokens are separated by spaces and split at the first '-'. Tokens without a dash, or with a
  // side that does not parse, are skipped. The max outputs are only raised, so the caller sets
  // their starting values. Example: "1-1 2.2-2 x" appends 2 configs, raising maxNInChans to 4,
  // maxNOutChans to 2 and maxNInBuses to 2.
  int appended = 0;
  const std::string all = text ? text : "";
  size_t pos = 0;
  while (pos < all.size()) {
    // When no space is left, npos is clamped to the text's end, so the last token runs to the end.
    const size_t end = std::min(all.find(' ', pos), all.size());
    const std::string token = all.substr(pos, end - pos);
    pos = end + 1;
    if (token.empty()) continue;
    // With "1-2-3", the output side "2-3" fails the digit check, so the token is skipped.
    const size_t dash = token.find('-');
    if (dash == std::string::npos) continue;
    auto config = std::make_unique<IOConfig>();
    if (!ParseBuses(token.substr(0, dash), kInput, config->mBuses[kInput]) ||
        !ParseBuses(token.substr(dash + 1), kOutput, config->mBuses[kOutput]))
      continue;
    maxNInChans = std::max(maxNInChans, config->TotalNChannels(kInput));
    maxNOutChans = std::max(maxNOutChans, config->TotalNChannels(kOutput));
    maxNInBuses = std::max(maxNInBuses, config->NBuses(kInput));
    maxNOutBuses = std::max(maxNOutBuses, config->NBuses(kOutput));
    configs.push_back(std::move(config));
    ++appended;
  }
  return appended;
}

IPlugProcessor::IPlugProcessor(const PluginConfig& config) : mPluginKind(config.mPluginKind) {
  int maxInBuses = 0;
  int maxOutBuses = 0;
  ParseIOConfigs(config.mChannelIOText, mIOConfigs, mMaxNChannels[kInput], mMaxNChannels[kOutput],
                 maxInBuses, maxOutBuses);
  // The scratch channel counts are fixed here by the largest totals; only the frame count changes
  // later.
  for (int d = 0; d < 2; ++d) {
    mScratch[d].resize(static_cast<size_t>(mMaxNChannels[d]));
    mScratchPointers[d].resize(static_cast<size_t>(mMaxNChannels[d]));
  }
  // If the default block size cannot be allocated, construction fails.
  if (!ResizeScratch(kDefaultBlockSize)) throw std::bad_alloc();
}

IPlugProcessor::~IPlugProcessor() = default;

void IPlugProcessor::RenderBlock(sample** inputs, sample** outputs, int nFrames) noexcept {
  // Copies only min(input, output) channels; any extra outputs are left as they are.
  const int nChans = std::min(mMaxNChannels[kInput], mMaxNChannels[kOutput]);
  for (int c = 0; c < nChans; ++c)
    if (nFrames > 0)
      std::memcpy(outputs[c], inputs[c], sizeof(sample) * static_cast<size_t>(nFrames));
}

bool IPlugProcessor::ResizeScratch(int nFrames) noexcept {
  // Every new buffer is made before any old one is let go, so a failure leaves all as they were.
  std::array<std::vector<std::vector<sample>>, 2> resized;
  // On success, the old buffers end up in resized and are freed when it goes out of scope.
  try {
    for (int d = 0; d < 2; ++d) {
      resized[d].reserve(mScratch[d].size());
      for (size_t c = 0; c < mScratch[d].size(); ++c)
        resized[d].emplace_back(static_cast<size_t>(nFrames), 0.0);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int d = 0; d < 2; ++d)
    for (size_t c = 0; c < mScratch[d].size(); ++c) {
      mScratch[d][c].swap(resized[d][c]);
      // Data pointers are refreshed after each swap because the buffers changed.
      mScratchPointers[d][c] = mScratch[d][c].data();
    }
  mBlockSize = nFrames;
  return true;
}

void IPlugProcessor::ProcessHostBlock(const float* const* inputs, int nInputsConnected,
                                      float* const* outputs, int nOutputsConnected, int nFrames,
                                      bool bypassed) noexcept {
  // Host outputs beyond the largest configured output count are never written.
  const int nOut = std::min(nOutputsConnected, mMaxNChannels[kOutput]);
  // The scratch only grows. If growing fails, the connected outputs are silenced for this block
  // and nothing is rendered.
  if (nFrames > mBlockSize) {
    if (!ResizeScratch(nFrames)) {
      for (int c = 0; c < nOut; ++c) std::fill_n(outputs[c], nFrames, 0.0f);
      return;
    }
    ResetProcessing();
  }
  // Clamps a negative frame count to 0 for the copy loops.
  const int frames = std::max(nFrames, 0);
  // For plug-in kind 1, no host input is read, so the input scratch keeps its earlier contents.
  const int nIn = mPluginKind == 1 ? 0 : std::min(nInputsConnected, mMaxNChannels[kInput]);
  for (int c = 0; c < nIn; ++c)
    for (int i = 0; i < frames; ++i) mScratch[kInput][c][i] = static_cast<double>(inputs[c][i]);

  if (bypassed) {
    const int nChans = std::min(mMaxNChannels[kInput], mMaxNChannels[kOutput]);
    for (int c = 0; c < nChans; ++c)
      std::copy_n(mScratch[kInput][c].begin(), frames, mScratch[kOutput][c].begin());
  } else {
    // RenderBlock receives the unclamped nFrames.
    RenderBlock(mScratchPointers[kInput].data(), mScratchPointers[kOutput].data(), nFrames);
  }

  for (int c = 0; c < nOut; ++c)
    for (int i = 0; i < frames; ++i) outputs[c][i] = static_cast<float>(mScratch[kOutput][c][i]);
}

}  // namespace iplug
