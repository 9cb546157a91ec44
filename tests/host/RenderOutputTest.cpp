// Where and how `korvo render` writes its output, run as a process: the type and sample format
// that OUT's extension and --bits choose, standard output (for OUT and the state), devices, FIFOs
// and symbolic links, streams under a small stack and their spool directory, the mode, owner and
// extended attributes of a replaced file and the mode of a new one, sticky directories (another
// user's file written in place, another user's link refused), a file written in place on a full
// disk, the report of a render beyond full scale, a rate the output type cannot hold, a WAV input
// cut short, one whose data chunk has no size or a wrong block alignment, one that shrinks while it
// is read, the temporary files that a signal ending the render leaves behind (none), OUT's
// directory renamed mid-render, and a render short of memory for its block (no file at all).

#include <endian.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sndfile.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "CliFixture.h"

extern char** environ;

// AddressSanitizer's frames hold red zones around each local, and the Debug build it runs in
// inlines nothing: a stack that holds the command's frames does not hold theirs.
#if defined(__SANITIZE_ADDRESS__)
#define KORVO_TEST_GROWS_THE_STACK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVO_TEST_GROWS_THE_STACK 1
#endif
#endif

namespace {

namespace fs = std::filesystem;
using korvo_test::Audio;
using korvo_test::ReadAudio;
using korvo_test::ReadBytes;
using korvo_test::RunResult;
using korvo_test::SameBits;
using korvo_test::TestSignal;
using korvo_test::WriteAudio;

const std::vector<std::string> kLoud = {"--set",       "MODEL=F-BLACK", "--set",
                                        "VOLUME 1=10", "--set",         "MASTER=10"};
const std::vector<std::string> kBypass = {"--set", "BYPASS=0"};

// The step an integer output of the given bits holds for a float sample: x 2^(bits-1) rounded to
// the nearest (ties to even), held at the type's limits.
int Step(float x, int bits) {
  const double full = std::ldexp(1.0, bits - 1);
  return static_cast<int>(std::fmin(std::fmax(std::nearbyint(x * full), -full), full - 1.0));
}

// The file's samples as integers of the given bits.
std::vector<int> ReadSteps(const fs::path& path, int bits) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
    return {};
  }
  std::vector<int> steps(static_cast<size_t>(info.frames * info.channels));
  EXPECT_EQ(sf_readf_int(file, steps.data(), info.frames), info.frames);
  sf_close(file);
  for (int& s : steps) s >>= 32 - bits;
  return steps;
}

int FormatOf(const fs::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return 0;
  sf_close(file);
  return info.format;
}

uint32_t LittleEndian(const std::string& bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// The fmt chunk of a RIFF WAVE file is one that readers take without a warning: plain PCM in 16
// bytes, or any other format tag with the extension size field, and a size that matches it.
void ExpectCompleteFmtChunk(const std::string& bytes) {
  ASSERT_GE(bytes.size(), 38u);
  ASSERT_EQ(bytes.substr(0, 4), "RIFF");
  ASSERT_EQ(bytes.substr(12, 4), "fmt ");
  const uint32_t size = LittleEndian(bytes, 16, 4);
  const uint32_t tag = LittleEndian(bytes, 20, 2);
  if (tag == 1 && size == 16) return;
  ASSERT_GE(size, 18u) << "format tag " << tag;
  EXPECT_EQ(size, 18 + LittleEndian(bytes, 36, 2)) << "format tag " << tag;
}

// How many files directly in the directory (named, or unnamed: "DIR/#123 (deleted)") the process
// holds open, `except` excluded.
int FilesOpenIn(pid_t pid, const fs::path& directory, const fs::path& except) {
  int count = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    const fs::path target = fs::read_symlink(entry.path(), error);
    if (!error && target.parent_path() == directory && target != except) ++count;
  }
  return count;
}

// Whether the process catches the signal (its handler is not the default or ignore).
bool Catches(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigCgt:", 0) == 0)
      return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
  return false;
}

// The offset of the first chunk of a RIFF file with the given identifier (its header, 8 bytes
// before its contents).
size_t ChunkAt(const std::string& bytes, const char* id) {
  size_t at = 12;
  while (at + 8 <= bytes.size() && bytes.compare(at, 4, id) != 0) {
    const uint32_t size = LittleEndian(bytes, at + 4, 4);
    at += 8 + size + (size & 1);
  }
  EXPECT_LE(at + 8, bytes.size()) << "no chunk " << id;
  return at;
}

// The bytes with a little-endian field of `count` bytes at `at` set to `value`.
std::string WithField(std::string bytes, size_t at, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
  return bytes;
}

// Extended attributes, the ACLs among them.
constexpr char kAccessAcl[] = "system.posix_acl_access";
constexpr char kDefaultAcl[] = "system.posix_acl_default";
constexpr char kTag[] = "user.korvo.take";
constexpr uint32_t kNoId = static_cast<uint32_t>(ACL_UNDEFINED_ID);

struct AclEntry {
  uint16_t tag;
  uint16_t permissions;
  uint32_t id;
};

// An ACL as the kernel stores it in its attribute: a version, then the entries in the order of
// their tags and ids.
std::string AclBytes(const std::vector<AclEntry>& entries) {
  std::string bytes;
  const auto append = [&](const auto& field) {
    bytes.append(reinterpret_cast<const char*>(&field), sizeof field);
  };
  append(posix_acl_xattr_header{htole32(POSIX_ACL_XATTR_VERSION)});
  for (const AclEntry& entry : entries)
    append(
        posix_acl_xattr_entry{htole16(entry.tag), htole16(entry.permissions), htole32(entry.id)});
  return bytes;
}

// Sets the attribute; an empty string, or why the test cannot go on here (the file system takes no
// such attribute).
std::string SetAttribute(const fs::path& path, const char* name, const std::string& value) {
  if (setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0) return "";
  return std::string("the file system of ") + path.string() + " cannot hold " + name + ": " +
         std::strerror(errno);
}

// The attribute's value, or "(none)".
std::string Attribute(const fs::path& path, const char* name) {
  std::string value(65536, '\0');
  const ssize_t length = getxattr(path.c_str(), name, value.data(), value.size());
  if (length < 0) return "(none)";
  value.resize(static_cast<size_t>(length));
  return value;
}

// A child korvo, run by fork and exec so that the test can set its limits and user and watch or
// signal it while it runs. Its stdout and stderr go to files in the scratch directory.
struct Child {
  pid_t pid = -1;
  int Wait() const {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }
};

// The file offset of a traced process's descriptor, from /proc.
uint64_t FilePosition(pid_t pid, uint64_t descriptor) {
  std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(descriptor));
  std::string field;
  uint64_t position = 0;
  while (info >> field && field != "pos:") {
  }
  info >> position;
  return position;
}

