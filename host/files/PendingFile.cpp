#include "PendingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Deliveries.h"
#include "FileError.h"
#include "FilePaths.h"
#include "StandardStreams.h"

namespace korvo_host {

namespace {

bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool SameInode(const std::string& path, const struct stat& status) {
  struct stat found {};
  return stat(path.c_str(), &found) == 0 && SameInode(found, status);
}

}  // namespace

PendingFile::PendingFile(const std::string& path, const std::string& what)
    : mPath(path), mWhat(what) {
  mDelivery = Prepare();
}

PendingFile::PendingFile(StandardOutput, const std::string& what) : mPath("-"), mWhat(what) {
  mDelivery = DeliverToStandardOutput(*this);
}

std::unique_ptr<PendingFile> PendingFile::ForArgument(const std::string& argument,
                                                      const std::string& what) {
  if (argument == "-") return std::make_unique<PendingFile>(StandardOutput{}, what);
  return std::make_unique<PendingFile>(argument, what);
}

PendingFile::~PendingFile() = default;

std::unique_ptr<Delivery> PendingFile::Prepare() const {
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
  if (exists && (viaProc || !SameInode(target, status))) return DeliverInPlace(*this, mPath, false);
  if (exists && !S_ISREG(status.st_mode)) return DeliverInPlace(*this, target, true);
  if (!exists) return DeliverBeside(*this, target, nullptr);
  if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) Fail(std::strerror(errno));
  // A file with other names keeps them all: written in place, as a rename would leave the others
  // with the old contents.
  if (status.st_nlink > 1) return DeliverInPlace(*this, target, true);
  return DeliverBeside(*this, target, &status);
}

int PendingFile::Descriptor() const {
  return mDelivery->Descriptor();
}

void PendingFile::Fail(const std::string& reason) const {
  throw FileError("cannot write " + mWhat + " '" + mPath + "': " + reason);
}

void PendingFile::Write(const void* data, size_t size) {
  WriteAll(Descriptor(), static_cast<const char*>(data), size, *this);
}

void PendingFile::WriteAt(const void* data, size_t size, off_t offset) {
  WriteAll(Descriptor(), static_cast<const char*>(data), size, *this, offset);
}

void PendingFile::Commit() {
  CommitAll({this});
}

void PendingFile::CommitAll(const std::vector<PendingFile*>& files) {
  for (PendingFile* file : files) file->mDelivery->Finish();
  for (PendingFile* file : files) file->mDelivery->Send();
  const EndingSignalsHeld hold;
  std::vector<Delivery*> replaced;
  try {
    for (PendingFile* file : files) {
      file->mDelivery->Replace();
      replaced.push_back(file->mDelivery.get());
    }
  } catch (...) {
    for (auto delivery = replaced.rbegin(); delivery != replaced.rend(); ++delivery)
      (*delivery)->Undo();
    throw;
  }
  for (PendingFile* file : files) file->mDelivery->Keep();
}

}  // namespace korvo_host
