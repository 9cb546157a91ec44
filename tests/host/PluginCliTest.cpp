// The plug-in library the korvo command loads, run as processes: --plugin (and KORVO_PLUGIN) is
// always a path, never a name for the system's library search, and a file that is not a whole
// 64-bit ELF shared object is refused with a message before the loader maps it.

#include <elf.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>

#include "CliFixture.h"

namespace {

namespace fs = std::filesystem;
using korvo_test::ReadBytes;
using korvo_test::RunResult;
using korvo_test::WriteBytes;

class PluginCli : public korvo_test::CliTest {};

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

}  // namespace