// Traces a child spawned for tracing until its first read of `file` (read or pread) that reaches
// beyond `length` bytes, cuts the file to that length just before the read runs, so that the read
// comes back short at that point, and lets the child go on untraced. Returns its wait status, or
// -1 where it could not be traced.
int TruncateOnRead(const Child& child, const fs::path& file, uint64_t length) {
  int status = 0;
  waitpid(child.pid, &status, 0);
  if (!WIFSTOPPED(status)) return WIFEXITED(status) && WEXITSTATUS(status) == 126 ? -1 : status;
  ptrace(PTRACE_SETOPTIONS, child.pid, nullptr,
         PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
  const fs::path target = fs::canonical(file);
  const std::string descriptors = "/proc/" + std::to_string(child.pid) + "/fd/";
  int pending = 0;  // a signal the child received, passed on as it resumes
  for (;;) {
    ptrace(PTRACE_SYSCALL, child.pid, nullptr, pending);
    pending = 0;
    waitpid(child.pid, &status, 0);
    if (!WIFSTOPPED(status)) return status;  // it ended without reading that far
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      if (status >> 16 == 0) pending = WSTOPSIG(status);  // not the stop at an exec
      continue;
    }
    __ptrace_syscall_info call{};
    ptrace(PTRACE_GET_SYSCALL_INFO, child.pid, sizeof call, &call);
    if (call.op != PTRACE_SYSCALL_INFO_ENTRY ||
        (call.entry.nr != SYS_read && call.entry.nr != SYS_pread64))
      continue;
    const uint64_t descriptor = call.entry.args[0];
    std::error_code error;
    if (fs::read_symlink(descriptors + std::to_string(descriptor), error) != target) continue;
    const uint64_t offset =
        call.entry.nr == SYS_pread64 ? call.entry.args[3] : FilePosition(child.pid, descriptor);
    if (offset + call.entry.args[2] <= length) continue;
    fs::resize_file(file, length);
    ptrace(PTRACE_DETACH, child.pid, nullptr, 0);
    return child.Wait();
  }
}

