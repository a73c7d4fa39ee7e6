#pragma once
// A file opened with POSIX calls. Positions and sizes are 64-bit; writes retry until every byte is out.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class File {
public:
  enum class Mode {
    Read,           // existing file, reading only
    WriteTruncate,  // create or empty, writing only
    WriteAppend,    // create if missing, every write goes to the end
    ReadWrite,      // create if missing, keep the contents
  };

  File() = default;
  ~File();
  File(File&& other) noexcept : fd_(other.fd_), keepWaiting_(other.keepWaiting_) { other.fd_ = -1; }
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // False with errno set when the file cannot be opened; EINVAL for a path with a NUL (it would end early, at
  // another file) and, in the modes that may create the file, with any control character.
  [[nodiscard]] bool Open(const std::string& path, Mode mode);
  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }

  // False when not every byte could be written.
  [[nodiscard]] bool Write(const void* data, std::size_t size);
  // From here on a FIFO or a device is written without blocking: a write that finds no room waits for it,
  // asking `keepWaiting` between looks (see WriteAll). A regular file is written as before.
  void WaitForRoomAsking(bool (*keepWaiting)());
  // Bytes read, 0 at the end, -1 on an error.
  std::int64_t Read(void* data, std::size_t size);
  // The new position, -1 on an error.
  std::int64_t Seek(std::int64_t offset, int whence);
  std::int64_t Tell();
  std::int64_t Size() const;
  // Forces the written data to the disk.
  [[nodiscard]] bool Sync();
  // False when the last writes could not be completed.
  bool Close();

private:
  int fd_ = -1;
  bool (*keepWaiting_)() = nullptr;
};

// Writes all `size` bytes to `fd`, through signals and short writes. Where `fd` does not block and finds no room
// (a pipe its reader has not emptied), waits for room, asking `keepWaiting` every few hundredths of a second; false
// with errno ECANCELED once it answers false, or with the write's errno (EPIPE once a pipe's reader has left).
[[nodiscard]] bool WriteAll(int fd, const void* data, std::size_t size, bool (*keepWaiting)() = nullptr);

// True when `name` holds a byte that no file name the system writes may hold: NUL, another control character or
// DEL. A NUL would end the name early when it is opened.
bool HoldsControlCharacter(const std::string& name);

// True when `path` holds a NUL: opened, it would name another file, the one its first part names.
inline bool HoldsNul(const std::string& path) { return path.find('\0') != std::string::npos; }

// Flushes a folder's entries (after a rename in it) to the disk.
bool SyncFolder(const std::string& folder);

}  // namespace platform
