// The `korvo render` command, run as a process on small generated files: block-size independence,
// agreement with the framework's render step driven in-process (the command renders through the
// loaded plug-in library, so this is what shows the two roads give the same bits), pass-through,
// saved state in and out, and the errors (exit status, message, and output files that stay as
// they were).
//
// Nothing here depends on the contents of the waveshaper tables: outputs are compared with other
// renders of the same settings or with the input itself.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CliFixture.h"
#include "plugin/KORVO.h"

namespace {

namespace fs = std::filesystem;
using korvo_test::Audio;
using korvo_test::ReadAudio;
using korvo_test::ReadBytes;
using korvo_test::RunResult;
using korvo_test::SameBits;
using korvo_test::TestSignal;
using korvo_test::WriteAudio;

class RenderCli : public korvo_test::CliTest {
 protected:
  // Renders in into out and returns what the command wrote.
  Audio Render(const fs::path& in, const fs::path& out, const std::vector<std::string>& options) {
    std::vector<std::string> args = {"render", in.string(), out.string()};
    args.insert(args.end(), options.begin(), options.end());
    const RunResult result = Run(args);
    EXPECT_EQ(result.status, 0) << result.err;
    return ReadAudio(out);
  }
};

std::vector<std::string> SetOptions(const std::vector<std::string>& settings) {
  std::vector<std::string> options;
  for (const std::string& s : settings) {
    options.push_back("--set");
    options.push_back(s);
  }
  return options;
}

struct BlockCase {
  int sampleRate;
  int channels;
  std::vector<std::string> settings;
};

TEST_F(RenderCli, BlockSizeDoesNotChangeTheOutput) {
  const BlockCase cases[] = {
      {44100, 1, {}},
      {44100, 2, {"MODEL=F-VIBE", "VOLUME 1=7.5"}},
      {48000, 1, {"MODEL=F-BLACK", "TREBLE=9", "MASTER=10"}},
      {48000, 2, {"MODEL=CUSTOM", "BASS=1.5"}},
      {96000, 1, {"MODEL=M-JTAMP", "VOLUME 2=9.9", "MID=0"}},
      {96000, 2, {"MODEL=F-BLACK", "VOLUME 1=10"}},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.sampleRate) + " Hz, " + std::to_string(c.channels) + " ch");
    const fs::path in = mDir / "in.wav";
    const Audio input = TestSignal(c.sampleRate, c.channels);
    WriteAudio(in, input);
    std::vector<Audio> outputs;
    for (const int block : {512, 1, 64, 4096}) {
      SCOPED_TRACE("block " + std::to_string(block));
      std::vector<std::string> options = SetOptions(c.settings);
      options.insert(options.end(), {"--block", std::to_string(block)});
      const fs::path out = mDir / ("out-" + std::to_string(block) + ".wav");
      outputs.push_back(Render(in, out, options));
      EXPECT_EQ(outputs.back().sampleRate, c.sampleRate);
      EXPECT_EQ(outputs.back().channels, c.channels);
      EXPECT_EQ(outputs.back().samples.size(), input.samples.size());
      EXPECT_TRUE(SameBits(outputs.back().samples, outputs.front().samples));
    }
  }
}

// The command against the framework's render step driven in-process on a KORVO object with the
// same parameter values (set through the parameter object and the hook), rate and block size.
// The model labels map to the switch values 0 to 3.
struct ReferenceCase {
  int sampleRate;
  int channels;
  std::vector<std::string> settings;
  std::vector<std::pair<int, double>> values;  // index, value
};

