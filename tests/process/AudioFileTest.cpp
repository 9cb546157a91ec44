// The audio files of `korvo render` at the level of the file unit: the writer's completion of a
// float WAV header, whose failing reads and writes fail the output.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "AudioFile.h"
#include "CommandError.h"

namespace {

namespace fs = std::filesystem;

class AudioFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "korvo-audio-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    mDir = pattern;
  }
  void TearDown() override { fs::remove_all(mDir); }

  fs::path mDir;
};

// Makes every later call of the system call `number` in this process fail with EIO.
bool FailSystemCall(long number) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(number), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The header of a float WAV file is completed after libsndfile has closed the file, by a read and
// a write of its own by position (libsndfile writes sequentially); when either fails, so does the
// output, with the system's reason. The writer runs in a child process, whose call fails by a
// seccomp filter, and reports what Finish threw through a pipe.
TEST_F(AudioFile, AFailingHeaderCompletionFailsTheOutput) {
  const fs::path out = mDir / "out.wav";
  for (const long call : {long{SYS_pread64}, long{SYS_pwrite64}}) {
    SCOPED_TRACE(call == SYS_pread64 ? "pread" : "pwrite");
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(report[0]);
      std::string message = "finished";
      try {
        korvo_host::AudioWriter writer(out.string(), korvo_host::ChooseOutputType(out.string(), 0),
                                       48000, 1);
        const std::vector<float> samples(4800, 0.25f);
        writer.Write(samples.data(), 4800);
        if (!FailSystemCall(call)) _exit(2);
        writer.Finish();
      } catch (const korvo_host::CommandError& error) {
        message = error.what();
      }
      (void)!write(report[1], message.data(), message.size());
      _exit(0);
    }
    close(report[1]);
    std::string message;
    char buffer[256];
    for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;)
      message.append(buffer, static_cast<size_t>(got));
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "this process may not install a seccomp filter";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(message, "cannot write output '" + out.string() + "': Input/output error");
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace
