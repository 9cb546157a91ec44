#pragma once
// The bytes behind libsndfile's virtual I/O (sf_open_virtual): a sound file that libsndfile reads
// and writes by position in an object of the host's, such as a block of memory or a file whose
// bytes the host presents in its own way.

#include <sndfile.h>

#include <vector>

namespace korvo_host {

class VirtualFile {
 public:
  virtual ~VirtualFile() = default;
  VirtualFile(const VirtualFile&) = delete;
  VirtualFile& operator=(const VirtualFile&) = delete;

  // sf_open_virtual on this object from its first byte; the object must outlive the SNDFILE.
  SNDFILE* Open(int mode, SF_INFO* info);

 protected:
  VirtualFile() = default;

 private:
  virtual sf_count_t Length() const = 0;
  // The count of bytes read or written; 0 at the end of the bytes or on an error.
  virtual sf_count_t ReadAt(void* data, sf_count_t size, sf_count_t offset) = 0;
  virtual sf_count_t WriteAt(const void* data, sf_count_t size, sf_count_t offset) = 0;

  static sf_count_t LengthOf(void* file);
  static sf_count_t Seek(sf_count_t offset, int whence, void* file);
  static sf_count_t Read(void* data, sf_count_t size, void* file);
  static sf_count_t Write(const void* data, sf_count_t size, void* file);
  static sf_count_t Tell(void* file);
  static SF_VIRTUAL_IO sIo;

  sf_count_t mPosition = 0;
};

// A sound file in memory, which grows as it is written.
class MemoryFile : public VirtualFile {
 private:
  sf_count_t Length() const override;
  sf_count_t ReadAt(void* data, sf_count_t size, sf_count_t offset) override;
  sf_count_t WriteAt(const void* data, sf_count_t size, sf_count_t offset) override;

  std::vector<unsigned char> mBytes;
};

}  // namespace korvo_host
