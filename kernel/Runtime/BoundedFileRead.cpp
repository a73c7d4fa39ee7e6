/*
 * Reads a whole regular file into a string, refusing one larger than the caller's limit. The size
 * from fstat turns a large file away before any reading, and the read loop counts again, since
 * that size may be out of date by then. The outcome comes back as a status, with a message when
 * the read did not succeed; the string holds the content only for Read and is empty for every
 * other status.
 */
#include "Runtime/BoundedFileRead.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/FileException.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Runtime/Paths.h"
#include "Runtime/StopPoll.h"
#include "platform/File.h"

namespace {

constexpr std::size_t kPiece = std::size_t(1) << 20;

CString Count(std::uint64_t n) { return CString::FromUtf8(std::to_string(n)); }

// Closes the file on every way out of the read, and cannot be copied, so no handle is closed
// twice.
class Descriptor {
public:
  explicit Descriptor(int handle) : handle_(handle) {}
  ~Descriptor() {
    if (handle_ >= 0) ::close(handle_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return handle_; }

private:
  int handle_;
};

}  // namespace

CBoundedRead ReadBoundedFile(const CString& path, std::uint64_t limit, const char16_t* what, std::string& bytes) {
  bytes.clear();
  // Non-blocking, so that a pipe with no writer or a device does not hold the open up.
  const std::string native = ToNativePath(path);
  // A NUL would end the name early, at another file.
  if (platform::HoldsNul(native))
    return {BoundedReadStatus::Failed, FormatResourceString(MessageId::FileNotRead, path, SystemErrorText(EINVAL))};
  const Descriptor file(::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) {
    // Kept at once, since building the message may change errno.
    const int error = errno;
    return {error == ENOENT ? BoundedReadStatus::Missing : BoundedReadStatus::Failed,
            FormatResourceString(MessageId::FileNotRead, path, SystemErrorText(error))};
  }
  // Asked of the open descriptor, not the path, so the file checked is the one read.
  struct stat info {};
  if (::fstat(file.get(), &info) != 0)
    return {BoundedReadStatus::Failed, FormatResourceString(MessageId::FileNotRead, path, SystemErrorText(errno))};
  if (!S_ISREG(info.st_mode))
    return {BoundedReadStatus::NotARegularFile, FormatResourceString(MessageId::NotARegularFile, path)};
  const auto tooLarge = [&](std::uint64_t size) {
    return CBoundedRead{BoundedReadStatus::TooLarge,
                        FormatResourceString(MessageId::FileTooLarge, path, Count(size), Count(limit), CString(what))};
  };
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size > limit) return tooLarge(size);
  bytes.reserve(static_cast<std::size_t>(size));
  // Up to one byte past the limit: a file that grew while it was read is refused too.
  std::string piece(kPiece, '\0');
  for (;;) {
    PollStop();
    // With a limit of 10 and 10 bytes held, room is 1: a further byte makes 11 and is refused,
    // while end of file accepts the 10.
    const std::uint64_t room = limit + 1 - bytes.size();
    const ssize_t read = ::read(file.get(), piece.data(), static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, room)));
    if (read < 0) {
      // An interrupted read goes round again, through PollStop.
      if (errno == EINTR) continue;
      const int error = errno;
      bytes.clear();
      return {BoundedReadStatus::Failed, FormatResourceString(MessageId::FileNotRead, path, SystemErrorText(error))};
    }
    if (read == 0) break;
    bytes.append(piece.data(), static_cast<std::size_t>(read));
    if (bytes.size() > limit) {
      bytes.clear();
      return tooLarge(limit + 1);
    }
  }
  return {BoundedReadStatus::Read, CString()};
}
