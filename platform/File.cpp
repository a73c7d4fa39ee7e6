/*
 * Keeps one POSIX descriptor, with -1 for no file, and closes it when the object is destroyed,
 * reopened or assigned over. Write passes the descriptor and the optional keepWaiting_ callback to
 * WriteAll, which loops until every byte is out. Failures come back as false or -1, and callers
 * read the reason from errno.
 */
#include "platform/File.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

File::~File() { Close(); }

// Closes the file held so far before taking over the other's. Without the self test, that Close
// would end the very file being kept.
File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    keepWaiting_ = other.keepWaiting_;
    other.fd_ = -1;
  }
  return *this;
}

bool HoldsControlCharacter(const std::string& name) {
  // The cast matters where char is signed: the UTF-8 bytes 0xC3 0xA9 would otherwise be negative
  // and count as below 0x20.
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

bool File::Open(const std::string& path, Mode mode) {
  // Closing comes before the path check, so a refused path also leaves the object without a file.
  Close();
  keepWaiting_ = nullptr;
  if (HoldsNul(path) || (mode != Mode::Read && HoldsControlCharacter(path))) {
    errno = EINVAL;
    return false;
  }
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::WriteTruncate: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case Mode::WriteAppend: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    case Mode::ReadWrite: flags |= O_RDWR | O_CREAT; break;
  }
  do {
    fd_ = ::open(path.c_str(), flags, 0666);
  } while (fd_ < 0 && errno == EINTR);
  return fd_ >= 0;
}

bool File::Write(const void* data, std::size_t size) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  return WriteAll(fd_, data, size, keepWaiting_);
}

void File::WaitForRoomAsking(bool (*keepWaiting)()) {
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0 || (!S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode))) return;
  const int flags = ::fcntl(fd_, F_GETFL);
  // The callback is stored only once O_NONBLOCK has taken; on a blocking descriptor the write
  // would simply wait and never ask.
  if (flags >= 0 && ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) == 0) keepWaiting_ = keepWaiting;
}

bool WriteAll(int fd, const void* data, std::size_t size, bool (*keepWaiting)()) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, next, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
      pollfd room{fd, POLLOUT, 0};
      (void)::poll(&room, 1, 20);
      // Asked only after a write found no room. A null callback waits for as long as it takes, and
      // bytes already written stay written.
      if (keepWaiting && !keepWaiting()) {
        errno = ECANCELED;
        return false;
      }
      continue;
    }
    // After 4 of 10 bytes, next moves on by 4 and 6 remain.
    next += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

std::int64_t File::Read(void* data, std::size_t size) {
  if (fd_ < 0) {
    errno = EBADF;
    return -1;
  }
  for (;;) {
    // One read may give fewer bytes than asked for; only an interrupted one is repeated.
    const ssize_t got = ::read(fd_, data, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

std::int64_t File::Seek(std::int64_t offset, int whence) {
  if (fd_ < 0) {
    errno = EBADF;
    return -1;
  }
  return ::lseek(fd_, static_cast<off_t>(offset), whence);
}

std::int64_t File::Tell() { return Seek(0, SEEK_CUR); }

std::int64_t File::Size() const {
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) return -1;
  return info.st_size;
}

bool File::Sync() { return fd_ >= 0 && ::fsync(fd_) == 0; }

bool File::Close() {
  if (fd_ < 0) return true;
  // close() may report a failed delayed write; it must not be retried after EINTR on Linux.
  const bool closed = ::close(fd_) == 0 || errno == EINTR;
  // Forgotten even when close failed, since the number may soon belong to another file.
  fd_ = -1;
  return closed;
}

bool SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

}  // namespace platform
