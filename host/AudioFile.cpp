#include "AudioFile.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CommandError.h"

namespace korvo_host {

namespace {

std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

// The permissions a newly created file gets under the process's umask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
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

AudioWriter::AudioWriter(const std::string& path, int sampleRate, int channels) : mPath(path) {
  std::vector<char> temp(path.begin(), path.end());
  const char suffix[] = ".partial-XXXXXX";
  temp.insert(temp.end(), suffix, suffix + sizeof suffix);  // with the terminator
  const int fd = mkstemp(temp.data());
  if (fd < 0) throw Failure("cannot write output " + Quoted(path) + ": " + std::strerror(errno));
  mTempPath = temp.data();
  fchmod(fd, NewFileMode());

  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  mFile = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
  if (!mFile) {
    close(fd);
    std::remove(mTempPath.c_str());
    throw Failure("cannot write output " + Quoted(path) + ": " + sf_strerror(nullptr));
  }
  // No PEAK chunk: it carries the time of writing, and equal renders should give equal files.
  sf_command(mFile, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
}

AudioWriter::~AudioWriter() {
  if (mCommitted) return;
  if (mFile) sf_close(mFile);
  std::remove(mTempPath.c_str());
}

void AudioWriter::Write(const float* interleaved, int nFrames) {
  if (sf_writef_float(mFile, interleaved, nFrames) != nFrames)
    throw Failure("cannot write output " + Quoted(mPath) + ": " + sf_strerror(mFile));
}

void AudioWriter::Commit() {
  const int result = sf_close(mFile);
  mFile = nullptr;
  if (result != 0)
    throw Failure("cannot write output " + Quoted(mPath) + ": " + sf_error_number(result));
  if (std::rename(mTempPath.c_str(), mPath.c_str()) != 0)
    throw Failure("cannot write output " + Quoted(mPath) + ": " + std::strerror(errno));
  mCommitted = true;
}

}  // namespace korvo_host
