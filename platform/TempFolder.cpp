/*
 * Tests the environment's folder on every call and settles for /tmp/ when one of the checks fails.
 */
#include "platform/TempFolder.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string TempFolder() {
  const char* fromEnvironment = std::getenv("TMPDIR");
  std::string folder = "/tmp/";
  struct stat info {};
  // Creating a file in a folder takes search permission as well as write permission.
  if (fromEnvironment && *fromEnvironment && stat(fromEnvironment, &info) == 0 && S_ISDIR(info.st_mode) &&
      access(fromEnvironment, W_OK | X_OK) == 0)
    folder = fromEnvironment;
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace platform
