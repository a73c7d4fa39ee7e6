#pragma once
// The text file a post-processor writes line by line (the NC program, "tape"): UTF-8 lines, or UTF-16
// little-endian after a byte-order mark, each ended by CR LF. Lines are gathered and written in blocks; closing
// cuts off whatever a longer old file held behind the written text.

#include <cstdint>
#include <vector>

#include "Files/TextInputOutputFile.h"

class CTapeFile : public CTextInputOutputFile {
public:
  CTapeFile() = default;
  ~CTapeFile() override;

  // Opens or creates the file for writing from its start (a file that cannot be opened raises CFileException).
  [[nodiscard]] bool Open(const CString& path, bool unicode);
  // False on a file that is not open for writing.
  bool WriteLine(const CString& text);
  // True, also for a file that is not open; a failed final write raises CFileException.
  bool Close();
  bool Write(const void* bytes, std::size_t count);
  bool IsUnicode() const { return unicode_; }

private:
  void Flush();

  bool unicode_ = false;
  std::vector<std::uint8_t> pending_;
};
