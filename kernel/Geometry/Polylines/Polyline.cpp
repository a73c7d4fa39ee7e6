/*
 * Converts polylines between full vertex words and the compact form, reads single vertices back
 * from either, and moves polylines through an archive. BuildPolylineFromWords chooses the form,
 * and a cursor later rebuilds each full word from the start index, the position and any stored
 * bits. Compact reads rely on the stored words being in strictly increasing position order:
 * building yields that order, and reading a version 2 record enforces it. Point indices are
 * checked against a store separately, by CheckPolylineAgainstStore.
 */
#include "Geometry/Polylines/Polyline.h"

#include <algorithm>

#include "Geometry/Polylines/BoxedVertexList.h"

namespace {

int WordPosition(CGridVal w) { return GridVal::Index(w); }

// First stored word whose position is not below p.
int LowerBoundPosition(const CGridVal* words, int wordCount, int p) {
  // Words up to lo lie below p and words from hi on do not, so with no match the result is
  // wordCount, which callers must test before indexing.
  int lo = -1, hi = wordCount;
  while (lo + 1 < hi) {
    const int mid = (lo + hi) / 2;
    if (WordPosition(words[mid]) >= p) hi = mid;
    else lo = mid;
  }
  return hi;
}

}  // namespace

CGridVal CGridCCursor::GetVertex(int p) {
  // In the full form the closing position returns word 0, flags included, not the stored last
  // word.
  if (!contiguous) return (closed && p == count - 1) ? words[0] : words[p];
  if (p != cachedPosition_) {
    if (p == cachedPosition_ + 1) {
      // Stepping by one passes a stored word only if it sits at the position being left, which
      // keeps sparseIndex_ at the first word not below the new one.
      if (sparseIndex_ < wordCount && WordPosition(words[sparseIndex_]) == cachedPosition_) ++sparseIndex_;
      cachedPosition_ = p;
    } else {
      cachedPosition_ = p;
      sparseIndex_ = LowerBoundPosition(words, wordCount, p);
    }
  }
  // With first 10, count 5 and closed set, positions 0 to 4 give points 10, 11, 12, 13, 10.
  CGridVal w = static_cast<CGridVal>(closed && cachedPosition_ == count - 1 ? first : first + cachedPosition_);
  if (sparseIndex_ < wordCount && WordPosition(words[sparseIndex_]) == cachedPosition_)
    w |= GridVal::Flags(words[sparseIndex_]);
  return w;
}

void CGridCCursor::PlaceAt(int p) {
  cachedPosition_ = p;
  sparseIndex_ = contiguous ? LowerBoundPosition(words, wordCount, p) : 0;
}

CBuiltPolyline BuildPolylineFromWords(CGridValSpan span) {
  CBuiltPolyline out;
  const int n = span.count;
  const CGridVal* w = span.words;
  const bool closing = n >= 2 && GridVal::Index(w[n - 1]) == GridVal::Index(w[0]);
  bool contiguous = true;
  // The closing word jumps back to the start, so it is left out of the consecutive test.
  const int last = closing ? n - 1 : n;
  for (int i = 1; contiguous && i < last; ++i) contiguous = GridVal::Index(w[i - 1]) + 1 == GridVal::Index(w[i]);
  if (contiguous) {
    for (int j = 0; j < n; ++j) {
      CGridVal word = w[j];
      if (closing && j == n - 1)
        word = (static_cast<CGridVal>(GridVal::Index(w[j - 1]) + 1) & GridVal::kIndexMask) | GridVal::Flags(w[j]);
      if (out.count == 0) out.first = GridVal::Index(word);
      // Indices 10, 11, 12, 10 with flags on 11 alone give first 10, count 4 and one stored word,
      // at position 1.
      if (GridVal::HasFlags(word)) out.words.push_back(static_cast<CGridVal>(out.count) | GridVal::Flags(word));
      ++out.count;
    }
  } else {
    out.contiguous = false;
    out.first = GridVal::Index(w[0]);
    out.count = n;
    out.words.assign(w, w + n);
  }
  out.closed = closing;
  return out;
}

CGridVal GridC::GetVertex(int p) const {
  CGridCCursor cursor(*this);
  cursor.PlaceAt(p);
  return cursor.GetVertex(p);
}

