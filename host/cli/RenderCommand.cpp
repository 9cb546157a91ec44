#include "RenderCommand.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AudioReader.h"
#include "AudioWriter.h"
#include "CommandError.h"
#include "FilePaths.h"
#include "InstanceState.h"
#include "OutputArgument.h"
#include "OutputType.h"
#include "ParamSettings.h"
#include "PendingFile.h"
#include "PluginLoading.h"

namespace korvo_host {

namespace {

// The output type that OUT's extension names ("-" and a name without extension are WAV) with the
// --bits value (0 for the type's default). Throws a usage error naming an extension that is not
// written, or bits the type cannot hold.
OutputType ChooseOutputType(const std::string& path, int bits) {
  const std::string extension = ExtensionOf(path);
  const OutputKind* kind = FindOutputKind(extension);
  if (!kind)
    throw UsageError("OUT '" + path + "': korvo does not write '." + extension +
                     "' files; OUT's extension names its type: " + OutputExtensions());
  if (bits == 32 && !kind->holdsFloat)
    throw UsageError("--bits 32: '." + std::string(kind->extension) +
                     "' files hold 16 or 24-bit samples");
  return OutputTypeOf(*kind, bits);
}

// The warnings of an input as it was opened: a header that claims more frames than the file
// holds, compressed samples beyond what a size field reaches, a stream that gives none.
void ReportInput(const AudioReader& reader) {
  const char* path = reader.Path().c_str();
  if (reader.ClaimedFrames() > reader.Frames())
    std::fprintf(stderr,
                 "korvo render: warning: input '%s' is cut short: its data chunk claims %lld "
                 "frames, the file holds %lld\n",
                 path, static_cast<long long>(reader.ClaimedFrames()),
                 static_cast<long long>(reader.Frames()));
  if (reader.DataBytesHeld() > reader.DataBytesRead())
    std::fprintf(stderr,
                 "korvo render: warning: input '%s' is rendered in part: its data chunk gives no "
                 "size, and of its %llu bytes of compressed samples only the first %llu are read "
                 "(%lld frames)\n",
                 path, static_cast<unsigned long long>(reader.DataBytesHeld()),
                 static_cast<unsigned long long>(reader.DataBytesRead()),
                 static_cast<long long>(reader.Frames()));
  if (reader.IsStream() && reader.Frames() == 0)
    std::fprintf(stderr,
                 "korvo render: warning: input '%s' is a stream whose header gives no frames; "
                 "none are rendered\n",
                 path);
}

std::string Decibels(float peak) {
  char text[32];
  std::snprintf(text, sizeof text, "%+.1f dBFS", 20.0 * std::log10(static_cast<double>(peak)));
  return text;
}

// A note on standard error for a render beyond full scale: an integer output held the samples
// beyond it at full scale; a float one keeps them, for a reader that expects [-1, 1] to clip.
void ReportLevels(const std::string& output, const OutputType& type, const OutputLevels& levels) {
  if (levels.overFullScale == 0) return;
  const std::string name = output == "-" ? "standard output" : "'" + output + "'";
  if (type.integer)
    std::fprintf(stderr, "korvo render: warning: %lld samples clipped in %s at %d bits (peak %s)\n",
                 static_cast<long long>(levels.overFullScale), name.c_str(), type.bits,
                 Decibels(levels.peak).c_str());
  else
    std::fprintf(stderr, "korvo render: note: %s peaks at %s, above full scale\n", name.c_str(),
                 Decibels(levels.peak).c_str());
}

// The host's buffers for blocks of up to `block` frames: the interleaved frames of the files, and
// one buffer per channel in and out, as the instance takes them.
class HostBuffers {
 public:
  HostBuffers(int block, int channels)
      : mChannels(channels),
        mInterleaved(static_cast<size_t>(block) * static_cast<size_t>(channels)) {
    for (int c = 0; c < channels; ++c) {
      mIn[c].resize(static_cast<size_t>(block));
      mOut[c].resize(static_cast<size_t>(block));
      mInPointers[c] = mIn[c].data();
      mOutPointers[c] = mOut[c].data();
    }
  }

