// The audio files of `korvo render` at the level of the file unit: WAV inputs whose data chunk
// gives no size, read to their end beyond 4 GiB and decoded as libsndfile's WAV reader decodes
// them, and the writer's completion of a float WAV header, whose failing reads and writes fail the
// output.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sndfile.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "AudioReader.h"
#include "AudioWriter.h"
#include "FileError.h"
#include "OutputType.h"
#include "PendingFile.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kNoSize = 0xFFFFFFFF;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The bytes with the little-endian field of 4 bytes at `at` set to `value`.
std::string WithField(std::string bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
  return bytes;
}

// Writes the interleaved samples in the libsndfile format (type and subtype) and returns the
// file's bytes.
std::string WriteWave(const fs::path& path, int format, int channels,
                      const std::vector<float>& samples) {
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  if (!file) return {};
  const auto frames = static_cast<sf_count_t>(samples.size() / channels);
  EXPECT_EQ(sf_writef_float(file, samples.data(), frames), frames);
  sf_close(file);
  return ReadBytes(path);
}

// The samples of the file as libsndfile reads it.
std::vector<float> ReadThroughLibsndfile(const fs::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  if (!file) return {};
  std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
  EXPECT_EQ(sf_readf_float(file, samples.data(), info.frames), info.frames);
  sf_close(file);
  return samples;
}

// Reads the whole input through the reader in blocks of `block` frames.
std::vector<float> ReadThroughReader(korvo_host::AudioReader& reader, int block) {
  std::vector<float> samples;
  std::vector<float> buffer(static_cast<size_t>(block * reader.Channels()));
  for (int got; (got = reader.Read(buffer.data(), block)) > 0;)
    samples.insert(samples.end(), buffer.begin(), buffer.begin() + got * reader.Channels());
  return samples;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The offset of a WAV header's data chunk (its header) as libsndfile writes it.
size_t DataChunkAt(const std::string& bytes) {
  const size_t at = bytes.find("data", 12);
  EXPECT_NE(at, std::string::npos);
  return at;
}

class AudioFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "korvo-audio-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    mDir = pattern;
  }
  void TearDown() override { fs::remove_all(mDir); }

  fs::path mDir;
};

// Samples of every fixed width that a data chunk without a size holds are read to the end of the
// file, sample for sample as libsndfile's WAV reader reads the same file with its true size: PCM
// of 8 to 32 bits, float and double (beyond full scale too), A-law and u-law, and the extensible
// format.
TEST_F(AudioFile, ADataChunkWithoutSizeDecodesAsTheWaveReaderDoes) {
  const int formats[] = {
      SF_FORMAT_WAV | SF_FORMAT_PCM_U8,   SF_FORMAT_WAV | SF_FORMAT_PCM_16,
      SF_FORMAT_WAV | SF_FORMAT_PCM_24,   SF_FORMAT_WAV | SF_FORMAT_PCM_32,
      SF_FORMAT_WAV | SF_FORMAT_FLOAT,    SF_FORMAT_WAV | SF_FORMAT_DOUBLE,
      SF_FORMAT_WAV | SF_FORMAT_ULAW,     SF_FORMAT_WAV | SF_FORMAT_ALAW,
      SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT,
  };
  constexpr int kFrames = 3001;
  std::vector<float> samples;
  uint32_t noise = 2024;
  for (int i = 0; i < 2 * kFrames; ++i) {
    noise = noise * 1664525u + 1013904223u;
    samples.push_back(1.25f * static_cast<float>(i - kFrames) / kFrames +
                      static_cast<float>(noise >> 8) * 0x1p-30f);
  }
  const fs::path in = mDir / "in.wav";
  for (const int format : formats) {
    SCOPED_TRACE(format);
    const std::string bytes = WriteWave(in, format, 2, samples);
    const std::vector<float> expected = ReadThroughLibsndfile(in);
    ASSERT_EQ(expected.size(), samples.size());
    for (const uint32_t size : {0u, kNoSize}) {
      SCOPED_TRACE(size);
      WriteBytes(in, WithField(bytes, DataChunkAt(bytes) + 4, size));
      korvo_host::AudioReader reader(in.string());
      EXPECT_EQ(reader.Frames(), kFrames);
      EXPECT_TRUE(SameBits(ReadThroughReader(reader, 700), expected));
    }
  }
}

// A file in memory (memfd) that starts with the given bytes and is `size` bytes long, named by its
// path in /proc while the object lives. It is sparse, and its holes read as zeros without taking
// memory or disk, so that 4 GiB of it cost little to read.
class SparseFile {
 public:
  SparseFile(const std::string& start, uint64_t size) : mFd(memfd_create("korvo-input", 0)) {
    mMade = mFd >= 0 && ftruncate(mFd, static_cast<off_t>(size)) == 0;
    WriteAt(start.data(), start.size(), 0);
  }
  ~SparseFile() {
    if (mFd >= 0) close(mFd);
  }
  SparseFile(const SparseFile&) = delete;
  SparseFile& operator=(const SparseFile&) = delete;

  // Whether the file could be made; a test without it skips.
  bool Made() const { return mMade; }
  void WriteAt(const void* data, size_t size, uint64_t offset) {
    EXPECT_EQ(pwrite(mFd, data, size, static_cast<off_t>(offset)), static_cast<ssize_t>(size));
  }
  std::string Path() const { return "/proc/self/fd/" + std::to_string(mFd); }

 private:
  int mFd;
  bool mMade = false;
};

