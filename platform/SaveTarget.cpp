/*
 * Follows the link a path ends in by hand, one readlink a turn, until lstat finds something that
 * is no link or finds nothing at all.
 */
#include "platform/SaveTarget.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace platform {

std::string SaveTarget(const std::string& path) {
  // The kernel's own bound on a chain of links (ELOOP).
  constexpr int kMostLinks = 40;
  std::string current = path;
  for (int followed = 0; followed < kMostLinks; ++followed) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1);
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    // A read that fills the buffer may have been cut short; the spare byte above tells a whole
    // target from a truncated one.
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return path;
    std::string next(target.data(), static_cast<std::size_t>(length));
    if (next.front() != '/') {
      const std::size_t slash = current.rfind('/');
      // From /a/link holding b/c, the kept prefix /a/ gives /a/b/c.
      if (slash != std::string::npos) next = current.substr(0, slash + 1) + next;
    }
    current = next;
  }
  return path;
}

}  // namespace platform