  float* Interleaved() { return mInterleaved.data(); }
  float* const* Inputs() { return mInPointers.data(); }
  float* const* Outputs() { return mOutPointers.data(); }
  // The interleaved frames into the input channels, and the output channels back.
  void SplitFrames(int nFrames) {
    for (int i = 0; i < nFrames; ++i)
      for (int c = 0; c < mChannels; ++c) mIn[c][i] = mInterleaved[i * mChannels + c];
  }
  void JoinFrames(int nFrames) {
    for (int i = 0; i < nFrames; ++i)
      for (int c = 0; c < mChannels; ++c) mInterleaved[i * mChannels + c] = mOut[c][i];
  }

 private:
  int mChannels;
  std::vector<float> mInterleaved;
  std::array<std::vector<float>, 2> mIn, mOut;
  std::array<float*, 2> mInPointers{};
  std::array<float*, 2> mOutPointers{};
};

// Renders the input to its end in host blocks of `block` frames (the last one shorter) into the
// writer; the host's clock runs with the audio: after each block the message loop advances by the
// whole milliseconds the rendered frames have reached. Returns the frames rendered.
int64_t RenderBlocks(AudioReader& reader, EffectInstance& instance, AudioWriter& writer,
                     HostBuffers& buffers, int block) {
  int64_t framesRendered = 0;
  int64_t millisecondsPumped = 0;
  for (;;) {
    const int nFrames = reader.Read(buffers.Interleaved(), block);
    if (nFrames == 0) break;
    buffers.SplitFrames(nFrames);
    instance.Render(buffers.Inputs(), buffers.Outputs(), nFrames);
    buffers.JoinFrames(nFrames);
    writer.Write(buffers.Interleaved(), nFrames);

    framesRendered += nFrames;
    const int64_t milliseconds = framesRendered * 1000 / reader.SampleRate();
    PluginHost::PumpMessages(static_cast<int>(milliseconds - millisecondsPumped));
    millisecondsPumped = milliseconds;
    if (nFrames < block) break;
  }
  return framesRendered;
}

}  // namespace

void RunRender(const CommandOptions& options) {
  const OutputType outputType = ChooseOutputType(options.output, options.bits);
  const std::unique_ptr<PluginHost> host = OpenPlugin(options);

  AudioReader reader(options.input);
  ReportInput(reader);
  const int nChannels = reader.Channels();
  if (nChannels != 1 && nChannels != 2)
    throw Failure("input '" + reader.Path() + "' has " + std::to_string(nChannels) +
                  " channels; korvo render takes a mono or stereo file");
  CheckOutputHolds(options.output, outputType, reader.SampleRate(), nChannels);

  const std::unique_ptr<EffectInstance> instance =
      host->CreateInstance(nChannels, static_cast<AAX_CSampleRate>(reader.SampleRate()));
  ApplyState(*instance, options, ResolveSettings(SettableParams(*instance), options.settings));

  // The plug-in allocates nothing once the render has begun: it makes room for the longest block
  // now, before any output is prepared, so a block it cannot take ends the command with nothing
  // written.
  HostBuffers buffers(options.blockSize, nChannels);
  if (!instance->PrepareForBlocks(buffers.Inputs(), buffers.Outputs(), options.blockSize))
    throw Failure("out of memory: the plug-in cannot take blocks of " +
                  std::to_string(options.blockSize) + " frames");

  AudioWriter writer(
      PrepareOutput(options.output, "output",
                    "standard output is a terminal: redirect it, or name an OUT file"),
      outputType, reader.SampleRate(), nChannels);
  std::unique_ptr<PendingFile> stateOut;
  if (!options.stateOut.empty())
    stateOut = PrepareOutput(options.stateOut, "state file",
                             "standard output is a terminal: redirect it, or name a --state-out "
                             "file");

  const int64_t framesRendered =
      RenderBlocks(reader, *instance, writer, buffers, options.blockSize);
  // No claim where libsndfile knew no length (Frames() is -1).
  if (!reader.IsStream() && framesRendered < reader.Frames())
    std::fprintf(stderr,
                 "korvo render: warning: input '%s' ended after %lld frames; it held %lld when it "
                 "was opened\n",
                 reader.Path().c_str(), static_cast<long long>(framesRendered),
                 static_cast<long long>(reader.Frames()));

  if (stateOut) {
    const std::vector<uint8_t> payload = instance->SaveState();
    stateOut->Write(payload.data(), payload.size());
  }
  writer.Finish();
  std::vector<PendingFile*> files = {&writer.File()};
  if (stateOut) files.push_back(stateOut.get());
  PendingFile::CommitAll(files);
  ReportLevels(options.output, outputType, writer.Levels());
}

}  // namespace korvo_host
