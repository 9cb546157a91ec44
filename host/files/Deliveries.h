#pragma once
// The ways a pending file (PendingFile.h) reaches its target, each a kind of delivery:
// - UnnamedFile: an unnamed file made beside the target, given a temporary name at the commit and
//   renamed onto the target;
// - NamedFile: the same where the file system makes no unnamed files: the temporary name is the
//   file's from the start;
// - InPlaceFile: a regular file written in place, its content spooled until the commit;
// - Stream: a device, FIFO, socket or standard output, sent its spooled content at the commit.
// A commit takes every delivery through its steps in the same order (PendingFile::CommitAll):
// Finish, Send, then with the ending signals held Replace, and Keep, or Undo for what a later
// failure takes back. Each kind does its work in the steps that are its own. What fails throws
// the pending file's failure.

#include <sys/stat.h>

#include <memory>
#include <string>

#include "TemporaryNames.h"

namespace korvo_host {

class PendingFile;

// Writes all of the bytes at the descriptor's offset, or from `at` when it is not negative; a
// failure fails the pending file.
void WriteAll(int descriptor, const char* bytes, size_t size, const PendingFile& file,
              off_t at = -1);

// A descriptor that closes with its owner.
class OwnedDescriptor {
 public:
  explicit OwnedDescriptor(int descriptor = -1) : mDescriptor(descriptor) {}
  ~OwnedDescriptor();
  OwnedDescriptor(const OwnedDescriptor&) = delete;
  OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;

  int Get() const { return mDescriptor; }
  // Closes the one it holds and takes `descriptor`.
  void Reset(int descriptor);
  // Gives it up to the caller, who closes it.
  int Release();
  // Closes it now: the result of close, or 0 when nothing was open.
  int Close();

 private:
  int mDescriptor;
};

class Delivery {
 public:
  virtual ~Delivery() = default;
  Delivery(const Delivery&) = delete;
  Delivery& operator=(const Delivery&) = delete;

  // The file being prepared, a seekable regular file open until the commit.
  int Descriptor() const { return mDescriptor.Get(); }

  // Before anything is delivered: what may still fail without a trace.
  virtual void Finish() {}
  // Sends what cannot be taken back once sent.
  virtual void Send() {}
  // Puts the file in its target's place, so that Undo can take it back.
  virtual void Replace() {}
  virtual void Keep() {}
  virtual void Undo() {}

 protected:
  Delivery(const PendingFile& file, int descriptor) : mFile(file), mDescriptor(descriptor) {}

  const PendingFile& mFile;
  OwnedDescriptor mDescriptor;
};

// A file beside the target in its directory that a rename puts in the target's place; where the
// target exists the two are exchanged, so that Undo can put the previous file back, and Keep then
// removes it.
class Replacement : public Delivery {
 public:
  // Unless kept: removes the temporary name.
  ~Replacement() override;

  // The replaced file's owner where the process may give it (the group alone, else neither), its
  // extended attributes (ExtendedAttributes.h), then its permission bits.
  void TakeAttributesOf(const std::string& target, const struct stat& existing);

  void Replace() override;
  void Keep() override;
  void Undo() override;

 protected:
  // directory: opened at the start, and the file's own for its whole life; replaces: the target
  // exists.
  Replacement(const PendingFile& file, int descriptor, int directory, std::string name,
              bool replaces);
  // Gives the file its temporary name, where it has none yet.
  virtual void Name() {}

  OwnedDescriptor mDirectory;
  std::string mName;      // the target's name in the directory
  std::string mTempName;  // the temporary name in it: the new file, or after an exchange the
                          // previous one; empty for none
  TemporaryNameRecord mRecord;

 private:
  bool mReplaces;
  bool mSwapped = false;  // the previous target now sits at mTempName
  bool mRenamed = false;  // the target holds the new file
  bool mKept = false;
};

class UnnamedFile final : public Replacement {
 public:
  UnnamedFile(const PendingFile& file, int descriptor, int directory, std::string name,
              bool replaces);

 private:
  // Links the file to a temporary name in the target's directory, where it now is, through its
  // descriptor's link under /proc, then closes it.
  void Name() override;
};

class NamedFile final : public Replacement {
 public:
  // Records the temporary name the file was made with.
  NamedFile(const PendingFile& file, int descriptor, int directory, std::string name, bool replaces,
            std::string tempName);

  // Closes the file, so that a write error which the file system reports only on close (NFS) fails
  // the commit before anything is sent. (An unnamed file would vanish with its descriptor: it is
  // closed once it is named, on the local file systems that make unnamed files and report no such
  // error.)
  void Finish() override;
};

// A target that receives the file's content at the commit from a spool file in $TMPDIR (else
// /tmp), an unnamed file that never takes a standard descriptor.
class Spooled : public Delivery {
 protected:
  // target: the target's descriptor; owned: closed with the delivery.
  Spooled(const PendingFile& file, int target, bool owned);
  // Copies the spool to the target at its position, or from `at` on where at is not negative.
  void CopySpool(off_t at);
  off_t SpoolSize() const;

  int mTarget;

 private:
  OwnedDescriptor mOwnedTarget;
};

class Stream final : public Spooled {
 public:
  Stream(const PendingFile& file, int target, bool owned) : Spooled(file, target, owned) {}
  void Send() override;
};

// Overwritten from the start once room for the new content is reserved, then cut to its length.
class InPlaceFile final : public Spooled {
 public:
  InPlaceFile(const PendingFile& file, int target, bool owned) : Spooled(file, target, owned) {}
  void Send() override;

 private:
  // Room for the new content, taken before any of the old content goes, so that a full file system
  // fails the send with the file as it was. What a reservation that fails part way took is handed
  // back by cutting the file to its own length (ext4 keeps it beyond the end otherwise), which
  // leaves its bytes as they were. Where the file system cannot reserve space, nothing is
  // reserved.
  void Reserve(off_t size);
};

// The delivery of a target written in place: standard output; an open file of the path (a link
// found there since the path was followed is refused where notALink), an InPlaceFile where it is a
// regular file, else a Stream.
std::unique_ptr<Delivery> DeliverToStandardOutput(const PendingFile& file);
std::unique_ptr<Delivery> DeliverInPlace(const PendingFile& file, const std::string& target,
                                         bool notALink);

// The delivery of a new file beside the target (existing: the file it replaces, or null), an
// UnnamedFile where the file system makes one, else a NamedFile; the target written in place
// where the directory's sticky bit keeps the process from replacing it, or where the directory
// takes no new file and the target exists.
std::unique_ptr<Delivery> DeliverBeside(const PendingFile& file, const std::string& target,
                                        const struct stat* existing);

}  // namespace korvo_host
