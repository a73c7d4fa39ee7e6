#pragma once
// The archive writer's bytes collect in one buffer and reach the file in large writes. Words that can only be
// filled in later are patched in the buffer while they are still in it, or kept and written once when the
// output is finished, so no record costs a seek.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CMemoryMappedFile;

class ArchiveOutputBuffer {
public:
  static constexpr std::size_t kCapacity = 256 << 10;

  ArchiveOutputBuffer() = default;
  ArchiveOutputBuffer(const ArchiveOutputBuffer&) = delete;
  ArchiveOutputBuffer& operator=(const ArchiveOutputBuffer&) = delete;

  // Starts at the file's position; nothing may pass `maxFileSize` (a write that would raises EFBIG).
  void Begin(CMemoryMappedFile* file, std::int64_t maxFileSize);
  // The file position the next byte will have.
  std::int64_t Position() const { return start_ + static_cast<std::int64_t>(used_); }

  // Copies the bytes in; pieces too large for the buffer go to the file directly.
  void Append(const void* bytes, std::size_t count);
  // At least `count` bytes of room at the end of the buffer, for a producer that writes into it; Commit then
  // takes as many of them as it produced. The room stays valid until the next call.
  std::uint8_t* Reserve(std::size_t count);
  std::size_t Room() const { return kCapacity - used_; }
  void Commit(std::size_t count);

  // Hands what is buffered to the file now.
  void Flush();
  // Overwrites four bytes already appended at the file position.
  void PatchInt32(std::int64_t position, std::int32_t value);
  // Writes what is buffered and then the patches of bytes that had left the buffer, and leaves the file
  // position at the end.
  void Finish();

private:
  void CheckLimit(std::size_t count) const;

  CMemoryMappedFile* file_ = nullptr;
  std::int64_t maxFileSize_ = 0;
  // The file position of the buffer's first byte.
  std::int64_t start_ = 0;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t used_ = 0;
  struct LatePatch {
    std::int64_t position;
    std::int32_t value;
  };
  std::vector<LatePatch> latePatches_;
};
