#include "Files/OutputReplacement.h"

#include <cerrno>

#include "Runtime/FileException.h"
#include "Runtime/SafeFileReplacement.h"

COutputReplacement::COutputReplacement() = default;
COutputReplacement::~COutputReplacement() = default;
COutputReplacement::COutputReplacement(COutputReplacement&&) noexcept = default;
COutputReplacement& COutputReplacement::operator=(COutputReplacement&&) noexcept = default;

void COutputReplacement::Open(CMemoryMappedFile& file, const CString& target) {
  GiveUp(file);
  target_ = target;
  errno = 0;
  auto replacement = std::make_unique<CSafeFileReplacement>(target);
  // No temporary file beside the target: its folder is missing or cannot be written.
  if (replacement->TemporaryPath().IsEmpty()) throw CFileException(errno ? errno : ENOENT, target);
  try {
    (void)file.OpenForWriting(replacement->TemporaryPath(), 0);
  } catch (const CFileException& failure) {
    throw CFileException(failure.SystemError(), target);
  }
  replacement_ = std::move(replacement);
}

void COutputReplacement::Write(CMemoryMappedFile& file, const void* bytes, std::size_t count) {
  try {
    file.Write(bytes, count);
  } catch (const CFileException& failure) {
    GiveUp(file);
    throw CFileException(failure.SystemError(), target_);
  }
}

void COutputReplacement::Finish(CMemoryMappedFile& file) {
  if (!replacement_) return;
  // Whatever happens from here, the temporary file goes with the replacement unless it is committed.
  const std::unique_ptr<CSafeFileReplacement> replacement = std::move(replacement_);
  errno = 0;
  if (!file.CloseAtLength(0)) throw CFileException(errno ? errno : EIO, target_);
  try {
    replacement->Commit();
  } catch (const CFileException& failure) {
    throw CFileException(failure.SystemError(), target_);
  }
}

void COutputReplacement::GiveUp(CMemoryMappedFile& file) noexcept {
  (void)file.CloseAtLength(0);
  replacement_.reset();
}
