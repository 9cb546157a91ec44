/*
 * Reads state files and reads or writes values at fixed offsets of a plug-in's state payload. The
 * payload has three 4-byte editor fields at offsets 0, 4 and 8, followed by one double per
 * parameter slot from offset 12. The accessors copy bytes without checking bounds. Callers must
 * test PayloadHasSlot or PayloadHasEditorFields first.
 */
#include "StateFile.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "CommandError.h"

namespace korvo_host {

namespace {

// Values are copied in the machine's own byte order, so only a little-endian build matches the
// payload.
static_assert(std::endian::native == std::endian::little, "the payload is little-endian");

constexpr size_t kFirstValue = 12;

size_t SlotOffset(int slot) {
  // Slot 0 starts at byte 12, and slot 2 at 12 + 2·8 = 28.
  return kFirstValue + sizeof(double) * static_cast<size_t>(slot);
}

}  // namespace

std::vector<uint8_t> ReadStateFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // errno here is the one left by the failed open.
  if (!in) throw Failure("cannot read state file '" + path + "': " + std::strerror(errno));
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (in.bad()) throw Failure("cannot read state file '" + path + "'");
  return bytes;
}

int PayloadSlot(const std::string& id) {
  // An id is one to four decimal digits with no leading zero, so stoi cannot overflow. "1" gives
  // slot 0 and "9999" gives 9998; "", "0", "01" and "12345" give -1.
  if (id.empty() || id.size() > 4 || id.find_first_not_of("0123456789") != std::string::npos ||
      id[0] == '0')
    return -1;
  return std::stoi(id) - 1;
}

bool PayloadHasSlot(const std::vector<uint8_t>& payload, int slot) {
  // Slot 2 needs a payload of at least 28 + 8 = 36 bytes.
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
  return payload.size() >= kFirstValue;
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

}  // namespace korvo_host
