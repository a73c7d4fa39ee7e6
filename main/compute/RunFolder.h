#pragma once
// The temporary folder of one run ("MillrookPRO-XXXXXX" in the temp folder): the kernel's macros, models and
// results of the run. The run holds a lock on a file in it while it lives, so that a later run can tell a
// folder left by a run that was killed from one still in use, and remove it.

#include <QString>

#include <memory>
#include <string>

namespace platform {
class RunFolder;
}

class TRunFolder {
public:
  TRunFolder();
  ~TRunFolder();
  TRunFolder(const TRunFolder&) = delete;
  TRunFolder& operator=(const TRunFolder&) = delete;

  // The folder's path ending in '/', empty when it could not be made.
  QString Path() const;
  // Why there is no folder, for the user: the temporary folder and the system's reason; empty when there is one.
  QString Failure() const;

  // Removes the run folders in `tempFolder` whose run has ended without removing them: those whose lock no
  // process holds. Folders without the lock file are left, as they may be another run's being made.
  static void RemoveStaleFolders(const QString& tempFolder);

private:
  std::string tempFolder_;
  int error_ = 0;
  std::unique_ptr<platform::RunFolder> folder_;
};
