#include "PendingFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CommandError.h"

namespace korvo_host {

namespace {

// The permissions a newly created file gets under the process's umask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

PendingFile::PendingFile(const std::string& path, const std::string& what)
    : mPath(path), mWhat(what) {
  std::vector<char> temp(path.begin(), path.end());
  const char suffix[] = ".partial-XXXXXX";
  temp.insert(temp.end(), suffix, suffix + sizeof suffix);  // with the terminator
  mDescriptor = mkstemp(temp.data());
  if (mDescriptor < 0) Fail(std::strerror(errno));
  mTempPath = temp.data();
  fchmod(mDescriptor, NewFileMode());
}

PendingFile::~PendingFile() {
  if (mCommitted) return;
  if (mDescriptor >= 0) close(mDescriptor);
  if (!mTempPath.empty()) std::remove(mTempPath.c_str());
}

void PendingFile::Fail(const std::string& reason) const {
  throw Failure("cannot write " + mWhat + " '" + mPath + "': " + reason);
}

void PendingFile::Write(const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = write(mDescriptor, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) Fail(std::strerror(errno));
    bytes += written;
    size -= static_cast<size_t>(written);
  }
}

void PendingFile::Commit() {
  const int closed = close(mDescriptor);
  mDescriptor = -1;
  if (closed != 0) Fail(std::strerror(errno));
  if (std::rename(mTempPath.c_str(), mPath.c_str()) != 0) Fail(std::strerror(errno));
  mCommitted = true;
}

}  // namespace korvo_host
