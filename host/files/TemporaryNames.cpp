#include "TemporaryNames.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace korvo_host {

namespace {

// Whether a signal's default action ends the process (with or without a core dump): all but
// SIGKILL and SIGSTOP, which no handler may take, and those that stop or continue the process or
// are ignored by default.
bool EndsTheProcess(int signal) {
  switch (signal) {
    case SIGKILL:
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGCONT:
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH:
      return false;
    default:
      return true;
  }
}

// The signals that end the process, real-time ones included; the C library refuses to add the
// few it keeps for itself.
const sigset_t& EndingSignals() {
  static const sigset_t set = [] {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal = 1; signal <= SIGRTMAX; ++signal)
      if (EndsTheProcess(signal)) sigaddset(&signals, signal);
    return signals;
  }();
  return set;
}

// The slots. A slot's name is complete before the slot is marked used.
constexpr int kSlotCount = 8;
struct Slot {
  int directory;
  char name[NAME_MAX + 1];
};
Slot gSlots[kSlotCount];
volatile sig_atomic_t gSlotUsed[kSlotCount];

// Async-signal-safe: unlinkat and raise only. The handler was reset to the default on entry
// (SA_RESETHAND), so the raised signal ends the process once the handler returns.
extern "C" void RemoveTemporaryNames(int signal) {
  for (int i = 0; i < kSlotCount; ++i)
    if (gSlotUsed[i]) unlinkat(gSlots[i].directory, gSlots[i].name, 0);
  raise(signal);
}

}  // namespace

void RemoveTemporaryNamesOnEndingSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    if (sigismember(&EndingSignals(), signal) != 1) continue;
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryNames;
    action.sa_mask = EndingSignals();
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
}

void TemporaryNameRecord::Record(int directory, const std::string& name) {
  Forget();
  if (name.size() > NAME_MAX) return;
  for (int i = 0; i < kSlotCount; ++i)
    if (!gSlotUsed[i]) {
      gSlots[i].directory = directory;
      std::memcpy(gSlots[i].name, name.c_str(), name.size() + 1);
      std::atomic_signal_fence(std::memory_order_seq_cst);
      gSlotUsed[i] = 1;
      mSlot = i;
      return;
    }
}

void TemporaryNameRecord::Forget() {
  if (mSlot >= 0) gSlotUsed[mSlot] = 0;
  mSlot = -1;
}

EndingSignalsHeld::EndingSignalsHeld() {
  sigprocmask(SIG_BLOCK, &EndingSignals(), &mPrevious);
}

EndingSignalsHeld::~EndingSignalsHeld() {
  sigprocmask(SIG_SETMASK, &mPrevious, nullptr);
}

}  // namespace korvo_host
