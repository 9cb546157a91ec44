// The korvo command started with some of its standard descriptors closed, as `>&-`, `2>&-` and
// `<&-` leave them: no file the command opens takes their place. A command that would write to a
// closed standard output fails and writes nothing anywhere; a closed standard input or error reads
// or takes nothing, and the command runs as usual.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CliFixture.h"

namespace {

namespace fs = std::filesystem;
using korvo_test::ReadBytes;
using korvo_test::RunResult;

class ClosedDescriptors : public korvo_test::CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    mIn = (mDir / "in.wav").string();
    mOut = (mDir / "out.wav").string();
    korvo_test::WriteAudio(mIn, korvo_test::TestSignal(48000, 2));
  }

  std::string mIn;
  std::string mOut;
};

// Each command that prints to standard output, or whose output or state "-" (or /dev/stdout) names
// it, fails before it writes anything: no OUT, no state file, and no spool file for the stream.
// $TMPDIR names no directory, so that a spool would fail with a message of its own rather than
// grow without end into the spool file that took descriptor 1.
TEST_F(ClosedDescriptors, AClosedStandardOutputFailsTheCommandsThatWriteToIt) {
  struct Case {
    std::vector<std::string> args;
    std::set<int> closed;
  };
  const std::string state = (mDir / "state.bin").string();
  const Case cases[] = {
      {{"editor", "-"}, {STDOUT_FILENO}},
      {{"render", mIn, "-"}, {STDIN_FILENO, STDOUT_FILENO}},
      {{"render", mIn, "/dev/stdout"}, {STDOUT_FILENO}},
      {{"render", mIn, mOut, "--state-out", "-"}, {STDOUT_FILENO}},
      {{"render", mIn, mOut, "--state-out", "/dev/stdout"}, {STDOUT_FILENO}},
      {{"describe"}, {STDOUT_FILENO}},
      {{"params"}, {STDOUT_FILENO}},
      {{"version"}, {STDOUT_FILENO}},
      {{"help"}, {STDIN_FILENO, STDOUT_FILENO}},
      {{"render", "--help"}, {STDOUT_FILENO}},
  };
  const std::set<std::string> before = Listing();
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += " " + arg;
    SCOPED_TRACE(line);
    mClosedDescriptors = c.closed;
    const RunResult result = Run(c.args, {{"TMPDIR", (mDir / "nothing").string()}});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "korvo " + c.args.front() + ": standard output is closed\n");
    EXPECT_EQ(Listing(), before);
  }
}

// With standard output open, closed standard error and input change nothing: the render writes
// what it writes with all three open, a standard input "-" reads as empty, and nothing is left
// where it should not be.
TEST_F(ClosedDescriptors, ClosedStandardErrorAndInputLeaveTheCommandAsItIs) {
  const std::vector<std::string> loud = {"--set",       "MODEL=F-BLACK", "--set",
                                         "VOLUME 1=10", "--set",         "MASTER=10"};
  std::vector<std::string> args = {"render", mIn, (mDir / "reference.wav").string()};
  args.insert(args.end(), loud.begin(), loud.end());
  const RunResult reference = Run(args);
  ASSERT_EQ(reference.status, 0) << reference.err;
  ASSERT_NE(reference.err, "");  // a note of the peak, which now goes nowhere
  const std::string expected = ReadBytes(mDir / "reference.wav");

  mClosedDescriptors = {STDIN_FILENO, STDERR_FILENO};
  args[2] = mOut;
  EXPECT_EQ(Run(args).status, 0);
  EXPECT_TRUE(ReadBytes(mOut) == expected);
  args[2] = "-";
  const RunResult toStandardOutput = Run(args);
  EXPECT_EQ(toStandardOutput.status, 0);
  EXPECT_TRUE(toStandardOutput.out == expected);
  EXPECT_EQ(Run({"editor", (mDir / "face.png").string()}).status, 0);
  EXPECT_EQ(Listing(), (std::set<std::string>{"face.png", "in.wav", "out.wav", "reference.wav"}));

  mClosedDescriptors = {STDIN_FILENO};
  const RunResult fromStandardInput = Run({"render", "-", (mDir / "new.wav").string()});
  EXPECT_EQ(fromStandardInput.status, 1);
  EXPECT_NE(fromStandardInput.err.find("cannot read input '-'"), std::string::npos)
      << fromStandardInput.err;
  EXPECT_FALSE(fs::exists(mDir / "new.wav"));
}

}  // namespace
