#pragma once
// Where a save to a path writes. A regular file, or a name that holds none yet, gets the new contents in a
// pending file beside it (platform/PendingFile.h), put in its place in one step once complete, so a save that
// fails or is killed part way leaves the old file as it was. A symbolic link is saved through. A FIFO or a
// character device (a DNC sender's pipe, /dev/null) is written into directly: putting a file in its place would
// take the output from whoever reads it, and remove a node of the machine. Nothing else is written.

#include <sys/types.h>

#include <string>

#include "platform/PendingFile.h"

namespace platform {

class SaveFile {
public:
  // Opens the place a save to `path` writes (a pending file's stand-in is named `prefix` and six characters).
  // False with errno set when nothing may be written there: EINVAL for a name holding a control character,
  // ELOOP for links that loop, EISDIR for a folder, ENXIO for a FIFO that no program reads, ENOTSUP for a
  // block device or a socket, or the reason the target's folder cannot take a pending file.
  [[nodiscard]] bool Open(const std::string& path, const std::string& prefix);

  int Descriptor() const { return inPlace_ >= 0 ? inPlace_ : pending_.Descriptor(); }
  // A path that opens this same file, for writers that open their output by name (never to be created).
  const std::string& Path() const { return inPlace_ >= 0 ? inPlacePath_ : pending_.Path(); }
  // The file the save ends in, after its links.
  const std::string& Target() const { return target_; }
  bool WritesInPlace() const { return inPlace_ >= 0; }

  // A pending file takes the permissions of the file it replaces (`newMode` less the umask when there is none),
  // goes to the disk and then in place of the target, and the folder is flushed; a file written in place is only
  // closed. False with errno set; the target is then as it was before the save.
  [[nodiscard]] bool Commit(mode_t newMode);

  SaveFile() = default;
  ~SaveFile();
  SaveFile(const SaveFile&) = delete;
  SaveFile& operator=(const SaveFile&) = delete;

private:
  PendingFile pending_;
  int inPlace_ = -1;
  std::string target_, inPlacePath_;
};

}  // namespace platform
