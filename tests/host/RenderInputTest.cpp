// What `korvo render` says of odd inputs, run as a process: a stream whose header gives no frames,
// a cut Ogg Vorbis or Opus file (whose length libsndfile does not know), and an RF64 file whose
// ds64 chunk claims more than the file holds. (A WAV file beyond 4 GiB is read to its end; that is
// shown at the reader, tests/process/AudioFileTest.cpp: rendering 4 GiB costs a minute.)

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CliFixture.h"

namespace {

namespace fs = std::filesystem;
using korvo_test::Audio;
using korvo_test::ReadAudio;
using korvo_test::ReadBytes;
using korvo_test::RunResult;
using korvo_test::SameBits;
using korvo_test::WriteAudio;
using korvo_test::WriteBytes;

const std::vector<std::string> kBypass = {"--set", "BYPASS=0"};

// The bytes with the little-endian field of `count` bytes at `at` set to `value`.
std::string WithField(std::string bytes, size_t at, uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
  return bytes;
}

// The samples libsndfile reads of the file, to its end whatever length its header gives.
std::vector<float> Decode(const fs::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
  std::vector<float> samples;
  if (!file) return samples;
  std::vector<float> block(static_cast<size_t>(1024 * info.channels));
  for (sf_count_t got; (got = sf_readf_float(file, block.data(), 1024)) > 0;)
    samples.insert(samples.end(), block.begin(), block.begin() + got * info.channels);
  sf_close(file);
  return samples;
}

class RenderInput : public korvo_test::CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    mIn = mDir / "in.wav";
    mOut = mDir / "out.wav";
  }

  RunResult Render(const std::string& in) {
    std::vector<std::string> args = {"render", in, mOut.string()};
    args.insert(args.end(), kBypass.begin(), kBypass.end());
    return Run(args);
  }

  std::string Warning(const std::string& text) const {
    return "korvo render: warning: input '" + mIn.string() + "' " + text + "\n";
  }

  fs::path mIn;
  fs::path mOut;
};

// A stream is read only as far as its header claims, so a WAV header whose data chunk gives a size
// of 0 renders nothing, as IN through a FIFO and as standard input; the command says so.
TEST_F(RenderInput, AStreamWhoseHeaderGivesNoFramesIsReported) {
  WriteAudio(fs::path(mDir / "whole.wav"), Audio{48000, 1, std::vector<float>(4800, 0.25f)});
  const std::string whole = ReadBytes(mDir / "whole.wav");
  const std::string noSize = WithField(whole, whole.find("data") + 4, 0, 4);
  const fs::path fifo = mDir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  for (const bool standardInput : {false, true}) {
    SCOPED_TRACE(standardInput ? "standard input" : "IN");
    std::thread writer([&] {
      const int fd = open(fifo.c_str(), O_WRONLY);
      if (fd < 0) return;
      (void)!write(fd, noSize.data(), noSize.size());
      close(fd);
    });
    mStandardInput = standardInput ? fifo : fs::path();
    const RunResult result = Render(standardInput ? "-" : fifo.string());
    // A command that never opened the FIFO leaves the writer waiting for a reader.
    const int release = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    if (release >= 0) close(release);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "korvo render: warning: input '" + (standardInput ? "-" : fifo.string()) +
                              "' is a stream whose header gives no frames; none are rendered\n");
    EXPECT_EQ(ReadAudio(mOut).samples.size(), 0u);
  }
}

// A cut Ogg Vorbis or Opus file has no length that libsndfile knows (it gives SF_COUNT_MAX): the
// render gives the frames it decodes, bit for bit, and claims nothing of the length.
TEST_F(RenderInput, ACutOggFileMakesNoClaimOfItsLength) {
  Audio take{48000, 2, {}};
  for (int i = 0; i < 48000 * 2; ++i)
    take.samples.push_back(0.3f * static_cast<float>((i * 7919) % 1000) / 1000.0f);
  for (const int subtype : {SF_FORMAT_VORBIS, SF_FORMAT_OPUS}) {
    SCOPED_TRACE(subtype == SF_FORMAT_VORBIS ? "Vorbis" : "Opus");
    mIn = mDir / "in.ogg";
    WriteAudio(mIn, take, SF_FORMAT_OGG | subtype);
    const std::string whole = ReadBytes(mIn);
    WriteBytes(mIn, whole.substr(0, whole.size() * 3 / 4));
    const std::vector<float> decoded = Decode(mIn);
    ASSERT_FALSE(decoded.empty());

    const RunResult result = Render(mIn.string());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(SameBits(ReadAudio(mOut).samples, decoded));
  }
}

// An RF64 file whose ds64 chunk claims more samples than the file holds, whether the claim grew or
// the file was cut, renders what is there with the warning a WAV file gets; one whose claim is
// true renders without a word.
TEST_F(RenderInput, AnRF64FileCutShortRendersWhatIsThereWithAWarning) {
  constexpr int kFrames = 4800;
  WriteAudio(mIn, Audio{48000, 2, std::vector<float>(2 * kFrames, 0.25f)},
             SF_FORMAT_RF64 | SF_FORMAT_PCM_16);
  const std::string whole = ReadBytes(mIn);
  ASSERT_EQ(whole.substr(0, 4), "RF64");
  const size_t ds64 = whole.find("ds64");
  ASSERT_NE(ds64, std::string::npos);
  const size_t dataSizeAt = ds64 + 8 + 8;  // after the chunk's header and the RIFF size
  const struct {
    const char* what;
    std::string bytes;
    int held;
    std::string warning;
  } cases[] = {
      {"whole", whole, kFrames, ""},
      {"a claim of three times the samples", WithField(whole, dataSizeAt, 3 * kFrames * 4, 8),
       kFrames, Warning("is cut short: its data chunk claims 14400 frames, the file holds 4800")},
      {"cut", whole.substr(0, whole.size() - 4 * 1000), kFrames - 1000,
       Warning("is cut short: its data chunk claims 4800 frames, the file holds 3800")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(mIn, c.bytes);
    const RunResult result = Render(mIn.string());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, c.warning);
    EXPECT_EQ(ReadAudio(mOut).samples, std::vector<float>(2 * c.held, 0.25f));
  }
}

}  // namespace