class RenderOutput : public korvo_test::CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    mIn = mDir / "in.wav";
    mInput = TestSignal(48000, 2);
    WriteAudio(mIn, mInput);
  }

  std::vector<std::string> RenderArgs(const std::string& out,
                                      const std::vector<std::string>& options) const {
    std::vector<std::string> args = {"render", mIn.string(), out};
    args.insert(args.end(), options.begin(), options.end());
    return args;
  }

  // fileSizeLimit > 0 sets RLIMIT_FSIZE; uid >= 0 runs the child as that user; a non-empty
  // stdoutPath is opened for its standard output instead of the scratch file; a traced child stops
  // at its exec for this process to trace it (exit status 126 where it cannot be traced);
  // addressSpaceLimit > 0 sets RLIMIT_AS. mStackLimit > 0 sets RLIMIT_STACK.
  Child Spawn(const std::vector<std::string>& args, rlim_t fileSizeLimit = 0, int uid = -1,
              const std::string& stdoutPath = "", bool traced = false,
              rlim_t addressSpaceLimit = 0) {
    std::vector<std::string> text = {KORVO_CLI};
    text.insert(text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : text) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "KORVO_PLUGIN=", 13) != 0) envp.push_back(*e);
    envp.push_back(nullptr);
    const std::string out = stdoutPath.empty() ? (mScratch / "stdout").string() : stdoutPath;
    const std::string err = (mScratch / "stderr").string();
    Child child;
    child.pid = fork();
    if (child.pid == 0) {
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      if (fileSizeLimit > 0) {
        const rlimit size{fileSizeLimit, fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &size);
      }
      const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      dup2(outFd, 1);
      dup2(errFd, 2);
      if (uid >= 0 && (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(uid)) != 0 ||
                       setuid(static_cast<uid_t>(uid)) != 0))
        _exit(125);
      if (traced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(126);
      const rlimit addressSpace{addressSpaceLimit, addressSpaceLimit};
      if (addressSpaceLimit > 0 && setrlimit(RLIMIT_AS, &addressSpace) != 0) _exit(125);
      const rlimit stack{mStackLimit, mStackLimit};
      if (mStackLimit > 0 && setrlimit(RLIMIT_STACK, &stack) != 0) _exit(125);
      execve(KORVO_CLI, argv.data(), envp.data());
      _exit(127);
    }
    EXPECT_GT(child.pid, 0);
    return child;
  }

  std::string ChildErr() const { return ReadBytes(mScratch / "stderr"); }

  // The names in the working directory (scratch excluded) that are temporary files.
  std::set<std::string> Partials() const {
    std::set<std::string> partials;
    for (const std::string& name : Listing())
      if (name.find(".partial-") != std::string::npos) partials.insert(name);
    return partials;
  }

  // Starts a render of the FIFO into out and state (as the user uid, unless negative), gives it
  // the first kFifoHead bytes of IN and waits until it holds both files it prepares open; returns
  // the FIFO's writing end.
  int StartFifoRender(Child& child, const fs::path& fifo, const fs::path& out,
                      const fs::path& state, int uid = -1) {
    child = Spawn({"render", fifo.string(), out.string(), "--state-out", state.string()}, 0, uid);
    const int writer = open(fifo.c_str(), O_WRONLY);
    EXPECT_GE(writer, 0);
    const std::string head = ReadBytes(mIn).substr(0, kFifoHead);
    EXPECT_EQ(write(writer, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    const auto prepared = [&] {
      int count = FilesOpenIn(child.pid, out.parent_path(), fifo);
      if (state.parent_path() != out.parent_path())
        count += FilesOpenIn(child.pid, state.parent_path(), fifo);
      return count;
    };
    for (int i = 0; i < 1000 && prepared() < 2; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(prepared(), 2);
    return writer;
  }

  static constexpr size_t kFifoHead = 4096;
  fs::path mIn;
  Audio mInput;
  rlim_t mStackLimit = 0;
};

// The type follows OUT's extension in any case, the sample format --bits, and the samples are the
// render's: float bit for bit, integers rounded to the nearest step. Every WAV has a complete fmt
// chunk.
TEST_F(RenderOutput, TypeFollowsTheExtensionAndBits) {
  struct TypeCase {
    const char* name;
    const char* bits;  // empty for the default
    int format;
  };
  const TypeCase cases[] = {
      {"out.wav", "", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
      {"out.wav", "32", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
      {"out.wav", "16", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {"out.WAV", "24", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
      {"out", "", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
      {"out.flac", "", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
      {"out.Flac", "16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
      {"out.aiff", "", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
      {"out.aif", "24", SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
      {"out.caf", "", SF_FORMAT_CAF | SF_FORMAT_FLOAT},
      {"out.caf", "16", SF_FORMAT_CAF | SF_FORMAT_PCM_16},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " --bits " + c.bits);
    const fs::path out = mDir / c.name;
    std::vector<std::string> options = kBypass;
    if (*c.bits) options.insert(options.end(), {"--bits", c.bits});
    const RunResult result = Run(RenderArgs(out.string(), options));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(FormatOf(out), c.format);
    const int subtype = c.format & SF_FORMAT_SUBMASK;
    if (subtype == SF_FORMAT_FLOAT) {
      EXPECT_TRUE(SameBits(ReadAudio(out).samples, mInput.samples));
    } else {
      const int bits = subtype == SF_FORMAT_PCM_16 ? 16 : 24;
      std::vector<int> expected;
      for (const float x : mInput.samples) expected.push_back(Step(x, bits));
      EXPECT_EQ(ReadSteps(out, bits), expected);
    }
    const int major = c.format & SF_FORMAT_TYPEMASK;
    if (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX) ExpectCompleteFmtChunk(ReadBytes(out));
    fs::remove(out);
  }
}

// Integer output holds what lies beyond full scale at full scale, never wrapping, and the render
// reports the clipped samples and its peak; a float output keeps them, with a note of the peak.
// F-BLACK at full VOLUME 1 and MASTER drives a 110 Hz sine at -0.9 dBFS to +9.6 dBFS. A render
// within full scale says nothing.
TEST_F(RenderOutput, ClippingIsHeldAndReported) {
  Audio sine{44100, 1, {}};
  const float amplitude = static_cast<float>(std::pow(10.0, -0.9 / 20.0));
  for (int i = 0; i < 8820; ++i)
    sine.samples.push_back(amplitude *
                           static_cast<float>(std::sin(2.0 * M_PI * 110.0 * i / 44100)));
  WriteAudio(mIn, sine);

  const fs::path floatOut = mDir / "float.wav";
  RunResult result = Run(RenderArgs(floatOut.string(), kLoud));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "korvo render: note: '" + floatOut.string() +
                            "' peaks at +9.6 dBFS, above full scale\n");
  const std::vector<float> rendered = ReadAudio(floatOut).samples;
  ExpectCompleteFmtChunk(ReadBytes(floatOut));  // a mono header

  for (const auto& [name, bits] :
       {std::pair<const char*, int>{"out16.wav", 16}, {"out.flac", 24}}) {
    SCOPED_TRACE(name);
    const fs::path out = mDir / name;
    std::vector<std::string> options = kLoud;
    if (bits == 16) options.insert(options.end(), {"--bits", "16"});
    result = Run(RenderArgs(out.string(), options));
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<int> expected;
    int64_t clipped = 0;
    const double full = std::ldexp(1.0, bits - 1);
    for (const float x : rendered) {
      expected.push_back(Step(x, bits));
      const double step = std::nearbyint(x * full);
      if (step < -full || step > full - 1.0) ++clipped;
    }
    EXPECT_GT(clipped, 1000);
    EXPECT_EQ(ReadSteps(out, bits), expected);
    EXPECT_EQ(result.err, "korvo render: warning: " + std::to_string(clipped) +
                              " samples clipped in '" + out.string() + "' at " +
                              std::to_string(bits) + " bits (peak +9.6 dBFS)\n");
  }

  result = Run(RenderArgs((mDir / "quiet.wav").string(), {"--bits", "16"}));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
}

// OUT "-" writes WAV to standard output and no file named "-", as do the links to standard output
// (which a rename would not reach); a FIFO receives the file in place and stays a FIFO, and so
// does the null device.
TEST_F(RenderOutput, StandardOutputDevicesAndFifosAreWrittenInPlace) {
  const fs::path reference = mDir / "reference.wav";
  ASSERT_EQ(Run(RenderArgs(reference.string(), {})).status, 0);
  const std::string expected = ReadBytes(reference);
  const std::set<std::string> before = Listing();

  // The command's standard output is the scratch file "stdout", opened anew (same inode) for
  // each run: the audio must reach that open file, not a new one renamed over its name.
  korvo_test::WriteBytes(mScratch / "stdout", "");
  struct stat opened {};
  ASSERT_EQ(stat((mScratch / "stdout").c_str(), &opened), 0);
  for (const char* out : {"-", "/dev/stdout", "/dev/fd/1"}) {
    SCOPED_TRACE(out);
    const RunResult result = Run(RenderArgs(out, {}));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(Listing(), before);
    struct stat written {};
    ASSERT_EQ(stat((mScratch / "stdout").c_str(), &written), 0);
    EXPECT_EQ(written.st_ino, opened.st_ino);
    EXPECT_EQ(std::distance(fs::directory_iterator(mScratch), {}), 2);  // stdout and stderr
  }

  const fs::path fifo = mDir / "fifo.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const Child child = Spawn(RenderArgs(fifo.string(), {}));
  EXPECT_EQ(ReadBytes(fifo), expected);
  const int status = child.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ChildErr();
  EXPECT_TRUE(fs::is_fifo(fifo));

  // Run as root, a fault here would replace the machine's null device: root renders into a null
  // device node of its own in the test directory instead.
  std::set<std::string> expectedListing = before;
  expectedListing.insert("fifo.wav");
  fs::path null = "/dev/null";
  if (geteuid() == 0) {
    null = mDir / "null";
    if (mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return;  // no device nodes here
    expectedListing.insert("null");
  }
  const RunResult result = Run(RenderArgs(null.string(), {}));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::is_character_file(null));
  EXPECT_EQ(Listing(), expectedListing);
}

// --state-out "-" sends the state that a file receives to standard output, together with OUT and
// no file "-"; "./-" is that file. A standard output that takes nothing fails the render, and OUT
// keeps its previous bytes.
TEST_F(RenderOutput, TheStateGoesToStandardOutputWithTheAudio) {
  const fs::path reference = mDir / "reference.wav";
  const fs::path state = mDir / "state.bin";
  ASSERT_EQ(Run(RenderArgs(reference.string(), {"--state-out", state.string()})).status, 0);
  const std::string expected = ReadBytes(state);
  ASSERT_EQ(expected.size(), 76u);
  const fs::path out = mDir / "out.wav";
  const std::set<std::string> before = {"in.wav", "out.wav", "reference.wav", "state.bin"};

  RunResult result = Run(RenderArgs(out.string(), {"--state-out", "-"}));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, expected);
  EXPECT_TRUE(ReadBytes(out) == ReadBytes(reference));
  EXPECT_EQ(Listing(), before);

  mWorkingDir = mDir;
  result = Run(RenderArgs(out.string(), {"--state-out", "./-"}));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadBytes(mDir / "-"), expected);
  fs::remove(mDir / "-");

  korvo_test::WriteBytes(out, "previous");
  mStandardOutput = "/dev/full";
  result = Run(RenderArgs(out.string(), {"--state-out", "-"}));
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("cannot write state file '-': No space left on device"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(ReadBytes(out), "previous");
  EXPECT_EQ(Listing(), before);
}

// Audio and state do not go to a terminal: OUT "-" or --state-out "-" there is a usage error, and
// nothing is written.
TEST_F(RenderOutput, StandardOutputOnATerminalIsRefused) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string out = (mDir / "out.wav").string();
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {RenderArgs("-", {}), "redirect it, or name an OUT file"},
      {RenderArgs(out, {"--state-out", "-"}), "redirect it, or name a --state-out file"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(message);
    const Child child = Spawn(args, 0, -1, ptsname(master));
    const int status = child.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << ChildErr();
    EXPECT_NE(ChildErr().find("standard output is a terminal: " + message), std::string::npos)
        << ChildErr();
    EXPECT_EQ(Listing(), std::set<std::string>{"in.wav"});
  }
  close(master);
}

// /dev/stdout leads through /proc/self/fd/1, a link that states no length of its text, to the
// file that standard output is: a path to it longer than 255 bytes is followed as far.
TEST_F(RenderOutput, StandardOutputThroughProcReachesALongPath) {
  const fs::path reference = mDir / "reference.wav";
  ASSERT_EQ(Run(RenderArgs(reference.string(), {})).status, 0);
  const fs::path deep = mDir / std::string(200, 'd') / std::string(200, 'e');
  fs::create_directories(deep);
  const fs::path out = deep / "out.wav";
  const int status = Spawn(RenderArgs("/dev/stdout", {}), 0, -1, out.string()).Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ChildErr();
  EXPECT_TRUE(ReadBytes(out) == ReadBytes(reference));
}

// The commands that send a stream: to standard output, to the null device, and the editor's
// picture to standard output. They run as the user nobody when the test runs as root, so that no
// fault can replace the machine's null device.
std::vector<std::pair<std::string, std::vector<std::string>>> StreamCommands(const fs::path& in) {
  return {{"render IN -", {"render", in.string(), "-"}},
          {"render IN /dev/null", {"render", in.string(), "/dev/null"}},
          {"editor -", {"editor", "-"}}};
}

// A stream is sent from its spool through no large buffer on the stack: under a small stack limit
// each command sends what it sends without one.
TEST_F(RenderOutput, StreamsAreSentUnderASmallStack) {
#if defined(KORVO_TEST_GROWS_THE_STACK)
  GTEST_SKIP() << "the sanitizer's instrumented frames need a larger stack";
#endif
  constexpr rlim_t kSmallStack = 64 * 1024;
  fs::permissions(mDir, fs::perms(0755));
  const int uid = geteuid() == 0 ? 65534 : -1;
  for (const auto& [what, args] : StreamCommands(mIn)) {
    SCOPED_TRACE(what);
    mStackLimit = 0;
    int status = Spawn(args, 0, uid).Wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ChildErr();
    const std::string expected = ReadBytes(mScratch / "stdout");
    mStackLimit = kSmallStack;
    status = Spawn(args, 0, uid).Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "") << ChildErr();
    EXPECT_TRUE(ReadBytes(mScratch / "stdout") == expected);
  }
}

// A stream's spool file goes in $TMPDIR (else /tmp): where that takes no file (it is missing, a
// file, or closed to the user) the command fails naming the directory and where it came from, and
// sends nothing.
TEST_F(RenderOutput, ASpoolDirectoryThatTakesNoFileIsNamed) {
  fs::permissions(mDir, fs::perms(0755));
  const int uid = geteuid() == 0 ? 65534 : -1;
  korvo_test::WriteBytes(mDir / "file", "");
  fs::create_directory(mDir / "closed");
  fs::permissions(mDir / "closed", fs::perms(0555));
  const std::pair<fs::path, std::string> directories[] = {
      {mDir / "missing", std::strerror(ENOENT)},
      {mDir / "file", std::strerror(ENOTDIR)},
      {mDir / "closed", std::strerror(EACCES)},
  };
  const std::set<std::string> before = Listing();
  const char* previous = std::getenv("TMPDIR");
  const std::string kept = previous ? previous : "";
  for (const auto& [directory, reason] : directories)
    for (const auto& [what, args] : StreamCommands(mIn)) {
      SCOPED_TRACE(what + " with TMPDIR " + directory.string());
      setenv("TMPDIR", directory.c_str(), 1);
      const int status = Spawn(args, 0, uid).Wait();
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << ChildErr();
      EXPECT_EQ(ChildErr(), "korvo " + args[0] + ": cannot write output '" + args.back() +
                                "': cannot make a spool file in '" + directory.string() +
                                "' (named by TMPDIR): " + reason + "\n");
      EXPECT_EQ(ReadBytes(mScratch / "stdout"), "");
      EXPECT_EQ(Listing(), before);
    }
  if (previous)
    setenv("TMPDIR", kept.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

// A name of 250 bytes has no room for ".partial-XXXXXX" within the 255 bytes a name may have: it
// is prepared under a shorter temporary name beside it, and none is left.
TEST_F(RenderOutput, ANameTooLongForTheSuffixIsWrittenToo) {
  const fs::path reference = mDir / "reference.wav";
  ASSERT_EQ(Run(RenderArgs(reference.string(), {})).status, 0);
  const fs::path out = mDir / (std::string(246, 'n') + ".wav");
  const RunResult result = Run(RenderArgs(out.string(), {}));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(ReadBytes(out) == ReadBytes(reference));
  EXPECT_EQ(Partials(), std::set<std::string>{});
}

// A symbolic link OUT stays a link and the file it leads to receives the audio, through a chain of
// links and a relative target; a link to nothing creates the file it names. No temporary file is
// left beside the link or the target.
TEST_F(RenderOutput, ASymbolicLinksTargetReceivesTheFile) {
  const fs::path reference = mDir / "reference.wav";
  ASSERT_EQ(Run(RenderArgs(reference.string(), {})).status, 0);
  const std::string expected = ReadBytes(reference);
  fs::create_directory(mDir / "takes");
  korvo_test::WriteBytes(mDir / "takes" / "real.wav", "previous");
  fs::create_symlink("takes/real.wav", mDir / "inner.wav");
  fs::create_symlink("inner.wav", mDir / "out.wav");
  fs::create_symlink("takes/new.wav", mDir / "dangling.wav");

  for (const char* link : {"out.wav", "dangling.wav"}) {
    SCOPED_TRACE(link);
    const RunResult result = Run(RenderArgs((mDir / link).string(), {}));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::is_symlink(mDir / link));
    EXPECT_EQ(ReadBytes(mDir / link), expected);
  }
  EXPECT_EQ(fs::read_symlink(mDir / "out.wav"), "inner.wav");
  EXPECT_EQ(ReadBytes(mDir / "takes" / "real.wav"), expected);
  EXPECT_EQ(ReadBytes(mDir / "takes" / "new.wav"), expected);
  EXPECT_EQ(Partials(), std::set<std::string>{});
  std::set<std::string> inTakes;
  for (const auto& entry : fs::directory_iterator(mDir / "takes"))
    inTakes.insert(entry.path().filename().string());
  EXPECT_EQ(inTakes, (std::set<std::string>{"new.wav", "real.wav"}));
}

// In a world-writable sticky directory, a link is followed only when it belongs to the user or to
// the directory's owner: one that another user planted at OUT's or the state file's name (or
// further along the chain) is refused, naming it, and nothing is written anywhere. Links in a
// directory that is only sticky or only world-writable are followed. Root renders, and the user
// nobody owns the links and directories of others, so this needs root to set up.
TEST_F(RenderOutput, ALinkOfAnotherUserInAStickyDirectoryIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the links their owners";
  constexpr int kNobody = 65534;
  const fs::path reference = mDir / "reference.wav";
  ASSERT_EQ(Run(RenderArgs(reference.string(), {})).status, 0);
  fs::create_directory(mDir / "chosen");
  const auto directory = [&](const char* name, int owner, int mode) {
    const fs::path path = mDir / name;
    fs::create_directory(path);
    EXPECT_EQ(chown(path.c_str(), owner, owner), 0);
    fs::permissions(path, fs::perms(mode));
    return path;
  };
  const fs::path shared = directory("shared", 0, 01777);
  const fs::path nobodys = directory("nobodys", kNobody, 01777);
  const fs::path sticky = directory("sticky", 0, 01775);
  const fs::path open = directory("open", 0, 0777);
  // A link at `at` to the file of its name in the chosen directory, or to `to` when given.
  const auto link = [&](const fs::path& at, int owner, const fs::path& to = {}) {
    fs::create_symlink(to.empty() ? mDir / "chosen" / at.filename() : to, at);
    EXPECT_EQ(lchown(at.c_str(), owner, owner), 0);
    return at;
  };
  struct LinkCase {
    const char* what;
    fs::path link;
    const char* target;  // the name in the chosen directory that the links lead to
    fs::path refused;    // empty where the link is followed
  };
  const fs::path planted = link(shared / "planted.wav", kNobody);
  const LinkCase cases[] = {
      {"planted by another user", planted, "planted.wav", planted},
      {"reaching a planted link", link(open / "chain.wav", 0, planted), "planted.wav", planted},
      {"the user's own", link(shared / "own.wav", 0), "own.wav", {}},
      {"the directory owner's", link(nobodys / "owners.wav", kNobody), "owners.wav", {}},
      {"in a directory only sticky", link(sticky / "sticky.wav", kNobody), "sticky.wav", {}},
      {"in a directory only world-writable", link(open / "open.wav", kNobody), "open.wav", {}},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path target = mDir / "chosen" / c.target;
    const fs::path out = mDir / "out.wav";
    for (const bool asState : {false, true}) {
      SCOPED_TRACE(asState ? "--state-out" : "OUT");
      const RunResult result =
          Run(asState ? RenderArgs(out.string(), {"--state-out", c.link.string()})
                      : RenderArgs(c.link.string(), {}));
      if (c.refused.empty()) {
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(fs::is_regular_file(target));
        fs::remove(target);
        fs::remove(out);
        continue;
      }
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, std::string("korvo render: cannot write ") +
                                (asState ? "state file '" : "output '") + c.link.string() +
                                "': symbolic link '" + c.refused.string() +
                                "' not followed: it is in a world-writable sticky directory and "
                                "belongs neither to this user nor to the directory's owner\n");
      EXPECT_FALSE(fs::exists(target));
      EXPECT_FALSE(fs::exists(out));
    }
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(mDir / "chosen"), {}), 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(shared), {}), 2);  // the links alone
}

// A replaced OUT keeps its permission bits (and, where the process may set it, its owner); one
// that the user may not write is refused and keeps its bytes, as cp does. Run as root, the refusal
// is checked as the user nobody.
TEST_F(RenderOutput, AReplacedFileKeepsItsModeAndAReadOnlyOneIsRefused) {
  const fs::path out = mDir / "out.wav";
  korvo_test::WriteBytes(out, "previous");
  fs::permissions(out, fs::perms(0640));
  const bool root = geteuid() == 0;
  constexpr int kNobody = 65534;
  if (root) {
    ASSERT_EQ(chown(out.c_str(), kNobody, kNobody), 0);
  }
  RunResult result = Run(RenderArgs(out.string(), {}));
  EXPECT_EQ(result.status, 0) << result.err;
  struct stat status {};
  ASSERT_EQ(stat(out.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(status.st_uid, static_cast<uid_t>(kNobody));
    EXPECT_EQ(status.st_gid, static_cast<gid_t>(kNobody));
  }

  korvo_test::WriteBytes(out, "previous");
  if (root) {
    ASSERT_EQ(chown(out.c_str(), 0, 0), 0);
  }
  fs::permissions(out, fs::perms(0444));
  // The directory itself is open to everyone: only the file's own mode refuses the write.
  fs::permissions(mDir, fs::perms(0777));
  const Child child = Spawn(RenderArgs(out.string(), {}), 0, root ? kNobody : -1);
  const int wstatus = child.Wait();
  EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 1) << ChildErr();
  EXPECT_NE(ChildErr().find("cannot write output '" + out.string() + "': Permission denied"),
            std::string::npos)
      << ChildErr();
  EXPECT_EQ(ReadBytes(out), "previous");
  EXPECT_EQ(Listing(), (std::set<std::string>{"in.wav", "out.wav"}));
}

// A replaced OUT keeps its extended attributes, the access ACL among them: a user named in it may
// still write it, and the mode's group bits still show its mask. One without an ACL stays without,
// though its directory has a default ACL that a new file inherits. Run as root, the first belongs
// to the user nobody, so that the ACL is set after the change of owner.
TEST_F(RenderOutput, AReplacedFileKeepsItsExtendedAttributesAndAcl) {
  constexpr int kNobody = 65534;
  const fs::path out = mDir / "out.wav";
  korvo_test::WriteBytes(out, "previous");
  const std::string acl = AclBytes({{ACL_USER_OBJ, 6, kNoId},
                                    {ACL_USER, 6, kNobody},
                                    {ACL_GROUP_OBJ, 4, kNoId},
                                    {ACL_MASK, 6, kNoId},
                                    {ACL_OTHER, 4, kNoId}});
  const std::string skip = SetAttribute(out, kAccessAcl, acl) + SetAttribute(out, kTag, "take 3");
  if (!skip.empty()) GTEST_SKIP() << skip;
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(out.c_str(), kNobody, kNobody), 0);
  }
  const RunResult result = Run(RenderArgs(out.string(), {}));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadBytes(out).substr(0, 4), "RIFF");
  EXPECT_EQ(Attribute(out, kAccessAcl), acl);
  EXPECT_EQ(Attribute(out, kTag), "take 3");
  struct stat status {};
  ASSERT_EQ(stat(out.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0664u);
  if (root) {
    EXPECT_EQ(status.st_uid, static_cast<uid_t>(kNobody));
  }

  const fs::path inheriting = mDir / "inheriting";
  fs::create_directory(inheriting);
  const fs::path plain = inheriting / "plain.wav";
  korvo_test::WriteBytes(plain, "previous");
  fs::permissions(plain, fs::perms(0640));
  const std::string defaults = AclBytes({{ACL_USER_OBJ, 7, kNoId},
                                         {ACL_USER, 7, kNobody},
                                         {ACL_GROUP_OBJ, 5, kNoId},
                                         {ACL_MASK, 7, kNoId},
                                         {ACL_OTHER, 5, kNoId}});
  const std::string noDefaults = SetAttribute(inheriting, kDefaultAcl, defaults);
  if (!noDefaults.empty()) GTEST_SKIP() << noDefaults;
  const RunResult again = Run(RenderArgs(plain.string(), {}));
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(Attribute(plain, kAccessAcl), "(none)");
  ASSERT_EQ(stat(plain.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// A new OUT gets what the system gives a file created with mode 0666 beside it: the mode under the
// umask, or under a directory's default ACL the ACL it inherits, its mask and the mode's group bits
// included (as a shell's redirection gives).
TEST_F(RenderOutput, ANewFileGetsWhatAFileCreatedWithMode0666Gets) {
  constexpr int kNobody = 65534;
  const std::string defaults = AclBytes({{ACL_USER_OBJ, 7, kNoId},
                                         {ACL_USER, 6, kNobody},
                                         {ACL_GROUP_OBJ, 5, kNoId},
                                         {ACL_MASK, 7, kNoId},
                                         {ACL_OTHER, 5, kNoId}});
  struct ModeCase {
    const char* directory;
    mode_t umask;
    bool defaultAcl;
  };
  const ModeCase cases[] = {{"plain", 022, false}, {"private", 077, false}, {"shared", 022, true}};
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.directory);
    const fs::path directory = mDir / c.directory;
    fs::create_directory(directory);
    if (c.defaultAcl) {
      const std::string skip = SetAttribute(directory, kDefaultAcl, defaults);
      if (!skip.empty()) GTEST_SKIP() << skip;
    }
    const mode_t previous = umask(c.umask);
    const int made = open((directory / "made.wav").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    const RunResult result = Run(RenderArgs((directory / "out.wav").string(), {}));
    umask(previous);
    ASSERT_GE(made, 0);
    close(made);
    EXPECT_EQ(result.status, 0) << result.err;
    struct stat expected {};
    struct stat rendered {};
    ASSERT_EQ(stat((directory / "made.wav").c_str(), &expected), 0);
    ASSERT_EQ(stat((directory / "out.wav").c_str(), &rendered), 0);
    EXPECT_EQ(rendered.st_mode & 07777, expected.st_mode & 07777);
    EXPECT_EQ(Attribute(directory / "out.wav", kAccessAcl),
              Attribute(directory / "made.wav", kAccessAcl));
    if (c.defaultAcl) {
      EXPECT_NE(Attribute(directory / "made.wav", kAccessAcl), "(none)");
    }
  }
}

// A file with another hard link, and one in a directory that takes no new file, are written in
// place: every name shows the new contents, the inode stays. Run as root, the directory is closed
// to the user nobody, who owns the file.
TEST_F(RenderOutput, LinkedFilesAndFilesInClosedDirectoriesAreWrittenInPlace) {
  const fs::path reference = mDir / "reference.wav";
  ASSERT_EQ(Run(RenderArgs(reference.string(), {})).status, 0);
  const std::string expected = ReadBytes(reference);
  const auto inode = [](const fs::path& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
  };

  const fs::path out = mDir / "out.wav";
  korvo_test::WriteBytes(out, "previous");
  fs::create_hard_link(out, mDir / "other.wav");
  const ino_t linked = inode(out);
  const RunResult result = Run(RenderArgs(out.string(), {}));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(ReadBytes(out) == expected);
  EXPECT_TRUE(ReadBytes(mDir / "other.wav") == expected);
  EXPECT_EQ(inode(out), linked);

  const bool root = geteuid() == 0;
  constexpr int kNobody = 65534;
  const fs::path closed = mDir / "closed";
  fs::create_directory(closed);
  const fs::path kept = closed / "out.wav";
  korvo_test::WriteBytes(kept, "previous");
  if (root) {
    ASSERT_EQ(chown(kept.c_str(), kNobody, kNobody), 0);
  }
  fs::permissions(closed, fs::perms(0555));
  fs::permissions(mDir, fs::perms(0777));
  const ino_t before = inode(kept);
  const Child child = Spawn(RenderArgs(kept.string(), {}), 0, root ? kNobody : -1);
  const int status = child.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ChildErr();
  EXPECT_TRUE(ReadBytes(kept) == expected);
  EXPECT_EQ(inode(kept), before);
  fs::permissions(closed, fs::perms(0755));
}

// A file written in place (one with another hard link, or in a directory that takes no new file)
// on a file system too full for the new content fails the render before any of its bytes goes:
// it keeps them under every name, and nothing is left beside it. A previous file larger than the
// new one holds room enough, and is cut to the new length. The file system is a small tmpfs that
// the test mounts; run as root, the closed directory is checked as the user nobody, who owns the
// file.
TEST_F(RenderOutput, AFileWrittenInPlaceOnAFullDiskKeepsItsBytes) {
  const fs::path reference = mDir / "reference.wav";
  ASSERT_EQ(Run(RenderArgs(reference.string(), {})).status, 0);
  const std::string expected = ReadBytes(reference);
  const fs::path small = mDir / "small";
  fs::create_directory(small);
  if (geteuid() != 0 || mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m,mode=0777") != 0)
    GTEST_SKIP() << "mounting a tmpfs needs root (" << std::strerror(errno) << ")";
  struct Unmount {
    const fs::path& path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{small};
  fs::permissions(mDir, fs::perms(0777));
  constexpr int kNobody = 65534;
  const fs::path closed = small / "closed";
  fs::create_directory(closed);
  const fs::path linked = small / "out.wav";
  const fs::path kept = closed / "kept.wav";
  korvo_test::WriteBytes(linked, "previous");
  fs::create_hard_link(linked, small / "other.wav");
  korvo_test::WriteBytes(kept, "previous");
  ASSERT_EQ(chown(kept.c_str(), kNobody, kNobody), 0);
  fs::permissions(closed, fs::perms(0555));
  const auto listing = [&] {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(small))
      names.insert(fs::relative(entry.path(), small).string());
    return names;
  };
  // All but a few pages taken, fewer than the output needs.
  const auto fill = [&] {
    fs::remove(small / "filler");
    struct statvfs space {};
    ASSERT_EQ(statvfs(small.c_str(), &space), 0);
    const size_t left = 4 * space.f_frsize;
    ASSERT_LT(left, expected.size());
    korvo_test::WriteBytes(small / "filler",
                           std::string(space.f_bavail * space.f_frsize - left, 'f'));
  };
  fill();
  const std::set<std::string> before = listing();

  for (const auto& [out, uid] : {std::pair<fs::path, int>{linked, -1}, {kept, kNobody}}) {
    SCOPED_TRACE(out);
    const int status = Spawn(RenderArgs(out.string(), {}), 0, uid).Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << ChildErr();
    EXPECT_NE(
        ChildErr().find("cannot write output '" + out.string() + "': No space left on device"),
        std::string::npos)
        << ChildErr();
    EXPECT_TRUE(ReadBytes(out) == "previous");
    EXPECT_EQ(listing(), before);
  }
  EXPECT_TRUE(ReadBytes(small / "other.wav") == "previous");

  fs::remove(small / "filler");
  korvo_test::WriteBytes(linked, std::string(expected.size() + 50000, 'p'));
  fill();
  const RunResult result = Run(RenderArgs(linked.string(), {}));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(ReadBytes(linked) == expected);
  EXPECT_TRUE(ReadBytes(small / "other.wav") == expected);
  EXPECT_EQ(listing(), before);
}

// In a sticky directory another user's files that the user may write (mode 666) but not rename
// over, OUT's and the state file's, are written in place, keeping their inode and owner. The
// user nobody renders into root's files, so this needs root to set up.
TEST_F(RenderOutput, OthersFilesInAStickyDirectoryAreWrittenInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the files their owners";
  constexpr int kNobody = 65534;
  const fs::path reference = mDir / "reference.wav";
  const fs::path referenceState = mDir / "reference.state";
  ASSERT_EQ(Run(RenderArgs(reference.string(), {"--state-out", referenceState.string()})).status,
            0);
  const fs::path shared = mDir / "shared";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms(01777));
  fs::permissions(mDir, fs::perms(0755));
  const fs::path out = shared / "out.wav";
  const fs::path state = shared / "state.bin";
  std::vector<ino_t> inodes;
  for (const fs::path& file : {out, state}) {
    korvo_test::WriteBytes(file, "previous");
    fs::permissions(file, fs::perms(0666));
    struct stat status {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    inodes.push_back(status.st_ino);
  }

  const Child child = Spawn(RenderArgs(out.string(), {"--state-out", state.string()}), 0, kNobody);
  const int status = child.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ChildErr();
  EXPECT_TRUE(ReadBytes(out) == ReadBytes(reference));
  EXPECT_EQ(ReadBytes(state), ReadBytes(referenceState));
  for (size_t i = 0; i < inodes.size(); ++i) {
    const fs::path& file = i == 0 ? out : state;
    struct stat written {};
    ASSERT_EQ(stat(file.c_str(), &written), 0);
    EXPECT_EQ(written.st_ino, inodes[i]) << file;
    EXPECT_EQ(written.st_uid, 0u) << file;
  }
  std::set<std::string> inShared;
  for (const auto& entry : fs::directory_iterator(shared))
    inShared.insert(entry.path().filename().string());
  EXPECT_EQ(inShared, (std::set<std::string>{"out.wav", "state.bin"}));
}

// OUT and the state file reach their targets together or not at all: when the state file's rename
// fails after OUT's, OUT is put back. The failure comes from the state file's directory, closed to
// new names while the render runs; run as root, the render runs as the user nobody, who owns the
// files and directories.
TEST_F(RenderOutput, AFailedCommitPutsBackWhatWasReplaced) {
  const bool root = geteuid() == 0;
  constexpr int kNobody = 65534;
  const fs::path takes = mDir / "takes";
  const fs::path states = mDir / "states";
  const fs::path out = takes / "out.wav";
  const fs::path state = states / "state.bin";
  fs::create_directory(takes);
  fs::create_directory(states);
  korvo_test::WriteBytes(out, "previous");
  korvo_test::WriteBytes(state, "previous state");
  if (root) {
    for (const fs::path& path : {takes, out, states, state})
      ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
  }
  fs::permissions(mDir, fs::perms(0777));
  const fs::path fifo = mDir / "fifo.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::set<std::string> before = Listing();

  Child child;
  const int writer = StartFifoRender(child, fifo, out, state, root ? kNobody : -1);
  fs::permissions(states, fs::perms(0555));
  struct Reopen {
    const fs::path& path;
    ~Reopen() { fs::permissions(path, fs::perms(0755)); }
  } reopen{states};
  const sighandler_t previous = std::signal(SIGPIPE, SIG_IGN);
  const std::string rest = ReadBytes(mIn).substr(kFifoHead);
  EXPECT_EQ(write(writer, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  close(writer);
  std::signal(SIGPIPE, previous);
  const int status = child.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << ChildErr();
  EXPECT_NE(ChildErr().find("cannot write state file '" + state.string() + "': Permission denied"),
            std::string::npos)
      << ChildErr();
  EXPECT_EQ(ReadBytes(out), "previous");
  EXPECT_EQ(ReadBytes(state), "previous state");
  EXPECT_EQ(Listing(), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(takes), {}), 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(states), {}), 1);
}

// A WAV input whose data chunk claims more frames than the file holds renders what is there, with
// a warning giving both counts.
TEST_F(RenderOutput, AWaveCutShortRendersWhatIsThereWithAWarning) {
  Audio take{44100, 1, std::vector<float>(8820, 0.25f)};
  WriteAudio(mIn, take);
  const std::string bytes = ReadBytes(mIn);
  const size_t data = bytes.find("data");
  ASSERT_NE(data, std::string::npos);
  korvo_test::WriteBytes(mIn, bytes.substr(0, data + 8 + 2494 * sizeof(float)));

  const fs::path out = mDir / "out.wav";
  const RunResult result = Run(RenderArgs(out.string(), kBypass));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "korvo render: warning: input '" + mIn.string() +
                            "' is cut short: its data chunk claims 8820 frames, the file holds "
                            "2494\n");
  EXPECT_EQ(ReadAudio(out).samples, std::vector<float>(2494, 0.25f));
}

// A data chunk whose size tells nothing of its length (0 or 0xFFFFFFFF, as a writer to a pipe
// leaves it) is rendered to the end of the file, bit for bit as the file with its true size, from
// a named IN and from standard input; the file itself stays as it is.
TEST_F(RenderOutput, ADataChunkOfUnknownSizeIsRenderedToTheEnd) {
  const fs::path out = mDir / "out.wav";
  ASSERT_EQ(Run(RenderArgs(out.string(), {})).status, 0);
  const std::vector<float> expected = ReadAudio(out).samples;
  const std::string bytes = ReadBytes(mIn);
  const size_t data = ChunkAt(bytes, "data");
  for (const uint32_t size : {0u, 0xFFFFFFFFu})
    for (const bool standardInput : {false, true}) {
      SCOPED_TRACE(std::to_string(size) + (standardInput ? " from standard input" : ""));
      const std::string odd = WithField(bytes, data + 4, size, 4);
      korvo_test::WriteBytes(mIn, odd);
      mStandardInput = standardInput ? mIn : fs::path();
      const RunResult result =
          Run({"render", standardInput ? "-" : mIn.string(), out.string(), "--block", "300"});
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(result.err, "");
      EXPECT_TRUE(SameBits(ReadAudio(out).samples, expected));
      EXPECT_TRUE(ReadBytes(mIn) == odd);
    }
}

// The frames a data chunk claims follow from the channels and the sample width, whatever the fmt
// chunk's block alignment says, and a compressed format (whose frames the size does not tell)
// claims none: no warning for a whole file, the claim from the samples for a file cut short.
TEST_F(RenderOutput, ADataChunkClaimsTheFramesOfItsSamples) {
  struct ClaimCase {
    const char* what;
    int format;
    int channels;
    size_t keptBytes;  // of the data chunk; 0 keeps it whole
    std::string warning;
  };
  const ClaimCase cases[] = {
      {"whole float, block alignment 1", SF_FORMAT_FLOAT, 1, 0, ""},
      {"whole 16-bit stereo, block alignment 1", SF_FORMAT_PCM_16, 2, 0, ""},
      {"16-bit stereo cut short, block alignment 1", SF_FORMAT_PCM_16, 2, 4 * 500,
       "its data chunk claims 2000 frames, the file holds 500"},
      {"MS ADPCM cut short", SF_FORMAT_MS_ADPCM, 1, 1000, ""},
  };
  for (const ClaimCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteAudio(mIn, Audio{44100, c.channels, std::vector<float>(2000 * c.channels, 0.25f)},
               SF_FORMAT_WAV | c.format);
    const std::vector<float> whole = ReadAudio(mIn).samples;
    std::string bytes = ReadBytes(mIn);
    const size_t data = ChunkAt(bytes, "data");
    if (c.format != SF_FORMAT_MS_ADPCM) bytes = WithField(bytes, ChunkAt(bytes, "fmt ") + 20, 1, 2);
    if (c.keptBytes != 0) bytes.resize(data + 8 + c.keptBytes);
    korvo_test::WriteBytes(mIn, bytes);

    const fs::path out = mDir / "out.wav";
    const RunResult result = Run(RenderArgs(out.string(), kBypass));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, c.warning.empty() ? ""
                                            : "korvo render: warning: input '" + mIn.string() +
                                                  "' is cut short: " + c.warning + "\n");
    if (c.format != SF_FORMAT_MS_ADPCM) {
      const size_t kept = c.keptBytes == 0 ? whole.size() : c.keptBytes / 2;
      EXPECT_TRUE(SameBits(ReadAudio(out).samples,
                           std::vector<float>(whole.begin(), whole.begin() + kept)));
    }
  }
}

// An input that another process truncates while it is rendered ends the render where it ends: OUT
// holds the frames read, bit for bit as those of a whole render, the exit status is 0, and a
// warning compares them with the frames the file held when it was opened. The test traces the
// command and cuts the file at frame kKept just before its first read beyond that frame.
TEST_F(RenderOutput, AnInputThatShrinksWhileItIsRenderedIsReported) {
  constexpr int kKept = 4000;
  const Audio take = TestSignal(48000, 1);
  WriteAudio(mIn, take);
  const std::vector<std::string> options = {"--block", "256"};
  const fs::path reference = mDir / "reference.wav";
  ASSERT_EQ(Run(RenderArgs(reference.string(), options)).status, 0);
  const std::vector<float> whole = ReadAudio(reference).samples;
  const size_t data = ChunkAt(ReadBytes(mIn), "data") + 8;

  const fs::path out = mDir / "out.wav";
  const Child child = Spawn(RenderArgs(out.string(), options), 0, -1, "", true);
  const int status = TruncateOnRead(child, mIn, data + kKept * sizeof(float));
  if (status == -1) GTEST_SKIP() << "this process may not trace its children";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ChildErr();
  EXPECT_EQ(fs::file_size(mIn), data + kKept * sizeof(float));
  EXPECT_EQ(ChildErr(), "korvo render: warning: input '" + mIn.string() + "' ended after " +
                            std::to_string(kKept) + " frames; it held " +
                            std::to_string(take.samples.size()) + " when it was opened\n");
  EXPECT_TRUE(
      SameBits(ReadAudio(out).samples, std::vector<float>(whole.begin(), whole.begin() + kKept)));
}

// A rate that OUT's type cannot hold exactly is refused, naming OUT, its type and the rate, before
// OUT or the state file is prepared: AIFF holds the rates below 2^30, FLAC those up to 65535 Hz
// and the multiples of 10 Hz up to 655350 Hz, WAV, W64 and CAF every rate. A rate that is held
// reads back as it was.
TEST_F(RenderOutput, ARateThatOutCannotHoldIsRefused) {
  struct RateCase {
    const char* name;
    const char* bits;  // empty for the default
    int rate;
    const char* refusedAs;  // the type the refusal names; empty for a rate that is held
  };
  const RateCase cases[] = {
      {"out.aiff", "", (1 << 30) - 1, ""},   {"out.aiff", "", 1 << 30, "AIFF"},
      {"out.aif", "16", 2147483647, "AIFF"}, {"out.flac", "", 65535, ""},
      {"out.flac", "16", 655350, ""},        {"out.flac", "", 96001, "FLAC"},
      {"out.flac", "24", 655360, "FLAC"},    {"out.wav", "", 2147483647, ""},
      {"out.w64", "16", 2147483647, ""},     {"out.caf", "24", 2147483647, ""},
  };
  const fs::path state = mDir / "state.bin";
  for (const RateCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.rate) + " Hz");
    WriteAudio(mIn, Audio{c.rate, 1, std::vector<float>(64, 0.25f)});
    const fs::path out = mDir / c.name;
    std::vector<std::string> options = {"--state-out", state.string()};
    if (*c.bits) options.insert(options.end(), {"--bits", c.bits});
    const RunResult result = Run(RenderArgs(out.string(), options));
    if (*c.refusedAs) {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, "korvo render: cannot write output '" + out.string() +
                                "': " + c.refusedAs + " files cannot hold the input's rate of " +
                                std::to_string(c.rate) + " Hz\n");
      EXPECT_EQ(Listing(), std::set<std::string>{"in.wav"});
    } else {
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(ReadAudio(out).sampleRate, c.rate);
      fs::remove(out);
      fs::remove(state);
    }
  }
}

