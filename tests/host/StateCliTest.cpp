// State files given to the korvo command (--state-in), run as processes: what a state file may
// be (a regular file of at most 64 KiB, read no further than that), and the message of each
// fault, which names the file and says what is wrong with it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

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

TEST_F(StateCli, AStateFileIsARegularFileOfAtMost64KiB) {
  const std::string masterAt2_5 = "value 0.25 \"2.5\"";
  // The bound itself is read (the plug-in takes the first 76 bytes of a longer payload).
  const fs::path bound = mDir / "bound.bin";
  WriteBytes(bound, Payload() + std::string(65536 - 76, '\0'));
  RunResult result = Run({"params", "--state-in", bound.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find(masterAt2_5), std::string::npos) << result.out;

  const fs::path link = mDir / "link.bin";
  fs::create_symlink(bound, link);
  result = Run({"params", "--state-in", link.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find(masterAt2_5), std::string::npos) << result.out;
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
  WriteBytes(mDir / "short.bin", Payload().substr(0, 68));
  WriteBytes(mDir / "empty.bin", "");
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
      {"short", "short.bin",
       "was rejected by the plug-in (AAX_ERROR_INCORRECT_CHUNK_SIZE (-20008)): it holds 68 "
       "bytes, fewer than the 76 of the plug-in's saved state"},
      {"empty", "empty.bin", "it holds 0 bytes, fewer than the 76"},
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
