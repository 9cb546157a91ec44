#pragma once
// A file's extended attributes, its access ACL among them, carried over to a file that takes its
// place.

#include <string>

namespace korvo_host {

// Gives the file open at `descriptor` the extended attributes of the file at `path` (a link there
// is not followed), the access ACL (system.posix_acl_access) among them, as far as the process may
// read and set each: one that the process's rights or the file system refuse (EPERM, EACCES,
// EOPNOTSUPP, EINVAL) is left out. An access ACL that the descriptor's file has of its own
// (inherited from its directory's default ACL) is removed first, so that it ends with the source's
// or none. File capabilities (security.capability) are not carried over: writing a file drops
// them, as it drops the set-user-ID bit. Setting an ACL sets the group bits of the file's mode
// (they show its mask): the caller sets the mode afterwards. Returns an empty string, or the
// reason for a failure of another kind (a full file system, an I/O error).
std::string CopyExtendedAttributes(const std::string& path, int descriptor);

}  // namespace korvo_host
