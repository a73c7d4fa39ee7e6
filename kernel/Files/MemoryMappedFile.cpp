#include "Files/MemoryMappedFile.h"
#include "Runtime/KStringBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "Runtime/Exceptions.h"
#include "Runtime/FileException.h"
#include "Runtime/StopPoll.h"
#include "platform/File.h"

namespace {

// Views up to this size are read in whole when they are mapped; larger ones page in as they are read.
constexpr std::size_t kPopulatedViewBytes = std::size_t(64) << 20;

// Files are opened without naming them in the exception; callers that know the user's name for it add it.
[[noreturn]] void ThrowFileException(int systemError) { throw CFileException(systemError, CString()); }

// Another process may hold the file for reading or writing; the kernel's own readers share with each other and
// exclude a writer, and a writer excludes everyone. Locks are advisory and a file system without them is used
// as it is.
bool LockFile(int handle, bool exclusive) {
  if (flock(handle, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return true;
  return errno != EWOULDBLOCK;
}

std::string NativePath(const CString& path) { return ToUtf8KeepingBytes(path); }

// A name that holds a NUL would open another file; one made here holds no control character either.
int OpenRetrying(const std::string& path, int flags, mode_t mode = 0) {
  if (platform::HoldsNul(path) || ((flags & O_CREAT) && platform::HoldsControlCharacter(path))) {
    errno = EINVAL;
    return -1;
  }
  int handle;
  do handle = ::open(path.c_str(), flags, mode);
  while (handle < 0 && errno == EINTR);
  return handle;
}

}  // namespace

CMemoryMappedFile CMemoryMappedFile::ConstructForReading(const CString& path, ReadPattern pattern) {
  CMemoryMappedFile file;
  static_cast<void>(file.OpenForReading(path, pattern));  // the caller asks IsOpen()
  return file;
}

CMemoryMappedFile CMemoryMappedFile::ConstructForWriting(const CString& path, std::int64_t length) {
  CMemoryMappedFile file;
  file.writing_ = true;
  static_cast<void>(file.OpenForWriting(path, length));  // the caller asks IsOpen()
  return file;
}

CMemoryMappedFile::CMemoryMappedFile(CMemoryMappedFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      view_(std::exchange(other.view_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      open_(std::exchange(other.open_, false)),
      writing_(std::exchange(other.writing_, false)),
      viewSlot_(std::exchange(other.viewSlot_, -1)),
      path_(std::move(other.path_)) {}

CMemoryMappedFile& CMemoryMappedFile::operator=(CMemoryMappedFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, -1);
    view_ = std::exchange(other.view_, nullptr);
    size_ = std::exchange(other.size_, 0);
    open_ = std::exchange(other.open_, false);
    writing_ = std::exchange(other.writing_, false);
    viewSlot_ = std::exchange(other.viewSlot_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

bool CMemoryMappedFile::OpenForReading(const CString& path, ReadPattern pattern) {
  Close();
  // Non-blocking, so that a named pipe cannot stall the open; it is refused below as unmappable.
  handle_ = OpenRetrying(NativePath(path), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (handle_ < 0) {
    const int error = errno;
    Reset();
    ThrowFileException(error);
  }
  if (!LockFile(handle_, false)) {
    Reset();
    ThrowFileException(EWOULDBLOCK);
  }

  struct stat status {};
  if (fstat(handle_, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
      static_cast<std::uint64_t>(status.st_size) <= std::numeric_limits<std::size_t>::max()) {
    if (MapView(static_cast<std::uint64_t>(status.st_size), pattern)) {
      open_ = true;
      path_ = path;
    }
  }
  if (!open_) Reset();
  return open_;
}

bool CMemoryMappedFile::MapView(std::uint64_t size, ReadPattern pattern) {
  const auto bytes = static_cast<std::size_t>(size);
  // A file of moderate size is mapped with its pages in place at once: one call instead of a fault per page,
  // which on a virtual machine is most of the cost of reading it.
  const bool whole = pattern == ReadPattern::Whole;
  const int populate = whole && bytes <= kPopulatedViewBytes ? MAP_POPULATE : 0;
  void* mapped = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | populate, handle_, 0);
  if (mapped == MAP_FAILED) return false;
  view_ = static_cast<const std::uint8_t*>(mapped);
  size_ = size;
  viewSlot_ = RegisterMappedView(mapped, bytes);
  if (viewSlot_ >= 0) {
    if (whole) madvise(mapped, bytes, MADV_SEQUENTIAL);
    return true;
  }
  // No slot to keep the view readable should the file shrink: the file is read into memory of its own.
  munmap(mapped, bytes);
  view_ = nullptr;
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return false;
  view_ = static_cast<const std::uint8_t*>(memory);
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t got = ::pread(handle_, static_cast<std::uint8_t*>(memory) + done, bytes - done,
                                static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    // A file that is shorter now than when it was sized cannot be read whole.
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  mprotect(memory, bytes, PROT_READ);
  return true;
}

bool CMemoryMappedFile::OpenForWriting(const CString& path, std::int64_t length) {
  Close();
  const std::string native = NativePath(path);
  // A FIFO or a device (a DNC sender's pipe) is opened for writing only: a descriptor that could read the pipe
  // would keep it open for reading, so a reader that leaves would never be heard and a full pipe would wait
  // for ever. Writes into it wait without blocking, so that a stop is heard meanwhile.
  struct stat status {};
  const bool special = !platform::HoldsNul(native) && ::stat(native.c_str(), &status) == 0 &&
                       (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode));
  handle_ = special ? OpenRetrying(native, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
                    : OpenRetrying(native, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (handle_ < 0) {
    const int error = errno;
    Reset();
    ThrowFileException(error);
  }
  if (!LockFile(handle_, true)) {
    Reset();
    ThrowFileException(EWOULDBLOCK);
  }
  if (length != 0 && (length < 0 || ftruncate(handle_, length) != 0 || lseek(handle_, 0, SEEK_SET) != 0)) {
    const int error = length < 0 ? EINVAL : errno;
    Reset();
    ThrowFileException(error);
  }
  open_ = true;
  writing_ = true;
  path_ = path;
  return open_;
}

bool CMemoryMappedFile::Write(const void* bytes, std::size_t count) {
  if (!open_ || !writing_) ThrowFileException(EBADF);
  // A pipe its reader has not emptied yet is waited for, the run's stop heard meanwhile.
  if (!platform::WriteAll(handle_, bytes, count, [] { return !RunIsStopping(); })) {
    if (errno == ECANCELED) throw CPlanTerminationException();
    ThrowFileException(errno);
  }
  return true;
}

bool CMemoryMappedFile::ReadAt(std::uint64_t offset, void* bytes, std::size_t count) const {
  return open_ && !writing_ && Holds(offset, count) && ReadUpTo(offset, bytes, count) == count;
}

std::size_t CMemoryMappedFile::ReadUpTo(std::uint64_t offset, void* bytes, std::size_t count) const {
  if (!open_ || writing_ || offset >= size_) return 0;
  if (count > size_ - offset) count = static_cast<std::size_t>(size_ - offset);
  auto* next = static_cast<std::uint8_t*>(bytes);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(handle_, next + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::int64_t CMemoryMappedFile::GetPosition() const {
  const off_t position = handle_ < 0 ? -1 : lseek(handle_, 0, SEEK_CUR);
  if (position < 0) ThrowFileException(handle_ < 0 ? EBADF : errno);
  return position;
}

std::int64_t CMemoryMappedFile::Seek(std::int64_t distance, SeekOrigin origin) {
  if (handle_ < 0) ThrowFileException(EBADF);
  const int whence = origin == SeekOrigin::FromStart ? SEEK_SET : origin == SeekOrigin::FromCurrent ? SEEK_CUR : SEEK_END;
  const off_t position = lseek(handle_, distance, whence);
  if (position < 0) ThrowFileException(errno);
  return position;
}

bool CMemoryMappedFile::CloseAtLength(std::int64_t length) {
  if (!open_) return true;
  bool succeeded = true;
  struct stat status {};
  // A FIFO or a device written into has no length to end at, nor a disk to flush.
  if (writing_ && fstat(handle_, &status) == 0 && S_ISREG(status.st_mode)) {
    if (length != 0 && lseek(handle_, length, SEEK_SET) < 0) succeeded = false;
    const off_t end = lseek(handle_, 0, SEEK_CUR);
    if (end < 0 || ftruncate(handle_, end) != 0) succeeded = false;
    if (fsync(handle_) != 0 && errno != EINVAL) succeeded = false;
  }
  UnregisterMappedView(std::exchange(viewSlot_, -1));
  if (view_) munmap(const_cast<std::uint8_t*>(view_), static_cast<std::size_t>(size_));
  view_ = nullptr;
  if (::close(handle_) != 0) succeeded = false;
  handle_ = -1;
  size_ = 0;
  open_ = false;
  writing_ = false;
  return succeeded;
}

bool CMemoryMappedFile::PointsInto(const void* pointer) const {
  if (!view_ || !pointer) return false;
  const auto address = reinterpret_cast<std::uintptr_t>(pointer);
  const auto first = reinterpret_cast<std::uintptr_t>(view_);
  return address >= first && address - first <= size_;
}

void CMemoryMappedFile::Reset() {
  UnregisterMappedView(std::exchange(viewSlot_, -1));
  if (view_) munmap(const_cast<std::uint8_t*>(view_), static_cast<std::size_t>(size_));
  if (handle_ >= 0) ::close(handle_);
  handle_ = -1;
  view_ = nullptr;
  size_ = 0;
  open_ = false;
  writing_ = false;
}
