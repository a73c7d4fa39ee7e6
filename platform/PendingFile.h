#pragma once
// A new file that has no name in its folder until it is complete, so that a process killed while writing it
// leaves nothing behind: Linux's O_TMPFILE, linked in only when it replaces its target. Where the folder's
// filesystem has no unnamed files, a named unique file stands in, removed unless it was put in place.

#include <string>

namespace platform {

class PendingFile {
public:
  PendingFile() = default;
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Creates the file in `folder` (the stand-in's name starts with `prefix`), private to the user; false with
  // errno set when the folder cannot take it.
  [[nodiscard]] bool Create(const std::string& folder, const std::string& prefix);
  int Descriptor() const { return fd_; }
  // A path that opens this same file: /proc/self/fd/N for an unnamed file, else the stand-in's.
  const std::string& Path() const { return path_; }
  bool IsUnnamed() const { return unnamed_; }

  // Puts the file at `target` in one step, replacing whatever file was there; false with errno set, the
  // target then unchanged. Once in place the file is closed here, and Path() no longer reaches it.
  [[nodiscard]] bool Replace(const std::string& target);

private:
  void Placed();

  int fd_ = -1;
  std::string folder_, prefix_, path_;
  bool unnamed_ = false;
  bool placed_ = false;
};

// Tests make every folder behave as one without unnamed files, to exercise the named stand-in.
void SetUnnamedFilesForTesting(bool allowed);

}  // namespace platform
