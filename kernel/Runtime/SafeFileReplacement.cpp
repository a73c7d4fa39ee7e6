#include "Runtime/SafeFileReplacement.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/FileException.h"
#include "Runtime/Paths.h"
#include "platform/File.h"
#include "platform/SaveTarget.h"

namespace {

mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

// Through a symbolic link the file it names is replaced, in that file's folder, and the link stays.
CSafeFileReplacement::CSafeFileReplacement(const CString& targetPath)
    : target_(FromNativePath(platform::SaveTarget(ToNativePath(targetPath)))) {
  CString folder = GetPathDirectory(target_);
  if (folder.IsEmpty()) folder = u"./";
  if (file_.Create(ToNativePath(folder), "ZEL")) temporary_ = FromNativePath(file_.Path());
}

// The pending file removes itself unless it was put in place.
CSafeFileReplacement::~CSafeFileReplacement() = default;

void CSafeFileReplacement::Commit() {
  if (committed_) return;
  if (temporary_.IsEmpty()) throw CFileException(ENOENT, target_);
  const std::string target = ToNativePath(target_);
  if (::fsync(file_.Descriptor()) != 0) throw CFileException(errno, target_);
  // Temporary files are private to the user; the replacement keeps the permissions of the file it replaces,
  // and a new file gets the usual ones. Whatever else the target names lends it nothing.
  struct stat info {};
  const bool replacesFile = stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  const mode_t mode = replacesFile ? (info.st_mode & 07777) : (0644 & ~CurrentUmask());
  if (fchmod(file_.Descriptor(), mode) != 0) throw CFileException(errno, target_);
  if (!file_.Replace(target)) throw CFileException(errno, target_);
  committed_ = true;
  CString folder = GetPathDirectory(target_);
  platform::SyncFolder(ToNativePath(folder));
}