// A render that a signal ends (SIGKILL included), or SIGXFSZ stops at the file size limit, leaves
// no temporary file, OUT's or the state file's, and both targets as they were; it ends by the same
// signal, which it catches unless it is SIGKILL (to remove any temporary file that has a name).
// The killed renders read a FIFO that holds the header and a few frames, and wait for more.
TEST_F(RenderOutput, ASignalEndingTheRenderRemovesItsTemporaryFiles) {
  const fs::path out = mDir / "out.wav";
  const fs::path state = mDir / "state.bin";
  korvo_test::WriteBytes(out, "previous");
  korvo_test::WriteBytes(state, "previous state");
  const fs::path fifo = mDir / "fifo.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::set<std::string> before = Listing();

  for (const int signal :
       {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGRTMIN, SIGKILL, SIGXFSZ}) {
    SCOPED_TRACE(strsignal(signal));
    Child child;
    if (signal == SIGXFSZ) {
      // The output grows beyond the limit: the kernel stops the write with the signal.
      child = Spawn(RenderArgs(out.string(), {"--state-out", state.string()}), 8192);
    } else {
      const int writer = StartFifoRender(child, fifo, out, state);
      if (signal != SIGKILL) {
        EXPECT_TRUE(Catches(child.pid, signal));
      }
      kill(child.pid, signal);
      close(writer);
    }
    const int status = child.Wait();
    EXPECT_TRUE(WIFSIGNALED(status)) << ChildErr();
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(Listing(), before);
    EXPECT_EQ(ReadBytes(out), "previous");
    EXPECT_EQ(ReadBytes(state), "previous state");
  }
}

