#include "PendingFile.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CommandError.h"
#include "FilePaths.h"
#include "StandardStreams.h"

namespace korvo_host {

namespace {

// The permissions a newly created file gets under the process's umask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// The temporary files that a signal which ends the process removes: fixed slots that the handler
// reads without locks or allocation. A slot's path is complete before the slot is marked used.
constexpr int kSlotCount = 8;
char gSlotPaths[kSlotCount][PATH_MAX];
volatile sig_atomic_t gSlotUsed[kSlotCount];

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ};

// Async-signal-safe: unlink and raise only. The handler was reset to the default on entry
// (SA_RESETHAND), so the raised signal ends the process once the handler returns.
extern "C" void RemoveTemporaryFiles(int signal) {
  for (int i = 0; i < kSlotCount; ++i)
    if (gSlotUsed[i]) unlink(gSlotPaths[i]);
  raise(signal);
}

void InstallHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (const int signal : kEndingSignals) {
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryFiles;
    sigemptyset(&action.sa_mask);
    for (const int other : kEndingSignals) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
}

// Returns the slot, or -1 when none is free or the path does not fit (the file is then only
// removed on the ordinary roads).
int RecordTemporaryFile(const std::string& path) {
  InstallHandlers();
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlotCount; ++i)
    if (!gSlotUsed[i]) {
      std::memcpy(gSlotPaths[i], path.c_str(), path.size() + 1);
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
  SignalHold() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kEndingSignals) sigaddset(&set, signal);
    sigprocmask(SIG_BLOCK, &set, &mPrevious);
  }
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

// An unnamed file in $TMPDIR (else /tmp) that disappears with its last descriptor. It never takes
// a standard descriptor, which a stream may be.
int OpenSpool() {
  const char* variable = std::getenv("TMPDIR");
  const std::string directory = variable && *variable ? variable : "/tmp";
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
  // What the path names, as the kernel follows its links.
  struct stat status {};
  const bool exists = stat(path.c_str(), &status) == 0;
  if (!exists && errno != ENOENT) Fail(std::strerror(errno));
  if (exists && S_ISDIR(status.st_mode)) Fail(std::strerror(EISDIR));
  std::string target;
  bool viaProc = false;
  if (!FollowLinks(path, target, &viaProc)) Fail(std::strerror(errno));
  // Standard output's file reached through /proc (/dev/stdout) is standard output.
  struct stat standardOutput {};
  if (exists && viaProc && fstat(STDOUT_FILENO, &standardOutput) == 0 &&
      SameInode(status, standardOutput))
    RequireStandardOutput();
  // A device, FIFO or socket is written in place. So is a file reached through a descriptor under
  // /proc (such as /dev/stdout), or through a link whose text does not name it: that is the open
  // file itself, not to be renamed over.
  const bool special = exists && !S_ISREG(status.st_mode);
  if (special || (exists && (viaProc || !SameInode(target, status)))) {
    OpenStream(path);
  } else if (!exists) {
    CreateBeside(target, nullptr);
  } else {
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) Fail(std::strerror(errno));
    // A file with other names keeps them all: written in place, as a rename would leave the
    // others with the old contents.
    if (status.st_nlink > 1)
      OpenStream(target);
    else
      CreateBeside(target, &status);
  }
}

PendingFile::PendingFile(StandardOutput, const std::string& what, const std::string& onTerminal)
    : mPath("-"), mWhat(what) {
  RequireStandardOutput();
  if (isatty(STDOUT_FILENO)) throw UsageError(onTerminal);
  mStream = STDOUT_FILENO;
  Spool();
}

std::unique_ptr<PendingFile> PendingFile::ForArgument(const std::string& argument,
                                                      const std::string& what,
                                                      const std::string& onTerminal) {
  if (argument == "-") return std::make_unique<PendingFile>(StandardOutput{}, what, onTerminal);
  return std::make_unique<PendingFile>(argument, what);
}

PendingFile::~PendingFile() {
  if (mDescriptor >= 0) close(mDescriptor);
  if (mOwnsStream) close(mStream);
  if (!mCommitted && !mTempPath.empty()) unlink(mTempPath.c_str());
  ForgetTemporaryFile(mSignalSlot);
}

