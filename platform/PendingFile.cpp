#include "platform/PendingFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/UniqueFile.h"

namespace platform {

namespace {

std::atomic<bool> unnamedAllowed{true};

std::string WithSlash(std::string folder) {
  if (folder.empty()) folder = ".";
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

void SetUnnamedFilesForTesting(bool allowed) { unnamedAllowed = allowed; }

PendingFile::~PendingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!unnamed_ && !placed_ && !path_.empty()) ::unlink(path_.c_str());
}

bool PendingFile::Create(const std::string& folder, const std::string& prefix) {
  folder_ = WithSlash(folder);
  prefix_ = prefix;
  if (unnamedAllowed) {
    do {
      fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ >= 0) {
      // Writers open the file by this path; without /proc it would not reach the file.
      path_ = "/proc/self/fd/" + std::to_string(fd_);
      struct stat info {};
      if (::stat(path_.c_str(), &info) == 0) {
        unnamed_ = true;
        return true;
      }
      ::close(fd_);
      fd_ = -1;
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      // The folder itself is unusable (missing, not writable): a named file would fail the same way.
      path_.clear();
      return false;
    }
  }
  path_ = CreateUniqueFile(folder_, prefix_);
  if (path_.empty()) return false;
  do {
    fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) {
    const int error = errno;
    ::unlink(path_.c_str());
    path_.clear();
    errno = error;
    return false;
  }
  return true;
}

void PendingFile::Placed() {
  placed_ = true;
  ::close(fd_);
  fd_ = -1;
}

bool PendingFile::Replace(const std::string& target) {
  if (fd_ < 0 || placed_) {
    errno = EBADF;
    return false;
  }
  if (!unnamed_) {
    if (std::rename(path_.c_str(), target.c_str()) != 0) return false;
    Placed();
    return true;
  }
  // A name of its own first (link cannot replace), then the rename over the target; the name lives only
  // between the two calls.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string name = CreateUniqueFile(folder_, prefix_);
    if (name.empty()) return false;
    ::unlink(name.c_str());
    if (::linkat(AT_FDCWD, path_.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (std::rename(name.c_str(), target.c_str()) != 0) {
      const int error = errno;
      ::unlink(name.c_str());
      errno = error;
      return false;
    }
    Placed();
    return true;
  }
  errno = EEXIST;
  return false;
}

}  // namespace platform
