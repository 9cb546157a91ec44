#include "AudioReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "FileError.h"
#include "InputFile.h"
#include "VirtualFile.h"
#include "WaveLayout.h"

namespace korvo_host {

namespace {

// The bytes of a sample of a libsndfile format, where every sample takes the same bytes (integer
// PCM, float, A-law and u-law); 0 for the compressed formats.
int SampleBytes(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
      return 1;
    case SF_FORMAT_PCM_16:
      return 2;
    case SF_FORMAT_PCM_24:
      return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
      return 4;
    case SF_FORMAT_DOUBLE:
      return 8;
    default:
      return 0;
  }
}

// The frames that the data chunk of a WAV file (or an RF64 file's ds64 chunk) claims, from its size
// and the frame that libsndfile reads (its channels times the sample's bytes, whatever the fmt
// chunk's block alignment says); -1 where the header claims no size, where the samples are
// compressed, and where the fmt chunk's channels or sample width disagree with libsndfile's.
int64_t ClaimedWaveFrames(const WaveLayout& wave, const SF_INFO& info) {
  const int bytes = SampleBytes(info.format);
  if (bytes == 0 || wave.channels != info.channels || (wave.bitsPerSample + 7) / 8 != bytes ||
      !wave.dataSize)
    return -1;
  // A ds64 chunk's size may claim more frames than a count holds.
  const uint64_t frames = *wave.dataSize / (static_cast<uint64_t>(bytes) * info.channels);
  return static_cast<int64_t>(std::min<uint64_t>(frames, INT64_MAX));
}

}  // namespace

// A regular IN as libsndfile reads it: the file as it is from a start (its first byte, or the first
// sample of a data chunk read as raw samples), by position, but for a few bytes that are presented
// in place of its own (the size of a data chunk that gives none), and the system's reason for a
// read that failed.
class InputBytes : public VirtualFile {
 public:
  InputBytes(const InputFile& file, uint64_t start) : mFile(file), mStart(start) {}

  // Presents `value` as the little-endian field of 4 bytes at `offset` from the start.
  void Present(uint64_t offset, uint32_t value) {
    mPresentedAt = static_cast<sf_count_t>(offset);
    for (int i = 0; i < 4; ++i) mPresented[i] = static_cast<unsigned char>(value >> (8 * i));
  }
  // The errno of the first read that failed, or 0.
  int Error() const { return mError; }

 private:
  sf_count_t Length() const override { return static_cast<sf_count_t>(mFile.Size() - mStart); }

  sf_count_t ReadAt(void* data, sf_count_t size, sf_count_t offset) override {
    const int64_t got =
        mFile.ReadAt(data, static_cast<size_t>(size), mStart + static_cast<uint64_t>(offset));
    if (got < 0) {
      if (mError == 0) mError = errno;
      return 0;
    }
    auto* bytes = static_cast<unsigned char*>(data);
    for (sf_count_t i = 0; i < 4; ++i) {
      const sf_count_t at = mPresentedAt + i - offset;
      if (mPresentedAt >= 0 && at >= 0 && at < got) bytes[at] = mPresented[i];
    }
    return got;
  }

  sf_count_t WriteAt(const void*, sf_count_t, sf_count_t) override { return 0; }

  const InputFile& mFile;
  uint64_t mStart;
  sf_count_t mPresentedAt = -1;
  unsigned char mPresented[4] = {};
  int mError = 0;
};

