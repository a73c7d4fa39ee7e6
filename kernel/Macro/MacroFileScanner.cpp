#include "Macro/MacroFileScanner.h"
#include "Runtime/KStringBytes.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Macro/MacroEnvironment.h"
#include "Macro/MacroLog.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "platform/File.h"

namespace {

// Macro sources are programs a person writes: anything larger is not one, and a device would never end.
constexpr std::size_t kMaxMacroSourceBytes = 64u << 20;

// What a path names when it is not a regular file, in the words of the read failure.
const char* NotARegularFile(mode_t mode) {
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  if (S_ISFIFO(mode)) return "Is a named pipe, not a regular file";
  if (S_ISSOCK(mode)) return "Is a socket, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "Is a device, not a regular file";
  return "Is not a regular file";
}

// Reads a regular file whole. Opened without blocking, so that a named pipe cannot stall the compilation, and
// read up to a bound, so that a file that never ends cannot exhaust memory.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& failure) {
  // A NUL would end the name early, at another file.
  if (platform::HoldsNul(path)) {
    failure = std::strerror(EINVAL);
    return false;
  }
  int fd;
  do fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    failure = std::strerror(errno);
    return false;
  }
  struct stat status {};
  bool read = false;
  if (::fstat(fd, &status) != 0) {
    failure = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    failure = NotARegularFile(status.st_mode);
  } else if (static_cast<std::uint64_t>(status.st_size) > kMaxMacroSourceBytes) {
    failure = std::strerror(EFBIG);
  } else {
    bytes.clear();
    char buffer[1 << 16];
    read = true;
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        failure = std::strerror(errno);
        read = false;
        break;
      }
      if (got == 0) break;
      // A file that grows while it is read is held to the same bound.
      if (bytes.size() + static_cast<std::size_t>(got) > kMaxMacroSourceBytes) {
        failure = std::strerror(EFBIG);
        read = false;
        break;
      }
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
  }
  ::close(fd);
  return read;
}

std::vector<CString> SplitFolders(const CString& searchPath) {
  std::vector<CString> folders;
  int start = 0;
  const int length = searchPath.GetLength();
  for (int i = 0; i <= length; ++i) {
    if (i == length || searchPath[i] == u';') {
      CString folder = searchPath.Mid(start, i - start);
      folder.Trim();
      if (!folder.IsEmpty()) folders.push_back(folder);
      start = i + 1;
    }
  }
  return folders;
}

}  // namespace

std::string DecodeMacroSource(std::string bytes) {
  if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xFE)
    return bytes;
  const std::size_t units = (bytes.size() - 2) / 2;
  std::u16string wide(units, u'\0');
  for (std::size_t i = 0; i < units; ++i)
    wide[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                    (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
  return CString(std::move(wide)).ToUtf8();
}

CString CMacroFileScanner::SearchFile(const CString& name, const CString& searchPath, const CString& defaultExtension) {
  CString normal = name;
  normal.Replace(u"\\", u"/");
  std::vector<CString> candidates{normal};
  if (!defaultExtension.IsEmpty() && std::filesystem::path(ToUtf8KeepingBytes(normal)).extension().empty())
    candidates.push_back(normal + defaultExtension);
  std::error_code error;
  for (const CString& candidate : candidates) {
    const std::filesystem::path path(ToUtf8KeepingBytes(candidate));
    // Anything that is there and is not a folder is found; opening it then says what it is.
    const auto found = [&](const std::filesystem::path& p) {
      return std::filesystem::exists(p, error) && !std::filesystem::is_directory(p, error);
    };
    if (path.is_absolute()) {
      if (found(path)) return candidate;
      continue;
    }
    std::vector<CString> folders = SplitFolders(searchPath);
    if (folders.empty()) folders.push_back(u".");
    for (const CString& folder : folders) {
      const std::filesystem::path full = std::filesystem::path(ToUtf8KeepingBytes(folder)) / path;
      if (found(full)) return FromUtf8KeepingBytes(full.lexically_normal().string());
    }
  }
  return CString();
}

bool CMacroFileScanner::Open(const CString& path) {
  for (const auto& file : files_) {
    if (file->path == path) {
      ReportWarning(FormatResourceString(MessageId::AlreadyOpen, path));
      return false;
    }
  }
  auto file = std::make_unique<OpenFile>();
  file->path = path;
  std::string failure;
  if (!ReadWholeFile(ToUtf8KeepingBytes(path), file->bytes, failure)) {
    // The kernel is headless: the file error goes to the log instead of a window.
    MacroLogLine(MacroLogSeverity::Error, CString::FromUtf8(path.ToUtf8() + ": " + failure));
    return false;
  }
  file->bytes = DecodeMacroSource(std::move(file->bytes));
  if (!files_.empty()) {
    files_.back()->line = GetLine();
    files_.back()->column = GetNextColumn();
    file->pendingOfOuter = TakePending();
  }
  files_.push_back(std::move(file));
  Reset();
  SetLine(1);
  SetSourceName(path);
  return true;
}

bool CMacroFileScanner::OpenInclude(std::string_view quotedName) {
  const CString name = CString::FromUtf8(quotedName.substr(1, quotedName.size() - 2));
  CMacroEnvironment* environment = GetEnvironment();
  const CString found = SearchFile(name, environment ? environment->GetSearchPath() : CString());
  if (found.IsEmpty()) {
    // A missing include would leave the program silently incomplete.
    ReportError(FormatResourceString(MessageId::IncludeNotFound, name));
    Fail();
    return false;
  }
  if (!Open(found)) {
    ReportError(FormatResourceString(MessageId::FailedToOpenInclude, name));
    return false;
  }
  return true;
}

void CMacroFileScanner::CloseFile() {
  if (files_.empty()) return;
  std::string pending = std::move(files_.back()->pendingOfOuter);
  files_.pop_back();
  if (files_.empty()) return;
  Reset();
  SetLine(files_.back()->line);
  SetNextColumn(files_.back()->column);
  SetSourceName(files_.back()->path);
  RestorePending(std::move(pending));
}

int CMacroFileScanner::ReadChar() {
  if (files_.empty()) return -1;
  OpenFile& file = *files_.back();
  while (file.position < file.bytes.size()) {
    const unsigned char byte = static_cast<unsigned char>(file.bytes[file.position++]);
    if (byte == '\r') continue;
    if (byte == '\n') ++file.line;
    return byte;
  }
  return -1;
}

bool CMacroFileScanner::EndOfInput() {
  CloseFile();
  return files_.empty();
}

void CMacroFileScanner::UnmatchedChar(int byte) {
  ReportError(FormatResourceString(MessageId::IgnoringCharacter, static_cast<int>(static_cast<signed char>(byte))));
}

void CMacroFileScanner::ReportWarning(const CString& text) {
  if (GetEnvironment()) GetEnvironment()->LogWarning(text, GetSourceName(), GetLine());
}

void CMacroFileScanner::ReportError(const CString& text) {
  if (GetEnvironment()) GetEnvironment()->LogError(text, GetSourceName(), GetLine());
}
