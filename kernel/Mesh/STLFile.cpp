#include "Mesh/STLFile.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "Database/EntityDatabase.h"
#include "Mesh/MeshRecordPtr.h"
#include "Runtime/Messages.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/SystemMemory.h"
#include "Tessellation/RawSurfaceBuilder.h"

namespace {

constexpr int kBadASCIIFile = 5500;
constexpr int kBadBinaryFile = 5502;
constexpr int kInvalidCharacterInReal = 5023;
constexpr int kPlainSurfaceName = 437;
constexpr int kColouredSurfaceName = 438;
constexpr std::int32_t kStereoLithographyType = 5034;

// Progress is posted once per this many facets (and at the end): a report maps, posts and checks for
// cancellation, which is far dearer than reading a facet.
constexpr std::uint32_t kFacetsPerReport = 1u << 14;

std::uint32_t LittleEndian32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t LittleEndian16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// An all-ones exponent is an infinity or a NaN. Tested on the bits, so no floating-point operation (and no
// trap) is involved.
bool IsFiniteBits(std::uint32_t bits) { return (bits & 0x7F800000u) != 0x7F800000u; }

// A soup is filled once, front to back, in memory fresh from the system.
void PreferHugePages(const std::vector<CRawVertex>& soup) {
  PreferHugePages(soup.data(), soup.capacity() * sizeof(CRawVertex));
}

float FloatFromBits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

constexpr std::size_t kCoordinateOffset = 12;
constexpr std::size_t kAttributeOffset = 48;

}  // namespace

CSTLFile::CSTLFile(const CString& path)
    : CTextInputOutputFile(path), properties_(std::make_unique<STLFileProperties>(path)) {}

std::uint32_t CSTLFile::AttributeColour(std::uint16_t attribute) {
  const std::uint32_t red = (attribute & 0x1Fu) * 8;
  const std::uint32_t green = ((attribute >> 5) & 0x1Fu) * 8;
  const std::uint32_t blue = ((attribute >> 10) & 0x1Fu) * 8;
  return 0xFF000000u + blue * 65536 + green * 256 + red;
}

bool CSTLFile::IsSTLFile() { return IsBinarySTLFile() || IsASCIISTLFile(); }

bool CSTLFile::ReadHeaderName(CString& name) const {
  if (!IsOpen() || !Holds(0, STLLimits::kHeaderBytes)) return false;
  const std::uint8_t* header = View();
  std::size_t length = 0;
  for (; length < STLLimits::kHeaderBytes; ++length) {
    const std::uint8_t c = header[length];
    if (c == 0 || c == '\r' || c == '\n') break;
    if (c < 32) return false;
  }
  name = MeshTextToString(std::string(reinterpret_cast<const char*>(header), length));
  return true;
}

bool CSTLFile::IsBinarySTLFile() {
  properties_->Reset();
  if (!IsOpen() || Size() <= STLLimits::kFirstFacetOffset) return false;
  CString name;
  if (!ReadHeaderName(name)) return false;
  properties_->SetName(name);
  const std::uint32_t n = LittleEndian32(View() + STLLimits::kHeaderBytes);
  properties_->facetCount = n;
  if (n > STLLimits::kMaxFacets) return false;
  const std::uint64_t expected = STLLimits::kFirstFacetOffset + STLLimits::kFacetBytes * n;
  if (Size() < expected || static_cast<double>(Size()) > 1.1 * static_cast<double>(expected)) return false;
  properties_->kind = STLFileProperties::kBinary;
  return true;
}

bool CSTLFile::IsASCIISTLFile() {
  properties_->Reset();
  CSTLRecordPtr cursor(this);
  cursor.SetOverFile(*this);
  CString name;
  if (!cursor.MatchKeyword("solid") || !cursor.ReadName(name) || !cursor.MatchKeyword("facet")) return false;
  properties_->kind = STLFileProperties::kASCII;
  properties_->SetName(name);
  return true;
}

