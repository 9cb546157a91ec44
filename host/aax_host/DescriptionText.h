#pragma once
// The text of `korvo describe`: everything one registration handed to the host, in a stable,
// line-oriented form: two spaces of indent per level; texts in double quotes; context fields in
// the order they were added, a run of reserved fields with consecutive numbers on one line; host
// properties in the order they were first set, each value as a four-character code when all four
// bytes are letters, digits or blanks, else in decimal and hexadecimal.

#include <string>

#include "Description.h"

namespace korvo_host {

std::string FormatDescription(const Description& description);

// The forms of values in the description's text and in the log of the calls that made it: a text
// in double quotes; a 32-bit code in hexadecimal, "0x0000A001".
std::string Quoted(const std::string& text);
std::string Hex(uint32_t value);

// 'Qmsh' for a code of four letters, digits or blanks; "1 (0x00000001)" otherwise.
std::string FormatPropertyValue(AAX_CPropertyValue value);

}  // namespace korvo_host
