#include "PendingFile.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

#include "ExtendedAttributes.h"
#include "FileError.h"
#include "FilePaths.h"
#include "StandardStreams.h"

namespace korvo_host {

namespace {

// Whether a signal's default action ends the process (with or without a core dump): all but
// SIGKILL and SIGSTOP, which no handler may take, and those that stop or continue the process or
// are ignored by default.
bool EndsTheProcess(int signal) {
  switch (signal) {
    case SIGKILL:
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGCONT:
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH:
      return false;
    default:
      return true;
  }
}

// The signals that end the process, real-time ones included; the C library refuses to add the
// few it keeps for itself.
const sigset_t& EndingSignals() {
  static const sigset_t set = [] {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal = 1; signal <= SIGRTMAX; ++signal)
      if (EndsTheProcess(signal)) sigaddset(&signals, signal);
    return signals;
  }();
  return set;
}

// The temporary names that a signal which ends the process removes: fixed slots that the handler
// reads without locks or allocation. A slot's name is complete before the slot is marked used.
constexpr int kSlotCount = 8;
struct Slot {
  int directory;
  char name[NAME_MAX + 1];
};
Slot gSlots[kSlotCount];
volatile sig_atomic_t gSlotUsed[kSlotCount];

// Async-signal-safe: unlinkat and raise only. The handler was reset to the default on entry
// (SA_RESETHAND), so the raised signal ends the process once the handler returns.
extern "C" void RemoveTemporaryFiles(int signal) {
  for (int i = 0; i < kSlotCount; ++i)
    if (gSlotUsed[i]) unlinkat(gSlots[i].directory, gSlots[i].name, 0);
  raise(signal);
}

// Takes each ending signal whose action is the default: one that is ignored stays ignored, and
// one with a handler of its own (a sanitizer's) keeps it.
void InstallHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    if (sigismember(&EndingSignals(), signal) != 1) continue;
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryFiles;
    action.sa_mask = EndingSignals();
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
}

// Returns the slot, or -1 when none is free (the file is then only removed on the ordinary
// roads).
int RecordTemporaryFile(int directory, const std::string& name) {
  if (name.size() > NAME_MAX) return -1;
  for (int i = 0; i < kSlotCount; ++i)
    if (!gSlotUsed[i]) {
      gSlots[i].directory = directory;
      std::memcpy(gSlots[i].name, name.c_str(), name.size() + 1);
      std::atomic_signal_fence(std::memory_order_seq_cst);
      gSlotUsed[i] = 1;
      return i;
    }
  return -1;
}

void ForgetTemporaryFile(int& slot) {
  if (slot >= 0) gSlotUsed[slot] = 0;
  slot = -1;
}

// Holds the ending signals for its lifetime.
class SignalHold {
 public:
  SignalHold() { sigprocmask(SIG_BLOCK, &EndingSignals(), &mPrevious); }
  ~SignalHold() { sigprocmask(SIG_SETMASK, &mPrevious, nullptr); }
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  sigset_t mPrevious;
};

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

bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool SameInode(const std::string& path, const struct stat& status) {
  struct stat found {};
  return stat(path.c_str(), &found) == 0 && SameInode(found, status);
}

// Writes all of the bytes at the descriptor's offset, or from `at` when it is not negative.
void WriteAll(int descriptor, const char* bytes, size_t size, const PendingFile& file,
              off_t at = -1) {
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

}  // namespace

PendingFile::PendingFile(const std::string& path, const std::string& what)
    : mPath(path), mWhat(what) {
  try {
    Prepare();
  } catch (...) {
    Release();
    throw;
  }
}

void PendingFile::Prepare() {
  // Where the path's links lead, unless one of them may have been planted by another user.
  std::string target;
  bool viaProc = false;
  std::string refused;
  const bool followed = FollowLinks(mPath, target, &viaProc, &refused);
  const int followError = errno;
  if (!refused.empty())
    Fail("symbolic link '" + refused +
         "' not followed: it is in a world-writable sticky directory and belongs neither to this "
         "user nor to the directory's owner");
  // What the path names, as the kernel follows its links.
  struct stat status {};
  const bool exists = stat(mPath.c_str(), &status) == 0;
  if (!exists && errno != ENOENT) Fail(std::strerror(errno));
  if (exists && S_ISDIR(status.st_mode)) Fail(std::strerror(EISDIR));
  if (!followed) Fail(std::strerror(followError));
  // Standard output's file reached through /proc (/dev/stdout) is standard output.
  struct stat standardOutput {};
  if (exists && viaProc && fstat(STDOUT_FILENO, &standardOutput) == 0 &&
      SameInode(status, standardOutput))
    RequireStandardOutput();
  // A device, FIFO or socket is written in place. So is a file reached through a descriptor under
  // /proc (such as /dev/stdout), or through a link whose text does not name it: that is the open
  // file itself, not to be renamed over, and only the path leads to it.
  if (exists && (viaProc || !SameInode(target, status))) {
    OpenStream(mPath, false);
  } else if (exists && !S_ISREG(status.st_mode)) {
    OpenStream(target, true);
  } else if (!exists) {
    CreateBeside(target, nullptr);
  } else {
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) Fail(std::strerror(errno));
    // A file with other names keeps them all: written in place, as a rename would leave the
    // others with the old contents.
    if (status.st_nlink > 1)
      OpenStream(target, true);
    else
      CreateBeside(target, &status);
  }
}

