// Content tests for outside formats whose readers are not part of the kernel yet, so that the loader can tell
// the user what a file is even before it can read it. Each reader, once registered, brings its own test.

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "Files/MemoryMappedFile.h"
#include "Plans/DatabaseFileType.h"
#include "Runtime/FileException.h"

namespace {

// The mapped bytes of the file, or an empty view when it cannot be mapped.
struct MappedBytes {
  CMemoryMappedFile file;
  std::string_view bytes;
  explicit MappedBytes(const CString& path) {
    try {
      if (file.OpenForReading(path)) bytes = std::string_view(file.ViewText(), file.Size());
    } catch (const CFileException&) {
    }
  }
};

// Fixed 80-column records with 'S' in column 73 of the first; the line end decides the stride.
bool IsIGES(std::string_view bytes) {
  if (bytes.size() < 480) return false;
  for (std::size_t i = 0; i < 72; ++i)
    if (static_cast<unsigned char>(bytes[i]) < 32) return false;
  if (bytes[72] != 'S' || bytes[79] != '1') return false;
  for (std::size_t i = 73; i < 79; ++i)
    if (bytes[i] != '0' && bytes[i] != ' ') return false;
  std::size_t stride = 80;
  while (stride < bytes.size() && stride < 90) {
    const auto c = static_cast<unsigned char>(bytes[stride]);
    if (c >= 32 && c < 128) break;
    ++stride;
  }
  for (std::size_t record = 0; record < 6; ++record) {
    const std::size_t at = record * stride + 72;
    if (at >= bytes.size() || std::strchr("BCDGPST", bytes[at]) == nullptr || bytes[at] == '\0') return false;
  }
  return true;
}

// The first statement is a HEADER: the keyword, blanks, then the slash of its assignment.
bool IsVDA(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\r' || bytes[at] == '\n')) ++at;
  if (bytes.substr(at, 6) != "HEADER") return false;
  at += 6;
  while (at < bytes.size() && bytes[at] == ' ') ++at;
  return at < bytes.size() && bytes[at] == '/';
}

std::uint32_t ReadLittle32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// Binary: an 80-byte header without control characters and a facet count that fills the file exactly.
// ASCII: "solid" first, then a facet.
bool IsSTL(std::string_view bytes) {
  if (bytes.size() >= 84) {
    bool printable = true;
    for (std::size_t i = 0; i < 80 && bytes[i] != '\0'; ++i)
      if (static_cast<unsigned char>(bytes[i]) < 32) printable = false;
    const std::uint64_t facets = ReadLittle32(bytes, 80);
    if (printable && 84 + facets * 50 == bytes.size()) return true;
  }
  std::size_t at = 0;
  while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
  if (bytes.substr(at, 5) != "solid") return false;
  return bytes.find("facet", at + 5) != std::string_view::npos;
}

// A non-empty name line, then three vertices of three numbers each.
bool IsRAW(std::string_view bytes) {
  const std::size_t lineEnd = bytes.find('\n');
  if (lineEnd == std::string_view::npos) return false;
  std::string_view name = bytes.substr(0, lineEnd);
  while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.remove_suffix(1);
  if (name.empty()) return false;
  std::string rest(bytes.substr(lineEnd + 1, 4096));
  const char* cursor = rest.c_str();
  for (int i = 0; i < 9; ++i) {
    char* end = nullptr;
    std::strtod(cursor, &end);
    if (end == cursor) return false;
    cursor = end;
  }
  return true;
}

void RegisterRecogniser(int type, const char16_t* name, bool (*test)(std::string_view)) {
  CDatabaseFileReader reader;
  reader.formatName = name;
  reader.recognise = [test](const CString& path) {
    const MappedBytes mapped(path);
    return test(mapped.bytes);
  };
  RegisterDatabaseFileReader(type, std::move(reader));
}

}  // namespace

void RegisterInterimRecognisers() {
  RegisterRecogniser(DatabaseFileType::IGES, u"IGES", IsIGES);
  RegisterRecogniser(DatabaseFileType::VDA, u"VDA-FS", IsVDA);
  RegisterRecogniser(DatabaseFileType::STL, u"STL", IsSTL);
  RegisterRecogniser(DatabaseFileType::RAW, u"RAW", IsRAW);
}
