#include "AudioFile.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>

#include "CommandError.h"
#include "InputFile.h"

namespace korvo_host {

namespace {

std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

uint32_t LittleEndian(const unsigned char* bytes, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

// The frames that the data chunk of a RIFF WAVE file claims, from its size and the fmt chunk's
// block alignment; -1 for anything else, and for the sizes 0 and 0xFFFFFFFF that writers to a
// pipe leave when they cannot know the length.
int64_t ClaimedWaveFrames(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  std::ifstream in(path, std::ios::binary);
  unsigned char riff[12];
  if (!in.read(reinterpret_cast<char*>(riff), sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0)
    return -1;
  uint32_t blockAlign = 0;
  for (;;) {
    unsigned char header[8];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return -1;
    const uint32_t size = LittleEndian(header + 4, 4);
    if (std::memcmp(header, "data", 4) == 0) {
      if (blockAlign == 0 || size == 0 || size == 0xFFFFFFFFu) return -1;
      return size / blockAlign;
    }
    if (std::memcmp(header, "fmt ", 4) == 0 && size >= 16) {
      unsigned char format[16];
      if (!in.read(reinterpret_cast<char*>(format), sizeof format)) return -1;
      blockAlign = LittleEndian(format + 12, 2);
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
}

struct OutputKind {
  const char* extension;
  int major;
  bool holdsFloat;
};

constexpr OutputKind kOutputKinds[] = {
    {"wav", SF_FORMAT_WAV, true},   {"flac", SF_FORMAT_FLAC, false}, {"aif", SF_FORMAT_AIFF, true},
    {"aiff", SF_FORMAT_AIFF, true}, {"caf", SF_FORMAT_CAF, true},    {"w64", SF_FORMAT_W64, true},
};

// libsndfile writes the fmt chunk of a float WAV file in 16 bytes, without the size field of its
// extension (cbSize) that every format but integer PCM carries; readers such as sox warn about it.
// Its header also holds a PAD chunk before the data, so the field fits in place: the fmt chunk
// grows to 18 bytes with cbSize 0, the PAD chunk shrinks by 2, and the data stays where it is. A
// header of any other layout is left as it is.
void CompleteFloatFmtChunk(int descriptor) {
  unsigned char header[512];
  const ssize_t got = pread(descriptor, header, sizeof header, 0);
  const size_t length = got > 0 ? static_cast<size_t>(got) : 0;
  constexpr size_t kFmt = 12;
  if (length < kFmt + 24 || std::memcmp(header, "RIFF", 4) != 0 ||
      std::memcmp(header + 8, "WAVE", 4) != 0 || std::memcmp(header + kFmt, "fmt ", 4) != 0 ||
      LittleEndian(header + kFmt + 4, 4) != 16 || LittleEndian(header + kFmt + 8, 2) != 3)
    return;
  size_t pad = 0;
  size_t at = kFmt + 24;
  while (at + 8 <= length && std::memcmp(header + at, "data", 4) != 0) {
    const uint32_t size = LittleEndian(header + at + 4, 4);
    if (pad == 0 && std::memcmp(header + at, "PAD ", 4) == 0 && size >= 2) pad = at;
    at += 8 + size + (size & 1);
  }
  if (pad == 0 || at + 8 > length) return;
  const uint32_t padSize = LittleEndian(header + pad + 4, 4) - 2;
  // The chunks from the end of fmt to the PAD chunk's header move up by two bytes.
  unsigned char patched[sizeof header];
  std::memcpy(patched, header, kFmt + 24);
  patched[kFmt + 4] = 18;
  patched[kFmt + 24] = 0;
  patched[kFmt + 25] = 0;
  std::memcpy(patched + kFmt + 26, header + kFmt + 24, pad + 4 - (kFmt + 24));
  for (int i = 0; i < 4; ++i) patched[pad + 6 + i] = static_cast<unsigned char>(padSize >> (8 * i));
  std::memset(patched + pad + 10, 0, padSize);
  const size_t size = pad + 10 + padSize;
  (void)!pwrite(descriptor, patched, size, 0);
}

// OUT's extension in lower case, empty for none ("-", a name without a dot, or a dot file).
std::string ExtensionOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return "";
  std::string extension = name.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

}  // namespace

AudioReader::AudioReader(const std::string& path)
    : mPath(path), mInput(std::make_unique<InputFile>(path, InputFile::Kind::kStream)) {
  if (mInput->GetFault() == InputFile::Fault::kCannotOpen)
    throw Failure("cannot read input " + Quoted(path) + ": " + mInput->FaultText());
  if (mInput->GetFault() != InputFile::Fault::kNone)
    throw Failure("input " + Quoted(path) + " " + mInput->FaultText());
  SF_INFO info{};
  mFile = sf_open_fd(mInput->Descriptor(), SFM_READ, &info, SF_FALSE);
  if (!mFile) throw Failure("cannot read input " + Quoted(path) + ": " + sf_strerror(nullptr));
  mSampleRate = info.samplerate;
  mChannels = info.channels;
  mFrames = info.frames;
  mClaimedFrames = mFrames;
  if (mSampleRate <= 0) {
    sf_close(mFile);
    throw Failure("input " + Quoted(path) + " has no valid sample rate");
  }
  const int major = info.format & SF_FORMAT_TYPEMASK;
  if (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX) {
    const int64_t claimed = ClaimedWaveFrames(path);
    if (claimed > mFrames) mClaimedFrames = claimed;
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

std::string OutputExtensions() {
  std::string list;
  for (const OutputKind& kind : kOutputKinds)
    list += std::string(list.empty() ? "." : ", .") + kind.extension;
  return list;
}

OutputType ChooseOutputType(const std::string& path, int bits) {
  const std::string extension = path == "-" ? "" : ExtensionOf(path);
  const OutputKind* kind = &kOutputKinds[0];
  if (!extension.empty()) {
    kind = std::find_if(std::begin(kOutputKinds), std::end(kOutputKinds),
                        [&](const OutputKind& k) { return extension == k.extension; });
    if (kind == std::end(kOutputKinds))
      throw UsageError("OUT '" + path + "': korvo does not write '." + extension +
                       "' files; OUT's extension names its type: " + OutputExtensions());
  }
  OutputType type;
  type.bits = bits != 0 ? bits : kind->holdsFloat ? 32 : 24;
  if (type.bits == 32 && !kind->holdsFloat)
    throw UsageError("--bits 32: '." + std::string(kind->extension) +
                     "' files hold 16 or 24-bit samples");
  type.integer = type.bits != 32;
  const int subtype = type.bits == 16   ? SF_FORMAT_PCM_16
                      : type.bits == 24 ? SF_FORMAT_PCM_24
                                        : SF_FORMAT_FLOAT;
  type.format = kind->major | subtype;
  return type;
}

AudioWriter::AudioWriter(const std::string& path, const OutputType& type, int sampleRate,
                         int channels)
    : mFile(PendingFile::ForArgument(
          path, "output", "standard output is a terminal: redirect it, or name an OUT file")),
      mChannels(channels),
      mBits(type.bits),
      mInteger(type.integer),
      mFloatWave(type.format == (SF_FORMAT_WAV | SF_FORMAT_FLOAT)) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = type.format;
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
  const int64_t shift = int64_t{1} << (32 - mBits);
  mSteps.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const double scaled = static_cast<double>(interleaved[i]) * fullScale;
    double step = std::nearbyint(scaled);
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
  mSound = nullptr;
  if (result != 0) mFile->Fail(sf_error_number(result));
  if (mFloatWave) CompleteFloatFmtChunk(mFile->Descriptor());
}

}  // namespace korvo_host
