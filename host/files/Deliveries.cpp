#include "Deliveries.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

#include "ExtendedAttributes.h"
#include "FilePaths.h"
#include "PendingFile.h"
#include "StandardStreams.h"

namespace korvo_host {

namespace {

// What open(O_TMPFILE) fails with where the file system (or the kernel) makes no unnamed files.
bool NoUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// The descriptor's link under /proc, through which an unnamed file is given a name.
std::string ProcPath(int descriptor) {
  return "/proc/self/fd/" + std::to_string(descriptor);
}

// The directory of spool files, $TMPDIR (else /tmp); `origin` tells which, for a message.
std::string SpoolDirectory(std::string& origin) {
  const char* variable = std::getenv("TMPDIR");
  if (variable && *variable) {
    origin = "named by TMPDIR";
    return variable;
  }
  origin = variable ? "the default, as TMPDIR is empty" : "the default, as TMPDIR is not set";
  return "/tmp";
}

// An unnamed file in the directory that disappears with its last descriptor. It never takes a
// standard descriptor, which a stream may be.
int OpenSpool(const std::string& directory) {
  int descriptor = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (descriptor < 0 && NoUnnamedFiles(errno)) {
    // A file system without unnamed files: a named one, unlinked at once.
    std::string name = directory + "/korvo-spool-XXXXXX";
    descriptor = mkostemp(name.data(), O_CLOEXEC);
    if (descriptor >= 0) unlink(name.c_str());
  }
  if (descriptor < 0 || descriptor > STDERR_FILENO) return descriptor;
  const int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int error = errno;
  close(descriptor);
  errno = error;
  return moved;
}

// The random characters of [A-Za-z0-9] that end a temporary name: from the kernel's generator,
// else from the clock, the process and a count.
std::string RandomLetters() {
  constexpr int kLength = 6;
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr uint64_t kChoices = sizeof kLetters - 1;
  static uint64_t count = 0;
  uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    bits = static_cast<uint64_t>(now.tv_nsec) ^ static_cast<uint64_t>(getpid()) << 32 ^ ++count;
  }
  std::string letters;
  for (int i = 0; i < kLength; ++i, bits /= kChoices) letters += kLetters[bits % kChoices];
  return letters;
}

// Makes an entry of a new temporary name beside `name` in its directory: "<name>.partial-XXXXXX",
// or ".partial-XXXXXX" for a name with no room for the suffix. make(temp) makes the entry and
// returns 0, or an errno value; a name that is taken (EEXIST) is tried again with other
// characters. Returns 0 with temp set, or the errno value with temp empty.
int MakeTemporaryName(const std::string& name, std::string& temp,
                      const std::function<int(const std::string&)>& make) {
  constexpr int kAttempts = 100;
  const std::string shortStem = ".partial-";
  std::string stem = name + shortStem;
  int error = EEXIST;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    temp = stem + RandomLetters();
    error = make(temp);
    if (error == ENAMETOOLONG && stem != shortStem)
      stem = shortStem;
    else if (error != EEXIST)
      break;
  }
  if (error != 0) temp.clear();
  return error;
}

}  // namespace

void WriteAll(int descriptor, const char* bytes, size_t size, const PendingFile& file, off_t at) {
  while (size > 0) {
    const ssize_t written =
        at < 0 ? write(descriptor, bytes, size) : pwrite(descriptor, bytes, size, at);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) file.Fail(std::strerror(written < 0 ? errno : EIO));
    bytes += written;
    size -= static_cast<size_t>(written);
    if (at >= 0) at += written;
  }
}

// OwnedDescriptor

OwnedDescriptor::~OwnedDescriptor() {
  Close();
}

void OwnedDescriptor::Reset(int descriptor) {
  Close();
  mDescriptor = descriptor;
}

int OwnedDescriptor::Release() {
  const int descriptor = mDescriptor;
  mDescriptor = -1;
  return descriptor;
}

int OwnedDescriptor::Close() {
  if (mDescriptor < 0) return 0;
  const int closed = close(mDescriptor);
  mDescriptor = -1;
  return closed;
}

// Replacement

Replacement::Replacement(const PendingFile& file, int descriptor, int directory, std::string name,
                         bool replaces)
    : Delivery(file, descriptor),
      mDirectory(directory),
      mName(std::move(name)),
      mReplaces(replaces) {}

