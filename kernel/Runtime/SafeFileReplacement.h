#pragma once
// Replaces a file only once its new contents are complete: the writer fills a temporary file in the
// target's folder and commits it, which puts it over the target in one step. Until then, and whenever the
// writer gives up or the process dies, the target keeps its old contents; the temporary file has no name
// until the commit, so nothing is left behind. A FIFO or a device is written into, never replaced
// (platform/SaveFile.h).

#include "Runtime/KString.h"
#include "platform/SaveFile.h"

class CSafeFileReplacement {
public:
  // Creates the temporary file in the target's folder (a named stand-in's prefix is "ZEL"); errno says why when
  // there is none.
  explicit CSafeFileReplacement(const CString& targetPath);
  // Removes the temporary file unless it was committed: every failure leaves the folder as it was.
  ~CSafeFileReplacement();
  CSafeFileReplacement(const CSafeFileReplacement&) = delete;
  CSafeFileReplacement& operator=(const CSafeFileReplacement&) = delete;

  const CString& TargetPath() const { return target_; }
  // Where the writer puts the new contents (opened by this path, never created or removed); empty when no
  // temporary file could be made there.
  const CString& TemporaryPath() const { return temporary_; }

  // Flushes the temporary file to the disk, gives it the permissions of the file it replaces (0644 less the
  // umask when there is none) and renames it over the target. Throws CFileException when that fails; the
  // target is then unchanged, and the temporary file goes when the replacement does.
  void Commit();
  bool IsCommitted() const { return committed_; }

private:
  CString target_;
  platform::SaveFile file_;
  CString temporary_;
  bool committed_ = false;
};
