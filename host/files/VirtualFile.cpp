/*
 * Adapts libsndfile's virtual I/O to a VirtualFile object. Open hands the object to
 * sf_open_virtual as the user pointer, and each static callback in sIo casts it back. The base
 * class keeps the current position in mPosition, while a subclass only answers length, read-at and
 * write-at for an explicit offset. MemoryFile answers them from a byte vector that grows as it is
 * written.
 */
#include "VirtualFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace korvo_host {

SF_VIRTUAL_IO VirtualFile::sIo = {&VirtualFile::LengthOf, &VirtualFile::Seek, &VirtualFile::Read,
                                  &VirtualFile::Write, &VirtualFile::Tell};

SNDFILE* VirtualFile::Open(int mode, SF_INFO* info) {
  // Reset so that a reopened object starts again from the first byte.
  mPosition = 0;
  return sf_open_virtual(&sIo, mode, info, this);
}

sf_count_t VirtualFile::LengthOf(void* file) {
  return static_cast<VirtualFile*>(file)->Length();
}

sf_count_t VirtualFile::Seek(sf_count_t offset, int whence, void* file) {
  auto* self = static_cast<VirtualFile*>(file);
  const sf_count_t base = whence == SEEK_CUR   ? self->mPosition
                          : whence == SEEK_END ? self->Length()
                                               : 0;
  // A position before byte 0 is refused and leaves mPosition unchanged: offset -10 from SEEK_CUR
  // at 4 returns -1. A position past the end is accepted; reads there return 0.
  if (offset < -base) return -1;
  self->mPosition = base + offset;
  return self->mPosition;
}

sf_count_t VirtualFile::Read(void* data, sf_count_t size, void* file) {
  auto* self = static_cast<VirtualFile*>(file);
  const sf_count_t done = self->ReadAt(data, size, self->mPosition);
  // The position advances only by the count actually read, so a short read at the end leaves it
  // exactly at the end.
  self->mPosition += done;
  return done;
}

sf_count_t VirtualFile::Write(const void* data, sf_count_t size, void* file) {
  auto* self = static_cast<VirtualFile*>(file);
  const sf_count_t done = self->WriteAt(data, size, self->mPosition);
  self->mPosition += done;
  return done;
}

sf_count_t VirtualFile::Tell(void* file) {
  return static_cast<VirtualFile*>(file)->mPosition;
}

sf_count_t MemoryFile::Length() const {
  return static_cast<sf_count_t>(mBytes.size());
}

sf_count_t MemoryFile::ReadAt(void* data, sf_count_t size, sf_count_t offset) {
  // Example: with 10 bytes, offset 8 and size 5 give 2 bytes. Offset 12 gives -2, which is clamped
  // to 0, so nothing is copied.
  const sf_count_t count = std::clamp<sf_count_t>(Length() - offset, 0, size);
  if (count > 0) std::memcpy(data, mBytes.data() + offset, static_cast<size_t>(count));
  return count;
}

sf_count_t MemoryFile::WriteAt(const void* data, sf_count_t size, sf_count_t offset) {
  const auto end = static_cast<size_t>(offset + size);
  // Grows the vector to cover the written range. Writing 4 bytes at 8 into 10 bytes makes it 12,
  // and a write past the end leaves zero bytes in the gap.
  if (end > mBytes.size()) mBytes.resize(end);
  std::memcpy(mBytes.data() + offset, data, static_cast<size_t>(size));
  return size;
}

}  // namespace korvo_host
