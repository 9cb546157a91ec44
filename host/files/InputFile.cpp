/*
 * Opens an input once and classifies it by fstat, so callers check GetFault before reading; the
 * object owns the descriptor. A regular-only open is non-blocking, so a FIFO at the path cannot
 * stall it, and standard input is duplicated, so closing the copy here leaves descriptor 0 open.
 */
#include "InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korvo_host {

InputFile::InputFile(const std::string& path, Kind kind) {
  if (kind == Kind::kRegular)
    mFd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  else if (path == "-")
    mFd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  else
    mFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (mFd < 0 || ::fstat(mFd, &status) != 0) {
    mFault = Fault::kCannotOpen;
    mFaultText = std::strerror(errno);
  } else if (S_ISDIR(status.st_mode)) {
    mFault = Fault::kDirectory;
    mFaultText = "is a directory";
  } else if (S_ISREG(status.st_mode)) {
    mSize = static_cast<uint64_t>(status.st_size);
    mRegular = true;
  } else if (kind == Kind::kRegular) {
    mFault = Fault::kNotRegular;
    mFaultText = "is not a regular file";
  }
}

InputFile::~InputFile() {
  if (mFd >= 0) ::close(mFd);
}

int64_t ReadFileAt(int descriptor, void* data, size_t size, uint64_t offset) {
  auto* bytes = static_cast<unsigned char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t got =
        ::pread(descriptor, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    // Zero means end of file: the short count is returned, not an error.
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

int64_t InputFile::ReadAt(void* data, size_t size, uint64_t offset) const {
  if (!mRegular) {
    errno = EBADF;
    return -1;
  }
  return ReadFileAt(mFd, data, size, offset);
}

}  // namespace korvo_host
