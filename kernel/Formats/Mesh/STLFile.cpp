#include "Formats/Mesh/STLFile.h"

#include <cfloat>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "Database/EntityDatabase.h"
#include "Formats/Mesh/MeshRecordPtr.h"
#include "Runtime/Messages.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ThreadParts.h"
#include "Runtime/Memory/SystemMemory.h"
#include "Tessellation/RawSurfaces/RawSurfaceBuilder.h"
#include "Tessellation/RawSurfaces/WorkTeam.h"
#include "Runtime/Ids.h"

namespace {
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
void PreferHugePages(const CRawVertexSoup& soup) {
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
      AddError(static_cast<const void*>(View()), MessageId::BadStlAsciiFile);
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
      BuildRawSurfaces(database, plainMade, kStereoLithographyType, plain_,
                       LoadResourceString(MessageId::PlainSurfaceName), kRawSurfaceFacetsPerEntity, false, 0,
                       &progress);
    for (CSTLColourGroup& group : groups_) {
      if (group.soup.empty()) continue;
      BuildRawSurfaces(database, colouredMade, kStereoLithographyType, group.soup,
                       FormatResourceString(MessageId::ColouredSurfaceName, static_cast<int>(group.attribute)),
                       kRawSurfaceFacetsPerEntity, true, AttributeColour(group.attribute), &progress);
    }
  } catch (...) {
    RemoveRawSurfaces(database, plainMade, false);
    RemoveRawSurfaces(database, colouredMade, true);
    CRawVertexSoup().swap(plain_);
    std::vector<CSTLColourGroup>().swap(groups_);
    throw;
  }
  keys.Merge(plainMade);
  keys.Merge(colouredMade);
  // The soups live only as long as it takes to make the entities.
  CRawVertexSoup().swap(plain_);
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
  AddError(static_cast<const void*>(View()), MessageId::BadStlBinaryFile);
  return false;
}

