#pragma once
// Replaces a file only once its new contents are complete: the writer fills a temporary file beside the
// target and commits it, which renames it over the target in one step. Until then, and whenever the writer
// gives up, the target keeps its old contents.

#include "Runtime/KString.h"

class CSafeFileReplacement {
public:
  // Creates the temporary file (prefix "ZEL") in the target's folder.
  explicit CSafeFileReplacement(const CString& targetPath);
  // Removes the temporary file unless it was committed: every failure leaves the folder as it was.
  ~CSafeFileReplacement();
  CSafeFileReplacement(const CSafeFileReplacement&) = delete;
  CSafeFileReplacement& operator=(const CSafeFileReplacement&) = delete;

  const CString& TargetPath() const { return target_; }
  // Where the writer puts the new contents; empty when no temporary file could be made there.
  const CString& TemporaryPath() const { return temporary_; }

  // Flushes the temporary file to the disk, gives it the permissions of the file it replaces (0644 less the
  // umask when there is none) and renames it over the target. Throws CFileException when that fails; the
  // target is then unchanged, and the temporary file goes when the replacement does.
  void Commit();
  bool IsCommitted() const { return committed_; }

private:
  CString target_;
  CString temporary_;
  bool committed_ = false;
};
