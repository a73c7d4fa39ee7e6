#include "Macro/MacroFileScanner.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "Macro/MacroEnvironment.h"
#include "Macro/MacroLog.h"
#include "Runtime/Messages.h"

namespace {

namespace Msg {
constexpr int IgnoringCharacter = 4006;
constexpr int AlreadyOpen = 4007;
constexpr int FailedToOpenInclude = 4008;
constexpr int IncludeNotFound = 4044;
}  // namespace Msg

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& failure) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    failure = std::strerror(EISDIR);
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    failure = std::strerror(errno ? errno : ENOENT);
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    failure = std::strerror(EIO);
    return false;
  }
  return true;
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
  if (!defaultExtension.IsEmpty() && std::filesystem::path(normal.ToUtf8()).extension().empty())
    candidates.push_back(normal + defaultExtension);
  std::error_code error;
  for (const CString& candidate : candidates) {
    const std::filesystem::path path(candidate.ToUtf8());
    if (path.is_absolute()) {
      if (std::filesystem::is_regular_file(path, error)) return candidate;
      continue;
    }
    std::vector<CString> folders = SplitFolders(searchPath);
    if (folders.empty()) folders.push_back(u".");
    for (const CString& folder : folders) {
      const std::filesystem::path full = std::filesystem::path(folder.ToUtf8()) / path;
      if (std::filesystem::is_regular_file(full, error)) return CString::FromUtf8(full.lexically_normal().string());
    }
  }
  return CString();
}

bool CMacroFileScanner::Open(const CString& path) {
  for (const auto& file : files_) {
    if (file->path == path) {
      ReportWarning(FormatResourceString(Msg::AlreadyOpen, path));
      return false;
    }
  }
  auto file = std::make_unique<OpenFile>();
  file->path = path;
  std::string failure;
  if (!ReadWholeFile(path.ToUtf8(), file->bytes, failure)) {
    // The kernel is headless: the file error goes to the log instead of a window.
    MacroLogLine(MacroLogSeverity::Error, CString::FromUtf8(path.ToUtf8() + ": " + failure));
    return false;
  }
  file->bytes = DecodeMacroSource(std::move(file->bytes));
  if (!files_.empty()) {
    files_.back()->line = GetLine();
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
    ReportError(FormatResourceString(Msg::IncludeNotFound, name));
    Fail();
    return false;
  }
  if (!Open(found)) {
    ReportError(FormatResourceString(Msg::FailedToOpenInclude, name));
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
  ReportError(FormatResourceString(Msg::IgnoringCharacter, static_cast<int>(static_cast<signed char>(byte))));
}

void CMacroFileScanner::ReportWarning(const CString& text) {
  if (GetEnvironment()) GetEnvironment()->LogWarning(text, GetSourceName(), GetLine());
}

void CMacroFileScanner::ReportError(const CString& text) {
  if (GetEnvironment()) GetEnvironment()->LogError(text, GetSourceName(), GetLine());
}
