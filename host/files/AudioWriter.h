#pragma once
// The audio output of a render, through libsndfile: a sound file of an output type written into a
// pending file (PendingFile.h), which reaches its target only on commit, so that a failed or
// abandoned write leaves the target as it was. Errors throw a FileError that names the output.

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "OutputType.h"
#include "PendingFile.h"

namespace korvo_host {

// What a writer saw of its samples: the largest magnitude, and the samples beyond full scale: for
// an integer type those whose nearest step lies outside its range, for float those with |x| > 1.
struct OutputLevels {
  float peak = 0.0f;
  int64_t overFullScale = 0;
};

class AudioWriter {
 public:
  // Writes into the pending file, prepared for the output. A WAV file of float samples gets
  // the fmt chunk of 18 bytes (cbSize 0) that common readers expect of a non-PCM format. Integer
  // samples of B bits are x 2^(B-1) rounded to the nearest step (ties to even), no dither, held at
  // -2^(B-1) and 2^(B-1) - 1.
  AudioWriter(std::unique_ptr<PendingFile> file, const OutputType& type, int sampleRate,
              int channels);
  // Abandons the file unless committed.
  ~AudioWriter();
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;

  void Write(const float* interleaved, int nFrames);
  // Completes the sound file; the pending file then awaits its commit. A read or write of the
  // header that fails fails the output with the system's reason.
  void Finish();
  PendingFile& File() { return *mFile; }
  const OutputLevels& Levels() const { return mLevels; }

 private:
  // Gives the fmt chunk of a float WAV file its cbSize field (see FloatFmtCompletion).
  void CompleteFloatFmtChunk();

  std::unique_ptr<PendingFile> mFile;
  SNDFILE* mSound = nullptr;
  int mChannels = 0;
  int mBits = 32;
  bool mInteger = false;
  bool mFloatWave = false;
  std::vector<int> mSteps;  // integer samples, scaled to 32 bits as libsndfile takes them
  OutputLevels mLevels;
};

}  // namespace korvo_host