PendingFile::PendingFile(StandardOutput, const std::string& what) : mPath("-"), mWhat(what) {
  RequireStandardOutput();
  mStream = STDOUT_FILENO;
  Spool();
}

std::unique_ptr<PendingFile> PendingFile::ForArgument(const std::string& argument,
                                                      const std::string& what) {
  if (argument == "-") return std::make_unique<PendingFile>(StandardOutput{}, what);
  return std::make_unique<PendingFile>(argument, what);
}

PendingFile::~PendingFile() {
  Release();
}

void PendingFile::Release() {
  if (mDescriptor >= 0) close(mDescriptor);
  mDescriptor = -1;
  if (mOwnsStream) close(mStream);
  mOwnsStream = false;
  if (!mCommitted && !mTempName.empty()) unlinkat(mDirectory, mTempName.c_str(), 0);
  ForgetTemporaryFile(mSignalSlot);
  if (mDirectory >= 0) close(mDirectory);
  mDirectory = -1;
}

void PendingFile::OpenStream(const std::string& target, bool notALink) {
  mStream = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (notALink ? O_NOFOLLOW : 0));
  if (mStream < 0) Fail(std::strerror(errno));
  mOwnsStream = true;
  struct stat status {};
  mTruncate = fstat(mStream, &status) == 0 && S_ISREG(status.st_mode);
  Spool();
}

void PendingFile::WriteInPlace(const std::string& target) {
  close(mDirectory);
  mDirectory = -1;
  mExisted = false;
  OpenStream(target, true);
}

void PendingFile::Spool() {
  std::string origin;
  const std::string directory = SpoolDirectory(origin);
  mDescriptor = OpenSpool(directory);
  if (mDescriptor < 0)
    Fail("cannot make a spool file in '" + directory + "' (" + origin +
         "): " + std::strerror(errno));
}

