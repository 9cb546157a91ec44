// `korvo editor`, run as a process on the build's plug-in library: the picture of the editor at
// the defaults and with settings, its size at each draw and screen scale, standard output, and
// the errors.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "editor/ExpectedFace.h"

namespace {

using korvo_test::RunResult;

class EditorCli : public korvo_test::CliTest {
 protected:
  struct Png {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
  };

  std::string At(const std::string& name) const { return (mDir / name).string(); }

  Png Read(const std::string& name) {
    const std::string bytes = korvo_test::ReadBytes(mDir / name);
    Png png;
    int channels = 0;
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &png.width, &png.height,
                                          &channels, 4);
    if (data) {
      png.rgba.assign(data, data + static_cast<size_t>(png.width) * png.height * 4);
      stbi_image_free(data);
    }
    return png;
  }
};

TEST_F(EditorCli, AtTheDefaultsEachControlShowsItsDefault) {
  const RunResult result = Run({"editor", At("face.png")});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  const Png png = Read("face.png");
  ASSERT_EQ(png.width, 600);
  ASSERT_EQ(png.height, 600);
  EXPECT_TRUE(png.rgba == korvo_test::ExpectedFace({}));
}

// The picture the README shows is what the editor shows at the defaults.
TEST_F(EditorCli, TheReadmePictureIsTheEditorAtTheDefaults) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* data =
      stbi_load((std::string(KORVO_SOURCE_DIR) + "/docs/editor.png").c_str(), &w, &h, &channels, 4);
  ASSERT_NE(data, nullptr);
  const std::vector<uint8_t> readme(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  EXPECT_TRUE(readme == korvo_test::ExpectedFace({}));
}

TEST_F(EditorCli, SettingsAndStateChooseTheFrames) {
  ASSERT_EQ(Run({"editor", At("set.png"), "--set", "MODEL=F-BLACK", "--set", "BYPASS=0", "--set",
                 "TREBLE=10", "--set", "VOLUME 1=0"})
                .status,
            0);
  korvo_test::FaceSettings settings;
  settings.model = 2;
  settings.engaged = false;
  settings.knobFrames[5] = 60;
  settings.knobFrames[0] = 0;
  EXPECT_TRUE(Read("set.png").rgba == korvo_test::ExpectedFace(settings));
}

