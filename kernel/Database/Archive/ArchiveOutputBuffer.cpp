/*
 * Collects output in memory and tracks where it belongs in the file. Begin must come first, and
 * Finish last, since patches to bytes already flushed are held until then. The buffer's file
 * position plus its fill gives the next byte's position, so each write to the file must advance
 * start_ equally.
 */
#include "Database/Archive/ArchiveOutputBuffer.h"

#include <cerrno>
#include <cstring>

#include "Files/MemoryMappedFile.h"
#include "Runtime/FileException.h"

void ArchiveOutputBuffer::Begin(CMemoryMappedFile* file, std::int64_t maxFileSize) {
  file_ = file;
  maxFileSize_ = maxFileSize;
  start_ = file_->GetPosition();
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kCapacity);
  used_ = 0;
  latePatches_.clear();
}

void ArchiveOutputBuffer::CheckLimit(std::size_t count) const {
  // Ending exactly at the limit is allowed: with a limit of 100 and position 96, four bytes pass
  // and five throw.
  if (Position() + static_cast<std::int64_t>(count) > maxFileSize_) throw CFileException(EFBIG, file_->Path());
}

void ArchiveOutputBuffer::Flush() {
  if (used_ == 0) return;
  file_->Write(buffer_.get(), used_);
  start_ += static_cast<std::int64_t>(used_);
  used_ = 0;
}

void ArchiveOutputBuffer::Append(const void* bytes, std::size_t count) {
  CheckLimit(count);
  if (count > Room()) Flush();
  // Whatever was buffered has been flushed by now, so the direct write keeps the byte order.
  if (count >= kCapacity) {
    file_->Write(bytes, count);
    start_ += static_cast<std::int64_t>(count);
    return;
  }
  std::memcpy(buffer_.get() + used_, bytes, count);
  used_ += count;
}

// The count must not exceed kCapacity, as flushing can free no more than that.
std::uint8_t* ArchiveOutputBuffer::Reserve(std::size_t count) {
  if (count > Room()) Flush();
  return buffer_.get() + used_;
}

void ArchiveOutputBuffer::Commit(std::size_t count) {
  CheckLimit(count);
  used_ += count;
}

void ArchiveOutputBuffer::PatchInt32(std::int64_t position, std::int32_t value) {
  if (position >= start_) {
    std::memcpy(buffer_.get() + (position - start_), &value, sizeof value);
    return;
  }
  // A word that straddles the buffer's start is rare enough to go the late way whole.
  latePatches_.push_back({position, value});
}

void ArchiveOutputBuffer::Finish() {
  Flush();
  if (latePatches_.empty()) return;
  for (const LatePatch& patch : latePatches_) {
    file_->Seek(patch.position, CMemoryMappedFile::SeekOrigin::FromStart);
    file_->Write(&patch.value, sizeof patch.value);
  }
  latePatches_.clear();
  // The patches moved the file position; after the flush, start_ is the end of the output.
  file_->Seek(start_, CMemoryMappedFile::SeekOrigin::FromStart);
}
