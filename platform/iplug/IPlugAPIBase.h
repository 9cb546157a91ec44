#pragma once
// The framework's plug-in API base, between the plug-in base and the API wrappers: the queue that
// carries host-side parameter values towards the editor, the 20-millisecond timer that drains it,
// and the editor's road to a parameter change.

#include <cstdint>
#include <memory>

#include "IPlugQueue.h"
#include "IPlugTimer.h"
#include "IPluginBase.h"

namespace iplug {

// One parameter value on its way to the editor.
struct ParamTuple {
  int idx;
  double value;
};

class IPlugAPIBase : public IPluginBase {
 public:
  static constexpr uint32_t kTimerIntervalMs = 20;
  static constexpr size_t kParamTransferSize = 512;  // values the queue holds between two drains

  // [the creating thread] Builds the plug-in base and starts the framework timer, which fires on
  // this thread's message loop, never before the constructor returns.
  explicit IPlugAPIBase(const PluginConfig& config);
  // Stops the timer (out of the process-wide timer list under its lock) and deletes it, then frees
  // the queue.
  ~IPlugAPIBase() override;

  // [host thread] Whether a stored payload equals the current settings: the framework's version
  // compares the parameter values stored from startPos on.
  virtual bool MatchesStateChunk(const uint8_t* storedPayload, int startPos) const;

  // [editor thread] A control moved parameter paramIdx to a normalized position: the parameter
  // takes it, the parameter-change entry runs with source kUI, and the host is asked to apply it
  // (InformHostOfParamChange); when the host does, the wrapper's host road runs the entry again.
  // A NaN position or an index outside the list does nothing.
  void SetParamFromEditor(int paramIdx, double normalizedValue);
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override {
    SetParamFromEditor(paramIdx, normalizedValue);
  }

  // [the thread that stored the value] Queues a parameter's new value for the editor; a full
  // queue drops it. Lock-free, allocates nothing.
  void QueueParamValueForEditor(int paramIdx, double value) noexcept;

 protected:
  // [editor thread] Asks the host to apply a normalized value; the framework's version has no host.
  virtual void InformHostOfParamChange(int paramIdx, double normalizedValue) {
    (void)paramIdx;
    (void)normalizedValue;
  }

 private:
  // [the creating thread's message loop, every kTimerIntervalMs] Drains the queue in order.
  void OnTimer();

  IPlugQueue<ParamTuple> mParamChangeFromProcessor;
  std::unique_ptr<Timer> mTimer;
};

}  // namespace iplug
