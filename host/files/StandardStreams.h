#pragma once
// Descriptors 0 to 2 as the command found them. One that is closed would be taken by the next file
// the process opens: what is printed to standard output or error would land in that file, and a
// stream sent to standard output could be sent into itself.

namespace korvo_host {

// Opens /dev/null onto each closed standard descriptor; false with errno set when it cannot. The
// command calls it first, before anything opens a file.
bool OpenClosedStandardDescriptors();

// Throws the failure "standard output is closed" when it was closed as the command found it (it
// now leads to /dev/null) or is closed now.
void RequireStandardOutput();

}  // namespace korvo_host