// A WAV file beyond 4 GiB whose data chunk gives no size (0, or 0xFFFFFFFF with the RIFF size,
// as a writer to a pipe leaves them) is read to its end: every frame, the first and last ones as
// they are. Between its patterns at either end the file is silence.
TEST_F(AudioFile, AWaveBeyond4GiBWithoutSizeIsReadToItsEnd) {
  constexpr int kChannels = 2;
  constexpr int64_t kFrames = (int64_t{1} << 29) + 3000;  // 4 GiB of stereo float, and more
  constexpr int kEdge = 2000;                             // frames of pattern at either end
  constexpr int kBlock = 1 << 16;
  std::vector<float> pattern(static_cast<size_t>(kEdge * kChannels));
  for (size_t i = 0; i < pattern.size(); ++i)
    pattern[i] = static_cast<float>(i % 997) / 997.0f - 0.5f;
  const std::string header =
      WriteWave(mDir / "header.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, kChannels, {});
  const size_t dataAt = DataChunkAt(header) + 8;
  const uint64_t patternBytes = pattern.size() * sizeof(float);
  const uint64_t end = dataAt + kFrames * kChannels * sizeof(float);
  for (const uint32_t size : {0u, kNoSize}) {
    SCOPED_TRACE(size);
    std::string odd = WithField(header, dataAt - 4, size);
    if (size == kNoSize) odd = WithField(odd, 4, kNoSize);
    SparseFile in(odd, end);
    if (!in.Made()) GTEST_SKIP() << "no file in memory of " << end << " bytes";
    in.WriteAt(pattern.data(), patternBytes, dataAt);
    in.WriteAt(pattern.data(), patternBytes, end - patternBytes);

    korvo_host::AudioReader reader(in.Path());
    EXPECT_EQ(reader.Frames(), kFrames);
    EXPECT_EQ(reader.ClaimedFrames(), kFrames);
    std::vector<float> buffer(static_cast<size_t>(kBlock * kChannels));
    std::vector<float> first;
    std::vector<float> last;
    int64_t frames = 0;
    for (int got; (got = reader.Read(buffer.data(), kBlock)) > 0;) {
      if (frames == 0) first.assign(buffer.begin(), buffer.begin() + kEdge * kChannels);
      frames += got;
      if (frames > kFrames - kBlock) {
        last.insert(last.end(), buffer.begin(), buffer.begin() + got * kChannels);
        if (last.size() > pattern.size())
          last.erase(last.begin(), last.end() - static_cast<ptrdiff_t>(pattern.size()));
      }
    }
    EXPECT_EQ(frames, kFrames);
    EXPECT_TRUE(SameBits(first, pattern));
    EXPECT_TRUE(SameBits(last, pattern));
  }
}

// Compressed samples cannot be read but through libsndfile's WAV reader, which reads as many bytes
// of a data chunk without a size as a size field gives: the reader says how many it reads of how
// many. (Of IMA ADPCM libsndfile opens no file of that size at all: that is refused as unreadable.)
TEST_F(AudioFile, CompressedSamplesBeyond4GiBWithoutSizeAreReadInPart) {
  const std::string header = WriteWave(mDir / "header.wav", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 1,
                                       std::vector<float>(4096, 0.0f));
  const size_t dataAt = DataChunkAt(header) + 8;
  constexpr uint64_t kHeld = (uint64_t{1} << 32) + 4096;
  for (const uint32_t size : {0u, kNoSize}) {
    SCOPED_TRACE(size);
    SparseFile in(WithField(WithField(header, dataAt - 4, size), 4, size), dataAt + kHeld);
    if (!in.Made()) GTEST_SKIP() << "no file in memory beyond 4 GiB";
    korvo_host::AudioReader reader(in.Path());
    EXPECT_EQ(reader.DataBytesRead(), uint64_t{0xFFFFFFFF});
    EXPECT_EQ(reader.DataBytesHeld(), kHeld);
    EXPECT_GT(reader.Frames(), 0);
  }
}

// Makes every later call of the system call `number` in this process fail with EIO.
bool FailSystemCall(long number) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(number), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The header of a float WAV file is completed after libsndfile has closed the file, by a read and
// a write of its own by position (libsndfile writes sequentially); when either fails, so does the
// output, with the system's reason. The writer runs in a child process, whose call fails by a
// seccomp filter, and reports what Finish threw through a pipe.
TEST_F(AudioFile, AFailingHeaderCompletionFailsTheOutput) {
  const fs::path out = mDir / "out.wav";
  for (const long call : {long{SYS_pread64}, long{SYS_pwrite64}}) {
    SCOPED_TRACE(call == SYS_pread64 ? "pread" : "pwrite");
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(report[0]);
      std::string message = "finished";
      try {
        korvo_host::AudioWriter writer(
            std::make_unique<korvo_host::PendingFile>(out.string(), "output"),
            korvo_host::OutputTypeOf(*korvo_host::FindOutputKind("wav"), 0), 48000, 1);
        const std::vector<float> samples(4800, 0.25f);
        writer.Write(samples.data(), 4800);
        if (!FailSystemCall(call)) _exit(2);
        writer.Finish();
      } catch (const korvo_host::FileError& error) {
        message = error.what();
      }
      (void)!write(report[1], message.data(), message.size());
      _exit(0);
    }
    close(report[1]);
    std::string message;
    char buffer[256];
    for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;)
      message.append(buffer, static_cast<size_t>(got));
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "this process may not install a seccomp filter";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(message, "cannot write output '" + out.string() + "': Input/output error");
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace
