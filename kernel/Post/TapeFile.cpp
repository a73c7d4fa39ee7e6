#include "Post/TapeFile.h"

#include "Runtime/FileException.h"
#include "Runtime/Ids.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"

namespace {
constexpr std::size_t kFlushSize = 1 << 16;
}

CTapeFile::~CTapeFile() {
  // Nobody closed the tape, so it may be unfinished: the old program stays, and the log says so.
  if (!IsOpen()) return;
  CLogFilePtr(LogSeverity::Error).AppendString(FormatResourceString(MessageId::NeverClosed, output_.Target()));
  GiveUp();
}

bool CTapeFile::Open(const CString& path, bool unicode) {
  unicode_ = unicode;
  pending_.clear();
  output_.Open(*this, path);
  if (unicode) Write("\xFF\xFE", 2);
  return true;
}

void CTapeFile::GiveUp() noexcept {
  pending_.clear();
  output_.GiveUp(*this);
}

bool CTapeFile::Write(const void* bytes, std::size_t count) {
  // A closed file takes nothing: the write is refused rather than kept for nowhere.
  if (!IsWriting()) return false;
  const auto* begin = static_cast<const std::uint8_t*>(bytes);
  pending_.insert(pending_.end(), begin, begin + count);
  if (pending_.size() >= kFlushSize) Flush();
  return true;
}

void CTapeFile::Flush() {
  if (!pending_.empty() && IsWriting()) output_.Write(*this, pending_.data(), pending_.size());
  pending_.clear();
}

bool CTapeFile::WriteLine(const CString& text) {
  if (unicode_) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(2 * text.size() + 4);
    for (const char16_t unit : text.str()) {
      bytes.push_back(static_cast<std::uint8_t>(unit & 0xff));
      bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    bytes.insert(bytes.end(), {0x0D, 0x00, 0x0A, 0x00});
    return Write(bytes.data(), bytes.size());
  }
  // The text up to a terminator, as a wide-to-narrow conversion stops there.
  std::string narrow = text.ToUtf8();
  narrow.resize(narrow.find('\0') == std::string::npos ? narrow.size() : narrow.find('\0'));
  narrow += "\r\n";
  return Write(narrow.data(), narrow.size());
}

bool CTapeFile::Close() {
  if (!IsOpen()) return true;
  try {
    Flush();
  } catch (...) {
    pending_.clear();
    throw;
  }
  output_.Finish(*this);
  return true;
}
