#pragma once
// The audio input of a render, through libsndfile: interleaved single-precision frames of a file
// or a stream. Errors throw a FileError that names the input.

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>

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

}  // namespace korvo_host
