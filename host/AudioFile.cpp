#include "AudioFile.h"

#include <sndfile.h>

#include "CommandError.h"

namespace korvo_host {

namespace {

std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

}  // namespace

AudioReader::AudioReader(const std::string& path) : mPath(path) {
  SF_INFO info{};
  mFile = sf_open(path.c_str(), SFM_READ, &info);
  if (!mFile) throw Failure("cannot read input " + Quoted(path) + ": " + sf_strerror(nullptr));
  mSampleRate = info.samplerate;
  mChannels = info.channels;
  if (mSampleRate <= 0) {
    sf_close(mFile);
    throw Failure("input " + Quoted(path) + " has no valid sample rate");
  }
}

AudioReader::~AudioReader() {
  if (mFile) sf_close(mFile);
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
  if (total < nFrames && sf_error(mFile) != SF_ERR_NO_ERROR)
    throw Failure("cannot read input " + Quoted(mPath) + ": " + sf_strerror(mFile));
  return static_cast<int>(total);
}

AudioWriter::AudioWriter(const std::string& path, int sampleRate, int channels)
    : mFile(path, "output") {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  mSound = sf_open_fd(mFile.Descriptor(), SFM_WRITE, &info, SF_FALSE);
  if (!mSound) mFile.Fail(sf_strerror(nullptr));
  // No PEAK chunk: it carries the time of writing, and equal renders should give equal files.
  sf_command(mSound, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
}

AudioWriter::~AudioWriter() {
  if (mSound) sf_close(mSound);
}

void AudioWriter::Write(const float* interleaved, int nFrames) {
  if (sf_writef_float(mSound, interleaved, nFrames) != nFrames) mFile.Fail(sf_strerror(mSound));
}

void AudioWriter::Commit() {
  const int result = sf_close(mSound);
  mSound = nullptr;
  if (result != 0) mFile.Fail(sf_error_number(result));
  mFile.Commit();
}

}  // namespace korvo_host
