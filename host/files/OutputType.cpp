/*
 * Maps an output extension to a libsndfile major format and, with a bit depth, to a full format.
 * CheckOutputHolds then proves that the format keeps a given rate and channel count by a round
 * trip through an in-memory file.
 */
#include "OutputType.h"

#include <sndfile.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "FileError.h"
#include "VirtualFile.h"

namespace korvo_host {

namespace {

constexpr OutputKind kOutputKinds[] = {
    {"wav", "WAV", SF_FORMAT_WAV, true},        {"flac", "FLAC", SF_FORMAT_FLAC, false},
    {"aif", "AIFF", SF_FORMAT_AIFF, true},      {"aiff", "AIFF", SF_FORMAT_AIFF, true},
    {"caf", "Core Audio", SF_FORMAT_CAF, true}, {"w64", "Sony Wave64", SF_FORMAT_W64, true},
};

}  // namespace

const OutputKind* FindOutputKind(const std::string& extension) {
  // An empty extension names the first entry, so WAV must stay first in the table.
  if (extension.empty()) return &kOutputKinds[0];
  const OutputKind* kind =
      std::find_if(std::begin(kOutputKinds), std::end(kOutputKinds),
                   [&](const OutputKind& k) { return extension == k.extension; });
  return kind == std::end(kOutputKinds) ? nullptr : kind;
}

std::string OutputExtensions() {
  std::string list;
  for (const OutputKind& kind : kOutputKinds)
    list += std::string(list.empty() ? "." : ", .") + kind.extension;
  return list;
}

OutputType OutputTypeOf(const OutputKind& kind, int bits) {
  OutputType type;
  type.name = kind.name;
  // Bits 0 picks the kind's default: WAV gives 32 (float), FLAC gives 24.
  type.bits = bits != 0 ? bits : kind.holdsFloat ? 32 : 24;
  type.integer = type.bits != 32;
  // Any depth other than 16 or 24 falls to SF_FORMAT_FLOAT.
  const int subtype = type.bits == 16   ? SF_FORMAT_PCM_16
                      : type.bits == 24 ? SF_FORMAT_PCM_24
                                        : SF_FORMAT_FLOAT;
  type.format = kind.major | subtype;
  return type;
}

void CheckOutputHolds(const std::string& path, const OutputType& type, int sampleRate,
                      int channels) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = type.format;
  MemoryFile memory;
  bool held = false;
  if (SNDFILE* written = memory.Open(SFM_WRITE, &info)) {
    // A FLAC encoder starts its stream, and checks the rate, at the first frame.
    const std::vector<float> frame(static_cast<size_t>(channels), 0.0f);
    const bool wrote = sf_writef_float(written, frame.data(), 1) == 1;
    // Both the one-frame write and the close must succeed before the bytes are read back.
    if (sf_close(written) == 0 && wrote) {
      SF_INFO back{};
      if (SNDFILE* read = memory.Open(SFM_READ, &back)) {
        // Reading back catches a rate that libsndfile accepted but stored as another value.
        held = back.samplerate == sampleRate && back.channels == channels;
        sf_close(read);
      }
    }
  }
  // Any failed step (open, write, close or read back) counts as a rate the type cannot hold.
  if (!held)
    throw FileError("cannot write output '" + path + "': " + type.name +
                    " files cannot hold the input's rate of " + std::to_string(sampleRate) + " Hz");
}

}  // namespace korvo_host