bool CSTLFile::Load(CEntityDatabase* database, EntityList& keys, CProgressScope& progress) {
  plain_.clear();
  groups_.clear();
  if (IsBinarySTLFile()) {
    if (!ReadBinary(progress)) return false;
  } else if (IsASCIISTLFile()) {
    CSTLRecordPtr cursor(this);
    cursor.SetOverFile(*this);
    // Bytes that vanished under the reader read as zeros: the file is no longer the one that was read.
    if (!ReadASCII(cursor, progress) || LostBytes()) {
      plain_.clear();
      AddError(static_cast<const void*>(View()), kBadASCIIFile);
      return false;
    }
  } else {
    return false;
  }

  // A load that stops part-way (a stop request while the soups are cleaned) takes every surface it made out
  // again: like a failed read, it leaves the database as it found it.
  EntityList plainMade(false), colouredMade(false);
  try {
    if (!plain_.empty())
      BuildRawSurfaces(database, plainMade, kStereoLithographyType, plain_, LoadResourceString(kPlainSurfaceName),
                       kRawSurfaceFacetsPerEntity, false, 0, &progress);
    for (CSTLColourGroup& group : groups_) {
      if (group.soup.empty()) continue;
      BuildRawSurfaces(database, colouredMade, kStereoLithographyType, group.soup,
                       FormatResourceString(kColouredSurfaceName, static_cast<int>(group.attribute)),
                       kRawSurfaceFacetsPerEntity, true, AttributeColour(group.attribute), &progress);
    }
  } catch (...) {
    RemoveRawSurfaces(database, plainMade, false);
    RemoveRawSurfaces(database, colouredMade, true);
    std::vector<CRawVertex>().swap(plain_);
    std::vector<CSTLColourGroup>().swap(groups_);
    throw;
  }
  keys.Merge(plainMade);
  keys.Merge(colouredMade);
  // The soups live only as long as it takes to make the entities.
  std::vector<CRawVertex>().swap(plain_);
  std::vector<CSTLColourGroup>().swap(groups_);
  return true;
}

bool CSTLFile::ReadBinary(CProgressScope& progress) {
  // The count that recognition checked is the count read: the file is not looked at twice for it.
  if (properties_->kind != STLFileProperties::kBinary && !IsBinarySTLFile()) return false;
  const auto n = static_cast<std::uint32_t>(properties_->facetCount);
  if (!Holds(STLLimits::kFirstFacetOffset, STLLimits::kFacetBytes * n)) return false;
  if (n > 0 && ReadBinaryFacets(n, View() + STLLimits::kFirstFacetOffset, progress) && !LostBytes()) return true;
  if (n == 0 && !LostBytes()) return true;
  plain_.clear();
  groups_.clear();
  AddError(static_cast<const void*>(View()), kBadBinaryFile);
  return false;
}

bool CSTLFile::ReadBinaryFacets(std::uint32_t n, const std::uint8_t* firstFacet, CProgressScope& progress) {
  const float total = 2.0f * static_cast<float>(n);

  // Every byte of the file is read once: another program may rewrite the file while it loads, and no
  // decision may rest on a value that could read differently the second time. The attribute words are kept
  // from the first pass, which counts them; the second reads the corners and checks the very bits it keeps.
  std::vector<std::uint16_t> words(n);
  // Facets per attribute word: a table over every word keeps the counting pass free of searches and yields
  // the words in ascending order.
  std::vector<std::uint32_t> perWord(65536, 0);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint16_t word = LittleEndian16(firstFacet + STLLimits::kFacetBytes * i + kAttributeOffset);
    words[i] = word;
    ++perWord[word];
    if ((i + 1) % kFacetsPerReport == 0 || i + 1 == n) progress.SetProgress(static_cast<float>(i + 1) / total);
  }

  // Each soup is reserved at its final size, so filling never reallocates.
  std::vector<std::int32_t> groupOf(65536, -1);
  plain_.reserve(static_cast<std::size_t>(perWord[0]) * 3);
  PreferHugePages(plain_);
  for (std::uint32_t word = 1; word < 65536; ++word) {
    if (perWord[word] == 0) continue;
    groupOf[word] = static_cast<std::int32_t>(groups_.size());
    CSTLColourGroup& group = groups_.emplace_back();
    group.attribute = static_cast<std::uint16_t>(word);
    group.soup.reserve(static_cast<std::size_t>(perWord[word]) * 3);
    PreferHugePages(group.soup);
  }

  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t* facet = firstFacet + STLLimits::kFacetBytes * i;
    const std::uint16_t word = words[i];
    std::vector<CRawVertex>& soup = word == 0 ? plain_ : groups_[static_cast<std::size_t>(groupOf[word])].soup;
    for (std::size_t corner = 0; corner < 3; ++corner) {
      const std::uint8_t* p = facet + kCoordinateOffset + 12 * corner;
      const std::uint32_t bits[3] = {LittleEndian32(p), LittleEndian32(p + 4), LittleEndian32(p + 8)};
      if (!IsFiniteBits(bits[0]) || !IsFiniteBits(bits[1]) || !IsFiniteBits(bits[2])) return false;
      CRawVertex& v = soup.emplace_back();
      v.point = {FloatFromBits(bits[0]), FloatFromBits(bits[1]), FloatFromBits(bits[2])};
      v.slot = static_cast<std::int32_t>(3 * i + corner);
    }
    if ((i + 1) % kFacetsPerReport == 0 || i + 1 == n)
      progress.SetProgress((static_cast<float>(n) + static_cast<float>(i + 1)) / total);
  }
  return true;
}

