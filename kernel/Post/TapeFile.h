#pragma once
// The text file a post-processor writes line by line (the NC program, "tape"): UTF-8 lines, or UTF-16
// little-endian after a byte-order mark, each ended by CR LF. Lines are gathered and written in blocks to a
// temporary file beside the target, which replaces the target only when the tape is closed: a failed write,
// a failed close, a tape given up or one destroyed while open leaves the old program as it was.

#include <cstdint>
#include <vector>

#include "Files/OutputReplacement.h"
#include "Files/TextInputOutputFile.h"

class CTapeFile : public CTextInputOutputFile {
public:
  CTapeFile() = default;
  ~CTapeFile() override;

  // Starts a new tape for `path` (a tape that cannot be started raises CFileException naming `path`).
  [[nodiscard]] bool Open(const CString& path, bool unicode);
  // False on a file that is not open for writing; a failed write gives the tape up and raises CFileException.
  bool WriteLine(const CString& text);
  // Puts the tape in place of the target. True, also for a file that is not open; a failure raises
  // CFileException and the target keeps its old contents.
  bool Close();
  // Drops the unfinished tape: the target keeps its old contents.
  void GiveUp() noexcept;
  bool Write(const void* bytes, std::size_t count);
  bool IsUnicode() const { return unicode_; }

private:
  void Flush();

  bool unicode_ = false;
  std::vector<std::uint8_t> pending_;
  COutputReplacement output_;
};
