// `korvo describe` and `korvo params`, run as processes on the build's plug-in library: the whole
// description as the host received it, the host parameters with the plug-in's display texts,
// state and settings applied before the listing, and the errors.

#include <gtest/gtest.h>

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
      {"params with a missing state", {"params", "--state-in", "DIR/none.bin"}, 1, "none.bin"},
      {"params with a damaged state", {"params", "--state-in", "DAMAGED"}, 1, "rejected"},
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
    EXPECT_NE(result.err.find("korvo " + c.args[0] + ": "), std::string::npos) << result.err;
    if (c.status == 2) {
      EXPECT_NE(result.err.find("usage: korvo render"), std::string::npos);
    }
    EXPECT_EQ(result.out, "");
  }
}

TEST_F(InfoCli, EachCommandHasItsHelp) {
  for (const char* command : {"describe", "params"}) {
    SCOPED_TRACE(command);
    const RunResult result = Run({command, "--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind(std::string("usage: korvo ") + command, 0), 0u) << result.out;
    EXPECT_NE(result.out.find("KORVO_PLUGIN"), std::string::npos);
    EXPECT_EQ(result.err, "");
  }
}

}  // namespace