void GridC::Write(CGeometryArchive& archive) const {
  // Read takes the fields in this same order; the leading 2 is the version it branches on.
  archive.WriteInt(2).WriteInt(tag).WriteInt(first).WriteInt(count).WriteBool(closed).WriteBool(contiguous);
  archive.WriteInt(static_cast<std::int32_t>(words.size()));
  for (CGridVal w : words) archive.WriteInt(static_cast<std::int32_t>(w));
}

namespace {

std::vector<CGridVal> ReadWords(CGeometryArchive& archive, std::int32_t n) {
  CheckRecordCount(archive, n, sizeof(std::int32_t));
  std::vector<CGridVal> words;
  // The cap limits only the up-front allocation; longer lists still grow by push_back.
  words.reserve(std::min<std::size_t>(static_cast<std::size_t>(n), 1u << 16));
  for (std::int32_t i = 0; i < n; ++i) words.push_back(static_cast<CGridVal>(archive.ReadInt()));
  return words;
}

// A record whose header and words do not describe a readable polyline is corrupt.
void CheckPolylineShape(const GridC& p) {
  if (p.count < 0) ThrowBadGeometryRecord();
  const auto stored = static_cast<std::int64_t>(p.words.size());
  if (!p.contiguous) {
    if (stored != p.count) ThrowBadGeometryRecord();
    return;
  }
  if (stored > p.count) ThrowBadGeometryRecord();
  if (p.count > 0) {
    // The sum is taken in 64 bits because first + count could overflow 32.
    const std::int64_t lastIndex = std::int64_t{p.first} + p.count - 1;
    if (p.first < 0 || lastIndex > std::int64_t{GridVal::kIndexMask}) ThrowBadGeometryRecord();
  }
  int previous = -1;
  for (CGridVal w : p.words) {
    const int position = GridVal::Index(w);
    if (position <= previous || position >= p.count) ThrowBadGeometryRecord();
    previous = position;
  }
}

}  // namespace

void GridC::Read(CGeometryArchive& archive) {
  const std::int32_t version = archive.ReadInt();
  if (version == 2) {
    // Filled as a local so that a throw midway leaves this polyline untouched.
    GridC read;
    read.tag = archive.ReadInt();
    read.first = archive.ReadInt();
    read.count = archive.ReadInt();
    read.closed = archive.ReadBool();
    read.contiguous = archive.ReadBool();
    std::vector<CGridVal> stored = ReadWords(archive, archive.ReadInt());
    read.words.assign(stored.begin(), stored.end());
    CheckPolylineShape(read);
    *this = std::move(read);
  } else if (version == 1) {
    const std::vector<CGridVal> full = ReadWords(archive, archive.ReadInt());
    const std::int32_t readTag = archive.ReadInt();
    // The old record carried the polyline's box; it is recomputed by its users, so it is read and dropped.
    ReadBoxRecord(archive);
    // Old records hold full words, so they pass through the builder and become compact where
    // possible.
    WorkGridC working(CGridValSpan{full.empty() ? nullptr : full.data(), static_cast<std::int32_t>(full.size())});
    working.tag = readTag;
    *this = GridC(working.View());
  } else {
    ThrowBadGeometryRecord();
  }
}

CGeometryArchive& operator<<(CGeometryArchive& archive, const GridC& polyline) {
  polyline.Write(archive);
  return archive;
}

CGeometryArchive& operator>>(CGeometryArchive& archive, GridC& polyline) {
  polyline.Read(archive);
  return archive;
}

void CheckPolylineAgainstStore(const CGridCView& polyline, int pointCount) {
  if (polyline.count <= 0) return;
  if (polyline.contiguous) {
    // A closed polyline's last vertex reuses the first point, so its highest index is first +
    // count - 2.
    const std::int64_t last = std::int64_t{polyline.first} + polyline.count - (polyline.closed ? 2 : 1);
    if (polyline.first < 0 || polyline.first >= pointCount || last >= pointCount) ThrowBadGeometryRecord();
    return;
  }
  for (std::int32_t i = 0; i < polyline.wordCount; ++i)
    if (GridVal::Index(polyline.words[i]) >= pointCount) ThrowBadGeometryRecord();
}