void PendingFile::CreateBeside(const std::string& target, const struct stat* existing) {
  InstallHandlers();
  const size_t slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : target.substr(0, slash);
  mName = target.substr(slash + 1);
  mExisted = existing != nullptr;
  mDirectory = open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (mDirectory < 0) Fail(std::strerror(errno));
  // A shared directory's sticky bit keeps the process from renaming over another user's file, which
  // it may still write.
  struct stat folder {};
  if (existing && fstat(mDirectory, &folder) == 0 && StickyKeepsOut(folder, *existing))
    return WriteInPlace(target);
  // A new file gets what the system gives a file created with mode 0666 there (the umask, or the
  // directory's default ACL); one that replaces another is its owner's alone until it has the
  // other's attributes.
  const mode_t mode = existing ? 0600 : 0666;
  {
    // No signal between a named file's creation and its record.
    const SignalHold hold;
    mDescriptor = openat(mDirectory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    // An unnamed file is named at the commit through its link under /proc.
    if (mDescriptor >= 0 && access(ProcPath(mDescriptor).c_str(), F_OK) != 0) {
      close(mDescriptor);
      mDescriptor = -1;
      errno = EOPNOTSUPP;
    }
    mUnnamed = mDescriptor >= 0;
    if (mDescriptor < 0 && NoUnnamedFiles(errno))
      errno = MakeTemporaryName(mName, mTempName, [this, mode](const std::string& temp) {
        mDescriptor = openat(mDirectory, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        return mDescriptor < 0 ? errno : 0;
      });
    if (mDescriptor < 0 && existing && (errno == EACCES || errno == EPERM)) {
      // A directory that takes no new file, holding a file the user may write: written in place.
      return WriteInPlace(target);
    }
    if (mDescriptor < 0) Fail(std::strerror(errno));
    if (!mTempName.empty()) mSignalSlot = RecordTemporaryFile(mDirectory, mTempName);
  }
  if (!existing) return;
  // The replaced file's owner where the process may give it (the group alone, else neither), then
  // its extended attributes, whose ACL sets the group bits of the mode, then its permission bits,
  // which agree with that ACL and stand alone where it has none.
  if (fchown(mDescriptor, existing->st_uid, existing->st_gid) != 0)
    (void)!fchown(mDescriptor, static_cast<uid_t>(-1), existing->st_gid);
  const std::string failure = CopyExtendedAttributes(target, mDescriptor);
  if (!failure.empty()) Fail(failure);
  fchmod(mDescriptor, existing->st_mode & 0777);
}

void PendingFile::Fail(const std::string& reason) const {
  throw FileError("cannot write " + mWhat + " '" + mPath + "': " + reason);
}

void PendingFile::Write(const void* data, size_t size) {
  WriteAll(mDescriptor, static_cast<const char*>(data), size, *this);
}

void PendingFile::WriteAt(const void* data, size_t size, off_t offset) {
  WriteAll(mDescriptor, static_cast<const char*>(data), size, *this, offset);
}

void PendingFile::Commit() {
  CommitAll({this});
}

// A named file is closed before anything is delivered, so that a write error which the file
// system reports only on close (NFS) fails the commit before the streams are sent. An unnamed one
// would vanish with its descriptor: it is closed once it is linked (Replace), on the local file
// systems that make unnamed files and report no such error.
void PendingFile::Finish() {
  if (IsStream() || mUnnamed) return;
  const int closed = close(mDescriptor);
  mDescriptor = -1;
  if (closed != 0) Fail(std::strerror(errno));
}

// Gives the unnamed file a temporary name in the target's directory, where it now is.
void PendingFile::Link() {
  const std::string source = ProcPath(mDescriptor);
  const int error = MakeTemporaryName(mName, mTempName, [&](const std::string& temp) {
    return linkat(AT_FDCWD, source.c_str(), mDirectory, temp.c_str(), AT_SYMLINK_FOLLOW) == 0
               ? 0
               : errno;
  });
  if (error != 0) Fail(std::strerror(error));
  mUnnamed = false;
  mSignalSlot = RecordTemporaryFile(mDirectory, mTempName);
  const int closed = close(mDescriptor);
  mDescriptor = -1;
  if (closed != 0) Fail(std::strerror(errno));
}

// The new file takes the target's place; the previous one, if any, is kept at the temporary name
// until Keep or Undo where the file system can exchange the two.
void PendingFile::Replace() {
  if (mUnnamed) Link();
  if (mExisted) {
    if (renameat2(mDirectory, mTempName.c_str(), mDirectory, mName.c_str(), RENAME_EXCHANGE) == 0) {
      mSwapped = true;
      return;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOENT) Fail(std::strerror(errno));
  }
  if (renameat(mDirectory, mTempName.c_str(), mDirectory, mName.c_str()) != 0)
    Fail(std::strerror(errno));
  mRenamed = !mExisted;
  if (!mExisted) mTempName.clear();
}

// Room for the new content in a regular file written in place, taken before any of its old content
// goes, so that a full file system fails the send with the file as it was. What a reservation that
// fails part way took is handed back by cutting the file to its own length (ext4 keeps it beyond
// the end otherwise), which leaves its bytes as they were. Where the file system cannot reserve
// space, nothing is reserved.
void PendingFile::Reserve(off_t size) {
  struct stat before {};
  if (fstat(mStream, &before) != 0) Fail(std::strerror(errno));
  int reserved = 0;
  do {
    reserved = fallocate(mStream, FALLOC_FL_KEEP_SIZE, 0, size);
  } while (reserved != 0 && errno == EINTR);
  if (reserved == 0 || errno == EOPNOTSUPP || errno == ENOSYS) return;
  const int error = errno;
  (void)!ftruncate(mStream, before.st_size);
  Fail(std::strerror(error));
}

// A regular file written in place is overwritten from the start once room is reserved, then cut
// to the new length.
void PendingFile::Send() {
  struct stat spool {};
  if (fstat(mDescriptor, &spool) != 0) Fail(std::strerror(errno));
  if (mTruncate && spool.st_size > 0) Reserve(spool.st_size);
  // On the heap: a small stack (ulimit -s) has no room for it.
  constexpr size_t kBufferSize = size_t{1} << 16;
  std::vector<char> buffer(kBufferSize);
  for (off_t offset = 0;;) {
    const ssize_t got = pread(mDescriptor, buffer.data(), buffer.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail(std::strerror(errno));
    if (got == 0) break;
    WriteAll(mStream, buffer.data(), static_cast<size_t>(got), *this, mTruncate ? offset : -1);
    offset += got;
  }
  if (mTruncate && ftruncate(mStream, spool.st_size) != 0) Fail(std::strerror(errno));
}

void PendingFile::Keep() {
  if (mSwapped) unlinkat(mDirectory, mTempName.c_str(), 0);
  mTempName.clear();
  mCommitted = true;
  ForgetTemporaryFile(mSignalSlot);
}

void PendingFile::Undo() {
  if (mSwapped &&
      renameat2(mDirectory, mTempName.c_str(), mDirectory, mName.c_str(), RENAME_EXCHANGE) == 0)
    mSwapped = false;
  if (mRenamed) unlinkat(mDirectory, mName.c_str(), 0);
  mRenamed = false;
}

void PendingFile::CommitAll(const std::vector<PendingFile*>& files) {
  for (PendingFile* file : files) file->Finish();
  for (PendingFile* file : files)
    if (file->IsStream()) file->Send();
  const SignalHold hold;
  std::vector<PendingFile*> replaced;
  try {
    for (PendingFile* file : files)
      if (!file->IsStream()) {
        file->Replace();
        replaced.push_back(file);
      }
  } catch (...) {
    for (auto file = replaced.rbegin(); file != replaced.rend(); ++file) (*file)->Undo();
    throw;
  }
  for (PendingFile* file : files) file->Keep();
}

}  // namespace korvo_host
