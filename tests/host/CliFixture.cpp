/*
 * Shared helpers for the korvo command tests: audio files through libsndfile, a repeatable test
 * signal, whole-file byte I/O, and a fixture that runs the command as a child process. SetUp makes
 * a fresh directory per test with a scratch subdirectory, and TearDown removes all of it. Run
 * forks, points the child's standard output and error at files (in scratch by default), applies
 * the fixture's fields, executes the command, waits, then reads the captured files back.
 * SmallestAddressSpace repeats Run under changing address-space limits in a binary search.
 */
#include "CliFixture.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

// The POSIX process environment, which Run copies into the child's.
extern char** environ;

namespace korvo_test {

namespace fs = std::filesystem;

void WriteAudio(const fs::path& path, const Audio& audio, int format) {
  SF_INFO info{};
  info.samplerate = audio.sampleRate;
  info.channels = audio.channels;
  // A format of 0 selects a WAV file of 32-bit float samples.
  info.format = format != 0 ? format : SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  // ASSERT_NE returns from this function on failure, so nothing is written when the open fails.
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  // Integer division drops any partial frame; for example, 19200 samples over 2 channels give 9600
  // frames.
  const sf_count_t frames = static_cast<sf_count_t>(audio.samples.size()) / audio.channels;
  EXPECT_EQ(sf_writef_float(file, audio.samples.data(), frames), frames);
  sf_close(file);
}

Audio ReadAudio(const fs::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  Audio audio;
  // On a failed open, the test is marked failed and an empty Audio with rate and channels of 0 is
  // returned.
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

Audio TestSignal(int sampleRate, int channels) {
  Audio audio{sampleRate, channels, {}};
  // One fifth of the rate gives 0.2 s; at 48000 Hz that is 9600 frames.
  const int frames = sampleRate / 5;
  // The fixed seed yields the same noise on every call, so signals can be compared bit for bit.
  uint32_t noise = 12345u;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    for (int c = 0; c < channels; ++c) {
      const double f = c == 0 ? 110.0 : 164.8;
      double x = 0.0;
      for (int k = 1; k <= 6; ++k) x += std::sin(2.0 * M_PI * f * k * t) / k;
      noise = noise * 1664525u + 1013904223u;
      // The top 24 bits divided by 2^24 fall in [0, 1), and the shift by 0.5 centres that on zero.
      const double n = static_cast<double>(noise >> 8) / 16777216.0 - 0.5;
      audio.samples.push_back(static_cast<float>(0.3 * x * std::exp(-8.0 * t) + 0.02 * n));
    }
  }
  return audio;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  // Comparing bytes means +0 and -0 differ, and identical NaNs match.
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void CliTest::SetUp() {
  std::string pattern = (fs::path(::testing::TempDir()) / "korvo-cli-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, which is why the string's mutable buffer is passed.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  mDir = pattern;
  mScratch = mDir / "scratch";
  fs::create_directory(mScratch);
}

void CliTest::TearDown() {
  fs::remove_all(mDir);
}

RunResult CliTest::Run(const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& environment) {
  // argv[0] is always KORVO_CLI, even when mCommand selects another path to execute.
  std::vector<std::string> argvText = {KORVO_CLI};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::map<std::string, std::string> variables;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    const size_t equals = entry.find('=');
    if (equals != std::string::npos) variables[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  // The variable is dropped before the overrides apply, so a test can still set it. An empty value
  // removes a variable, so none can be set to empty.
  variables.erase("KORVO_PLUGIN");
  for (const auto& [name, value] : environment) {
    if (value.empty())
      variables.erase(name);
    else
      variables[name] = value;
  }
  std::vector<std::string> envText;
  for (const auto& [name, value] : variables) envText.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);

  const fs::path outPath = mStandardOutput.empty() ? mScratch / "stdout" : mStandardOutput;
  const fs::path errPath = mScratch / "stderr";
  const std::string command = mCommand.empty() ? std::string(KORVO_CLI) : mCommand.string();
  RunResult result;
  const pid_t pid = fork();
  // Any setup failure in the child exits with kChildSetupFailed, so the test sees 125 rather than
  // a status from the command.
  if (pid == 0) {
    const auto openAt = [](int descriptor, const fs::path& path, int flags) {
      const int opened = open(path.c_str(), flags, 0644);
      if (opened < 0 || dup2(opened, descriptor) < 0) _exit(kChildSetupFailed);
      // When open already returned the target descriptor because it was closed, there is no
      // duplicate to close.
      if (opened != descriptor) close(opened);
    };
    openAt(STDOUT_FILENO, outPath, O_WRONLY | O_CREAT | O_TRUNC);
    openAt(STDERR_FILENO, errPath, O_WRONLY | O_CREAT | O_TRUNC);
    if (!mStandardInput.empty()) openAt(STDIN_FILENO, mStandardInput, O_RDONLY);
    if (!mWorkingDir.empty() && chdir(mWorkingDir.c_str()) != 0) _exit(kChildSetupFailed);
    // Descriptors are closed after the redirections, so a closed descriptor stays closed even
    // though openAt just opened it.
    for (const int descriptor : mClosedDescriptors) close(descriptor);
    const rlimit addressSpace{mAddressSpaceLimit, mAddressSpaceLimit};
    if (mAddressSpaceLimit > 0 && setrlimit(RLIMIT_AS, &addressSpace) != 0)
      _exit(kChildSetupFailed);
    if (mChildSetup && !mChildSetup()) _exit(kChildSetupFailed);
    if (mCommandByDescriptor) {
      const int executable = open(KORVO_CLI, O_RDONLY | O_CLOEXEC);
      if (executable >= 0) fexecve(executable, argv.data(), envp.data());
    } else {
      execve(command.c_str(), argv.data(), envp.data());
    }
    _exit(127);
  }
  if (pid < 0) {
    ADD_FAILURE() << "cannot run " << command << ": " << std::strerror(errno);
    return result;
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  // A child ended by a signal reports -1.
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  if (mStandardOutput.empty() && !mClosedDescriptors.count(STDOUT_FILENO))
    result.out = ReadBytes(outPath);
  if (!mClosedDescriptors.count(STDERR_FILENO)) result.err = ReadBytes(errPath);
  return result;
}

rlim_t CliTest::SmallestAddressSpace(const std::vector<std::string>& args) {
  constexpr rlim_t kMiB = 1024 * 1024;
  const rlim_t before = mAddressSpaceLimit;
  const auto succeeds = [&](rlim_t limit) {
    mAddressSpaceLimit = limit;
    const bool succeeded = Run(args).status == 0;
    // The previous limit is restored after each try, so later Runs are unaffected.
    mAddressSpaceLimit = before;
    return succeeded;
  };
  rlim_t fails = kMiB;
  rlim_t works = 1024 * kMiB;
  if (!succeeds(works)) return 0;
  // The search halves the gap until it is at most 1 MiB; for example, the first try is at 512.5
  // MiB.
  while (works - fails > kMiB) {
    const rlim_t middle = fails + (works - fails) / 2;
    (succeeds(middle) ? works : fails) = middle;
  }
  return works;
}

std::set<std::string> CliTest::Listing() const {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(mDir))
    if (entry.path() != mScratch) names.insert(entry.path().filename().string());
  return names;
}

}  // namespace korvo_test
