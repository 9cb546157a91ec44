// `korvo describe`, `korvo params`, `korvo version` and `korvo help`, run as processes on the
// build's plug-in library: the whole description as the host received it, the host parameters
// with the plug-in's display texts, state and settings applied before the listing, the name and
// version, the help texts, and the errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CliFixture.h"

namespace {

using korvo_test::RunResult;

class InfoCli : public korvo_test::CliTest {};

// Everything the registration hands over: one effect named "KORVO" in one package, category 64,
// the mono algorithm and then the stereo one (type identifiers IEF1/IEA1 and IEF2/IEA2, stem
// formats 0x00000001 and 0x00010002, no auxiliary stem, no MIDI node but the transport node,
// properties 60 = 1, 56 = 0, 11 = Qmsh, 12 = KRV1), create procedures 0 and 1, the effect
// registered under its identifier, maker "Quillmarsh", version 0x00010000, success, and not one
// assertion report or trace.
constexpr const char* kDescription = R"(registration: AAX_SUCCESS (0), plug-in definition received
package names: "KORVO"
maker name: "Quillmarsh"
package version: 0x00010000
effect 0: registered as "com.quillmarsh.aax.KORVO"
  names: "KORVO"
  categories: 64
  create procedures: 0, 1
  algorithm 0:
    fields:
      0: audio in
      1: audio out
      2: audio buffer length
      3: sample rate
      4 to 6: reserved
      7: MIDI node, transport, "Transport", mask 0x0000FFFF
      8 to 22: reserved
      23: private data, 8 bytes
      24: reserved
      25: data-in port, 8 bytes
    auxiliary output stems: none
    render procedure: native
      host properties:
        306 = 1 (0x00000001)
        51 = 1 (0x00000001)
        52 = 1 (0x00000001)
        60 = 1 (0x00000001)
        11 = 'Qmsh'
        12 = 'KRV1'
        13 = 'IEF1'
        14 = 'IEA1'
        56 = 0 (0x00000000)
        300 = 1 (0x00000001)
  algorithm 1:
    fields:
      0: audio in
      1: audio out
      2: audio buffer length
      3: sample rate
      4 to 6: reserved
      7: MIDI node, transport, "Transport", mask 0x0000FFFF
      8 to 22: reserved
      23: private data, 8 bytes
      24: reserved
      25: data-in port, 8 bytes
    auxiliary output stems: none
    render procedure: native
      host properties:
        306 = 1 (0x00000001)
        51 = 65538 (0x00010002)
        52 = 65538 (0x00010002)
        60 = 1 (0x00000001)
        11 = 'Qmsh'
        12 = 'KRV1'
        13 = 'IEF2'
        14 = 'IEA2'
        56 = 0 (0x00000000)
        300 = 1 (0x00000001)
assertion reports: none
traces: none
)";

TEST_F(InfoCli, DescribeShowsTheWholeDescriptionAndNoAssertionReport) {
  const RunResult result = Run({"describe"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, kDescription);
  EXPECT_EQ(result.err, "");
}

// The defaults: the knobs with their power-curve (VOLUME 1 and 2) or linear positions and one
// decimal, the switches as whole numbers, and the host's "Master Bypass" under the empty
// identifier.
constexpr const char* kParams =
    R"("1" "VOLUME 1": range "0.0" to "10.0", default 0.44721359549995793 "2.0", value 0.44721359549995793 "2.0"
"2" "VOLUME 2": range "0.0" to "10.0", default 0.63245553203367588 "4.0", value 0.63245553203367588 "4.0"
"3" "MASTER": range "0.0" to "10.0", default 0.59999999999999998 "6.0", value 0.59999999999999998 "6.0"
"4" "BASS": range "0.0" to "10.0", default 0.59999999999999998 "6.0", value 0.59999999999999998 "6.0"
"5" "MID": range "0.0" to "10.0", default 0.40000000000000002 "4.0", value 0.40000000000000002 "4.0"
"6" "TREBLE": range "0.0" to "10.0", default 0.5 "5.0", value 0.5 "5.0"
"7" "MODEL": range "0" to "3", default 0 "0", value 0 "0"
"8" "BYPASS": range "0" to "1", default 1 "1", value 1 "1"
"" "Master Bypass": range "bypass" to "on", default 0 "bypass", value 0 "bypass"
)";

