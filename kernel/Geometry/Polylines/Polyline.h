#pragma once
// Polylines of vertex words over a point store. The compact form (contiguous) keeps vertex p at point
// first + p and stores only the words that carry kind or marker bits, with the position in the index bits;
// the full form stores every vertex word. A closed polyline repeats its first vertex at position count - 1.

#include <cstdint>
#include <memory>
#include <vector>

#include "Geometry/GeometryArchive.h"
#include "Geometry/GridVal.h"
#include "Geometry/WorkAllocator.h"

// A run of full vertex words; `words` is null when the run is empty.
struct CGridValSpan {
  const CGridVal* words = nullptr;
  std::int32_t count = 0;
};

// Read-only view of a polyline of either instance; owns nothing.
struct CGridCView {
  std::int32_t tag = 0;
  std::int32_t first = 0;
  std::int32_t count = 0;
  bool closed = false;
  bool contiguous = true;
  const CGridVal* words = nullptr;  // null when no words are stored
  std::int32_t wordCount = 0;

  CGridCView() = default;
  // A copy without words points at none, whatever the source pointer held.
  CGridCView(const CGridCView& o)
      : tag(o.tag), first(o.first), count(o.count), closed(o.closed), contiguous(o.contiguous),
        words(o.wordCount != 0 ? o.words : nullptr), wordCount(o.wordCount) {}
  CGridCView& operator=(const CGridCView& o) {
    tag = o.tag, first = o.first, count = o.count, closed = o.closed, contiguous = o.contiguous;
    words = o.wordCount != 0 ? o.words : nullptr;
    wordCount = o.wordCount;
    return *this;
  }
  template <class Polyline>
  explicit CGridCView(const Polyline& p)
      : tag(p.tag), first(p.first), count(p.count), closed(p.closed), contiguous(p.contiguous),
        words(p.words.empty() ? nullptr : p.words.data()), wordCount(static_cast<std::int32_t>(p.words.size())) {}
};

// Walks a polyline; sequential reads in increasing position are constant time.
class CGridCCursor : public CGridCView {
public:
  CGridCCursor() = default;
  explicit CGridCCursor(const CGridCView& view) : CGridCView(view) {}
  template <class Polyline>
  explicit CGridCCursor(const Polyline& p) : CGridCView(p) {}

  // The full vertex word at position p, 0 <= p < count (not checked).
  CGridVal GetVertex(int p);
  int Count() const { return count; }
  // Places the cursor at p by binary search over the stored words, as for a random read.
  void PlaceAt(int p);

private:
  int cachedPosition_ = 0;
  int sparseIndex_ = 0;  // first stored word whose position is not below the cached position
};

// Header fields and stored words of a polyline built from full vertex words.
struct CBuiltPolyline {
  std::int32_t first = 0;
  std::int32_t count = 0;
  bool closed = false;
  bool contiguous = true;
  std::vector<CGridVal> words;
};
// Compacts the words when their indices run consecutively (the closing word excepted).
CBuiltPolyline BuildPolylineFromWords(CGridValSpan span);

template <class Alloc>
class Templ_GridC {
public:
  std::int32_t tag = 0;
  std::int32_t first = 0;  // meaningful once the first vertex is there
  std::int32_t count = 0;
  bool closed = false;
  bool contiguous = true;
  std::vector<CGridVal, Alloc> words{NewArrayAllocator<Alloc>()};

  Templ_GridC() = default;
  explicit Templ_GridC(std::int32_t tag_) : tag(tag_) {}
  explicit Templ_GridC(CGridValSpan span) {
    CBuiltPolyline built = BuildPolylineFromWords(span);
    first = built.first;
    count = built.count;
    closed = built.closed;
    contiguous = built.contiguous;
    words.assign(built.words.begin(), built.words.end());
  }
  explicit Templ_GridC(const CGridCView& view)
      : tag(view.tag), first(view.first), count(view.count), closed(view.closed), contiguous(view.contiguous),
        words(view.words, view.words + view.wordCount, NewArrayAllocator<Alloc>()) {}

  CGridCView View() const { return CGridCView(*this); }

  // Appends the next consecutive point to a compact polyline; the index of later words is not looked at.
  void AppendContiguous(CGridVal w) {
    if (count == 0) first = GridVal::Index(w);
    if (GridVal::HasFlags(w)) words.push_back(static_cast<CGridVal>(count) | GridVal::Flags(w));
    ++count;
  }
  // Appends a vertex in full form; the first call on an empty polyline switches it to the full form.
  void Append(CGridVal w) {
    if (count == 0) {
      contiguous = false;
      first = GridVal::Index(w);
    }
    words.push_back(w);
    ++count;
  }
};

using WorkGridC = Templ_GridC<WorkAllocator<CGridVal>>;

// The persistent polyline that entities hold by value; final, since it has no virtual destructor.
class GridC final : public Templ_GridC<std::allocator<CGridVal>> {
public:
  using Templ_GridC::Templ_GridC;
  virtual void Write(CGeometryArchive& archive) const;
  // Raises message 8012 for an unknown version or an inconsistent record; the polyline is unchanged then.
  virtual void Read(CGeometryArchive& archive);
  // The vertex word at position p through a cursor placed by binary search.
  CGridVal GetVertex(int p) const;
};

CGeometryArchive& operator<<(CGeometryArchive& archive, const GridC& polyline);
CGeometryArchive& operator>>(CGeometryArchive& archive, GridC& polyline);

// Raises message 8012 when a vertex of the polyline refers to a point the store does not have; readers of
// entities call it once the polylines and their point store are both read.
void CheckPolylineAgainstStore(const CGridCView& polyline, int pointCount);