void PendingFile::OpenStream(const std::string& target) {
  mStream = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (mStream < 0) Fail(std::strerror(errno));
  mOwnsStream = true;
  struct stat status {};
  mTruncate = fstat(mStream, &status) == 0 && S_ISREG(status.st_mode);
  Spool();
}

// A failure closes the stream opened here: the constructor that throws it runs no destructor.
void PendingFile::Spool() {
  mDescriptor = OpenSpool();
  if (mDescriptor >= 0) return;
  const std::string reason = std::string("cannot make a spool file: ") + std::strerror(errno);
  if (mOwnsStream) close(mStream);
  mOwnsStream = false;
  Fail(reason);
}

void PendingFile::CreateBeside(const std::string& target, const struct stat* existing) {
  mTarget = target;
  mExisted = existing != nullptr;
  std::string temp = target + ".partial-XXXXXX";
  {
    // No signal between the file's creation and its record.
    const SignalHold hold;
    mDescriptor = mkostemp(temp.data(), O_CLOEXEC);
    if (mDescriptor < 0 && errno == ENAMETOOLONG) {
      // A name with no room for the suffix: a short temporary name in the same directory.
      temp = target.substr(0, target.rfind('/') + 1) + ".partial-XXXXXX";
      mDescriptor = mkostemp(temp.data(), O_CLOEXEC);
    }
    if (mDescriptor < 0 && existing && (errno == EACCES || errno == EPERM)) {
      // A directory that takes no new file, holding a file the user may write: written in place.
      mTarget.clear();
      mExisted = false;
      return OpenStream(target);
    }
    if (mDescriptor < 0) Fail(std::strerror(errno));
    mTempPath = temp;
    mSignalSlot = RecordTemporaryFile(mTempPath);
  }
  if (!existing) {
    fchmod(mDescriptor, NewFileMode());
    return;
  }
  // The replaced file's owner where the process may give it (the group alone, else neither), then
  // its permission bits, which a change of owner may have cleared.
  if (fchown(mDescriptor, existing->st_uid, existing->st_gid) != 0)
    (void)!fchown(mDescriptor, static_cast<uid_t>(-1), existing->st_gid);
  fchmod(mDescriptor, existing->st_mode & 0777);
}

void PendingFile::Fail(const std::string& reason) const {
  throw Failure("cannot write " + mWhat + " '" + mPath + "': " + reason);
}

void PendingFile::Write(const void* data, size_t size) {
  WriteAll(mDescriptor, static_cast<const char*>(data), size, *this);
}

void PendingFile::Commit() {
  CommitAll({this});
}

void PendingFile::Finish() {
  if (IsStream()) return;
  const int closed = close(mDescriptor);
  mDescriptor = -1;
  if (closed != 0) Fail(std::strerror(errno));
}

// The new file takes the target's place; the previous one, if any, is kept at the temporary path
// until Keep or Undo where the file system can exchange the two.
void PendingFile::Replace() {
  if (mExisted) {
    if (renameat2(AT_FDCWD, mTempPath.c_str(), AT_FDCWD, mTarget.c_str(), RENAME_EXCHANGE) == 0) {
      mSwapped = true;
      return;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOENT) Fail(std::strerror(errno));
  }
  if (std::rename(mTempPath.c_str(), mTarget.c_str()) != 0) Fail(std::strerror(errno));
  mRenamed = !mExisted;
  if (!mExisted) mTempPath.clear();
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
  char buffer[1 << 16];
  for (off_t offset = 0;;) {
    const ssize_t got = pread(mDescriptor, buffer, sizeof buffer, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail(std::strerror(errno));
    if (got == 0) break;
    WriteAll(mStream, buffer, static_cast<size_t>(got), *this, mTruncate ? offset : -1);
    offset += got;
  }
  if (mTruncate && ftruncate(mStream, spool.st_size) != 0) Fail(std::strerror(errno));
}

void PendingFile::Keep() {
  if (mSwapped) unlink(mTempPath.c_str());
  mTempPath.clear();
  mCommitted = true;
  ForgetTemporaryFile(mSignalSlot);
}

void PendingFile::Undo() {
  if (mSwapped &&
      renameat2(AT_FDCWD, mTempPath.c_str(), AT_FDCWD, mTarget.c_str(), RENAME_EXCHANGE) == 0)
    mSwapped = false;
  if (mRenamed) unlink(mTarget.c_str());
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