TEST_F(RenderCli, MatchesTheFrameworkRenderStep) {
  const ReferenceCase cases[] = {
      {44100, 1, {"MODEL=M-JTAMP", "VOLUME 1=7.5"}, {{kModel, 0.0}, {kVolume1, 7.5}}},
      {48000, 2, {"MODEL=F-VIBE", "TREBLE=9.5"}, {{kModel, 1.0}, {kTreble, 9.5}}},
      {96000, 1, {"MODEL=F-BLACK", "MASTER=3"}, {{kModel, 2.0}, {kMaster, 3.0}}},
      {48000,
       2,
       {"MODEL=CUSTOM", "VOLUME 2=1", "BASS=0"},
       {{kModel, 3.0}, {kVolume2, 1.0}, {kBass, 0.0}}},
      {44100, 2, {"MODEL=2", "MID=8.8"}, {{kModel, 2.0}, {kMid, 8.8}}},
      {48000, 2, {"MODEL=M-JTAMP", "TREBLE=1"}, {{kModel, 0.0}, {kTreble, 1.0}}},
      {44100, 1, {"MODEL=F-VIBE", "VOLUME 1=10"}, {{kModel, 1.0}, {kVolume1, 10.0}}},
      {96000, 1, {"MODEL=CUSTOM", "MASTER=8"}, {{kModel, 3.0}, {kMaster, 8.0}}},
  };
  // Each case in blocks within the framework's first block size, just beyond it, and far beyond
  // it (longer than the whole input): the command readies the instance for its block before the
  // render, the step driven here grows at the first block, and the two give the same bits.
  std::vector<std::pair<ReferenceCase, int>> runs;
  for (const ReferenceCase& c : cases)
    for (const int block : {300, 512, 513, 4096, 65536}) runs.emplace_back(c, block);
  for (const auto& [c, block] : runs) {
    SCOPED_TRACE(c.settings.front() + ", " + std::to_string(c.sampleRate) + " Hz, " +
                 std::to_string(c.channels) + " ch, block " + std::to_string(block));
    const fs::path in = mDir / "in.wav";
    const Audio input = TestSignal(c.sampleRate, c.channels);
    WriteAudio(in, input);
    std::vector<std::string> options = SetOptions(c.settings);
    options.insert(options.end(), {"--block", std::to_string(block)});
    const Audio output = Render(in, mDir / "out.wav", options);

    KORVO plug{iplug::CreationInfo{}};
    plug.SetSampleRate(static_cast<double>(static_cast<float>(c.sampleRate)));
    plug.ResetProcessing();
    for (const auto& [index, value] : c.values) {
      plug.ParamAt(index)->Set(value);
      plug.OnParamChange(index);
    }
    const int frames = static_cast<int>(input.samples.size()) / c.channels;
    std::vector<float> expected(input.samples.size());
    std::array<std::vector<float>, 2> inBuf, outBuf;
    for (int start = 0; start < frames; start += block) {
      const int n = std::min(block, frames - start);
      std::array<const float*, 2> ins{};
      std::array<float*, 2> outs{};
      for (int ch = 0; ch < c.channels; ++ch) {
        inBuf[ch].assign(static_cast<size_t>(n), 0.0f);
        outBuf[ch].assign(static_cast<size_t>(n), 0.0f);
        for (int i = 0; i < n; ++i) inBuf[ch][i] = input.samples[(start + i) * c.channels + ch];
        ins[ch] = inBuf[ch].data();
        outs[ch] = outBuf[ch].data();
      }
      plug.ProcessHostBlock(ins.data(), c.channels, outs.data(), c.channels, n, false);
      for (int ch = 0; ch < c.channels; ++ch)
        for (int i = 0; i < n; ++i) expected[(start + i) * c.channels + ch] = outBuf[ch][i];
    }
    EXPECT_TRUE(SameBits(output.samples, expected));
  }
}

// BYPASS=0 passes the input through bit for bit: every sample of every channel in its place, for
// blocks of one frame and for blocks that grow the buffers. A previous OUT is replaced and no
// temporary file is left behind.
TEST_F(RenderCli, BypassPassesTheInputThrough) {
  for (const int channels : {1, 2})
    for (const int block : {1, 4096}) {
      SCOPED_TRACE(std::to_string(channels) + " ch, block " + std::to_string(block));
      const fs::path in = mDir / "in.wav";
      const fs::path out = mDir / "out.wav";
      const Audio input = TestSignal(48000, channels);
      WriteAudio(in, input);
      std::ofstream(out) << "previous contents";
      const Audio output = Render(in, out, {"--set", "BYPASS=0", "--block", std::to_string(block)});
      EXPECT_EQ(output.channels, channels);
      EXPECT_TRUE(SameBits(output.samples, input.samples));
      EXPECT_EQ(Listing(), (std::set<std::string>{"in.wav", "out.wav"}));
    }
}

// IN may be OUT: the render reads the whole input as it was and replaces it by one rename, so a
// reader holding the old file still reads all of it, and nothing else is left beside it.
TEST_F(RenderCli, InAsOutIsReplacedByTheRender) {
  const fs::path in = mDir / "in.wav";
  WriteAudio(in, TestSignal(48000, 2));
  const std::vector<std::string> options = {"--set", "MODEL=F-BLACK", "--block", "100"};
  const Audio expected = Render(in, mDir / "expected.wav", options);
  const std::string original = ReadBytes(in);
  std::ifstream reader(in, std::ios::binary);
  const Audio output = Render(in, in, options);
  EXPECT_TRUE(SameBits(output.samples, expected.samples));
  const std::string kept((std::istreambuf_iterator<char>(reader)),
                         std::istreambuf_iterator<char>());
  EXPECT_TRUE(kept == original);
  EXPECT_EQ(Listing(), (std::set<std::string>{"expected.wav", "in.wav"}));
}

