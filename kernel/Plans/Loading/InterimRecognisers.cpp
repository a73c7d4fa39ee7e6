// Content tests for outside formats whose readers are not part of the kernel yet, so that the loader can tell
// the user what a file is even before it can read it. Each reader, once registered, brings its own test.

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "Files/MemoryMappedFile.h"
#include "Plans/Loading/DatabaseFileType.h"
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

std::int32_t ReadLittleInt32(std::string_view bytes, std::size_t at) {
  return static_cast<std::int32_t>(ReadLittle32(bytes, at));
}

std::uint16_t ReadLittle16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// The record types a CL data file may hold: an unknown non-negative type makes the first record invalid.
bool IsKnownCLDataRecord(std::int32_t type, std::int32_t subtype) {
  struct Kind {
    std::int32_t type, subtype;
  };
  static constexpr Kind kKinds[] = {
      {-2000, 20}, {2000, 1},    {2000, 2},    {2000, 3},    {2000, 5},    {2000, 17},   {2000, 1007}, {2000, 1009},
      {2000, 1010}, {2000, 1012}, {2000, 1016}, {2000, 1022}, {2000, 1027}, {2000, 1030}, {2000, 1031}, {2000, 1037},
      {2000, 1044}, {2000, 1045}, {2000, 1046}, {2000, 1054}, {2000, 1055}, {2000, 1056}, {2000, 1083}, {3000, 2},
      {5000, 3},    {5000, 5},    {5000, 6},    {9000, 2},    {9000, 9},    {14000, 0},   {15000, 3}};
  for (const Kind& kind : kKinds)
    if (kind.type == type && kind.subtype == subtype) return true;
  return type < 0;
}

// The first record read in one of the three record layouts: lead word, field count, sequence number, type and
// subtype, then the data words and, in layouts 1 and 2, a trail word equal to the lead word.
bool IsCLDataInLayout(std::string_view bytes, int layout) {
  constexpr std::size_t kHeaderBytes = 4 + 2 + 4 + 4 + 4;
  if (bytes.size() < kHeaderBytes) return false;
  const std::uint32_t lead = ReadLittle32(bytes, 0);
  const auto fields = static_cast<std::int16_t>(ReadLittle16(bytes, 4));
  const std::int32_t sequence = ReadLittleInt32(bytes, 6);
  const std::int32_t type = ReadLittleInt32(bytes, 10);
  const std::int32_t subtype = ReadLittleInt32(bytes, 14);
  const auto n = static_cast<std::uint32_t>(static_cast<std::int32_t>(fields));
  std::uint32_t expectedLead = 0;
  std::int64_t dataLength = 0;
  switch (layout) {
    case 0:
      expectedLead = n * 4u + 0x30004u;
      dataLength = static_cast<std::int64_t>(lead) - 0x30002;
      break;
    case 1:
      expectedLead = (n << 26) + 0xa000000u;
      dataLength = static_cast<std::int64_t>(static_cast<std::int32_t>(lead) / 0x1000000) - 8;
      break;
    default:
      expectedLead = n * 4u + 2u;
      dataLength = static_cast<std::int32_t>(lead);
      break;
  }
  if (lead != expectedLead || dataLength > static_cast<std::int64_t>(bytes.size())) return false;
  if (fields < 3 || sequence < 1 || !IsKnownCLDataRecord(type, subtype)) return false;
  const std::size_t dataEnd = kHeaderBytes + static_cast<std::size_t>(fields - 3) * 4;
  if (dataEnd > bytes.size()) return false;
  if (layout == 0) return true;
  return dataEnd + 4 <= bytes.size() && ReadLittle32(bytes, dataEnd) == lead;
}

bool IsCLData(std::string_view bytes) {
  for (const int layout : {1, 2, 0})
    if (IsCLDataInLayout(bytes, layout)) return true;
  return false;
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
  RegisterRecogniser(DatabaseFileType::CLData, u"CL data", IsCLData);
}
