#include "Runtime/Compression/GzipTextFile.h"

#include <cerrno>
#include <string>

#include "Runtime/Paths.h"
#include "Runtime/StopPoll.h"

namespace {

constexpr unsigned kOutputChunk = 1024;
// Deflate, no flags, time 0, no extra flags, operating system 11.
constexpr unsigned char kGzipHeader[10] = {0x1F, 0x8B, 0x08, 0x00, 0, 0, 0, 0, 0x00, 0x0B};

void PutLittleEndian32(unsigned char* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

// A file not closed by its owner is closed here; nobody is left to hear of a failure.
CGzipTextFile::~CGzipTextFile() { static_cast<void>(Close()); }

bool CGzipTextFile::Open(const CString& path, bool compressed, int level) {
  static_cast<void>(Close());  // the previous file's outcome was its owner's to ask for
  compressed_ = compressed;
  failed_ = false;
  firstError_ = 0;
  crc_ = 0;
  if (!file_.Open(ToNativePath(path), platform::File::Mode::WriteTruncate)) return false;
  // A pipe its reader has not emptied yet is waited for, the run's stop heard meanwhile.
  file_.WaitForRoomAsking([] { return !RunIsStopping(); });
  if (compressed_) {
    InitCompressionStream(stream_);
    // A level zlib refuses would leave a file that no reader accepts.
    if (DeflateInit2(stream_, level) != Z_OK) {
      file_.Close();
      return false;
    }
    streamOpen_ = true;
    if (!file_.Write(kGzipHeader, sizeof kGzipHeader)) Fail();
  }
  return true;
}

// A compressed text reaches the disk late: the reason of the first loss is kept for the call that reports it.
void CGzipTextFile::Fail() {
  if (!failed_) firstError_ = errno;
  failed_ = true;
}

bool CGzipTextFile::Outcome() const {
  if (failed_ && firstError_ != 0) errno = firstError_;
  return !failed_;
}

bool CGzipTextFile::WriteText(const char16_t* text) { return WriteString(CString(text)); }

bool CGzipTextFile::WriteString(const CString& text) {
  if (!file_.IsOpen()) return false;
  const std::string bytes = text.ToWindows1252();
  if (!WriteBytes(bytes.data(), bytes.size())) Fail();
  return Outcome();
}

bool CGzipTextFile::WriteBytes(const char* bytes, std::size_t count) {
  if (!compressed_) return file_.Write(bytes, count);
  if (!streamOpen_) return false;
  if (count == 0) return true;
  crc_ = Crc32(crc_, bytes, count);
  // zlib counts input in 32-bit units; very long texts go in slices.
  constexpr std::size_t kSlice = 1u << 30;
  while (count > 0) {
    const std::size_t slice = count < kSlice ? count : kSlice;
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
    stream_.avail_in = static_cast<uInt>(slice);
    if (!Drain(kDeflateNoFlush)) return false;
    bytes += slice;
    count -= slice;
  }
  return true;
}

// Runs deflate into 1024-byte chunks until it needs more input (or, finishing, until the stream ends).
bool CGzipTextFile::Drain(int flushMode) {
  unsigned char chunk[kOutputChunk];
  for (;;) {
    stream_.next_out = chunk;
    stream_.avail_out = kOutputChunk;
    const int result = Deflate(stream_, flushMode);
    if (result == Z_STREAM_ERROR) return false;
    const unsigned produced = kOutputChunk - stream_.avail_out;
    if (produced > 0 && !file_.Write(chunk, produced)) return false;
    if (flushMode == kDeflateFinish) {
      if (result == Z_STREAM_END) return true;
      if (result != Z_OK && result != Z_BUF_ERROR) return false;
      continue;
    }
    if (stream_.avail_out != 0) return stream_.avail_in == 0;
  }
}

bool CGzipTextFile::Close() {
  if (!file_.IsOpen()) return true;
  if (compressed_ && streamOpen_) {
    stream_.next_in = nullptr;
    stream_.avail_in = 0;
    if (!Drain(kDeflateFinish)) Fail();
    unsigned char trailer[8];
    PutLittleEndian32(trailer, crc_);
    // The trailer keeps the length modulo 2^32, as gzip readers expect.
    PutLittleEndian32(trailer + 4, static_cast<std::uint32_t>(stream_.total_in));
    DeflateEnd(stream_);
    streamOpen_ = false;
    if (!file_.Write(trailer, sizeof trailer)) Fail();
  }
  if (!file_.Close()) Fail();
  return Outcome();
}