Replacement::~Replacement() {
  if (!mKept && !mTempName.empty()) unlinkat(mDirectory.Get(), mTempName.c_str(), 0);
}

void Replacement::TakeAttributesOf(const std::string& target, const struct stat& existing) {
  // The extended attributes' ACL sets the group bits of the mode; the permission bits then agree
  // with it, and stand alone where it has none. A change of owner may clear them, so they come
  // last.
  if (fchown(Descriptor(), existing.st_uid, existing.st_gid) != 0)
    (void)!fchown(Descriptor(), static_cast<uid_t>(-1), existing.st_gid);
  const std::string failure = CopyExtendedAttributes(target, Descriptor());
  if (!failure.empty()) mFile.Fail(failure);
  fchmod(Descriptor(), existing.st_mode & 0777);
}

void Replacement::Replace() {
  Name();
  const int directory = mDirectory.Get();
  if (mReplaces) {
    if (renameat2(directory, mTempName.c_str(), directory, mName.c_str(), RENAME_EXCHANGE) == 0) {
      mSwapped = true;
      return;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOENT) mFile.Fail(std::strerror(errno));
  }
  if (renameat(directory, mTempName.c_str(), directory, mName.c_str()) != 0)
    mFile.Fail(std::strerror(errno));
  mRenamed = !mReplaces;
  if (!mReplaces) mTempName.clear();
}

void Replacement::Keep() {
  if (mSwapped) unlinkat(mDirectory.Get(), mTempName.c_str(), 0);
  mTempName.clear();
  mKept = true;
  mRecord.Forget();
}

void Replacement::Undo() {
  const int directory = mDirectory.Get();
  if (mSwapped &&
      renameat2(directory, mTempName.c_str(), directory, mName.c_str(), RENAME_EXCHANGE) == 0)
    mSwapped = false;
  if (mRenamed) unlinkat(directory, mName.c_str(), 0);
  mRenamed = false;
}

UnnamedFile::UnnamedFile(const PendingFile& file, int descriptor, int directory, std::string name,
                         bool replaces)
    : Replacement(file, descriptor, directory, std::move(name), replaces) {}

void UnnamedFile::Name() {
  const std::string source = ProcPath(Descriptor());
  const int error = MakeTemporaryName(mName, mTempName, [&](const std::string& temp) {
    return linkat(AT_FDCWD, source.c_str(), mDirectory.Get(), temp.c_str(), AT_SYMLINK_FOLLOW) == 0
               ? 0
               : errno;
  });
  if (error != 0) mFile.Fail(std::strerror(error));
  mRecord.Record(mDirectory.Get(), mTempName);
  if (mDescriptor.Close() != 0) mFile.Fail(std::strerror(errno));
}

NamedFile::NamedFile(const PendingFile& file, int descriptor, int directory, std::string name,
                     bool replaces, std::string tempName)
    : Replacement(file, descriptor, directory, std::move(name), replaces) {
  mTempName = std::move(tempName);
  mRecord.Record(mDirectory.Get(), mTempName);
}

void NamedFile::Finish() {
  if (mDescriptor.Close() != 0) mFile.Fail(std::strerror(errno));
}

// Spooled

Spooled::Spooled(const PendingFile& file, int target, bool owned)
    : Delivery(file, -1), mTarget(target), mOwnedTarget(owned ? target : -1) {
  std::string origin;
  const std::string directory = SpoolDirectory(origin);
  mDescriptor.Reset(OpenSpool(directory));
  if (Descriptor() < 0)
    file.Fail("cannot make a spool file in '" + directory + "' (" + origin +
              "): " + std::strerror(errno));
}

off_t Spooled::SpoolSize() const {
  struct stat spool {};
  if (fstat(Descriptor(), &spool) != 0) mFile.Fail(std::strerror(errno));
  return spool.st_size;
}

void Spooled::CopySpool(off_t at) {
  // On the heap: a small stack (ulimit -s) has no room for it.
  constexpr size_t kBufferSize = size_t{1} << 16;
  std::vector<char> buffer(kBufferSize);
  for (off_t offset = 0;;) {
    const ssize_t got = pread(Descriptor(), buffer.data(), buffer.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) mFile.Fail(std::strerror(errno));
    if (got == 0) break;
    WriteAll(mTarget, buffer.data(), static_cast<size_t>(got), mFile, at < 0 ? -1 : at + offset);
    offset += got;
  }
}

