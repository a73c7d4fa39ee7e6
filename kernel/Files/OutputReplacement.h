#pragma once
// The output file of a writer that must never leave its target half-written: the bytes go to a temporary file
// beside the target, which replaces the target in one rename only once the writer finishes. A failed write, a
// failed finish or a writer that gives up leaves the old target as it was and no temporary file behind.
// Failures raise CFileException naming the target (not the temporary file) with the system's reason.

#include <memory>

#include "Files/MemoryMappedFile.h"

class CSafeFileReplacement;

class COutputReplacement {
public:
  COutputReplacement();
  ~COutputReplacement();
  COutputReplacement(COutputReplacement&&) noexcept;
  COutputReplacement& operator=(COutputReplacement&&) noexcept;

  // Opens `file` for writing on a new temporary file beside `target`.
  void Open(CMemoryMappedFile& file, const CString& target);
  // Writes through `file`; a failure gives the output up before it raises.
  void Write(CMemoryMappedFile& file, const void* bytes, std::size_t count);
  // Ends `file` where writing stopped and puts it in place of the target.
  void Finish(CMemoryMappedFile& file);
  // Closes `file` and removes the temporary file; the target keeps its old contents. Never throws.
  void GiveUp(CMemoryMappedFile& file) noexcept;

  bool IsOpen() const { return replacement_ != nullptr; }
  const CString& Target() const { return target_; }

private:
  std::unique_ptr<CSafeFileReplacement> replacement_;
  CString target_;
};
