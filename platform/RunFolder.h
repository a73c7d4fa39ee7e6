#pragma once
// A folder of one run's own in the temporary folder (platform/TempFolder.h), named by a prefix and six
// characters, removed with everything in it when the run ends. The run holds a lock on a file in it while it
// lives, so that a later run tells a folder left by a run that was killed from one still in use, and removes it.

#include <string>

namespace platform {

class RunFolder {
public:
  // Removes the stale folders of `prefix` first; Path() is empty when no folder could be made (errno says why).
  explicit RunFolder(const std::string& prefix);
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  // The folder, without a '/' at its end; empty when there is none.
  const std::string& Path() const { return path_; }
  // Why there is none: the errno of the failed step; 0 when there is a folder.
  int Error() const { return error_; }

  // Removes this user's folders of `prefix` and six letters or digits (the names this class makes) in
  // `tempFolder` whose lock no process holds. A folder without the
  // lock file is left, as it may be another run's being made.
  static void RemoveStaleFolders(const std::string& tempFolder, const std::string& prefix);

private:
  std::string path_;
  int error_ = 0;
  int lock_ = -1;
};

}  // namespace platform
