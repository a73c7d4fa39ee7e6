#include "Runtime/SafeFileReplacement.h"

#include <cerrno>

#include "Runtime/FileException.h"
#include "Runtime/Paths.h"

// Through a symbolic link the file it names is replaced, in that file's folder, and the link stays; a FIFO or a
// device is written into.
CSafeFileReplacement::CSafeFileReplacement(const CString& targetPath) : target_(targetPath) {
  if (!file_.Open(ToNativePath(targetPath), "ZEL")) return;
  target_ = FromNativePath(file_.Target());
  temporary_ = FromNativePath(file_.Path());
}

// The pending file removes itself unless it was put in place.
CSafeFileReplacement::~CSafeFileReplacement() = default;

void CSafeFileReplacement::Commit() {
  if (committed_) return;
  if (temporary_.IsEmpty()) throw CFileException(ENOENT, target_);
  // Temporary files are private to the user; the replacement keeps the permissions of the file it replaces,
  // and a new file gets the usual ones.
  if (!file_.Commit(0644)) throw CFileException(errno, target_);
  committed_ = true;
}
