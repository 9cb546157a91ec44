#pragma once
// Saved state on the command line. A state file holds one raw chunk payload, as a host stores it
// (no header of the command's own). --set edits the plug-in's current payload, whose layout the
// command knows: the editor fields (kEditorFieldBytes), then one little-endian IEEE-754 double per
// plug-in parameter, in its own units, in the order of the host parameter identifiers "1", "2",
// ... (identifier k at byte kEditorFieldBytes + 8 (k - 1)). Loading the edited payload back sets
// each value exactly as given, which a normalized host value cannot promise.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvo_host {

// The largest state file the command reads, far above the size of this plug-in's saved state
// (which the instance's size query tells).
inline constexpr size_t kMaxStateFileBytes = size_t{64} * 1024;

// The whole file, which must be a regular file of at most kMaxStateFileBytes; no more than that
// is ever read. Throws a failure naming the file and what is wrong with it.
std::vector<uint8_t> ReadStateFile(const std::string& path);

// What the layout shows wrong with a payload of the plug-in's own size that it rejected: a
// parameter value that is not a number (names[slot] names the slot's parameter). Empty when it
// shows nothing.
std::string StatePayloadFault(const std::vector<uint8_t>& payload,
                              const std::vector<std::string>& names);

// The payload slot of a host parameter identifier ("1" is slot 0), or -1 for an identifier that
// is not a positive decimal number.
int PayloadSlot(const std::string& id);
// Whether the payload holds the slot's value.
bool PayloadHasSlot(const std::vector<uint8_t>& payload, int slot);
void SetPayloadValue(std::vector<uint8_t>& payload, int slot, double value);
double PayloadValue(const std::vector<uint8_t>& payload, int slot);

// The editor fields, the payload's first kEditorFieldBytes bytes: int32 width, int32 height,
// float32 draw scale.
inline constexpr size_t kEditorFieldBytes = 12;
struct EditorFields {
  int32_t width = 0;
  int32_t height = 0;
  float scale = 0.0f;
};
// Whether the payload holds the editor fields.
bool PayloadHasEditorFields(const std::vector<uint8_t>& payload);
EditorFields PayloadEditorFields(const std::vector<uint8_t>& payload);
void SetPayloadEditorFields(std::vector<uint8_t>& payload, const EditorFields& fields);

}  // namespace korvo_host
