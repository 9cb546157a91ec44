#pragma once
// An output file written in the background: a temporary file created next to its target (with the
// permissions a new file gets under the umask) that replaces the target only on Commit, so that a
// failed or abandoned write leaves the target as it was. Errors throw a failure that names the
// target and what it is ("output", "state file").

#include <string>

namespace korvo_host {

class PendingFile {
 public:
  PendingFile(const std::string& path, const std::string& what);
  // Removes the temporary file unless committed.
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // The temporary file's descriptor; it stays open until Commit.
  int Descriptor() const { return mDescriptor; }
  const std::string& Path() const { return mPath; }
  // A failure "cannot write <what> '<path>': <reason>".
  [[noreturn]] void Fail(const std::string& reason) const;

  // Writes all of the bytes.
  void Write(const void* data, size_t size);
  // Closes the temporary file and renames it onto the target.
  void Commit();

 private:
  std::string mPath;
  std::string mWhat;
  std::string mTempPath;
  int mDescriptor = -1;
  bool mCommitted = false;
};

}  // namespace korvo_host
