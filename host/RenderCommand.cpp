/*
 * Renders an input file through one effect instance. It opens the plug-in and the input, warning
 * about inputs that are cut short or only partly readable, then creates the instance at the file's
 * rate and applies the state and settings. Blocks are deinterleaved into per-channel buffers,
 * rendered, reinterleaved and written, and the message loop is advanced after each block. Output
 * and state files are opened only after the plug-in accepts the block size. They are committed
 * together at the end, and clipping is reported after the commit.
 */
#include "RenderCommand.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AudioFile.h"
#include "CommandError.h"
#include "ParamSettings.h"
#include "PendingFile.h"
#include "Session.h"

namespace korvo_host {

namespace {

std::string Decibels(float peak) {
  char text[32];
  // For example, a peak of 2.0 gives 20·log10(2) ≈ +6.0 dBFS, and a peak of 1.0 gives +0.0 dBFS.
  std::snprintf(text, sizeof text, "%+.1f dBFS", 20.0 * std::log10(static_cast<double>(peak)));
  return text;
}

// A note on standard error for a render beyond full scale: an integer output held the samples
// beyond it at full scale; a float one keeps them, for a reader that expects [-1, 1] to clip.
void ReportLevels(const std::string& output, const OutputType& type, const OutputLevels& levels) {
  if (levels.overFullScale == 0) return;
  // "-" as the output argument stands for standard output, so the message names it that way.
  const std::string name = output == "-" ? "standard output" : "'" + output + "'";
  if (type.integer)
    std::fprintf(stderr, "korvo render: warning: %lld samples clipped in %s at %d bits (peak %s)\n",
                 static_cast<long long>(levels.overFullScale), name.c_str(), type.bits,
                 Decibels(levels.peak).c_str());
  else
    std::fprintf(stderr, "korvo render: note: %s peaks at %s, above full scale\n", name.c_str(),
                 Decibels(levels.peak).c_str());
}

}  // namespace

void RunRender(const CommandOptions& options) {
  const OutputType outputType = ChooseOutputType(options.output, options.bits);
  const std::unique_ptr<PluginHost> host = OpenPlugin(options);

  AudioReader reader(options.input);
  // These warnings do not stop the command; the render goes on with the frames the reader can
  // deliver.
  if (reader.ClaimedFrames() > reader.Frames())
    std::fprintf(stderr,
                 "korvo render: warning: input '%s' is cut short: its data chunk claims %lld "
                 "frames, the file holds %lld\n",
                 reader.Path().c_str(), static_cast<long long>(reader.ClaimedFrames()),
                 static_cast<long long>(reader.Frames()));
  if (reader.DataBytesHeld() > reader.DataBytesRead())
    std::fprintf(stderr,
                 "korvo render: warning: input '%s' is rendered in part: its data chunk gives no "
                 "size, and of its %llu bytes of compressed samples only the first %llu are read "
                 "(%lld frames)\n",
                 reader.Path().c_str(), static_cast<unsigned long long>(reader.DataBytesHeld()),
                 static_cast<unsigned long long>(reader.DataBytesRead()),
                 static_cast<long long>(reader.Frames()));
  if (reader.IsStream() && reader.Frames() == 0)
    std::fprintf(stderr,
                 "korvo render: warning: input '%s' is a stream whose header gives no frames; "
                 "none are rendered\n",
                 reader.Path().c_str());
  const int nChannels = reader.Channels();
  if (nChannels != 1 && nChannels != 2)
    throw Failure("input '" + reader.Path() + "' has " + std::to_string(nChannels) +
                  " channels; korvo render takes a mono or stereo file");
  // The output's format is checked against the rate and channel count before the instance is
  // created or any output file exists.
  CheckOutputHolds(options.output, outputType, reader.SampleRate(), nChannels);

  const std::unique_ptr<EffectInstance> instance =
      host->CreateInstance(nChannels, static_cast<AAX_CSampleRate>(reader.SampleRate()));
  const std::vector<ParamSetting> settings =
      ResolveSettings(SettableParams(*instance), options.settings);
  ApplyState(*instance, options, settings);

  const int block = options.blockSize;
  // One interleaved buffer serves both reading and writing; for example, a block of 512 stereo
  // frames needs 1024 floats.
  std::vector<float> interleaved(static_cast<size_t>(block) * static_cast<size_t>(nChannels));
  std::array<std::vector<float>, 2> in, out;
  // Both pointer arrays are two wide; for a mono input the second entry stays null.
  std::array<float*, 2> inPointers{};
  std::array<float*, 2> outPointers{};
  for (int c = 0; c < nChannels; ++c) {
    in[c].resize(static_cast<size_t>(block));
    out[c].resize(static_cast<size_t>(block));
    inPointers[c] = in[c].data();
    outPointers[c] = out[c].data();
  }
  // The plug-in allocates nothing once the render has begun: it makes room for the longest block
  // now, before any output is prepared, so a block it cannot take ends the command with nothing
  // written.
  if (!instance->PrepareForBlocks(inPointers.data(), outPointers.data(), block))
    throw Failure("out of memory: the plug-in cannot take blocks of " + std::to_string(block) +
                  " frames");

  // The writer and the state file are opened only now, after PrepareForBlocks has succeeded.
  AudioWriter writer(options.output, outputType, reader.SampleRate(), nChannels);
  std::unique_ptr<PendingFile> stateOut;
  if (!options.stateOut.empty())
    stateOut = PendingFile::ForArgument(
        options.stateOut, "state file",
        "standard output is a terminal: redirect it, or name a --state-out file");

  // The host's clock runs with the audio: after each block the message loop advances by the whole
  // milliseconds the rendered frames have reached.
  int64_t framesRendered = 0;
  // The total is recomputed from all frames rendered rather than summed per block, so truncation
  // never accumulates. At 44100 Hz with 512-frame blocks, the first block reaches 11 ms (11.6
  // truncated) and the second 23 ms, so 12 ms are pumped next.
  int64_t millisecondsPumped = 0;
  for (;;) {
    // Read returns the number of frames it filled, at most block; 0 means the input has ended.
    const int nFrames = reader.Read(interleaved.data(), block);
    if (nFrames == 0) break;
    for (int i = 0; i < nFrames; ++i)
      for (int c = 0; c < nChannels; ++c) in[c][i] = interleaved[i * nChannels + c];
    instance->Render(inPointers.data(), outPointers.data(), nFrames);
    for (int i = 0; i < nFrames; ++i)
      for (int c = 0; c < nChannels; ++c) interleaved[i * nChannels + c] = out[c][i];
    writer.Write(interleaved.data(), nFrames);

    framesRendered += nFrames;
    const int64_t milliseconds = framesRendered * 1000 / reader.SampleRate();
    PluginHost::PumpMessages(static_cast<int>(milliseconds - millisecondsPumped));
    millisecondsPumped = milliseconds;
    // A short block means the input ran out, so the loop stops without another Read.
    if (nFrames < block) break;
  }
  // No claim where libsndfile knew no length (Frames() is -1).
  if (!reader.IsStream() && framesRendered < reader.Frames())
    std::fprintf(stderr,
                 "korvo render: warning: input '%s' ended after %lld frames; it held %lld when it "
                 "was opened\n",
                 reader.Path().c_str(), static_cast<long long>(framesRendered),
                 static_cast<long long>(reader.Frames()));

  // The state is saved after the whole render, so it holds what the instance reached by the end.
  if (stateOut) {
    const std::vector<uint8_t> payload = instance->SaveState();
    stateOut->Write(payload.data(), payload.size());
  }
  // The writer is finished before the commit. The output and the optional state file are then
  // handed to CommitAll in one list.
  writer.Finish();
  std::vector<PendingFile*> files = {&writer.File()};
  if (stateOut) files.push_back(stateOut.get());
  PendingFile::CommitAll(files);
  // Levels are reported only once the output is committed, so a failed commit produces no clipping
  // note.
  ReportLevels(options.output, outputType, writer.Levels());
}

}  // namespace korvo_host
