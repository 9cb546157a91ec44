#pragma once
// What a path on the command line names, seen through symbolic links, what a shared (sticky)
// directory lets the process do with the entries of others, and a path's extension.

#include <sys/stat.h>

#include <string>

namespace korvo_host {

// The path that a chain of symbolic links starting at path ends in: path itself when it is no
// link; a relative link target is taken from the link's directory. The end need not exist (a link
// to nothing names the file it would create). Returns false with errno set (ELOOP after 40 links)
// when a link cannot be read. viaProc tells whether the chain passed through /proc, whose links
// (/dev/stdout leads to /proc/self/fd/1) stand for open descriptors more than for paths.
// With `refused` given, a link in a world-writable sticky directory is followed only when it
// belongs to the process's effective user or to the directory's owner, the rule of the kernel's
// fs.protected_symlinks (which a machine may leave off): the link that breaks it ends the walk,
// returning false with errno EACCES and *refused its path (else left empty).
bool FollowLinks(const std::string& path, std::string& target, bool* viaProc = nullptr,
                 std::string* refused = nullptr);

// Whether the sticky bit of the directory keeps the process from renaming another file over the
// file in it, or removing it: unless the process's effective user owns the file or the directory,
// or the process has CAP_FOWNER.
bool StickyKeepsOut(const struct stat& directory, const struct stat& file);

// Whether two paths name one file: the same inode when both exist (hard links included), else the
// same place once links and "." or ".." are resolved.
bool SameFile(const std::string& a, const std::string& b);

// The extension of the path's last name in small letters, without the dot; empty for a name
// without one, "-", or a dot file (".wav" has none).
std::string ExtensionOf(const std::string& path);

}  // namespace korvo_host
