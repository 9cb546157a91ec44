/*
 * Writes a render's samples through libsndfile into the pending file's descriptor, noting the peak
 * and any over-full-scale samples. Integer types are scaled and clamped here into 32-bit steps.
 * Call Write any number of times, then Finish; Finish may then patch the float WAV header it reads
 * back.
 */
#include "AudioWriter.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

#include "InputFile.h"
#include "WaveLayout.h"

namespace korvo_host {

AudioWriter::AudioWriter(std::unique_ptr<PendingFile> file, const OutputType& type, int sampleRate,
                         int channels)
    : mFile(std::move(file)),
      mChannels(channels),
      mBits(type.bits),
      mInteger(type.integer),
      mFloatWave(type.format == (SF_FORMAT_WAV | SF_FORMAT_FLOAT)) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = type.format;
  // SF_FALSE leaves the descriptor open at sf_close; the pending file owns it.
  mSound = sf_open_fd(mFile->Descriptor(), SFM_WRITE, &info, SF_FALSE);
  if (!mSound) mFile->Fail(sf_strerror(nullptr));
  // No PEAK chunk: it carries the time of writing, and equal renders should give equal files.
  sf_command(mSound, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
}

AudioWriter::~AudioWriter() {
  if (mSound) sf_close(mSound);
}

void AudioWriter::Write(const float* interleaved, int nFrames) {
  const size_t count = static_cast<size_t>(nFrames) * static_cast<size_t>(mChannels);
  for (size_t i = 0; i < count; ++i) {
    const float magnitude = std::fabs(interleaved[i]);
    if (magnitude > mLevels.peak) mLevels.peak = magnitude;
  }
  if (!mInteger) {
    for (size_t i = 0; i < count; ++i)
      if (std::fabs(interleaved[i]) > 1.0f) ++mLevels.overFullScale;
    if (sf_writef_float(mSound, interleaved, nFrames) != nFrames) mFile->Fail(sf_strerror(mSound));
    return;
  }
  // libsndfile takes 32-bit integers and drops the low bits, which are zero here.
  const double fullScale = std::ldexp(1.0, mBits - 1);
  // For 16 bits, fullScale is 32768 and shift is 65536, so 0.5 becomes step 16384 and is sent as
  // 1073741824.
  const int64_t shift = int64_t{1} << (32 - mBits);
  mSteps.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const double scaled = static_cast<double>(interleaved[i]) * fullScale;
    double step = std::nearbyint(scaled);
    // 1.0 at 16 bits rounds to 32768, above 32767, so it is held at 32767 and counted. NaN fails
    // both comparisons, becomes 0 below, and is not counted.
    if (step > fullScale - 1.0 || step < -fullScale) {
      step = step > 0.0 ? fullScale - 1.0 : -fullScale;
      ++mLevels.overFullScale;
    } else if (std::isnan(step)) {
      step = 0.0;
    }
    mSteps[i] = static_cast<int>(static_cast<int64_t>(step) * shift);
  }
  if (sf_writef_int(mSound, mSteps.data(), nFrames) != nFrames) mFile->Fail(sf_strerror(mSound));
}

void AudioWriter::Finish() {
  const int result = sf_close(mSound);
  // Cleared before any throw, so the destructor never closes the handle twice.
  mSound = nullptr;
  if (result != 0) mFile->Fail(sf_error_number(result));
  // Runs after sf_close, which writes the final header that the patch reads.
  if (mFloatWave) CompleteFloatFmtChunk();
}

void AudioWriter::CompleteFloatFmtChunk() {
  int error = 0;
  const ReadAtFunction read = [&](void* data, size_t size, uint64_t offset) {
    const int64_t got = ReadFileAt(mFile->Descriptor(), data, size, offset);
    // Keeps the first errno only; later reads may overwrite errno.
    if (got < 0 && error == 0) error = errno;
    return got;
  };
  const std::optional<WaveLayout> layout = ReadWaveLayout(read);
  const std::optional<HeaderPatch> patch =
      layout ? FloatFmtCompletion(*layout, read) : std::nullopt;
  // Checked before patching, so a failed read fails the output rather than writing a patch found
  // from partial data.
  if (error != 0) mFile->Fail(std::strerror(error));
  if (patch)
    mFile->WriteAt(patch->bytes.data(), patch->bytes.size(), static_cast<off_t>(patch->at));
}

}  // namespace korvo_host