TEST_F(EditorCli, ThePictureIs600PixelsTimesBothScales) {
  struct Case {
    std::vector<std::string> options;
    int size;
  };
  const Case cases[] = {
      {{"--scale", "2"}, 1200},
      {{"--scale=0.5"}, 300},
      {{"--screen-scale", "2"}, 1200},
      {{"--scale", "1.5", "--screen-scale", "2"}, 1800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[0]);
    std::vector<std::string> args{"editor", At("out.png")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult result = Run(args);
    ASSERT_EQ(result.status, 0) << result.err;
    const Png png = Read("out.png");
    EXPECT_EQ(png.width, c.size);
    EXPECT_EQ(png.height, c.size);
  }
}

// A saved state: the editor fields, then the eight default values.
std::string EditorState(int32_t width, int32_t height, float scale) {
  std::string state(76, '\0');
  const double values[8] = {2, 4, 6, 6, 4, 5, 0, 1};
  std::memcpy(&state[0], &width, 4);
  std::memcpy(&state[4], &height, 4);
  std::memcpy(&state[8], &scale, 4);
  std::memcpy(&state[12], values, sizeof values);
  return state;
}

TEST_F(EditorCli, TheSavedStateCarriesTheDrawScale) {
  korvo_test::WriteBytes(mDir / "state.bin", EditorState(600, 600, 2.0f));
  ASSERT_EQ(Run({"editor", At("out.png"), "--state-in", At("state.bin")}).status, 0);
  EXPECT_EQ(Read("out.png").width, 1200);
  ASSERT_EQ(Run({"editor", At("out.png"), "--state-in", At("state.bin"), "--scale", "1"}).status,
            0);
  EXPECT_EQ(Read("out.png").width, 600);
}

// The picture is the state's editor width and height times the draw scale times the screen scale;
// one larger than the command draws is refused before anything is written.
TEST_F(EditorCli, ThePictureFollowsTheStatesEditorSizeUpToItsLimit) {
  korvo_test::WriteBytes(mDir / "wide.bin", EditorState(1200, 900, 1.0f));
  ASSERT_EQ(Run({"editor", At("out.png"), "--state-in", At("wide.bin")}).status, 0);
  const Png png = Read("out.png");
  EXPECT_EQ(png.width, 1200);
  EXPECT_EQ(png.height, 900);
  std::filesystem::remove(mDir / "out.png");

  korvo_test::WriteBytes(mDir / "large.bin", EditorState(1200, 1200, 2.0f));
  const RunResult result =
      Run({"editor", At("out.png"), "--state-in", At("large.bin"), "--screen-scale", "4"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "korvo editor: the editor opens at 2400 by 2400 points, a picture of 9600 by 9600 "
            "pixels at screen scale 4; korvo editor draws at most 4800 pixels each way: lower "
            "--scale or --screen-scale\n");
  EXPECT_EQ(Listing(), (std::set<std::string>{"large.bin", "wide.bin"}));
}

// OUT.png "-" sends the same bytes as a file receives to standard output, and no file "-"; "./-"
// is that file.
TEST_F(EditorCli, DashWritesThePngToStandardOutput) {
  ASSERT_EQ(Run({"editor", At("face.png")}).status, 0);
  const std::string expected = korvo_test::ReadBytes(mDir / "face.png");
  RunResult result = Run({"editor", "-"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.out == expected);
  EXPECT_EQ(Listing(), std::set<std::string>{"face.png"});

  mWorkingDir = mDir;
  result = Run({"editor", "./-"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(korvo_test::ReadBytes(mDir / "-") == expected);
}

// A terminal does not take the picture (a usage error), and a standard output that takes nothing
// fails the command; nothing is written in either case.
TEST_F(EditorCli, AStandardOutputThatCannotTakeThePngIsAnError) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  struct Case {
    std::string standardOutput;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {ptsname(terminal), 2, "standard output is a terminal: redirect it, or name an OUT.png file"},
      {"/dev/full", 1, "cannot write output '-': No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.standardOutput);
    mStandardOutput = c.standardOutput;
    const RunResult result = Run({"editor", "-"});
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(Listing(), std::set<std::string>{});
  }
  close(terminal);
}

TEST_F(EditorCli, ErrorsNameWhatIsAtFaultAndWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const std::string a = At("a.png");
  const Case cases[] = {
      {{"editor"}, 2, "expected the OUT.png file"},
      {{"editor", a, "b.png"}, 2, "unexpected argument 'b.png'"},
      {{"editor", a, "--scale", "3"}, 2, "--scale '3'"},
      {{"editor", a, "--scale", "0"}, 2, "--scale '0'"},
      {{"editor", a, "--screen-scale", "1.5"}, 2, "--screen-scale '1.5'"},
      {{"editor", a, "--screen-scale", "5"}, 2, "--screen-scale '5'"},
      {{"editor", a, "--block", "64"}, 2, "unknown option '--block'"},
      {{"editor", a, "--set", "LOUDNESS=3"}, 2, "LOUDNESS"},
      {{"editor", a, "--state-in", "missing.bin"}, 1, "missing.bin"},
      {{"editor", At("no/such/dir/a.png")}, 1, "no/such/dir/a.png"},
      {{"editor", At("face.jpg")}, 2, "korvo editor writes PNG files, not '.jpg'"},
      {{"editor", At("face.Png.gif")}, 2, "not '.gif'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const RunResult result = Run(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(Listing(), std::set<std::string>{});
  }
  const RunResult help = Run({"editor", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: korvo editor OUT.png", 0), 0u) << help.out;
}

// An editor whose drawing surface the memory cannot hold fails as out of memory, naming the
// picture, with nothing written: under an address-space limit that holds the editor at the
// defaults with room to spare, but not one surface of the largest picture.
TEST_F(EditorCli, APictureBeyondTheMemoryIsOutOfMemory) {
#if defined(KORVO_TEST_RESERVES_ADDRESS_SPACE)
  GTEST_SKIP() << "the sanitizer reserves terabytes of address space at start-up, so a process "
                  "under an address-space limit cannot start";
#endif
  const rlim_t plain = SmallestAddressSpace({"editor", At("plain.png")});
  ASSERT_GT(plain, 0u);
  std::remove(At("plain.png").c_str());
  const std::set<std::string> before = Listing();
  // Room for the defaults' surface many times over, and for not even a third of one at
  // kMaxPicturePixels by kMaxPicturePixels.
  constexpr rlim_t kSpare = 32 * 1024 * 1024;
  mAddressSpaceLimit = plain + kSpare;
  const RunResult result = Run({"editor", At("big.png"), "--scale", "2", "--screen-scale", "4"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "korvo editor: out of memory: the editor cannot open at 4800 by 4800 pixels\n");
  EXPECT_EQ(Listing(), before);
}

}  // namespace