// OUT's directory renamed while the render runs receives OUT and the state file where it now is,
// and keeps nothing else; nothing is left where it was.
TEST_F(RenderOutput, ADirectoryRenamedMidRenderReceivesTheFilesWhereItIs) {
  const fs::path reference = mDir / "reference.wav";
  const fs::path referenceState = mDir / "reference.state";
  ASSERT_EQ(Run(RenderArgs(reference.string(), {"--state-out", referenceState.string()})).status,
            0);
  const fs::path takes = mDir / "takes";
  fs::create_directory(takes);
  korvo_test::WriteBytes(takes / "out.wav", "previous");
  korvo_test::WriteBytes(takes / "state.bin", "previous state");
  const fs::path fifo = mDir / "fifo.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);

  Child child;
  const int writer = StartFifoRender(child, fifo, takes / "out.wav", takes / "state.bin");
  const fs::path moved = mDir / "moved";
  fs::rename(takes, moved);
  // A render that ends early makes the write fail rather than end the test.
  const sighandler_t previous = std::signal(SIGPIPE, SIG_IGN);
  const std::string rest = ReadBytes(mIn).substr(kFifoHead);
  EXPECT_EQ(write(writer, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  close(writer);
  std::signal(SIGPIPE, previous);
  const int status = child.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ChildErr();
  EXPECT_TRUE(ReadBytes(moved / "out.wav") == ReadBytes(reference));
  EXPECT_EQ(ReadBytes(moved / "state.bin"), ReadBytes(referenceState));
  std::set<std::string> inMoved;
  for (const auto& entry : fs::directory_iterator(moved))
    inMoved.insert(entry.path().filename().string());
  EXPECT_EQ(inMoved, (std::set<std::string>{"out.wav", "state.bin"}));
  EXPECT_EQ(Listing(), (std::set<std::string>{"fifo.wav", "in.wav", "moved", "reference.state",
                                              "reference.wav"}));
}

// Short of memory for its block, the render fails as out of memory (exit status 1, a message that
// names the block) before it prepares any output: under an address-space limit that holds the
// host's own buffers of the largest block but not the plug-in's, no file appears, not even a
// temporary one. The limit is found from the command itself: the smallest one, to the MiB, under
// which a render in the default block succeeds, plus the block's buffers.
TEST_F(RenderOutput, ABlockThePlugInCannotHoldFailsBeforeAnyOutput) {
#if defined(KORVO_TEST_RESERVES_ADDRESS_SPACE)
  GTEST_SKIP() << "the sanitizer reserves terabytes of address space at start-up, so a process "
                  "under an address-space limit cannot start";
#endif
  const auto exitStatus = [&](const std::vector<std::string>& args, rlim_t limit) {
    const int status = Spawn(args, 0, -1, "", false, limit).Wait();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // The least memory a plain render of the default block takes.
  const rlim_t plain = SmallestAddressSpace(RenderArgs((mDir / "plain.wav").string(), {}));
  ASSERT_GT(plain, 0u) << ChildErr();
  fs::remove(mDir / "plain.wav");

  // A mono input longer than the block, so that the first block is a whole one whenever the
  // plug-in makes room for it.
  constexpr rlim_t kBlock = 1048576;  // the largest --block
  Audio input = TestSignal(48000, 1);
  const std::vector<float> period = input.samples;
  while (input.samples.size() <= kBlock)
    input.samples.insert(input.samples.end(), period.begin(), period.end());
  const fs::path in = mDir / "long.wav";
  WriteAudio(in, input);
  const std::set<std::string> before = Listing();

  // The host's buffers of the block (interleaved, planar in and planar out) fit with half the
  // plug-in's growth to spare; the growth (double-precision buffers, two channels each way) does
  // not.
  const rlim_t host = 3 * kBlock * sizeof(float);
  const rlim_t growth = 4 * kBlock * sizeof(double);
  const std::vector<std::string> args = {"render",
                                         in.string(),
                                         (mDir / "out.wav").string(),
                                         "--block",
                                         std::to_string(kBlock),
                                         "--state-out",
                                         (mDir / "state.bin").string()};
  EXPECT_EQ(exitStatus(args, plain + host + growth / 2), 1) << ChildErr();
  EXPECT_NE(ChildErr().find("out of memory"), std::string::npos) << ChildErr();
  EXPECT_NE(ChildErr().find(std::to_string(kBlock)), std::string::npos) << ChildErr();
  EXPECT_EQ(Listing(), before);

  // With room for the growth as well, the same command renders.
  EXPECT_EQ(exitStatus(args, plain + host + 2 * growth), 0) << ChildErr();
}

}  // namespace