void Stream::Send() {
  CopySpool(-1);
}

void InPlaceFile::Send() {
  const off_t size = SpoolSize();
  if (size > 0) Reserve(size);
  CopySpool(0);
  if (ftruncate(mTarget, size) != 0) mFile.Fail(std::strerror(errno));
}

void InPlaceFile::Reserve(off_t size) {
  struct stat before {};
  if (fstat(mTarget, &before) != 0) mFile.Fail(std::strerror(errno));
  int reserved = 0;
  do {
    reserved = fallocate(mTarget, FALLOC_FL_KEEP_SIZE, 0, size);
  } while (reserved != 0 && errno == EINTR);
  if (reserved == 0 || errno == EOPNOTSUPP || errno == ENOSYS) return;
  const int error = errno;
  (void)!ftruncate(mTarget, before.st_size);
  mFile.Fail(std::strerror(error));
}

// The deliveries' choice

std::unique_ptr<Delivery> DeliverToStandardOutput(const PendingFile& file) {
  RequireStandardOutput();
  return std::make_unique<Stream>(file, STDOUT_FILENO, false);
}

std::unique_ptr<Delivery> DeliverInPlace(const PendingFile& file, const std::string& target,
                                         bool notALink) {
  const int descriptor =
      open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (notALink ? O_NOFOLLOW : 0));
  if (descriptor < 0) file.Fail(std::strerror(errno));
  struct stat status {};
  if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode))
    return std::make_unique<InPlaceFile>(file, descriptor, true);
  return std::make_unique<Stream>(file, descriptor, true);
}

std::unique_ptr<Delivery> DeliverBeside(const PendingFile& file, const std::string& target,
                                        const struct stat* existing) {
  RemoveTemporaryNamesOnEndingSignals();
  const size_t slash = target.rfind('/');
  const std::string directoryPath = slash == std::string::npos ? "."
                                    : slash == 0               ? "/"
                                                               : target.substr(0, slash);
  std::string name = target.substr(slash + 1);
  OwnedDescriptor directory(open(directoryPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (directory.Get() < 0) file.Fail(std::strerror(errno));
  // A shared directory's sticky bit keeps the process from renaming over another user's file,
  // which it may still write.
  struct stat folder {};
  if (existing && fstat(directory.Get(), &folder) == 0 && StickyKeepsOut(folder, *existing))
    return DeliverInPlace(file, target, true);
  // A new file gets what the system gives a file created with mode 0666 there (the umask, or the
  // directory's default ACL); one that replaces another is its owner's alone until it has the
  // other's attributes.
  const mode_t mode = existing ? 0600 : 0666;
  std::unique_ptr<Replacement> delivery;
  {
    // No signal between a named file's creation and its record.
    const EndingSignalsHeld hold;
    int descriptor = openat(directory.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    // An unnamed file is named at the commit through its link under /proc.
    if (descriptor >= 0 && access(ProcPath(descriptor).c_str(), F_OK) != 0) {
      close(descriptor);
      descriptor = -1;
      errno = EOPNOTSUPP;
    }
    if (descriptor >= 0) {
      delivery = std::make_unique<UnnamedFile>(file, descriptor, directory.Release(),
                                               std::move(name), existing != nullptr);
    } else if (NoUnnamedFiles(errno)) {
      std::string tempName;
      errno = MakeTemporaryName(name, tempName, [&](const std::string& temp) {
        descriptor =
            openat(directory.Get(), temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        return descriptor < 0 ? errno : 0;
      });
      if (descriptor >= 0)
        delivery =
            std::make_unique<NamedFile>(file, descriptor, directory.Release(), std::move(name),
                                        existing != nullptr, std::move(tempName));
    }
    // A directory that takes no new file, holding a file the user may write: written in place.
    if (!delivery && existing && (errno == EACCES || errno == EPERM))
      return DeliverInPlace(file, target, true);
    if (!delivery) file.Fail(std::strerror(errno));
  }
  if (existing) delivery->TakeAttributesOf(target, *existing);
  return delivery;
}

}  // namespace korvo_host
