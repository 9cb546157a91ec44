#pragma once
// What the tests of the korvo command share: a scratch directory per test, running the command
// as a process (with chosen environment variables) and capturing its output, and small audio files.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace korvo_test {

struct Audio {
  int sampleRate = 0;
  int channels = 0;
  std::vector<float> samples;  // interleaved
};

// Writes a WAV file of 32-bit float samples, or of the given libsndfile format (type and subtype).
void WriteAudio(const std::filesystem::path& path, const Audio& audio, int format = 0);
Audio ReadAudio(const std::filesystem::path& path);

// 0.2 s of a plucked-like test signal: decaying partials plus a little noise, a different pitch
// on each channel, peaks near 0.6.
Audio TestSignal(int sampleRate, int channels);

bool SameBits(const std::vector<float>& a, const std::vector<float>& b);
std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the command with the arguments after "korvo"; its stdout and stderr are captured in the
  // scratch directory, away from the files the command works on. `environment` sets variables
  // (an empty value removes the variable) on top of the test's environment, in which
  // KORVO_PLUGIN is not set.
  RunResult Run(const std::vector<std::string>& args,
                const std::map<std::string, std::string>& environment = {});

  // The names in the working directory, scratch excluded.
  std::set<std::string> Listing() const;

  std::filesystem::path mDir;
  std::filesystem::path mScratch;
  // Where Run starts the command; the test's own working directory when empty.
  std::filesystem::path mWorkingDir;
  // Where Run sends the command's standard output; the scratch file "stdout" (read back into
  // RunResult::out) when empty.
  std::filesystem::path mStandardOutput;
  // The standard descriptors (0 to 2) that Run leaves closed in the command; a closed standard
  // output or error is read back as empty.
  std::set<int> mClosedDescriptors;
  // Where Run takes the command's standard input from; the test's own when empty.
  std::filesystem::path mStandardInput;
};

}  // namespace korvo_test
