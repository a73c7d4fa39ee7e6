#pragma once
// Every file the kernel reads is mapped whole, read-only, and parsed in place; the few files it writes go
// straight through the operating system's write call at the file position and are cut where writing ended.
// Sizes and positions are 64-bit, so files beyond 2 GiB are read and written like any other.

#include <cstddef>
#include <cstdint>

#include "Runtime/KString.h"
#include "Runtime/Crash/MappedViewRecovery.h"

class CMemoryMappedFile {
public:
  enum class SeekOrigin { FromStart, FromCurrent, FromEnd };
  // How a reader goes through the file: over the whole view, whose pages are then put in place when it is
  // mapped; or in pieces it mostly copies out with ReadAt, where pages come in only as the view is touched.
  enum class ReadPattern { Whole, Pieces };

  // A closed file.
  CMemoryMappedFile() = default;
  // A closed file that then opens `path` for reading; whether that worked shows in IsOpen(). A file that
  // cannot be opened raises CFileException.
  static CMemoryMappedFile ConstructForReading(const CString& path, ReadPattern pattern = ReadPattern::Whole);
  // A file opened for writing (see OpenForWriting).
  static CMemoryMappedFile ConstructForWriting(const CString& path, std::int64_t length);

  CMemoryMappedFile(CMemoryMappedFile&& other) noexcept;
  CMemoryMappedFile& operator=(CMemoryMappedFile&& other) noexcept;
  CMemoryMappedFile(const CMemoryMappedFile&) = delete;
  CMemoryMappedFile& operator=(const CMemoryMappedFile&) = delete;
  ~CMemoryMappedFile() { Close(); }

  // Opens an existing file and maps all of it. A missing or unreadable file raises CFileException; a file that
  // opens but cannot be mapped (an empty file, a folder, a device, one too large for the address space) is
  // closed again and the result is false. Readers share the file with each other but not with a writer.
  [[nodiscard]] bool OpenForReading(const CString& path, ReadPattern pattern = ReadPattern::Whole);
  // Opens or creates the file for writing, keeping its contents; a length other than 0 pre-sizes it (cutting a
  // longer old file) and the position goes back to 0. A FIFO or a device is opened for writing only. Failure
  // raises CFileException; the result is true.
  [[nodiscard]] bool OpenForWriting(const CString& path, std::int64_t length);

  // Writes all `count` bytes at the file position, or raises CFileException (EPIPE once a pipe's reader has
  // left). While a pipe is full it waits, and a stop of the calling thread's run ends the wait.
  bool Write(const void* bytes, std::size_t count);
  std::int64_t GetPosition() const;
  // The new position from the start; a move before the start raises CFileException.
  std::int64_t Seek(std::int64_t distance, SeekOrigin origin);

  // Closes the file. A written file is first cut at `length`, or at the file position when length is 0, and
  // flushed to the disk. True when everything succeeded (and for a file that was not open).
  [[nodiscard]] bool CloseAtLength(std::int64_t length);
  bool Close() { return CloseAtLength(0); }

  bool IsOpen() const { return open_; }
  bool IsWriting() const { return writing_; }
  // The mapped bytes: valid from View() up to Size() bytes while the file is open for reading; null otherwise.
  const std::uint8_t* View() const { return view_; }
  const char* ViewText() const { return reinterpret_cast<const char*>(view_); }
  std::uint64_t Size() const { return size_; }
  const CString& Path() const { return path_; }

  // Whether `count` bytes from `offset` lie inside the mapped view. Readers check counts and offsets taken
  // from the file with this before they size or read anything.
  bool Holds(std::uint64_t offset, std::uint64_t count) const { return offset <= size_ && count <= size_ - offset; }
  // Whether `pointer` lies in the view or just past its last byte.
  bool PointsInto(const void* pointer) const;
  // Whether the file shrank while it was mapped: the vanished bytes read as zeros, so what was read from them
  // is not the file's, and the reader reports its read error instead of the result.
  bool LostBytes() const { return MappedViewLostPages(viewSlot_); }
  // Copies `count` bytes from `offset` with the read call instead of through the view: on a virtual machine the
  // first touch of freshly mapped pages costs several times a copy into memory the reader already uses. False
  // when the file now ends before them.
  [[nodiscard]] bool ReadAt(std::uint64_t offset, void* bytes, std::size_t count) const;
  // Copies as much of the `count` bytes from `offset` as the file still holds, never past its size when it was
  // opened; the number copied (0 for a closed file).
  [[nodiscard]] std::size_t ReadUpTo(std::uint64_t offset, void* bytes, std::size_t count) const;

private:
  void Reset();
  // Maps the opened file whole; false when it cannot be mapped.
  [[nodiscard]] bool MapView(std::uint64_t size, ReadPattern pattern);

  int handle_ = -1;
  const std::uint8_t* view_ = nullptr;
  std::uint64_t size_ = 0;
  bool open_ = false;
  bool writing_ = false;
  // The view's slot in the registry that keeps a shrinking file readable; -1 when not registered.
  int viewSlot_ = -1;
  CString path_;
};
