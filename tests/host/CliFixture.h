#pragma once
// What the tests of the korvo command share: a scratch directory per test, running the command
// as a process (with chosen environment variables) and capturing its output, and small audio files.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// AddressSanitizer and ThreadSanitizer reserve terabytes of address space when a process starts
// and read /proc, so a process under any address-space limit that means something here, or without
// /proc, cannot even start.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KORVO_TEST_RESERVES_ADDRESS_SPACE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KORVO_TEST_RESERVES_ADDRESS_SPACE 1
#endif
#endif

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

  // The smallest address-space limit, to the MiB, under which the command with these arguments
  // succeeds (exit status 0); 0 when it fails even under 1 GiB. What the tries write stays as the
  // last one left it.
  rlim_t SmallestAddressSpace(const std::vector<std::string>& args);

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
  // Runs in the command's process once its descriptors and working directory are set, just before
  // the command starts; when it answers false the process ends with kChildSetupFailed instead.
  std::function<bool()> mChildSetup;
  // The address-space limit (RLIMIT_AS) Run starts the command under; none when 0.
  rlim_t mAddressSpaceLimit = 0;
  // The path Run starts the command by (relative to the working directory); KORVO_CLI when empty.
  std::filesystem::path mCommand;
  // Whether Run starts the command through an open descriptor of KORVO_CLI (fexecve), so that the
  // path it was started by is /dev/fd/N.
  bool mCommandByDescriptor = false;

  static constexpr int kChildSetupFailed = 125;
};

}  // namespace korvo_test