bool CSTLFile::ReadBinaryFacets(std::uint32_t n, const std::uint8_t* firstFacet, CProgressScope& progress) {
  const float total = 2.0f * static_cast<float>(n);
  // The threads share out each pass in blocks of facets, a round of blocks at a time; between rounds the
  // calling thread posts, in order, every progress point the round passed, so the run sees the points (and may
  // stop at them) as if the facets had been read one by one.
  CWorkTeam team(RawSoupThreads(n));
  const unsigned parts = team.Size();
  auto postPoints = [&](std::uint32_t from, std::uint32_t to, std::uint32_t before) {
    for (std::uint32_t i = from; i < to; ++i)
      if ((i + 1) % kFacetsPerReport == 0 || i + 1 == n)
        progress.SetProgress((static_cast<float>(before) + static_cast<float>(i + 1)) / total);
  };
  auto inRounds = [&](std::uint32_t blockFacets, auto&& readBlock, auto&& afterRound) {
    const std::uint32_t blocks = (n - 1) / blockFacets + 1;
    for (std::uint32_t first = 0; first < blocks; first += parts) {
      const std::uint32_t count = std::min(parts, blocks - first);
      team.Run(count, [&](unsigned part) {
        const std::uint32_t block = first + part;
        readBlock(block, block * blockFacets, std::min(n, (block + 1) * blockFacets));
      });
      if (!afterRound(first, first + count, first * blockFacets, std::min(n, (first + count) * blockFacets)))
        return false;
    }
    return true;
  };
  auto wordAt = [firstFacet](std::uint32_t i) {
    return LittleEndian16(firstFacet + STLLimits::kFacetBytes * i + kAttributeOffset);
  };

  // Every byte of the file is read once: another program may rewrite the file while it loads, and no
  // decision may rest on a value that could read differently the second time. The attribute words are kept
  // from the first pass, which counts them; the second reads the corners and checks the very bits it keeps.
  // Facets per attribute word, a table per thread over every word: the counting pass stays free of searches
  // and yields the words in ascending order.
  std::vector<std::uint16_t, CUnwrittenAllocator<std::uint16_t>> words(n);
  constexpr std::uint32_t kCountingBlock = 4 * kFacetsPerReport;
  std::vector<std::vector<std::uint32_t>> partCounts(parts);
  team.Run(parts, [&](unsigned part) { partCounts[part].assign(65536, 0); });
  inRounds(
      kCountingBlock,
      [&](std::uint32_t block, std::uint32_t begin, std::uint32_t end) {
        std::vector<std::uint32_t>& counts = partCounts[block % parts];
        for (std::uint32_t i = begin; i < end; ++i) ++counts[words[i] = wordAt(i)];
      },
      [&](std::uint32_t, std::uint32_t, std::uint32_t begin, std::uint32_t end) {
        postPoints(begin, end, 0);
        return true;
      });
  std::vector<std::uint32_t>& perWord = partCounts[0];
  for (unsigned part = 1; part < parts; ++part)
    for (std::size_t word = 0; word < 65536; ++word) perWord[word] += partCounts[part][word];

  // Each soup is sized at once and never reallocates: soup 0 is the plain one, soup g > 0 group g - 1.
  std::vector<std::uint32_t> soupOf(65536, 0);
  std::vector<CRawVertex*> soupStart(1);
  plain_.reserve(static_cast<std::size_t>(perWord[0]) * 3);
  PreferHugePages(plain_);
  plain_.resize(static_cast<std::size_t>(perWord[0]) * 3);
  soupStart[0] = plain_.data();
  for (std::uint32_t word = 1; word < 65536; ++word) {
    if (perWord[word] == 0) continue;
    soupOf[word] = static_cast<std::uint32_t>(soupStart.size());
    CSTLColourGroup& group = groups_.emplace_back();
    group.attribute = static_cast<std::uint16_t>(word);
    group.soup.reserve(static_cast<std::size_t>(perWord[word]) * 3);
    PreferHugePages(group.soup);
    group.soup.resize(static_cast<std::size_t>(perWord[word]) * 3);
    soupStart.push_back(group.soup.data());
  }
  partCounts.clear();

  // Where each block's facets go: the facets of every soup before the block, block by block. The blocks are
  // made larger for files of many words, so that this table stays small.
  const std::size_t soups = soupStart.size();
  constexpr std::size_t kMaxPlaces = std::size_t(1) << 22;
  const auto blockFacets = static_cast<std::uint32_t>(
      std::max<std::size_t>(kCountingBlock, (std::size_t(n) * soups + kMaxPlaces - 1) / kMaxPlaces));
  const std::uint32_t blocks = (n - 1) / blockFacets + 1;
  std::vector<std::uint32_t> places(std::size_t(blocks + 1) * soups, 0);
  team.Run(team.PartsFor(n), [&](unsigned part) {
    const auto [firstBlock, endBlock] = PartRange(blocks, team.PartsFor(n), part);
    for (std::size_t block = firstBlock; block < endBlock; ++block) {
      std::uint32_t* counts = places.data() + (block + 1) * soups;
      const auto end = static_cast<std::uint32_t>(std::min<std::size_t>(n, (block + 1) * blockFacets));
      for (auto i = static_cast<std::uint32_t>(block * blockFacets); i < end; ++i) counts[soupOf[words[i]]] += 3;
    }
  });
  for (std::size_t block = 1; block <= blocks; ++block)
    for (std::size_t soup = 0; soup < soups; ++soup) places[block * soups + soup] += places[(block - 1) * soups + soup];

  // The first facet of each block with a corner that is not finite, or the block's end.
  std::vector<std::uint32_t> firstBad(blocks);
  return inRounds(
      blockFacets,
      [&](std::uint32_t block, std::uint32_t begin, std::uint32_t end) {
        std::vector<std::uint32_t> next(places.begin() + std::ptrdiff_t(block * soups),
                                        places.begin() + std::ptrdiff_t((block + 1) * soups));
        firstBad[block] = end;
        for (std::uint32_t i = begin; i < end; ++i) {
          const std::uint8_t* facet = firstFacet + STLLimits::kFacetBytes * i;
          const std::uint32_t soup = soupOf[words[i]];
          std::uint32_t bits[9];
          for (std::size_t k = 0; k < 9; ++k) bits[k] = LittleEndian32(facet + kCoordinateOffset + 4 * k);
          bool finite = true;
          for (std::uint32_t b : bits) finite = finite && IsFiniteBits(b);
          if (!finite) {
            firstBad[block] = i;
            return;
          }
          CRawVertex* v = soupStart[soup] + next[soup];
          next[soup] += 3;
          for (std::size_t corner = 0; corner < 3; ++corner) {
            v[corner].point = {FloatFromBits(bits[3 * corner]), FloatFromBits(bits[3 * corner + 1]),
                               FloatFromBits(bits[3 * corner + 2])};
            v[corner].slot = static_cast<std::int32_t>(3 * i + corner);
          }
        }
      },
      [&](std::uint32_t firstBlock, std::uint32_t endBlock, std::uint32_t begin, std::uint32_t end) {
        std::uint32_t good = end;
        for (std::uint32_t block = firstBlock; block < endBlock && good == end; ++block)
          if (firstBad[block] < std::min(n, (block + 1) * blockFacets)) good = firstBad[block];
        postPoints(begin, good, n);
        return good == end;
      });
}