TEST_F(InfoCli, ParamsListsEveryHostParameterWithItsDisplayTexts) {
  const RunResult result = Run({"params"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, kParams);
  EXPECT_EQ(result.err, "");
}

// The line of one host parameter.
std::string Line(const std::string& listing, const std::string& id) {
  const size_t start = listing.find("\"" + id + "\" ");
  if (start == std::string::npos) return "";
  return listing.substr(start, listing.find('\n', start) - start);
}

TEST_F(InfoCli, ParamsShowsTheStateAndSettingsItWasGiven) {
  // A state with MASTER 2.5 and MODEL 3; then --set changes MASTER again and BASS.
  std::string payload(76, '\0');
  const double values[8] = {2.0, 4.0, 2.5, 6.0, 4.0, 5.0, 3.0, 1.0};
  std::memcpy(payload.data() + 12, values, sizeof values);
  const std::string state = (mDir / "state.bin").string();
  korvo_test::WriteBytes(state, payload);

  RunResult result = Run({"params", "--state-in", state});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Line(result.out, "3"),
            "\"3\" \"MASTER\": range \"0.0\" to \"10.0\", default "
            "0.59999999999999998 \"6.0\", value 0.25 \"2.5\"");
  EXPECT_EQ(Line(result.out, "7"),
            "\"7\" \"MODEL\": range \"0\" to \"3\", default 0 \"0\", "
            "value 1 \"3\"");

  result = Run({"params", "--state-in", state, "--set", "MASTER=10", "--set", "BASS=1.5"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(Line(result.out, "3").find("value 1 \"10.0\""), std::string::npos) << result.out;
  EXPECT_NE(Line(result.out, "4").find("value 0.14999999999999999 \"1.5\""), std::string::npos)
      << result.out;
  EXPECT_NE(Line(result.out, "7").find("value 1 \"3\""), std::string::npos) << result.out;
}

struct ErrorCase {
  const char* what;
  std::vector<std::string> args;  // "DAMAGED", "DIR" stand for the paths
  int status;
  const char* message;  // expected within stderr
};

TEST_F(InfoCli, ErrorsNameWhatIsAtFault) {
  const ErrorCase cases[] = {
      {"describe takes no file", {"describe", "extra"}, 2, "unexpected argument 'extra'"},
      {"describe takes no --set", {"describe", "--set", "BASS=1"}, 2, "unknown option '--set'"},
      {"describe without the library", {"describe", "--plugin", "DIR/none.so"}, 1, "none.so"},
      {"params takes no file", {"params", "in.wav"}, 2, "unexpected argument 'in.wav'"},
      {"params takes no --state-out", {"params", "--state-out", "x"}, 2, "'--state-out'"},
      {"params takes no --block", {"params", "--block=64"}, 2, "'--block=64'"},
      {"params with an unknown parameter", {"params", "--set", "GAIN=1"}, 2, "\"GAIN\""},
      {"params with a value out of range", {"params", "--set", "MODEL=4"}, 2, "MODEL takes"},
      {"a value beyond what a double holds",
       {"params", "--set", "MID=1e400"},
       2,
       "'1e400' is out of range; MID takes"},
      {"an unknown label in any case", {"params", "--set", "model=f-green"}, 2, "'f-green'"},
      {"an unknown name in any case", {"params", "--set", "volume 3=1"}, 2, "\"volume 3\""},
      {"version takes no file", {"version", "extra"}, 2, "unexpected argument 'extra'"},
      {"version takes no --set", {"--version", "--set", "BASS=1"}, 2, "unknown option '--set'"},
      {"version without the library", {"version", "--plugin", "DIR/none.so"}, 1, "none.so"},
      {"help of an unknown command", {"help", "play"}, 2, "unknown command 'play'"},
      {"help of two commands", {"help", "render", "params"}, 2, "unexpected argument 'params'"},
      {"params with a missing state", {"params", "--state-in", "DIR/none.bin"}, 1, "none.bin"},
      {"params with a damaged state", {"params", "--state-in", "DAMAGED"}, 1, "holds 12 bytes"},
      {"params without the library", {"params", "--plugin", "DIR/none.so"}, 1, "none.so"},
  };
  korvo_test::WriteBytes(mDir / "damaged.bin", std::string(12, '\1'));
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args;
    for (std::string a : c.args) {
      if (a == "DAMAGED") a = (mDir / "damaged.bin").string();
      if (a.rfind("DIR/", 0) == 0) a = (mDir / a.substr(4)).string();
      args.push_back(a);
    }
    const RunResult result = Run(args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    const std::string command = c.args[0] == "--version" ? "version" : c.args[0];
    EXPECT_NE(result.err.find("korvo " + command + ": "), std::string::npos) << result.err;
    // A usage error shows the command's own usage and where the help is, not every command's.
    if (c.status == 2) {
      EXPECT_NE(result.err.find("\nusage: korvo " + command), std::string::npos) << result.err;
      EXPECT_NE(result.err.find("Run 'korvo help"), std::string::npos) << result.err;
      EXPECT_EQ(result.err.find("korvo render IN OUT"), std::string::npos) << result.err;
    }
    EXPECT_EQ(result.out, "");
  }
}

// Parameter names and model labels are the plug-in's texts whatever their case.
TEST_F(InfoCli, NamesAndLabelsMatchWhateverTheirCase) {
  const struct {
    const char* setting;
    const char* id;
    const char* value;  // the end of the parameter's line
  } cases[] = {
      {"volume 1=7.5", "1", "\"7.5\""},     {"Volume 2=3", "2", "\"3.0\""},
      {"master=0", "3", "value 0 \"0.0\""}, {"model=f-black", "7", "\"2\""},
      {"MoDeL=cUsToM", "7", "\"3\""},       {"Model=F-Vibe", "7", "\"1\""},
      {"bypass=0", "8", "value 0 \"0\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    const RunResult result = Run({"params", "--set", c.setting});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string line = Line(result.out, c.id);
    EXPECT_EQ(line.substr(line.size() - std::min(line.size(), std::strlen(c.value))), c.value)
        << line;
  }
}

// A value that rounds to zero as a double (5e-400 lies below half the smallest subnormal) is zero,
// which every knob's range holds; its sign stays, as a double's does.
TEST_F(InfoCli, AValueThatRoundsToZeroIsZero) {
  for (const char* setting : {"VOLUME 1=5e-400", "bass=-5e-400", "MID=+1e-99999"}) {
    SCOPED_TRACE(setting);
    const RunResult result = Run({"params", "--set", setting});
    EXPECT_EQ(result.status, 0) << result.err;
  }
  EXPECT_NE(Line(Run({"params", "--set", "VOLUME 1=5e-400"}).out, "1").find("value 0 \"0.0\""),
            std::string::npos);
}

// The name and version are the ones the plug-in describes (its package name and version number
// 0x00010000), with or without the dashes.
TEST_F(InfoCli, VersionPrintsTheNameAndVersionThePlugInDescribes) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--version"}, std::vector<std::string>{"version"},
        std::vector<std::string>{"version", "--plugin", KORVO_PLUGIN_PATH}}) {
    SCOPED_TRACE(args.front());
    const RunResult result = Run(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "KORVO 1.0.0\n");
    EXPECT_EQ(result.err, "");
  }
}

