// The plug-in library the korvo command loads, run as processes: --plugin (and KORVO_PLUGIN) is
// always a path, never a name for the system's library search; by default the library beside the
// command is found without /proc too, and never one in the working directory; a file that is not
// a whole 64-bit ELF shared object is refused with a message before the loader maps it; and a
// library whose start-up or registration fails ends every command with nothing written.

#include <elf.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CliFixture.h"

namespace {

namespace fs = std::filesystem;
using korvo_test::ReadBytes;
using korvo_test::RunResult;
using korvo_test::WriteBytes;

class PluginCli : public korvo_test::CliTest {
 protected:
  // Each command that loads the plug-in library, writing what it writes into the test's directory.
  std::vector<std::vector<std::string>> EveryCommand() {
    const fs::path in = mDir / "in.wav";
    korvo_test::WriteAudio(in, korvo_test::TestSignal(48000, 1));
    return {{"describe"},
            {"version"},
            {"params"},
            {"render", in.string(), (mDir / "out.wav").string(), "--state-out",
             (mDir / "out.state").string()},
            {"editor", (mDir / "out.png").string()}};
  }
};

// For mChildSetup: the command runs in a mount namespace of its own where /proc is not mounted.
// False where that cannot be had.
bool WithoutProc() {
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return false;
  umount2("/proc", MNT_DETACH);
  return access("/proc/self/exe", F_OK) != 0;
}

// Without /proc, the library is the one beside the command still, whatever the working directory
// holds, found from the path the command was started by (relative to the working directory where
// it was started, and through a symbolic link). Where that path does not lead to the command (a
// descriptor's), the command fails asking for the library's path, and takes one given.
TEST_F(PluginCli, WithoutProcTheLibraryBesideTheCommandIsFoundOrAPathAskedFor) {
#if defined(KORVO_TEST_RESERVES_ADDRESS_SPACE)
  GTEST_SKIP() << "the sanitizer's runtime needs /proc";
#endif
  if (geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace without /proc";
  WriteBytes(mDir / "libKORVO.so", "not the plug-in");
  fs::create_directory(mDir / "bin");
  fs::create_symlink(KORVO_CLI, mDir / "bin" / "korvo");
  mWorkingDir = mDir;
  mChildSetup = WithoutProc;
  // Without /proc the loader cannot tell what $ORIGIN in the command's run path is: it finds
  // libkorvo_win.so on its path.
  const std::map<std::string, std::string> loaderPath = {
      {"LD_LIBRARY_PATH", fs::path(KORVO_CLI).parent_path().string()}};

  struct StartCase {
    const char* what;
    fs::path command;
    bool byDescriptor;
    std::vector<std::string> args;
  };
  const StartCase found[] = {
      {"by its absolute path", KORVO_CLI, false, {"version"}},
      {"by a relative path through a link", "bin/korvo", false, {"version"}},
      {"by a descriptor, with --plugin", "", true, {"version", "--plugin", KORVO_PLUGIN_PATH}},
  };
  for (const StartCase& c : found) {
    SCOPED_TRACE(c.what);
    mCommand = c.command;
    mCommandByDescriptor = c.byDescriptor;
    const RunResult result = Run(c.args, loaderPath);
    if (result.status == kChildSetupFailed)
      GTEST_SKIP() << "cannot unmount /proc in a mount namespace of its own";
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "KORVO 1.0.0\n");
    EXPECT_EQ(result.err, "");
  }

  mCommand.clear();
  mCommandByDescriptor = true;
  const RunResult result = Run({"version"}, loaderPath);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("korvo version: cannot find the korvo command's directory"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("--plugin"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("KORVO_PLUGIN"), std::string::npos) << result.err;
}

TEST_F(PluginCli, APathWithoutASlashIsAFileInTheWorkingDirectory) {
  fs::create_symlink(KORVO_PLUGIN_PATH, mDir / "fake.so");
  mWorkingDir = mDir;
  RunResult result = Run({"version", "--plugin", "fake.so"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "KORVO 1.0.0\n");
  result = Run({"version"}, {{"KORVO_PLUGIN", "fake.so"}});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "KORVO 1.0.0\n");

  // A library on the system's search path is not found by its name alone.
  result = Run({"describe", "--plugin", "libc.so.6"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("cannot load plug-in library 'libc.so.6': No such file or directory"),
            std::string::npos)
      << result.err;
}

// The build's library, changed: cut to a length, and one header field overwritten (at a byte
// offset into the file, width 1 or 2) unless width is 0.
struct DamageCase {
  const char* what;
  size_t length;
  size_t offset;
  int width;
  unsigned value;
  const char* message;  // within stderr, after "plug-in library 'PATH' "
};

TEST_F(PluginCli, AFileThatIsNoWholeSharedObjectIsRefusedBeforeLoading) {
  const std::string library = ReadBytes(KORVO_PLUGIN_PATH);
  Elf64_Ehdr header{};
  ASSERT_GE(library.size(), sizeof header);
  std::memcpy(&header, library.data(), sizeof header);
  // Where the first loadable segment that holds bytes beyond the headers ends.
  size_t firstSegmentEnd = 0;
  for (int i = 0; i < header.e_phnum && firstSegmentEnd == 0; ++i) {
    Elf64_Phdr segment{};
    std::memcpy(&segment, library.data() + header.e_phoff + i * sizeof segment, sizeof segment);
    if (segment.p_type == PT_LOAD && segment.p_offset + segment.p_filesz > 4096)
      firstSegmentEnd = segment.p_offset + segment.p_filesz;
  }
  ASSERT_GT(firstSegmentEnd, 0u);
  constexpr size_t kType = offsetof(Elf64_Ehdr, e_type);
  constexpr size_t kSections = offsetof(Elf64_Ehdr, e_shnum);
  constexpr size_t kWhole = std::string::npos;

  const DamageCase cases[] = {
      {"cut at 5000 bytes", 5000, 0, 0, 0,
       "is not a whole shared object (5000 bytes): its section headers lie beyond the file"},
      {"a segment cut, no section headers", firstSegmentEnd - 1, kSections, 2, 0,
       "lies beyond the file"},
      {"the ELF header alone", sizeof header, 0, 0, 0, "program headers lie beyond the file"},
      {"less than an ELF header", sizeof header - 1, 0, 0, 0, "is not an ELF file"},
      {"empty", 0, 0, 0, 0, "is not an ELF file"},
      {"an object file", kWhole, kType, 2, ET_REL, "is not a shared object"},
      {"an executable", kWhole, kType, 2, ET_EXEC, "is not a shared object"},
      {"32-bit", kWhole, EI_CLASS, 1, ELFCLASS32, "is not a 64-bit little-endian ELF file"},
      {"big-endian", kWhole, EI_DATA, 1, ELFDATA2MSB, "is not a 64-bit little-endian ELF file"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = library.substr(0, c.length);
    std::memcpy(bytes.data() + c.offset, &c.value, static_cast<size_t>(c.width));
    const fs::path path = mDir / "damaged.so";
    WriteBytes(path, bytes);
    const RunResult result = Run({"describe", "--plugin", path.string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("korvo describe: plug-in library '" + path.string() + "' "),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }

  for (const auto& [path, message] :
       {std::pair{mDir.string(), "is a directory"}, {"/dev/zero", "is not a regular file"}}) {
    SCOPED_TRACE(path);
    const RunResult result = Run({"describe", "--plugin", path});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("plug-in library '" + path + "' " + message), std::string::npos)
        << result.err;
  }
}

// A library whose start-up fails is shut down and not used: every command fails naming the library
// and the code, having written nothing. One whose registration fails, whatever it described
// before, is not used either, and `describe` writes none of the description.
TEST_F(PluginCli, AFailingStartUpOrRegistrationEndsEveryCommandWithNothingWritten) {
  const fs::path log = mScratch / "calls";
  RunResult result = Run({"version", "--plugin", KORVO_STANDIN_PATH});
  ASSERT_EQ(result.status, 0) << result.err;
  ASSERT_EQ(result.out, "KORVO 1.0.0\n");

  struct FailureCase {
    const char* entryPoint;
    const char* message;  // after "korvo COMMAND: plug-in library 'PATH' "
    const char* calls;
  };
  const FailureCase cases[] = {
      {"ACFStartup", "failed to start (ACFStartup answered code -2147418113)\n",
       "ACFStartup\nACFShutdown\n"},
      {"ACFRegisterPlugin", "failed to register (ACFRegisterPlugin answered code -2147418113)\n",
       "ACFStartup\nACFRegisterPlugin\nACFShutdown\n"},
  };
  for (const FailureCase& c : cases)
    for (std::vector<std::string> args : EveryCommand()) {
      SCOPED_TRACE(std::string(c.entryPoint) + " failing, korvo " + args[0]);
      const std::set<std::string> before = Listing();
      fs::remove(log);
      args.insert(args.end(), {"--plugin", KORVO_STANDIN_PATH});
      result =
          Run(args, {{"KORVO_STANDIN_FAILS", c.entryPoint}, {"KORVO_STANDIN_LOG", log.string()}});
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err,
                "korvo " + args[0] + ": plug-in library '" + KORVO_STANDIN_PATH + "' " + c.message);
      EXPECT_EQ(Listing(), before);
      EXPECT_EQ(ReadBytes(log), c.calls);
    }
}

}  // namespace
