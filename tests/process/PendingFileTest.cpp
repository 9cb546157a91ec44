// A pending file that cannot be prepared leaves nothing open behind it: its constructor throws, so
// no destructor closes what it had opened.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "FileError.h"
#include "PendingFile.h"

namespace {

long OpenDescriptors() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
}

// A device is written in place through a spool file in $TMPDIR; with no such directory the spool
// cannot be made, after the device was opened, and the failure names the directory.
TEST(PendingFile, AStreamWithoutASpoolFileIsClosed) {
  ASSERT_EQ(setenv("TMPDIR", "/nonexistent-korvo-spool", 1), 0);
  const long before = OpenDescriptors();
  try {
    korvo_host::PendingFile file("/dev/null", "output");
    ADD_FAILURE() << "a spool file was made";
  } catch (const korvo_host::FileError& error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot write output '/dev/null': cannot make a spool file in "
              "'/nonexistent-korvo-spool' (named by TMPDIR): No such file or directory");
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