bool CSTLFile::ReadASCII(CSTLRecordPtr& cursor, CProgressScope& progress) {
  CString name;
  if (!cursor.MatchKeyword("solid") || !cursor.ReadName(name)) return false;
  const float size = static_cast<float>(Size());
  std::int32_t facets = 0;
  for (;; ++facets) {
    // Facet numbers must stay within the 32-bit corner numbers of the soup.
    if (static_cast<std::uint32_t>(facets) >= STLLimits::kMaxFacets) return false;
    if (!ReadASCIIFacet(cursor, facets)) break;
    if ((static_cast<std::uint32_t>(facets) + 1) % kFacetsPerReport == 0) {
      const std::ptrdiff_t offset = cursor.Position() - ViewText();
      progress.SetProgress(static_cast<float>(offset + 1) / size);
    }
  }
  // A facet that began and broke off is a malformed file, even where the closing words follow.
  if (facetBegun_) return false;
  if (!cursor.MatchKeyword("end") || !cursor.MatchKeyword("solid")) return false;
  properties_->facetCount = facets;
  properties_->SetName(name);
  progress.SetProgress(1.0f);
  return true;
}

bool CSTLFile::ReadCoordinate(CSTLRecordPtr& cursor, float& value) {
  cursor.SkipBlanks();
  const char* start = cursor.Position();
  double read = 0.0;
  if (!cursor.ReadReal(read)) return false;
  // A value beyond the float range would be stored as an infinity: refused like any number that is not finite.
  if (std::fabs(read) > static_cast<double>(FLT_MAX)) {
    AddError(static_cast<const void*>(start), kInvalidCharacterInReal);
    return false;
  }
  value = static_cast<float>(read);
  return true;
}

bool CSTLFile::ReadASCIIFacet(CSTLRecordPtr& cursor, std::int32_t facetNumber) {
  facetBegun_ = false;
  if (!cursor.MatchKeyword("facet")) return false;
  facetBegun_ = true;
  if (cursor.MatchKeyword("normal")) {
    double ignored = 0.0;
    for (int k = 0; k < 3; ++k)
      if (!cursor.ReadReal(ignored)) return false;
  }
  if (!cursor.MatchKeyword("outer") || !cursor.MatchKeyword("loop")) return false;
  for (std::int32_t corner = 0; corner < 3; ++corner) {
    CRawVertex vertex;
    if (!cursor.MatchKeyword("vertex") || !ReadCoordinate(cursor, vertex.point.x) ||
        !ReadCoordinate(cursor, vertex.point.y) || !ReadCoordinate(cursor, vertex.point.z))
      return false;
    vertex.slot = 3 * facetNumber + corner;
    plain_.push_back(vertex);
  }
  if (!cursor.MatchKeyword("end") || !cursor.MatchKeyword("loop") || !cursor.MatchKeyword("end") ||
      !cursor.MatchKeyword("facet"))
    return false;
  facetBegun_ = false;
  return true;
}
