#include "platform/RunFolder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/TempFolder.h"

namespace platform {

namespace {

constexpr const char* kLockName = ".owner";
// What mkdtemp puts after the prefix: six letters or digits.
constexpr std::size_t kNameTail = 6;

// A name this class could have made for `prefix`: any other folder, even one that holds a lock file of the
// same name, is the user's own.
bool IsRunFolderName(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + kNameTail || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace

RunFolder::RunFolder(const std::string& prefix) {
  const std::string temp = TempFolder();
  RemoveStaleFolders(temp, prefix);
  std::string pattern = temp + prefix + std::string(kNameTail, 'X');
  if (!::mkdtemp(pattern.data())) {
    error_ = errno;
    return;
  }
  path_ = pattern;
  // Held until this run ends, however it ends: the lock goes with the process. Locked before it takes its name,
  // so that no other run finds the file unlocked and takes this folder for a killed run's.
  const std::string pending = path_ + "/" + kLockName + ".new";
  lock_ = ::open(pending.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (lock_ >= 0 && ::flock(lock_, LOCK_EX | LOCK_NB) == 0)
    (void)::rename(pending.c_str(), (path_ + "/" + kLockName).c_str());
}

RunFolder::~RunFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  if (lock_ >= 0) ::close(lock_);
}

void RunFolder::RemoveStaleFolders(const std::string& tempFolder, const std::string& prefix) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(tempFolder, error)) {
    const std::string name = entry.path().filename().string();
    struct stat info {};
    if (!IsRunFolderName(name, prefix) || ::lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid())
      continue;
    const int fd = ::open((entry.path() / kLockName).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    // Removed while this lock is held, so that no run can take the folder up in between.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      std::error_code ignored;
      std::filesystem::remove_all(entry.path(), ignored);
    }
    ::close(fd);
  }
}

}  // namespace platform
