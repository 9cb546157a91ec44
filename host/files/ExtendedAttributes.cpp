#include "ExtendedAttributes.h"

#include <sys/types.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace korvo_host {

namespace {

constexpr char kAccessAcl[] = "system.posix_acl_access";
constexpr char kCapabilities[] = "security.capability";

// Whether a failure to read or set an attribute comes from the process's rights or from what the
// file system takes, rather than from its state.
bool Refused(int error) {
  return error == EPERM || error == EACCES || error == EOPNOTSUPP || error == EINVAL;
}

// Reads a list or value by read(buffer, size), which gives its length for a size of 0, again while
// it grows between the two calls (ERANGE). Returns false with errno set.
template <typename Read>
bool ReadWhole(std::vector<char>& bytes, const Read& read) {
  for (;;) {
    const ssize_t length = read(nullptr, 0);
    if (length < 0) return false;
    bytes.resize(static_cast<size_t>(length));
    const ssize_t got = read(bytes.data(), bytes.size());
    if (got >= 0) {
      bytes.resize(static_cast<size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

std::string Reason(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

}  // namespace

std::string CopyExtendedAttributes(const std::string& path, int descriptor) {
  std::vector<char> names;
  if (!ReadWhole(names,
                 [&](char* buffer, size_t size) { return llistxattr(path.c_str(), buffer, size); }))
    return errno == EOPNOTSUPP ? "" : Reason("cannot list the extended attributes", errno);
  if (fremovexattr(descriptor, kAccessAcl) != 0 && errno != ENODATA && !Refused(errno))
    return Reason(std::string("cannot remove the inherited ") + kAccessAcl, errno);
  std::vector<char> value;
  for (size_t at = 0; at < names.size(); at += std::strlen(&names[at]) + 1) {
    const char* name = &names[at];
    if (std::strcmp(name, kCapabilities) == 0) continue;
    if (!ReadWhole(value, [&](char* buffer, size_t size) {
          return lgetxattr(path.c_str(), name, buffer, size);
        })) {
      if (errno == ENODATA || Refused(errno)) continue;  // gone meanwhile, or not for this user
      return Reason(std::string("cannot read the extended attribute ") + name, errno);
    }
    if (fsetxattr(descriptor, name, value.data(), value.size(), 0) != 0 && !Refused(errno))
      return Reason(std::string("cannot keep the extended attribute ") + name, errno);
  }
  return "";
}

}  // namespace korvo_host