bool CSTLFile::ReadASCII(CSTLRecordPtr& cursor, CProgressScope& progress) {
  CString name;
  if (!cursor.MatchKeyword("solid") || !cursor.ReadName(name)) return false;
  const float size = static_cast<float>(Size());
  if (const std::int32_t read = ReadASCIIInPieces(cursor.Position(), progress); read >= 0) {
    properties_->facetCount = read;
    properties_->SetName(name);
    progress.SetProgress(1.0f);
    return true;
  }
  plain_.clear();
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

namespace {

bool IsMeshBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// The facet keyword as the cursor matches it: a case-insensitive prefix.
bool StartsFacet(const char* p, const char* end) {
  static constexpr char kFacet[] = "facet";
  if (end - p < 5) return false;
  for (int k = 0; k < 5; ++k)
    if (std::tolower(static_cast<unsigned char>(p[k])) != kFacet[k]) return false;
  return true;
}

// Where a piece of the facet list may begin: the first word of a line at or after `from` that reads "facet".
const char* NextFacetLine(const char* from, const char* end) {
  while (from < end) {
    const auto* line = static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
    if (!line) return end;
    const char* p = line + 1;
    while (p < end && IsMeshBlank(*p)) ++p;
    if (StartsFacet(p, end)) return p;
    from = line + 1;
  }
  return end;
}

// A coordinate as ReadCoordinate reads it, recording nothing.
bool ReadCoordinateQuietly(CSTLRecordPtr& cursor, float& value) {
  double read = 0.0;
  if (!cursor.ReadReal(read) || std::fabs(read) > static_cast<double>(FLT_MAX)) return false;
  value = static_cast<float>(read);
  return true;
}

// The facets of one piece of an ASCII file.
struct CASCIIPiece {
  const char* first = nullptr;
  const char* end = nullptr;  // where the next piece begins; the file's end for the last
  CRawVertexSoup vertices;
  bool read = false;
};

// Files below this many bytes a piece are read on one thread.
constexpr std::size_t kASCIIPieceBytes = std::size_t(1) << 16;
// Pieces per thread, so that a thread that ends early takes another.
constexpr std::size_t kASCIIPiecesPerThread = 4;
// An ASCII facet takes at least this many bytes: the facet count a file could hold, for the thread count.
constexpr std::size_t kASCIIFacetBytes = 128;

}  // namespace

template <class Coordinate>
bool CSTLFile::ParseASCIIFacet(CSTLRecordPtr& cursor, std::int32_t facetNumber, CRawVertexSoup& soup, bool& begun,
                               Coordinate&& coordinate) {
  begun = false;
  if (!cursor.MatchKeyword("facet")) return false;
  begun = true;
  if (cursor.MatchKeyword("normal")) {
    double ignored = 0.0;
    for (int k = 0; k < 3; ++k)
      if (!cursor.ReadReal(ignored)) return false;
  }
  if (!cursor.MatchKeyword("outer") || !cursor.MatchKeyword("loop")) return false;
  for (std::int32_t corner = 0; corner < 3; ++corner) {
    CRawVertex vertex;
    if (!cursor.MatchKeyword("vertex") || !coordinate(cursor, vertex.point.x) ||
        !coordinate(cursor, vertex.point.y) || !coordinate(cursor, vertex.point.z))
      return false;
    vertex.slot = 3 * facetNumber + corner;
    soup.push_back(vertex);
  }
  if (!cursor.MatchKeyword("end") || !cursor.MatchKeyword("loop") || !cursor.MatchKeyword("end") ||
      !cursor.MatchKeyword("facet"))
    return false;
  begun = false;
  return true;
}

std::int32_t CSTLFile::ReadASCIIInPieces(const char* first, CProgressScope& progress) {
  const char* const text = ViewText();
  const char* const end = text + Size();
  if (!first || first >= end) return -1;
  const std::size_t bytes = static_cast<std::size_t>(end - first);
  const unsigned threads = RawSoupThreads(bytes / kASCIIFacetBytes);
  const std::size_t wanted = std::min<std::size_t>(threads * kASCIIPiecesPerThread, bytes / kASCIIPieceBytes);
  if (threads <= 1 || wanted <= 1) return -1;
  // Each piece begins at a line whose first word is "facet". Every piece but the last must end exactly where
  // the next begins, after whole facets: the one-after-another read then began a facet there too, so the pieces
  // read what it reads. Anything else (a malformed facet, a piece that overruns) leaves the file to that read.
  std::vector<CASCIIPiece> pieces(1);
  pieces[0].first = first;
  for (std::size_t k = 1; k < wanted; ++k) {
    const char* at = NextFacetLine(std::max(first + bytes * k / wanted, pieces.back().first + 1), end);
    if (at >= end) break;
    pieces.back().end = at;
    pieces.emplace_back().first = at;
  }
  pieces.back().end = end;
  if (pieces.size() < 2) return -1;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  RunInParts(static_cast<int>(std::min<std::size_t>(threads, pieces.size())), [&](int part) {
    for (std::size_t k; !failed && (k = next.fetch_add(1)) < pieces.size();) {
      CASCIIPiece& piece = pieces[k];
      const bool last = k + 1 == pieces.size();
      CSTLRecordPtr cursor(nullptr);
      cursor.AppendSegment(piece.first, end - 1);
      piece.vertices.reserve(static_cast<std::size_t>(piece.end - piece.first) / kASCIIFacetBytes * 3);
      bool begun = false;
      for (std::int32_t facet = 0;; ++facet) {
        if (!last) {
          cursor.SkipBlanks();
          if (cursor.Position() >= piece.end) {
            piece.read = cursor.Position() == piece.end;
            break;
          }
        }
        if (!ParseASCIIFacet(cursor, facet, piece.vertices, begun, ReadCoordinateQuietly)) {
          piece.read = last && !begun && cursor.MatchKeyword("end") && cursor.MatchKeyword("solid");
          break;
        }
      }
      if (!piece.read) failed = true;
      if (part != 0) continue;
      try {
        progress.SetProgress(static_cast<float>(piece.end - text) / static_cast<float>(Size()));
      } catch (...) {
        failed = true;  // a stop: the other threads take no further piece
        throw;
      }
    }
  });
  if (failed) return -1;
  std::size_t total = 0;
  for (const CASCIIPiece& piece : pieces) total += piece.vertices.size();
  if (total / 3 >= STLLimits::kMaxFacets) return -1;
  plain_.clear();
  plain_.reserve(total);
  PreferHugePages(plain_);
  std::int32_t before = 0;
  for (CASCIIPiece& piece : pieces) {
    for (CRawVertex vertex : piece.vertices) {
      vertex.slot += 3 * before;
      plain_.push_back(vertex);
    }
    before += static_cast<std::int32_t>(piece.vertices.size() / 3);
    CRawVertexSoup().swap(piece.vertices);
  }
  return before;
}

bool CSTLFile::ReadCoordinate(CSTLRecordPtr& cursor, float& value) {
  cursor.SkipBlanks();
  const char* start = cursor.Position();
  double read = 0.0;
  if (!cursor.ReadReal(read)) return false;
  // A value beyond the float range would be stored as an infinity: refused like any number that is not finite.
  if (std::fabs(read) > static_cast<double>(FLT_MAX)) {
    AddError(static_cast<const void*>(start), MessageId::InvalidCharacterInReal);
    return false;
  }
  value = static_cast<float>(read);
  return true;
}

bool CSTLFile::ReadASCIIFacet(CSTLRecordPtr& cursor, std::int32_t facetNumber) {
  return ParseASCIIFacet(cursor, facetNumber, plain_, facetBegun_,
                         [this](CSTLRecordPtr& c, float& value) { return ReadCoordinate(c, value); });
}
