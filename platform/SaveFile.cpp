/*
 * Saves either by replacement or in place, as Open decides from what the target is. A missing or
 * regular file gets a pending file that Commit renames over it, while a FIFO or character device
 * is opened directly and Commit only closes it. inPlace_ tells Commit which way was taken, so a
 * successful Open has to come first.
 */
#include "platform/SaveFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/File.h"
#include "platform/SaveTarget.h"

namespace platform {

namespace {

// Keeps the slash: "/a/b.txt" gives "/a/", a bare name "./". The pending file is made in the
// target's folder because a rename cannot cross filesystems.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

bool Refused(int error) {
  errno = error;
  return false;
}

}  // namespace

SaveFile::~SaveFile() {
  if (inPlace_ >= 0) ::close(inPlace_);
}

bool SaveFile::Open(const std::string& path, const std::string& prefix) {
  if (path.empty() || HoldsControlCharacter(path)) return Refused(EINVAL);
  target_ = SaveTarget(path);
  struct stat info {};
  if (::lstat(target_.c_str(), &info) != 0) {
    if (errno != ENOENT) return false;
    return pending_.Create(FolderOf(target_), prefix);
  }
  if (S_ISLNK(info.st_mode)) return Refused(ELOOP);  // links that loop, or too many of them
  if (S_ISREG(info.st_mode)) return pending_.Create(FolderOf(target_), prefix);
  if (S_ISDIR(info.st_mode)) return Refused(EISDIR);
  if (!S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode)) return Refused(ENOTSUP);
  // Without waiting: a FIFO that no program reads is refused (ENXIO), never a run that hangs.
  int fd;
  do fd = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat opened {};
  // The name may have come to mean something else since lstat, so the opened descriptor itself is
  // checked.
  if (::fstat(fd, &opened) != 0 || (!S_ISFIFO(opened.st_mode) && !S_ISCHR(opened.st_mode))) {
    ::close(fd);
    return Refused(ENOTSUP);
  }
  // Writes wait for the reader, as they would into any pipe.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(fd);
    return Refused(error);
  }
  inPlace_ = fd;
  inPlacePath_ = "/proc/self/fd/" + std::to_string(fd);
  return true;
}

bool SaveFile::Commit(mode_t newMode) {
  if (inPlace_ >= 0) {
    const int fd = inPlace_;
    // Cleared before closing so that the destructor does not close the number again.
    inPlace_ = -1;
    return ::close(fd) == 0 || errno == EINTR;
  }
  const int fd = pending_.Descriptor();
  if (fd < 0) return Refused(EBADF);
  struct stat old {};
  mode_t mode;
  if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    // A replaced file passes on its permission bits; a new one gets newMode less the umask, so
    // 0666 under 022 becomes 0644.
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = newMode & ~mask;
  }
  // Mode and data are settled before the name moves, so a failure in these steps leaves the target
  // as it was.
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0 || !pending_.Replace(target_)) return false;
  SyncFolder(FolderOf(target_));
  return true;
}

}  // namespace platform
