#pragma once
// An output file prepared in full before it reaches its target, so that a failed or abandoned
// write leaves the target as it was. Errors throw a FileError that names the target as given and
// what it is ("output", "state file"). How it reaches its target is one of the deliveries of
// Deliveries.h, chosen when it is prepared.
//
// What the target path names decides how it is written:
// - nothing, or a regular file: an unnamed file in the target's directory, given a temporary name
//   "<target>.partial-XXXXXX" (".partial-" and six characters for a name too long to take the
//   suffix) on commit and renamed onto the target. Where the file system makes no unnamed files,
//   the file has that name from the start. The directory is the one the path named when the file
//   was prepared: renamed since, it receives the file where it now is. A new file gets what the
//   system gives a file created with mode 0666 there (the umask, or the directory's default ACL).
//   A replaced one keeps its permission bits (not the set-ID and sticky bits), its extended
//   attributes as far as the process may read and set them (ExtendedAttributes.h: the access ACL
//   among them, not file capabilities) and, where the process may set them, its owner and group.
//   An existing file that the process may not write is refused at once. One with other (hard)
//   links, in a directory where no new file may be made, or whose directory's sticky bit keeps the
//   process from renaming over it (FilePaths.h), is written in place as a stream is.
// - a symbolic link: the link stays, and the file it leads to (through any chain of links) is the
//   target, as above; a link to nothing creates the file it names. A link in a world-writable
//   sticky directory that belongs neither to the process's effective user nor to the directory's
//   owner (one that another user may have planted there) is refused at once (FilePaths.h).
// - a device, FIFO or socket: written in place, as a stream, opened at once (a FIFO waits for its
//   reader). The content is spooled into an unnamed temporary file in $TMPDIR (else /tmp; a
//   failure names the directory and where it came from), never on a standard descriptor, and sent
//   on commit, so that a failed command sends nothing. So is a regular file reached through /proc
//   (/dev/stdout and the other descriptor links). A target written in place that the path's links
//   were followed to is opened without following a link found there since. A regular file written
//   in place first gets room for the new content (fallocate), so that a full file system fails the
//   commit with the file as it was; it is then overwritten from the start and cut to the new
//   length. Where the file system cannot reserve space, a full one can leave it partly written.
// - a directory: refused at once.
// Standard output is a stream in the same way; on the command line "-" names it. Standard output
// that the command found closed (StandardStreams.h) is refused at once, named by "-" or through
// /proc.
//
// A temporary name is removed if the process ends by a signal whose default action ends it
// (TemporaryNames.h); the process then ends by the same signal. Signals that were ignored, or had a
// handler of their own, when the first file was prepared keep it. An unnamed file goes with the
// process however it ends, SIGKILL included; a named one is left behind by SIGKILL.

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace korvo_host {

class Delivery;

class PendingFile {
 public:
  PendingFile(const std::string& path, const std::string& what);
  // Standard output; refused when it is closed.
  struct StandardOutput {};
  PendingFile(StandardOutput, const std::string& what);
  // The file that a command-line argument names: standard output for "-", else the path ("./-"
  // is a file).
  static std::unique_ptr<PendingFile> ForArgument(const std::string& argument,
                                                  const std::string& what);
  // Removes the temporary file unless committed.
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // The descriptor of the file being prepared, a seekable regular file; it stays open until the
  // commit.
  int Descriptor() const;
  // The target as given ("-" for standard output).
  const std::string& Path() const { return mPath; }
  // A failure "cannot write <what> '<path>': <reason>".
  [[noreturn]] void Fail(const std::string& reason) const;

  // Writes all of the bytes.
  void Write(const void* data, size_t size);
  // Writes all of the bytes at the offset, leaving the file's position as it is.
  void WriteAt(const void* data, size_t size, off_t offset);
  // Delivers the file to its target.
  void Commit();

  // Delivers all of the files, or none as far as can be: streams first (what a stream has
  // received cannot be taken back, so a failing one leaves every other target as it was), then
  // the temporary names and renames, with the signals that end the process held, each undone when
  // a later one fails.
  static void CommitAll(const std::vector<PendingFile*>& files);

 private:
  // The delivery that what the path names takes.
  std::unique_ptr<Delivery> Prepare() const;

  std::string mPath;
  std::string mWhat;
  std::unique_ptr<Delivery> mDelivery;
};

}  // namespace korvo_host
