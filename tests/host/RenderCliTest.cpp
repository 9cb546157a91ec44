// The `korvo render` command, run as a process on small generated files: block-size independence,
// agreement with the framework's render step driven in-process, pass-through, and the errors
// (exit status, message, and an output file that stays as it was).
//
// Nothing here depends on the contents of the waveshaper tables: outputs are compared with other
// renders of the same settings or with the input itself.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "plugin/KORVO.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Audio {
  int sampleRate = 0;
  int channels = 0;
  std::vector<float> samples;  // interleaved
};

void WriteAudio(const fs::path& path, const Audio& audio) {
  SF_INFO info{};
  info.samplerate = audio.sampleRate;
  info.channels = audio.channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  const sf_count_t frames = static_cast<sf_count_t>(audio.samples.size()) / audio.channels;
  EXPECT_EQ(sf_writef_float(file, audio.samples.data(), frames), frames);
  sf_close(file);
}

Audio ReadAudio(const fs::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  Audio audio;
  if (!file) {
    ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
    return audio;
  }
  audio.sampleRate = info.samplerate;
  audio.channels = info.channels;
  audio.samples.resize(static_cast<size_t>(info.frames * info.channels));
  EXPECT_EQ(sf_readf_float(file, audio.samples.data(), info.frames), info.frames);
  sf_close(file);
  return audio;
}

// 0.2 s of a plucked-like test signal: decaying partials plus a little noise, a different pitch
// on each channel, peaks near 0.6.
Audio TestSignal(int sampleRate, int channels) {
  Audio audio{sampleRate, channels, {}};
  const int frames = sampleRate / 5;
  uint32_t noise = 12345u;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    for (int c = 0; c < channels; ++c) {
      const double f = c == 0 ? 110.0 : 164.8;
      double x = 0.0;
      for (int k = 1; k <= 6; ++k) x += std::sin(2.0 * M_PI * f * k * t) / k;
      noise = noise * 1664525u + 1013904223u;
      const double n = static_cast<double>(noise >> 8) / 16777216.0 - 0.5;
      audio.samples.push_back(static_cast<float>(0.3 * x * std::exp(-8.0 * t) + 0.02 * n));
    }
  }
  return audio;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

class RenderCli : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "korvo-cli-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    mDir = pattern;
    mScratch = mDir / "scratch";
    fs::create_directory(mScratch);
  }
  void TearDown() override { fs::remove_all(mDir); }

  // Runs the command with the arguments after "korvo"; its stdout and stderr are captured in the
  // scratch directory, away from the files the command works on.
  RunResult Run(const std::vector<std::string>& args) {
    std::vector<std::string> argvText = {KORVO_CLI};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path outPath = mScratch / "stdout";
    const fs::path errPath = mScratch / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    RunResult result;
    const int spawned = posix_spawn(&pid, KORVO_CLI, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      ADD_FAILURE() << "cannot run " << KORVO_CLI << ": " << std::strerror(spawned);
      return result;
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.out = ReadBytes(outPath);
    result.err = ReadBytes(errPath);
    return result;
  }

  // Renders in into out and returns what the command wrote.
  Audio Render(const fs::path& in, const fs::path& out, const std::vector<std::string>& options) {
    std::vector<std::string> args = {"render", in.string(), out.string()};
    args.insert(args.end(), options.begin(), options.end());
    const RunResult result = Run(args);
    EXPECT_EQ(result.status, 0) << result.err;
    return ReadAudio(out);
  }

  // The names in the working directory, scratch excluded.
  std::set<std::string> Listing() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(mDir))
      if (entry.path() != mScratch) names.insert(entry.path().filename().string());
    return names;
  }

  fs::path mDir;
  fs::path mScratch;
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
  };
  constexpr int kBlock = 300;
  for (const ReferenceCase& c : cases) {
    SCOPED_TRACE(c.settings.front() + ", " + std::to_string(c.sampleRate) + " Hz");
    const fs::path in = mDir / "in.wav";
    const Audio input = TestSignal(c.sampleRate, c.channels);
    WriteAudio(in, input);
    std::vector<std::string> options = SetOptions(c.settings);
    options.insert(options.end(), {"--block", std::to_string(kBlock)});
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
    for (int start = 0; start < frames; start += kBlock) {
      const int n = std::min(kBlock, frames - start);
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

TEST_F(RenderCli, HelpGoesToStdout) {
  for (const auto& args :
       {std::vector<std::string>{"render", "--help"}, std::vector<std::string>{"--help"}}) {
    const RunResult result = Run(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("usage: korvo render IN OUT"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("--block N"), std::string::npos);
    EXPECT_EQ(result.err, "");
  }
}

// Each fault ends the command with its status and a message naming it, with the usage on stderr
// for a usage error; the existing OUT keeps its bytes and nothing else appears beside it.
struct ErrorCase {
  const char* what;
  std::vector<std::string> args;  // "IN", "OUT", "THREE", "TEXT", "DIR" stand for the paths
  int status;
  const char* message;  // expected within stderr
};

TEST_F(RenderCli, ErrorsLeaveTheOutputUntouched) {
  const ErrorCase cases[] = {
      {"three channels", {"render", "THREE", "OUT"}, 1, "3 channels"},
      {"three channels names the file", {"render", "THREE", "OUT"}, 1, "three.wav"},
      {"missing input", {"render", "DIR/missing.wav", "OUT"}, 1, "missing.wav"},
      {"not an audio file", {"render", "TEXT", "OUT"}, 1, "text.wav"},
      {"output directory missing", {"render", "IN", "DIR/no-such-dir/out.wav"}, 1, "no-such-dir"},
      {"unknown parameter", {"render", "IN", "OUT", "--set", "GAIN=3"}, 2, "\"GAIN\""},
      {"name is exact", {"render", "IN", "OUT", "--set", "volume 1=3"}, 2, "\"volume 1\""},
      {"above range", {"render", "IN", "OUT", "--set", "MASTER=10.5"}, 2, "MASTER takes 0 to 10"},
      {"below range", {"render", "IN", "OUT", "--set", "VOLUME 1=-0.1"}, 2, "VOLUME 1 takes 0"},
      {"not a number", {"render", "IN", "OUT", "--set", "BASS=5x"}, 2, "'5x'"},
      {"not finite", {"render", "IN", "OUT", "--set", "BASS=inf"}, 2, "'inf'"},
      {"not a number at all", {"render", "IN", "OUT", "--set", "MID=nan"}, 2, "'nan'"},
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
  };
  const fs::path in = mDir / "in.wav";
  const fs::path out = mDir / "out.wav";
  WriteAudio(in, TestSignal(44100, 1));
  Audio three{44100, 3, std::vector<float>(3 * 100, 0.25f)};
  WriteAudio(mDir / "three.wav", three);
  std::ofstream(mDir / "text.wav") << "RIFF? no, just text\n";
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
      if (a.rfind("DIR/", 0) == 0) a = (mDir / a.substr(4)).string();
      args.push_back(a);
    }
    const RunResult result = Run(args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    if (c.status == 2) {
      EXPECT_NE(result.err.find("usage: korvo render"), std::string::npos);
    }
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(ReadBytes(out), previous);
    EXPECT_EQ(Listing(), before);
  }
}

}  // namespace
