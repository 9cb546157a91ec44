#pragma once
// A file the command reads (a state file, a plug-in library before it is loaded): opened without
// waiting, so that a FIFO is never waited for, and checked to be a regular file before a byte of
// it is read. Reads are positioned and bounded by the caller.

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvo_host {

class InputFile {
 public:
  enum class Fault {
    kNone,
    kCannotOpen,  // open or fstat failed
    kDirectory,
    kNotRegular,  // a device, FIFO or socket
  };

  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  Fault GetFault() const { return mFault; }
  // What is wrong: the system's reason the file cannot be opened ("No such file or directory"),
  // "is a directory" or "is not a regular file"; empty without a fault.
  const std::string& FaultText() const { return mFaultText; }
  // The file's size when it was opened.
  uint64_t Size() const { return mSize; }

  // Reads up to `size` bytes at `offset`, fewer only at the end of the file: the count read, or
  // -1 on an error (errno tells which).
  int64_t ReadAt(void* data, size_t size, uint64_t offset) const;

 private:
  int mFd = -1;
  Fault mFault = Fault::kNone;
  std::string mFaultText;
  uint64_t mSize = 0;
};

}  // namespace korvo_host
