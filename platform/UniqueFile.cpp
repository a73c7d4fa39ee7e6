/*
 * Has mkostemp choose the name and create the file in one step, then keeps the path and closes the
 * descriptor.
 */
#include "platform/UniqueFile.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

std::string CreateUniqueFile(const std::string& folder, const std::string& prefix) {
  if (folder.empty()) return std::string();
  std::string pattern = folder;
  if (pattern.back() != '/') pattern += '/';
  pattern += prefix;
  pattern += "XXXXXX";
  // The six X's are overwritten in place, so `pattern` holds the real path afterwards.
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return std::string();
  ::close(fd);
  return pattern;
}

}  // namespace platform
