#pragma once
// The process-wide registry of temporary names: the files that a signal ending the process removes
// before the process ends by it. A signal "ends the process" when its default action does (all but
// SIGKILL, which no handler may take, and those that stop, continue or are ignored by default;
// the real-time signals too). The registry holds a fixed number of names in slots that its
// handler reads without locks or allocation.
//
// Threads: the thread that prepares and delivers output files; the handler on any thread.

#include <signal.h>

#include <string>

namespace korvo_host {

// From the first call on, each ending signal whose action is then the default removes every
// recorded name and ends the process by itself; one that is ignored stays ignored, and one with a
// handler of its own (a sanitizer's) keeps it. Later calls change nothing.
void RemoveTemporaryNamesOnEndingSignals();

// One recorded name, forgotten by Forget or with the record. A name longer than a file name may
// be, or one beyond the registry's slots, is not recorded: it is then removed only on the
// ordinary roads.
class TemporaryNameRecord {
 public:
  TemporaryNameRecord() = default;
  ~TemporaryNameRecord() { Forget(); }
  TemporaryNameRecord(const TemporaryNameRecord&) = delete;
  TemporaryNameRecord& operator=(const TemporaryNameRecord&) = delete;

  // Records `name` in the directory open at `directory` (forgetting what it held before).
  void Record(int directory, const std::string& name);
  void Forget();

 private:
  int mSlot = -1;
};

// Holds the ending signals for its lifetime, so that no name is left unrecorded, or recorded
// after its file is gone, between two steps.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t mPrevious;
};

}  // namespace korvo_host
