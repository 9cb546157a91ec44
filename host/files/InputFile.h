#pragma once
// A file the command reads (a state file, a plug-in library before it is loaded, an audio input),
// checked before a byte of it is read. A state file or a library must be a regular file, and is
// opened without waiting, so that a FIFO is never waited for; an audio input may be a stream too.
// Reads of a regular file are positioned and bounded by the caller.

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvo_host {

// Reads up to `size` bytes of the regular file open at `descriptor` from `offset`, fewer only at
// the end of the file: the count read, or -1 on an error (errno tells which).
int64_t ReadFileAt(int descriptor, void* data, size_t size, uint64_t offset);

class InputFile {
 public:
  enum class Fault {
    kNone,
    kCannotOpen,  // open or fstat failed
    kDirectory,
    kNotRegular,  // a device, FIFO or socket
  };

  enum class Kind {
    kRegular,  // a regular file only; any other is refused with kNotRegular
    kStream,   // also a FIFO, pipe or device, opened as a reader of it waits for its writer; "-"
               // is standard input
  };

  explicit InputFile(const std::string& path, Kind kind = Kind::kRegular);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  Fault GetFault() const { return mFault; }
  // What is wrong: the system's reason the file cannot be opened ("No such file or directory"),
  // "is a directory" or "is not a regular file"; empty without a fault.
  const std::string& FaultText() const { return mFaultText; }
  // The file's size when it was opened; 0 for a stream.
  uint64_t Size() const { return mSize; }
  bool IsRegular() const { return mRegular; }
  // The open descriptor, which the object closes; -1 where the file could not be opened.
  int Descriptor() const { return mFd; }

  // Reads up to `size` bytes of a regular file at `offset`, fewer only at the end of the file: the
  // count read, or -1 on an error (errno tells which; EBADF for anything but a regular file).
  int64_t ReadAt(void* data, size_t size, uint64_t offset) const;

 private:
  int mFd = -1;
  Fault mFault = Fault::kNone;
  std::string mFaultText;
  uint64_t mSize = 0;
  bool mRegular = false;
};

}  // namespace korvo_host
