#include "FilePaths.h"

#include <limits.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace korvo_host {

namespace {

constexpr int kMaxLinks = 40;

// An absolute, normal form of a path whose last component may not exist: the directory part is
// resolved where it exists.
std::string Place(const std::string& path) {
  std::error_code error;
  const std::filesystem::path place = std::filesystem::weakly_canonical(path, error);
  if (error) return std::filesystem::absolute(path).lexically_normal().string();
  return place.string();
}

// The directory that holds the entry at path.
std::string DirectoryOf(const std::string& path) {
  const std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

// Whether the process may follow the link at path, whose own status is `link`, under the rule
// that FollowLinks gives: false with errno set, and `refused` the path when the rule refuses it.
bool MayFollow(const std::string& path, const struct stat& link, std::string& refused) {
  if (link.st_uid == geteuid()) return true;
  struct stat directory {};
  if (stat(DirectoryOf(path).c_str(), &directory) != 0) return false;
  constexpr mode_t kShared = S_ISVTX | S_IWOTH;
  if ((directory.st_mode & kShared) != kShared || directory.st_uid == link.st_uid) return true;
  refused = path;
  errno = EACCES;
  return false;
}

// Whether the process holds the capability in its effective set.
bool HasCapability(int capability) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> sets{};
  if (syscall(SYS_capget, &header, sets.data()) != 0) return false;
  constexpr int kBits = 32;
  return (sets[capability / kBits].effective >> (capability % kBits) & 1U) != 0;
}

}  // namespace

bool FollowLinks(const std::string& path, std::string& target, bool* viaProc,
                 std::string* refused) {
  std::string current = path;
  if (viaProc) *viaProc = false;
  if (refused) refused->clear();
  for (int links = 0;; ++links) {
    struct stat status {};
    if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      target = current;
      return true;
    }
    if (refused && !MayFollow(current, status, *refused)) return false;
    if (viaProc &&
        Place(std::filesystem::path(current).parent_path().string()).rfind("/proc/", 0) == 0)
      *viaProc = true;
    if (links == kMaxLinks) {
      errno = ELOOP;
      return false;
    }
    // Links under /proc state a size of 0; no link's text is as long as PATH_MAX.
    std::vector<char> text(std::max(static_cast<size_t>(status.st_size), size_t{PATH_MAX}) + 1);
    const ssize_t length = readlink(current.c_str(), text.data(), text.size());
    if (length < 0) return false;
    if (static_cast<size_t>(length) == text.size()) {
      errno = ENAMETOOLONG;  // the link grew while it was read
      return false;
    }
    const std::filesystem::path next(std::string(text.data(), static_cast<size_t>(length)));
    current = next.is_absolute() ? next.string()
                                 : (std::filesystem::path(current).parent_path() / next).string();
  }
}

bool StickyKeepsOut(const struct stat& directory, const struct stat& file) {
  const uid_t user = geteuid();
  return (directory.st_mode & S_ISVTX) != 0 && file.st_uid != user && directory.st_uid != user &&
         !HasCapability(CAP_FOWNER);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0)
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  std::string targetA, targetB;
  if (!FollowLinks(a, targetA) || !FollowLinks(b, targetB)) return false;
  return Place(targetA) == Place(targetB);
}

std::string ExtensionOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return "";
  std::string extension = name.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

}  // namespace korvo_host