AudioReader::AudioReader(const std::string& path)
    : mPath(path), mInput(std::make_unique<InputFile>(path, InputFile::Kind::kStream)) {
  if (mInput->GetFault() == InputFile::Fault::kCannotOpen)
    throw FileError("cannot read input '" + path + "': " + mInput->FaultText());
  if (mInput->GetFault() != InputFile::Fault::kNone)
    throw FileError("input '" + path + "' " + mInput->FaultText());
  SF_INFO info{};
  std::optional<WaveLayout> wave;
  if (mInput->IsRegular()) {
    wave = ReadWaveLayout([this](void* data, size_t size, uint64_t offset) {
      return mInput->ReadAt(data, size, offset);
    });
    mBytes = std::make_unique<InputBytes>(*mInput, 0);
    // A data chunk that gives no size, with samples after it, holds what follows to the end: for
    // libsndfile's WAV reader as far as a size field reaches.
    if (wave && wave->data.size == 0 && !wave->dataSize && mInput->Size() > wave->DataAt()) {
      const uint64_t held = std::min<uint64_t>(mInput->Size() - wave->DataAt(), UINT32_MAX);
      mBytes->Present(wave->data.at + 4, static_cast<uint32_t>(held));
    }
    mFile = mBytes->Open(SFM_READ, &info);
  } else {
    mFile = sf_open_fd(mInput->Descriptor(), SFM_READ, &info, SF_FALSE);
  }
  if (!mFile) throw FileError("cannot read input '" + path + "': " + sf_strerror(nullptr));
  mSampleRate = info.samplerate;
  mChannels = info.channels;
  // libsndfile gives SF_COUNT_MAX where it cannot tell the length (a cut Ogg file).
  mFrames = info.frames == SF_COUNT_MAX ? -1 : info.frames;
  mClaimedFrames = mFrames;
  if (mSampleRate <= 0) {
    sf_close(mFile);
    throw FileError("input '" + path + "' has no valid sample rate");
  }
  const int major = info.format & SF_FORMAT_TYPEMASK;
  if (!wave || (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX && major != SF_FORMAT_RF64))
    return;
  if (!wave->dataSize && mInput->Size() > wave->DataAt()) ReadDataToTheEnd(*wave, info);
  mClaimedFrames = std::max(mFrames, ClaimedWaveFrames(*wave, info));
}

void AudioReader::ReadDataToTheEnd(const WaveLayout& wave, const SF_INFO& info) {
  const uint64_t held = mInput->Size() - wave.DataAt();
  if (SampleBytes(info.format) == 0) {
    if (held > UINT32_MAX) {
      mDataBytesRead = UINT32_MAX;
      mDataBytesHeld = held;
    }
    return;
  }
  SF_INFO raw{};
  raw.samplerate = info.samplerate;
  raw.channels = info.channels;
  raw.format = SF_FORMAT_RAW | (info.format & SF_FORMAT_SUBMASK) | SF_ENDIAN_LITTLE;
  auto bytes = std::make_unique<InputBytes>(*mInput, wave.DataAt());
  SNDFILE* file = bytes->Open(SFM_READ, &raw);
  const std::string reason = file ? "" : sf_strerror(nullptr);
  sf_close(mFile);  // the constructor that throws closes nothing itself
  mFile = file;
  if (!file) throw FileError("cannot read input '" + mPath + "': " + reason);
  mBytes = std::move(bytes);
  mFrames = raw.frames;
}

AudioReader::~AudioReader() {
  if (mFile) sf_close(mFile);
}

bool AudioReader::IsStream() const {
  return !mInput->IsRegular();
}

int AudioReader::Read(float* interleaved, int nFrames) {
  // libsndfile may return fewer frames than asked before the end; keep reading until the block is
  // full, so that block boundaries do not depend on the decoder.
  sf_count_t total = 0;
  while (total < nFrames) {
    const sf_count_t got = sf_readf_float(mFile, interleaved + total * mChannels, nFrames - total);
    if (got <= 0) break;
    total += got;
  }
  if (total < nFrames && mBytes && mBytes->Error() != 0)
    throw FileError("cannot read input '" + mPath + "': " + std::strerror(mBytes->Error()));
  if (total < nFrames && sf_error(mFile) != SF_ERR_NO_ERROR)
    throw FileError("cannot read input '" + mPath + "': " + sf_strerror(mFile));
  return static_cast<int>(total);
}

}  // namespace korvo_host
