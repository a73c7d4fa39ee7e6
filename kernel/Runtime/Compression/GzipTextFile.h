#pragma once
// A text file written either plain or as a single-member gzip file (raw deflate between a 10-byte header and
// the CRC-32/length trailer). Text goes out as Windows-1252, the code page the stored format names.

#include <cstdint>

#include "Runtime/Compression/Compression.h"
#include "Runtime/KString.h"
#include "platform/File.h"

class CGzipTextFile {
public:
  CGzipTextFile() = default;
  ~CGzipTextFile();
  CGzipTextFile(const CGzipTextFile&) = delete;
  CGzipTextFile& operator=(const CGzipTextFile&) = delete;

  // Creates (or empties) the file; false when it cannot be opened or `level` is not a deflate level (-1 to 9).
  [[nodiscard]] bool Open(const CString& path, bool compressed, int level);
  // False once any byte could not be written or compressed, with errno the system's reason for the first loss
  // (a full disk, a size limit); the file is still finished by Close.
  [[nodiscard]] bool WriteText(const char16_t* text);
  [[nodiscard]] bool WriteString(const CString& text);
  // Finishes the stream and closes the file; false when anything written since Open was lost, errno as above.
  [[nodiscard]] bool Close();

  bool IsOpen() const { return file_.IsOpen(); }

private:
  [[nodiscard]] bool WriteBytes(const char* bytes, std::size_t count);
  [[nodiscard]] bool Drain(int flushMode);
  // Records a loss, and the system's reason for the first one.
  void Fail();
  // False, with errno the reason of the first loss, once there was one.
  bool Outcome() const;

  bool compressed_ = false;
  platform::File file_;
  CompressionStream stream_{};
  std::uint32_t crc_ = 0;
  bool streamOpen_ = false;
  bool failed_ = false;
  int firstError_ = 0;
};
