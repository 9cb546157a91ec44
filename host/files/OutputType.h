#pragma once
// The types of file a render writes: the kinds that an output's extension names, the sample
// format of each, and whether a kind holds a sample rate.

#include <string>

namespace korvo_host {

// A kind of output file and the extension that names it.
struct OutputKind {
  const char* extension;  // in small letters, without the dot
  const char* name;       // "WAV", "FLAC", ..., for messages
  int major;              // SF_FORMAT_* type
  bool holdsFloat;        // holds 32-bit float samples
};

// The kind that an extension (in small letters, without the dot) names, the empty one naming WAV;
// null for an extension that no kind has.
const OutputKind* FindOutputKind(const std::string& extension);

// The extensions FindOutputKind takes, for messages: ".wav, .flac, ...".
std::string OutputExtensions();

// The type and sample format of an output file.
struct OutputType {
  const char* name = "";  // "WAV", "FLAC", ..., for messages
  int format = 0;         // SF_FORMAT_* type and subtype
  int bits = 0;           // 16, 24, or 32 for float
  bool integer = false;
};

// The type of a kind with bits 16 or 24 for integer PCM, 32 for float (where the kind holds it),
// or 0 for the kind's default: float where it holds it, else 24.
OutputType OutputTypeOf(const OutputKind& kind, int bits);

// Throws a FileError naming the output (path), its type and the rate unless a file of the type
// holds the rate and channels exactly: a header of the type and one frame, written into memory,
// read back. libsndfile refuses some rates (FLAC's above 65535 Hz that are not whole tens) and
// writes others so that they read back as another (AIFF's from 2^30 Hz up).
void CheckOutputHolds(const std::string& path, const OutputType& type, int sampleRate,
                      int channels);

}  // namespace korvo_host