// help, --help and -h give the overview of every command; help COMMAND gives the command's own.
TEST_F(InfoCli, HelpGivesTheOverviewOrACommandsOwn) {
  for (const char* overview : {"help", "--help", "-h"}) {
    SCOPED_TRACE(overview);
    const RunResult result = Run({overview});
    EXPECT_EQ(result.status, 0);
    for (const char* line :
         {"korvo render IN OUT", "korvo describe", "korvo params", "korvo editor OUT.png",
          "korvo version", "korvo help [COMMAND]", "KORVO_PLUGIN", "Exit status"})
      EXPECT_NE(result.out.find(line), std::string::npos) << line;
    // Not render's own help.
    EXPECT_EQ(result.out.find("host block size"), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
  }
  // A command's help is its own: the overview is the one text that lists every command.
  const std::vector<std::string> commands = {"render", "describe", "params",
                                             "editor", "version",  "help"};
  std::vector<std::string> usageLines;
  for (const std::string& command : commands) {
    const std::string help = Run({"help", command}).out;
    usageLines.push_back(help.substr(0, help.find('\n')).substr(std::string("usage: ").size()));
  }
  for (size_t i = 0; i < commands.size(); ++i) {
    const std::string& command = commands[i];
    SCOPED_TRACE(command);
    const RunResult help = Run({"help", command});
    EXPECT_EQ(help.status, 0);
    if (command != "help") EXPECT_EQ(help.out, Run({command, "--help"}).out);
    EXPECT_EQ(help.out.rfind("usage: korvo " + command, 0), 0u) << help.out;
    for (size_t other = 0; other < commands.size(); ++other)
      if (other != i) EXPECT_EQ(help.out.find(usageLines[other]), std::string::npos) << help.out;
  }
  // The --set help takes the model labels from the table that --set reads.
  EXPECT_NE(Run({"help", "params"}).out.find("M-JTAMP, F-VIBE, F-BLACK, CUSTOM"),
            std::string::npos);
}

TEST_F(InfoCli, EachCommandHasItsHelp) {
  for (const char* command : {"describe", "params", "version"}) {
    SCOPED_TRACE(command);
    const RunResult result = Run({command, "--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind(std::string("usage: korvo ") + command, 0), 0u) << result.out;
    EXPECT_NE(result.out.find("KORVO_PLUGIN"), std::string::npos);
    EXPECT_EQ(result.err, "");
  }
}

// What a command prints reaches standard output, or the command fails and says so: a full device
// under it is a failure (exit status 1), not a silent success.
TEST_F(InfoCli, AStandardOutputThatTakesNothingFailsTheCommand) {
  mStandardOutput = "/dev/full";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"describe"}, std::vector<std::string>{"params"},
        std::vector<std::string>{"version"}, std::vector<std::string>{"help"},
        std::vector<std::string>{"help", "render"}, std::vector<std::string>{"params", "--help"}}) {
    SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args[1] : ""));
    const RunResult result = Run(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "korvo " + args.front() +
                              ": cannot write standard output: No space left on device\n");
  }
}

}  // namespace
