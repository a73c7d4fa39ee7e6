#pragma once
// Heights of the part inside an XY and Z window that a cutting level should keep clear of: the exact heights of
// flat triangles, edges and points, and the height ranges of triangles and edges that slope less than a limit.
// In weighted mode (margin -1) it instead adds up the area of gentle triangles per height range. The surface
// feeding walk hands it every element; `FindLevel` then answers where the next level can go.

#include <vector>

#include "Geometry/Box3f.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Interval.h"
#include "Runtime/Memory/HeapAllocator.h"

class EvaSurfaceCollection;

class CZLevelScanner {
public:
  template <class T>
  using HeapVector = std::vector<T, HeapAllocator<T>>;

  // `relative`: the Z range is given in absolute heights and made relative to the z offset.
  CZLevelScanner(float xlo, float xhi, float ylo, float yhi, const CInterval& zRange, double zOffset, double margin,
                 double slopeLimit, bool trianglesOnly, bool relative);

  bool Accepts(const CBox3f& box) const { return box.count != 0 && box.Intersects(window); }
  void AddPoint(const CVector3f& p);
  void AddEdge(const CVector3f& p, const CVector3f& q);
  void AddTriangle(const CVector3f& p, const CVector3f& q, const CVector3f& r);
  // Between the two, flat heights are only appended; settling sorts them in and drops repeats (the first of equal
  // heights stays), as adding each in place would. The feed walk brackets itself with them.
  void BeginBulkLevels() { bulk_ = !weighted; }
  void SettleLevels();
  // The lowest height from range.lo up that keeps the margin from every level and range; when none does below
  // range.hi, the height of the range farthest from every level. Absolute heights in and out.
  double FindLevel(const CInterval& range) const;

  // The surface feeding walk's view.
  bool Accept(const CBox3f& box) const { return Accepts(box); }
  bool VertexPass() const { return trianglesOnly == 0; }
  bool EdgePass() const { return trianglesOnly == 0; }
  void OnVertex(const CVector3f& p, int) { AddPoint(p); }
  void OnEdge(const CVector3f& p, const CVector3f& q, bool, int) { AddEdge(p, q); }
  void OnTriangle(const CVector3f& p, const CVector3f& q, const CVector3f& r, int, int) { AddTriangle(p, q, r); }

  // Margin mode: flat heights, sorted and distinct. Weighted mode: one weight per entry of `ranges`.
  HeapVector<double> levels;
  // Margin mode: sorted, merged. Weighted mode: kept apart, sorted by upper end.
  HeapVector<CInterval> ranges;
  CBox3f window;
  double zOffset = 0.0;
  double margin = 0.0;
  bool weighted = false;
  double slopeLimit = 0.0;
  CInterval zRange;
  int trianglesOnly = 0;

private:
  void AddLevel(double z);
  void AddWeightedRange(const CInterval& range, double weight);
  void AddClippedRange(double lo, double hi);

  bool bulk_ = false;
};

// Every triangle, and unless the scanner takes triangles only every edge and point, of the collection's surfaces
// that the scanner accepts.
void FeedZLevelScanner(CZLevelScanner& scanner, EvaSurfaceCollection& collection);
