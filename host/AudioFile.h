#pragma once
// Audio files through libsndfile: a reader of interleaved single-precision frames, and a writer
// into a pending file (see PendingFile.h), which reaches its target only on commit, so that a
// failed or abandoned write leaves the target as it was. Errors throw a failure that names the
// file.

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PendingFile.h"

namespace korvo_host {

class InputFile;
class InputBytes;
struct WaveLayout;

// IN, "-" for standard input: a regular file, or a stream (a FIFO, a pipe), which libsndfile reads
// as it comes, as far as its header claims. A WAV file whose data chunk gives no size (0 or
// 0xFFFFFFFF, as a writer to a pipe leaves it) is read to its end, beyond 4 GiB too: samples of a
// fixed width as raw samples of the fmt chunk's format (which decode to the same floats as through
// libsndfile's WAV reader), compressed ones only as far as a size field reaches (see
// DataBytesRead). The file itself is never changed.
class AudioReader {
 public:
  explicit AudioReader(const std::string& path);
  ~AudioReader();
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;

  int SampleRate() const { return mSampleRate; }
  int Channels() const { return mChannels; }
  const std::string& Path() const { return mPath; }
  // The frames the file held when it was opened (for a stream, those its header claims), and the
  // frames its header claims: the two differ for a WAV file of integer or float samples whose
  // data chunk was cut short. The claim is the held count where the header says nothing, or where
  // its size does not tell the frames (a compressed format). Both are -1 where libsndfile knows no
  // length (an Ogg Vorbis or Opus file cut short).
  int64_t Frames() const { return mFrames; }
  int64_t ClaimedFrames() const { return mClaimedFrames; }
  // For a WAV file whose data chunk gives no size and whose compressed samples reach beyond 4 GiB:
  // the bytes of samples that are read (as many as a size field gives) and the bytes the file
  // holds from the data chunk's start to its end; both 0 for any other file.
  uint64_t DataBytesRead() const { return mDataBytesRead; }
  uint64_t DataBytesHeld() const { return mDataBytesHeld; }
  bool IsStream() const;

  // Reads up to nFrames interleaved frames; fewer only at the end of the file. Integer formats
  // come scaled to [-1, 1).
  int Read(float* interleaved, int nFrames);

 private:
  // Reads the samples of a WAV file whose data chunk gives no size from the chunk's start to the
  // end of the file, for libsndfile's WAV reader reads 4 GiB of them at most.
  void ReadDataToTheEnd(const WaveLayout& wave, const SF_INFO& info);

  std::string mPath;
  std::unique_ptr<InputFile> mInput;
  std::unique_ptr<InputBytes> mBytes;  // what libsndfile reads of a regular file
  SNDFILE* mFile = nullptr;
  int mSampleRate = 0;
  int mChannels = 0;
  int64_t mFrames = 0;
  int64_t mClaimedFrames = 0;
  uint64_t mDataBytesRead = 0;
  uint64_t mDataBytesHeld = 0;
};

// The type and sample format of an output file.
struct OutputType {
  const char* name = "";  // "WAV", "FLAC", ..., for messages
  int format = 0;         // SF_FORMAT_* type and subtype
  int bits = 0;           // 16, 24, or 32 for float
  bool integer = false;
};

// The output type that OUT's extension names ("-" and a name without extension are WAV), with
// bits 16 or 24 for integer PCM, 32 for float, or 0 for the type's default: float where the type
// holds it, else 24. Throws a usage error naming an extension that is not written, or bits the
// type cannot hold.
OutputType ChooseOutputType(const std::string& path, int bits);

// The extensions ChooseOutputType takes, for messages: ".wav, .flac, ...".
std::string OutputExtensions();

// Throws a failure naming OUT (path), its type and the rate unless a file of the type holds the
// rate and channels exactly: a header of the type and one frame, written into memory, read back.
// libsndfile refuses some rates (FLAC's above 65535 Hz that are not whole tens) and writes others
// so that they read back as another (AIFF's from 2^30 Hz up).
void CheckOutputHolds(const std::string& path, const OutputType& type, int sampleRate,
                      int channels);

// What a writer saw of its samples: the largest magnitude, and the samples beyond full scale: for
// an integer type those whose nearest step lies outside its range, for float those with |x| > 1.
struct OutputLevels {
  float peak = 0.0f;
  int64_t overFullScale = 0;
};

class AudioWriter {
 public:
  // Prepares the pending file of path ("-" for standard output). A WAV file of float samples gets
  // the fmt chunk of 18 bytes (cbSize 0) that common readers expect of a non-PCM format. Integer
  // samples of B bits are x 2^(B-1) rounded to the nearest step (ties to even), no dither, held at
  // -2^(B-1) and 2^(B-1) - 1.
  AudioWriter(const std::string& path, const OutputType& type, int sampleRate, int channels);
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
