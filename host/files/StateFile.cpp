/*
 * Reads a state file whole under a size bound, then reads and writes its payload in place: editor
 * fields in the first kEditorFieldBytes, then one native double per parameter slot. Slot IDs are
 * 1-based decimal text mapped to 0-based slots. The accessors do no bounds check, so callers check
 * PayloadHasSlot or PayloadHasEditorFields first.
 */
#include "StateFile.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "FileError.h"
#include "InputFile.h"

namespace korvo_host {

namespace {

// Values are copied with memcpy in native byte order, so a big-endian build would read every field
// byte-swapped.
static_assert(std::endian::native == std::endian::little, "the payload is little-endian");

// Slot n starts n doubles past the editor fields: slot 2 begins 16 bytes after them.
size_t SlotOffset(int slot) {
  return kEditorFieldBytes + sizeof(double) * static_cast<size_t>(slot);
}

}  // namespace

std::vector<uint8_t> ReadStateFile(const std::string& path) {
  const std::string file = "state file '" + path + "'";
  const InputFile in(path);
  if (in.GetFault() == InputFile::Fault::kCannotOpen)
    throw FileError("cannot read " + file + ": " + in.FaultText());
  // A directory or non-regular file gets its fault text appended, as "... is a directory".
  if (in.GetFault() != InputFile::Fault::kNone) throw FileError(file + " " + in.FaultText());
  const auto tooLarge = [&file](const std::string& size) {
    return FileError(file + " is " + size + " bytes; a state file holds at most " +
                     std::to_string(kMaxStateFileBytes) + " bytes");
  };
  if (in.Size() > kMaxStateFileBytes) throw tooLarge(std::to_string(in.Size()));

  // One byte of room beyond the bound shows a file that grew after its size was taken.
  std::vector<uint8_t> bytes(kMaxStateFileBytes + 1);
  // ReadAt stops early at end of file, so a file that kept its size returns its own length.
  const int64_t used = in.ReadAt(bytes.data(), bytes.size(), 0);
  if (used < 0) throw FileError("cannot read " + file + ": " + std::strerror(errno));
  if (static_cast<uint64_t>(used) > kMaxStateFileBytes)
    throw tooLarge("more than " + std::to_string(kMaxStateFileBytes));
  bytes.resize(static_cast<size_t>(used));
  return bytes;
}

int PayloadSlot(const std::string& id) {
  // Accepts 1 to 4 digits with no leading zero, so "1" gives slot 0 and "9999" slot 9998, while
  // "0", "01" and "+3" give -1; four digits keep stoi from overflowing.
  if (id.empty() || id.size() > 4 || id.find_first_not_of("0123456789") != std::string::npos ||
      id[0] == '0')
    return -1;
  return std::stoi(id) - 1;
}

bool PayloadHasSlot(const std::vector<uint8_t>& payload, int slot) {
  return slot >= 0 && SlotOffset(slot) + sizeof(double) <= payload.size();
}

void SetPayloadValue(std::vector<uint8_t>& payload, int slot, double value) {
  std::memcpy(payload.data() + SlotOffset(slot), &value, sizeof value);
}

double PayloadValue(const std::vector<uint8_t>& payload, int slot) {
  double value = 0.0;
  std::memcpy(&value, payload.data() + SlotOffset(slot), sizeof value);
  return value;
}

bool PayloadHasEditorFields(const std::vector<uint8_t>& payload) {
  return payload.size() >= kEditorFieldBytes;
}

EditorFields PayloadEditorFields(const std::vector<uint8_t>& payload) {
  EditorFields fields;
  std::memcpy(&fields.width, payload.data(), 4);
  std::memcpy(&fields.height, payload.data() + 4, 4);
  std::memcpy(&fields.scale, payload.data() + 8, 4);
  return fields;
}

void SetPayloadEditorFields(std::vector<uint8_t>& payload, const EditorFields& fields) {
  std::memcpy(payload.data(), &fields.width, 4);
  std::memcpy(payload.data() + 4, &fields.height, 4);
  std::memcpy(payload.data() + 8, &fields.scale, 4);
}

std::string StatePayloadFault(const std::vector<uint8_t>& payload,
                              const std::vector<std::string>& names) {
  // The loop ends at the first slot whose double does not fit, so trailing bytes shorter than a
  // double are never checked.
  for (int slot = 0; PayloadHasSlot(payload, slot); ++slot) {
    if (!std::isnan(PayloadValue(payload, slot))) continue;
    const std::string name = static_cast<size_t>(slot) < names.size() && !names[slot].empty()
                                 ? "\"" + names[slot] + "\""
                                 : "parameter " + std::to_string(slot + 1);
    return "the value of " + name + " (bytes " + std::to_string(SlotOffset(slot)) + " to " +
           std::to_string(SlotOffset(slot) + sizeof(double) - 1) + ") is not a number";
  }
  return "";
}

}  // namespace korvo_host
