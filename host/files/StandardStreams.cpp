/*
 * Fills closed standard descriptors with /dev/null at startup and remembers whether standard
 * output was one of them, since afterwards it looks open.
 */
#include "StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "FileError.h"

namespace korvo_host {

namespace {

bool gStandardOutputClosed = false;

bool IsClosed(int descriptor) {
  return fcntl(descriptor, F_GETFD) < 0 && errno == EBADF;
}

}  // namespace

bool OpenClosedStandardDescriptors() {
  for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (!IsClosed(descriptor)) continue;
    // The lowest free descriptor: this one, as those below it are open.
    const int opened = open("/dev/null", O_RDWR);
    if (opened < 0) return false;
    // This flag is the only trace left once /dev/null occupies descriptor 1.
    if (descriptor == STDOUT_FILENO) gStandardOutputClosed = true;
  }
  return true;
}

void RequireStandardOutput() {
  if (gStandardOutputClosed || IsClosed(STDOUT_FILENO))
    throw FileError("standard output is closed");
}

}  // namespace korvo_host
