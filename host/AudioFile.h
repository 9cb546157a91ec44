#pragma once
// Audio files through libsndfile: a reader of interleaved single-precision frames, and a writer
// of 32-bit float WAV files that writes into a pending file, which replaces the target only on
// Commit, so that a failed or abandoned write leaves the target as it was. Errors throw a failure
// that names the file.

#include <sndfile.h>

#include <string>

#include "PendingFile.h"

namespace korvo_host {

class AudioReader {
 public:
  explicit AudioReader(const std::string& path);
  ~AudioReader();
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;

  int SampleRate() const { return mSampleRate; }
  int Channels() const { return mChannels; }
  const std::string& Path() const { return mPath; }

  // Reads up to nFrames interleaved frames; fewer only at the end of the file. Integer formats
  // come scaled to [-1, 1).
  int Read(float* interleaved, int nFrames);

 private:
  std::string mPath;
  SNDFILE* mFile = nullptr;
  int mSampleRate = 0;
  int mChannels = 0;
};

class AudioWriter {
 public:
  // Creates the pending file in the directory of path.
  AudioWriter(const std::string& path, int sampleRate, int channels);
  // Abandons the file unless committed.
  ~AudioWriter();
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;

  void Write(const float* interleaved, int nFrames);
  // Completes the file and renames it onto the target path.
  void Commit();

 private:
  PendingFile mFile;
  SNDFILE* mSound = nullptr;
};

}  // namespace korvo_host
