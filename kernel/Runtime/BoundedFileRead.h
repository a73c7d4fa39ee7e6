#pragma once
// Reads a whole outside file (a table, a definitions file) into memory, but only a regular file and only up to
// a size that fits its format: a folder, a device or a pipe named as the file is refused without blocking in
// open() or read(), and /dev/zero or a runaway file never grows the kernel. Polls for the run's stop between
// pieces, so a slow file system does not hold the stop back.

#include <cstdint>
#include <string>

#include "Runtime/KString.h"

enum class BoundedReadStatus { Read, Missing, NotARegularFile, TooLarge, Failed };

struct CBoundedRead {
  BoundedReadStatus status = BoundedReadStatus::Failed;
  // What went wrong, naming the file, for the log; empty when it was read.
  CString reason;
  explicit operator bool() const { return status == BoundedReadStatus::Read; }
};

// Replaces `bytes` with the file's contents when it holds at most `limit` bytes; `what` names the kind of file
// in the refusal ("results table").
CBoundedRead ReadBoundedFile(const CString& path, std::uint64_t limit, const char16_t* what, std::string& bytes);
