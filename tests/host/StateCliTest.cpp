// State files given to the korvo command (--state-in), run as processes: what a state file may
// be (a regular file of the size of the plug-in's saved state, read no further than
// kMaxStateFileBytes), and
// the message of each fault, which names the file and says what is wrong with it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "CliFixture.h"

namespace {

namespace fs = std::filesystem;
using korvo_test::RunResult;
using korvo_test::WriteBytes;

class StateCli : public korvo_test::CliTest {};

// A whole saved state: no editor fields, MASTER 2.5, the other values at their defaults.
std::string Payload() {
  std::string payload(76, '\0');
  const double values[8] = {2.0, 4.0, 2.5, 6.0, 4.0, 5.0, 0.0, 1.0};
  std::memcpy(payload.data() + 12, values, sizeof values);
  return payload;
}

std::string WithValue(std::string payload, int slot, double value) {
  std::memcpy(payload.data() + 12 + 8 * slot, &value, sizeof value);
  return payload;
}

TEST_F(StateCli, AStateFileIsTheSavedStateOrALinkToIt) {
  const std::string masterAt2_5 = "value 0.25 \"2.5\"";
  const fs::path saved = mDir / "saved.bin";
  WriteBytes(saved, Payload());
  const fs::path link = mDir / "link.bin";
  fs::create_symlink(saved, link);
  for (const fs::path& path : {saved, link}) {
    SCOPED_TRACE(path.filename());
    const RunResult result = Run({"params", "--state-in", path.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find(masterAt2_5), std::string::npos) << result.out;
  }
}

struct FaultCase {
  const char* what;
  const char* file;     // within the test's directory, or an absolute path
  const char* message;  // within stderr, which names the file
};

TEST_F(StateCli, EachFaultNamesTheFileAndWhatIsWrong) {
  WriteBytes(mDir / "over.bin", Payload() + std::string(65537 - 76, '\0'));
  // A sparse file of 2^31 bytes: its size does not fit a 32-bit count.
  WriteBytes(mDir / "huge.bin", Payload());
  fs::resize_file(mDir / "huge.bin", uintmax_t{1} << 31);
  ASSERT_EQ(mkfifo((mDir / "fifo").c_str(), 0600), 0);
  fs::create_directory(mDir / "dir");
  WriteBytes(mDir / "bound.bin", Payload() + std::string(65536 - 76, '\0'));
  WriteBytes(mDir / "long.bin", Payload() + '\0');
  WriteBytes(mDir / "short.bin", Payload().substr(0, 68));
  WriteBytes(mDir / "empty.bin", "");
  korvo_test::WriteAudio(mDir / "take.wav", {48000, 1, std::vector<float>(1004, 0.5f)});
  WriteBytes(mDir / "nan.bin", WithValue(Payload(), 3, std::nan("")));
  WriteBytes(mDir / "lastnan.bin",
             WithValue(Payload(), 7, -std::numeric_limits<double>::quiet_NaN()));

  const FaultCase cases[] = {
      {"missing", "none.bin", ": No such file or directory"},
      {"a directory", "dir", "is a directory"},
      {"a device", "/dev/zero", "is not a regular file"},
      {"a FIFO, not waited for", "fifo", "is not a regular file"},
      {"one byte beyond the bound", "over.bin",
       "is 65537 bytes; a state file holds at most 65536 bytes"},
      {"2 GiB", "huge.bin", "is 2147483648 bytes; a state file holds at most 65536 bytes"},
      {"the bound, a saved state followed by zeros", "bound.bin",
       "holds 65536 bytes; a state that the plug-in saves holds 76"},
      {"one byte longer", "long.bin", "holds 77 bytes; a state that the plug-in saves holds 76"},
      {"short", "short.bin", "holds 68 bytes; a state that the plug-in saves holds 76"},
      {"empty", "empty.bin", "holds 0 bytes; a state that the plug-in saves holds 76"},
      {"a WAV file given by mistake", "take.wav",
       "holds 4096 bytes; a state that the plug-in saves holds 76"},
      {"a NaN", "nan.bin",
       "was rejected by the plug-in (AAX_ERROR_INCORRECT_CHUNK_SIZE (-20008)): the value of "
       "\"BASS\" (bytes 36 to 43) is not a number"},
      {"a NaN in the last value", "lastnan.bin",
       "the value of \"BYPASS\" (bytes 68 to 75) is not a number"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = c.file[0] == '/' ? c.file : (mDir / c.file).string();
    const RunResult result = Run({"params", "--state-in", path});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("korvo params: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find("state file '" + path + "'"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
}

}  // namespace
