#include "Runtime/SafeFileReplacement.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/FileException.h"
#include "Runtime/Paths.h"
#include "platform/File.h"

namespace {

mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

CSafeFileReplacement::CSafeFileReplacement(const CString& targetPath) : target_(targetPath) {
  CString folder = GetPathDirectory(targetPath);
  if (folder.IsEmpty()) folder = u"./";
  temporary_ = CreateTempFileName(&folder, u"ZEL");
}

CSafeFileReplacement::~CSafeFileReplacement() {
  if (!committed_ && !temporary_.IsEmpty()) std::remove(ToNativePath(temporary_).c_str());
}

void CSafeFileReplacement::Commit() {
  if (committed_) return;
  if (temporary_.IsEmpty()) throw CFileException(ENOENT, target_);
  const std::string temporary = ToNativePath(temporary_);
  const std::string target = ToNativePath(target_);
  platform::File file;
  if (!file.Open(temporary, platform::File::Mode::Read) || !file.Sync()) throw CFileException(errno, temporary_);
  // Temporary files are private to the user; the replacement keeps the permissions of the file it replaces,
  // and a new file gets the usual ones. Whatever else the target names lends it nothing.
  struct stat info {};
  const bool replacesFile = stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  const mode_t mode = replacesFile ? (info.st_mode & 07777) : (0644 & ~CurrentUmask());
  if (fchmod(file.Descriptor(), mode) != 0) throw CFileException(errno, temporary_);
  file.Close();
  if (std::rename(temporary.c_str(), target.c_str()) != 0) throw CFileException(errno, target_);
  committed_ = true;
  CString folder = GetPathDirectory(target_);
  platform::SyncFolder(ToNativePath(folder));
}