TEST_F(RenderCli, HelpGoesToStdout) {
  for (const auto& args :
       {std::vector<std::string>{"render", "--help"}, std::vector<std::string>{"help", "render"}}) {
    const RunResult result = Run(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("usage: korvo render IN OUT"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("--block N"), std::string::npos);
    EXPECT_EQ(result.err, "");
  }
}

// Each fault ends the command with its status and a message naming it, with the command's own
// usage (not every command's) and a pointer to the help on stderr for a usage error; the existing
// OUT keeps its bytes and nothing else appears beside it.
struct ErrorCase {
  const char* what;
  // "IN", "OUT", "THREE", "TEXT", "DAMAGED", "WINLIB", "DIR" stand for the paths
  std::vector<std::string> args;
  int status;
  std::string message;  // expected within stderr
};

TEST_F(RenderCli, ErrorsLeaveTheOutputUntouched) {
  const ErrorCase cases[] = {
      {"three channels", {"render", "THREE", "OUT"}, 1, "3 channels"},
      {"three channels names the file", {"render", "THREE", "OUT"}, 1, "three.wav"},
      {"missing input", {"render", "DIR/missing.wav", "OUT"}, 1, "missing.wav"},
      {"missing input in the host's words",
       {"render", "DIR/missing.wav", "OUT"},
       1,
       "korvo render: cannot read input '" + (mDir / "missing.wav").string() +
           "': No such file or directory\n"},
      {"input is a directory",
       {"render", "DIR", "OUT"},
       1,
       "korvo render: input '" + mDir.string() + "' is a directory\n"},
      {"not an audio file", {"render", "TEXT", "OUT"}, 1, "text.wav"},
      {"output directory missing", {"render", "IN", "DIR/no-such-dir/out.wav"}, 1, "no-such-dir"},
      {"unknown parameter", {"render", "IN", "OUT", "--set", "GAIN=3"}, 2, "\"GAIN\""},
      {"above range", {"render", "IN", "OUT", "--set", "MASTER=10.5"}, 2, "MASTER takes 0 to 10"},
      {"below range", {"render", "IN", "OUT", "--set", "VOLUME 1=-0.1"}, 2, "VOLUME 1 takes 0"},
      {"not a number", {"render", "IN", "OUT", "--set", "BASS=5x"}, 2, "'5x'"},
      {"not finite", {"render", "IN", "OUT", "--set", "BASS=inf"}, 2, "'inf'"},
      {"not a number at all", {"render", "IN", "OUT", "--set", "MID=nan"}, 2, "'nan'"},
      {"two signs", {"render", "IN", "OUT", "--set", "MID=+-0"}, 2, "'+-0' is not a number"},
      {"empty value", {"render", "IN", "OUT", "--set", "MID="}, 2, "MID takes"},
      {"blank before the value", {"render", "IN", "OUT", "--set", "MID= 5"}, 2, "MID takes"},
      {"model above range", {"render", "IN", "OUT", "--set", "MODEL=4"}, 2, "MODEL takes"},
      {"model not whole", {"render", "IN", "OUT", "--set", "MODEL=1.5"}, 2, "MODEL takes"},
      {"model unknown label", {"render", "IN", "OUT", "--set", "MODEL=F-GREEN"}, 2, "F-GREEN"},
      {"bypass half", {"render", "IN", "OUT", "--set", "BYPASS=0.5"}, 2, "BYPASS takes 0 or 1"},
      {"bypass two", {"render", "IN", "OUT", "--set", "BYPASS=2"}, 2, "BYPASS takes 0 or 1"},
      {"bypass has no labels",
       {"render", "IN", "OUT", "--set", "BYPASS=CUSTOM"},
       2,
       "BYPASS takes"},
      {"setting without value", {"render", "IN", "OUT", "--set", "MASTER"}, 2, "NAME=VALUE"},
      {"--set without argument", {"render", "IN", "OUT", "--set"}, 2, "--set needs a value"},
      {"unknown option", {"render", "IN", "OUT", "--gain", "3"}, 2, "'--gain'"},
      {"block zero", {"render", "IN", "OUT", "--block", "0"}, 2, "--block '0'"},
      {"block not whole", {"render", "IN", "OUT", "--block=64.5"}, 2, "--block '64.5'"},
      {"block text", {"render", "IN", "OUT", "--block", "big"}, 2, "--block 'big'"},
      {"block too large", {"render", "IN", "OUT", "--block", "1048577"}, 2, "--block '1048577'"},
      {"block without argument", {"render", "IN", "OUT", "--block"}, 2, "--block needs a value"},
      {"OUT missing", {"render", "IN"}, 2, "IN and OUT"},
      {"extra argument", {"render", "IN", "OUT", "more"}, 2, "'more'"},
      {"no arguments", {}, 2, "usage"},
      {"unknown command", {"play", "IN", "OUT"}, 2, "'play'"},
      {"state file missing", {"render", "IN", "OUT", "--state-in", "DIR/none.bin"}, 1, "none.bin"},
      {"state file damaged", {"render", "IN", "OUT", "--state-in", "DAMAGED"}, 1, "damaged.bin"},
      {"damaged state is not a saved state",
       {"render", "IN", "OUT", "--state-in", "DAMAGED"},
       1,
       "holds 68 bytes; a state that the plug-in saves holds 76"},
      {"state directory missing",
       {"render", "IN", "OUT", "--state-out", "DIR/no-such-dir/state.bin"},
       1,
       "no-such-dir"},
      {"--state-in without argument", {"render", "IN", "OUT", "--state-in"}, 2, "--state-in needs"},
      {"--state-out empty", {"render", "IN", "OUT", "--state-out="}, 2, "--state-out needs"},
      {"plug-in missing", {"render", "IN", "OUT", "--plugin", "DIR/none.so"}, 1, "none.so"},
      {"plug-in not a library", {"render", "IN", "OUT", "--plugin", "TEXT"}, 1, "text.wav"},
      {"plug-in without the entry points",
       {"render", "IN", "OUT", "--plugin", "WINLIB"},
       1,
       "has no entry point ACFStartup"},
      {"--plugin without argument", {"render", "IN", "OUT", "--plugin"}, 2, "--plugin needs"},
      {"state file is OUT", {"render", "IN", "OUT", "--state-out", "OUT"}, 2, "same file as OUT"},
      {"state file is OUT by another path",
       {"render", "IN", "OUT", "--state-out", "DIR/./out.wav"},
       2,
       "same file as OUT"},
      {"state file is OUT on standard output",
       {"render", "IN", "-", "--state-out", "/dev/stdout"},
       2,
       "same file as OUT"},
      {"state file and OUT both standard output",
       {"render", "IN", "-", "--state-out", "-"},
       2,
       "--state-out '-' is the same file as OUT"},
      {"state file on the standard output that OUT names",
       {"render", "IN", "/dev/stdout", "--state-out", "-"},
       2,
       "--state-out '-' is the same file as OUT"},
      {"state file is IN", {"render", "IN", "OUT", "--state-out", "IN"}, 2, "same file as IN"},
      {"state file is a directory",
       {"render", "IN", "OUT", "--state-out", "DIR"},
       1,
       "cannot write state file '" + mDir.string() + "': Is a directory"},
      {"OUT is a directory", {"render", "IN", "DIR"}, 1, "Is a directory"},
      {"type not written", {"render", "IN", "DIR/out.mp3"}, 2, "does not write '.mp3' files"},
      {"float in FLAC", {"render", "IN", "DIR/out.flac", "--bits", "32"}, 2, "16 or 24-bit"},
      {"bits not offered", {"render", "IN", "OUT", "--bits", "8"}, 2, "--bits '8'"},
      {"bits without argument", {"render", "IN", "OUT", "--bits"}, 2, "--bits needs a value"},
  };
  const fs::path in = mDir / "in.wav";
  const fs::path out = mDir / "out.wav";
  WriteAudio(in, TestSignal(44100, 1));
  Audio three{44100, 3, std::vector<float>(3 * 100, 0.25f)};
  WriteAudio(mDir / "three.wav", three);
  std::ofstream(mDir / "text.wav") << "RIFF? no, just text\n";
  korvo_test::WriteBytes(mDir / "damaged.bin", std::string(68, '\0'));
  const std::string windowsLibrary =
      (fs::path(KORVO_PLUGIN_PATH).parent_path() / "libkorvo_win.so").string();
  const std::string previous = "previous contents of OUT";
  std::ofstream(out) << previous;
  const std::set<std::string> before = Listing();

  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args;
    for (std::string a : c.args) {
      if (a == "IN") a = in.string();
      if (a == "OUT") a = out.string();
      if (a == "THREE") a = (mDir / "three.wav").string();
      if (a == "TEXT") a = (mDir / "text.wav").string();
      if (a == "DAMAGED") a = (mDir / "damaged.bin").string();
      if (a == "WINLIB") a = windowsLibrary;
      if (a == "DIR") a = mDir.string();
      if (a.rfind("DIR/", 0) == 0) a = (mDir / a.substr(4)).string();
      args.push_back(a);
    }
    const RunResult result = Run(args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    if (c.status == 2) {
      const bool render = !c.args.empty() && c.args[0] == "render";
      EXPECT_NE(result.err.find(render ? "usage: korvo render IN OUT" : "usage: korvo COMMAND"),
                std::string::npos)
          << result.err;
      EXPECT_NE(result.err.find("Run 'korvo help"), std::string::npos) << result.err;
      EXPECT_EQ(result.err.find("korvo describe"), std::string::npos) << result.err;
    }
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(ReadBytes(out), previous);
    EXPECT_EQ(Listing(), before);
  }
}

// --state-out saves the state after the render as the raw 76-byte payload; --state-in restores it
// before the render, so that a render from the saved state sounds as the settings did, and --set
// values apply on top of it.
TEST_F(RenderCli, SavedStateGoesOutAndComesBackIn) {
  for (const int channels : {1, 2}) {
    SCOPED_TRACE(std::to_string(channels) + " ch");
    const fs::path in = mDir / "in.wav";
    WriteAudio(in, TestSignal(48000, channels));
    const fs::path state = mDir / "state.bin";
    const Audio set =
        Render(in, mDir / "set.wav",
               {"--set", "MODEL=F-VIBE", "--set", "VOLUME 1=7.5", "--state-out", state.string()});
    const std::string payload = ReadBytes(state);
    ASSERT_EQ(payload.size(), 76u);
    double values[8];
    std::memcpy(values, payload.data() + 12, sizeof values);
    EXPECT_EQ(std::vector<double>(values, values + 8),
              (std::vector<double>{7.5, 4.0, 6.0, 6.0, 4.0, 5.0, 1.0, 1.0}));
    EXPECT_EQ(payload.substr(0, 12), std::string(12, '\0'));

    EXPECT_TRUE(SameBits(Render(in, mDir / "restored.wav", {"--state-in", state.string()}).samples,
                         set.samples));
    EXPECT_TRUE(SameBits(
        Render(in, mDir / "over.wav", {"--state-in", state.string(), "--set", "BASS=1"}).samples,
        Render(in, mDir / "both.wav",
               {"--set", "MODEL=F-VIBE", "--set", "VOLUME 1=7.5", "--set", "BASS=1"})
            .samples));
    // The state in and the state out of one render may be the same file.
    Render(in, mDir / "again.wav", {"--state-in", state.string(), "--state-out", state.string()});
    EXPECT_EQ(ReadBytes(state), payload);
  }
}

// The library is found through --plugin, else KORVO_PLUGIN, else beside the executable.
TEST_F(RenderCli, ThePluginLibraryIsFoundWhereTheUsageSays) {
  const fs::path in = mDir / "in.wav";
  WriteAudio(in, TestSignal(44100, 1));
  const std::string missing = (mDir / "none.so").string();
  const std::map<std::string, std::string> badVariable = {{"KORVO_PLUGIN", missing}};
  const std::vector<std::string> render = {"render", in.string(), (mDir / "out.wav").string()};

  RunResult result = Run(render, badVariable);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "korvo render: cannot load plug-in library '" + missing +
                            "': No such file or directory (the path in the environment variable "
                            "KORVO_PLUGIN)\n");

  std::vector<std::string> withOption = render;
  withOption.insert(withOption.end(), {"--plugin", KORVO_PLUGIN_PATH});
  EXPECT_EQ(Run(withOption, badVariable).status, 0);
  EXPECT_EQ(Run(render, {{"KORVO_PLUGIN", KORVO_PLUGIN_PATH}}).status, 0);
  EXPECT_EQ(Run(render).status, 0);

  result = Run({"render", "--help"});
  EXPECT_NE(result.out.find("KORVO_PLUGIN"), std::string::npos);
  EXPECT_NE(result.out.find("--plugin PATH"), std::string::npos);
}

}  // namespace
