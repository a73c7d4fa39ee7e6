/*
 * Builds the triangle mesh of a surface from a grid of u and v values. Triangulate takes the
 * surface's break values, has GenerateGrid add lines until chords and cells meet the tolerance,
 * and then turns the cells into triangles, which are split further where they still stray. The two
 * lists pass by reference from stage to stage and stay ascending, and the cell checks must match
 * the final lists cell by cell. Vertices, edges and triangles gather in the mesh member and are
 * copied out at the end. If a limit is reached, the work goes on with a coarser grid or an
 * unfinished check and the result is flagged approximate.
 */
#include "Tessellation/Surfaces/UntrimmedGridTriangulator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <vector>

#include "Evaluator/EvaSurface.h"
#include "Geometry/SortedLists.h"
#include "Runtime/Ids.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/StopPoll.h"
#include "Tessellation/Entities/TessToleranceCheck.h"
#include "Tessellation/Surfaces/GridSizeEstimate.h"

namespace {

// A share of the whole parameter range: over a range of 100, a split closer than 0.001 to an end
// of its interval is refused.
constexpr double kSplitNearness = 1e-5;
constexpr double kDegrees = 57.29577951308232;

using CellBounds = std::array<double, 4>;  // uLow, uHigh, vLow, vHigh
using CellCheckMap = std::map<CellBounds, std::int32_t, std::less<CellBounds>,
                              HeapAllocator<std::pair<const CellBounds, std::int32_t>>>;

// The product is formed in 64 bits, so two long lists cannot overflow it.
bool AtLimit(const HeapVector<double>& u, const HeapVector<double>& v) {
  return static_cast<std::int64_t>(u.size()) * static_cast<std::int64_t>(v.size()) >=
         UntrimmedGridTriangulator::kMaxGridPoints;
}

double Length2(const CVector3d& d) { return d.Dot(d); }

float Length(const CVector3f& a, const CVector3f& b) {
  const CVector3f d = a - b;
  return static_cast<float>(std::sqrt(d.Dot(d)));
}

// The unit direction from a to b; false when they coincide.
bool Direction(const CVector3d& a, const CVector3d& b, CVector3d& out) {
  const CVector3d d = b - a;
  const double l = std::sqrt(Length2(d));
  // Written this way round so that a length that is not a number also returns false, before the
  // division.
  if (!(l > 0.0)) return false;
  out = d / l;
  return true;
}

// The point of the grid: (along, across) read back as (u, v) or (v, u).
CVector2d GridPoint(bool alongU, double along, double across) {
  return alongU ? CVector2d{along, across} : CVector2d{across, along};
}

// One sweep over the intervals of the `along` list from `first`: segment j of interval i is tested in order
// until it yields a split value, which is inserted and the interval tested again; the size limit is checked
// after every interval.
using SegmentTest = std::function<bool(std::size_t i, std::size_t j, double& value)>;
UntrimmedGridTriangulator::PassResult SweepIntervals(HeapVector<double>& u, HeapVector<double>& v, bool alongU,
                                                     std::size_t first, std::int64_t& testsLeft,
                                                     const SegmentTest& test) {
  // Both names refer to the caller's lists, so an inserted value is seen at once by the limit
  // check and by the test function, which reads the same lists by index.
  HeapVector<double>& along = alongU ? u : v;
  const HeapVector<double>& across = alongU ? v : u;
  bool inserted = false;
  // Interval i runs from value i - 1 to value i, hence the start at 1 at the earliest.
  for (std::size_t i = std::max<std::size_t>(first, 1); i < along.size();) {
    bool split = false;
    for (std::size_t j = 0; j < across.size() && !split; ++j) {
      // A surface of wild values can keep splitting for a long time: the stop is heard here, and the grid
      // counts as full once its tests are spent.
      PollStop();
      // The count belongs to the caller and runs on from sweep to sweep, so it bounds the whole
      // refinement and not a single pass.
      if (--testsLeft < 0) return UntrimmedGridTriangulator::PassResult::kLimit;
      double value = 0.0;
      if (test(i, j, value)) {
        const std::size_t before = along.size();
        InsertSortedUnique(along, value);
        // A value already in the list leaves its size unchanged and does not count as a split.
        // Otherwise the same interval would be tested for ever.
        split = along.size() != before;
      }
    }
    if (split) inserted = true;
    if (AtLimit(u, v)) return UntrimmedGridTriangulator::PassResult::kLimit;
    // After a split, i stays and now names the lower part: [0, 8] split at 4 is tested as [0, 4]
    // and then as [4, 8].
    if (!split) ++i;
  }
  return inserted ? UntrimmedGridTriangulator::PassResult::kInserted : UntrimmedGridTriangulator::PassResult::kNothing;
}

}  // namespace

UntrimmedGridTriangulator::UntrimmedGridTriangulator(EvaSurface& surface_, double tolerance_,
                                                     const GridCurvatureThresholds& thresholds_,
                                                     const GridCellSizeSettings& settings_)
    : surface(&surface_),
      tolerance(tolerance_),
      thresholds(thresholds_),
      adjustedTolerance(tolerance_),
      settings(settings_) {
  // These bounds start as the surface's full range; Triangulate replaces them with the ends of its
  // value lists.
  mesh.uMin = surface_.URange().lo;
  mesh.uMax = surface_.URange().hi;
  mesh.vMin = surface_.VRange().lo;
  mesh.vMax = surface_.VRange().hi;
}

// The position is narrowed to single precision while u and v stay in double.
ParamVertex UntrimmedGridTriangulator::Vertex(double u, double v) {
  const CVector3f p = ToVector3f(surface->PointAt(u, v));
  ParamVertex vertex;
  vertex.u = u;
  vertex.v = v;
  vertex.x = p.x;
  vertex.y = p.y;
  vertex.z = p.z;
  return vertex;
}

// The distance from the split to the nearer end is taken as a share of the whole range. Over a
// range of 10, halving an interval of 0.0001 leaves 0.000005, which is below the limit. A sample
// outside the interval gives a negative share and is refused too.
bool UntrimmedGridTriangulator::IsSplitTooClose(const CVector2d& a, const CVector2d& b, const CVector2d& s,
                                                bool checkU, bool checkV) const {
  if (checkU && std::min(b.x - s.x, s.x - a.x) / (mesh.uMax - mesh.uMin) < kSplitNearness) return true;
  if (checkV && std::min(b.y - s.y, s.y - a.y) / (mesh.vMax - mesh.vMin) < kSplitNearness) return true;
  return false;
}

// Tests the chord between two neighbouring grid points on one grid line and gives the parameter of
// the sample that strayed. `split` is set only on true. A refused close split reads like a chord
// that fits, which is what ends the halving at a jump or crease.
bool UntrimmedGridTriangulator::FindGridLineSplit(const CVector2d& a, const CVector2d& b, bool alongU,
                                                  bool fullTest, double& split) {
  // The adjusted value applies only while CurvatureSweep has switched it on.
  const double t = useAdjustedTolerance ? adjustedTolerance : tolerance;
  const double bound2 = t * t;
  const CVector3f pa = ToVector3f(surface->PointAt(a.x, a.y));
  const CVector3f pb = ToVector3f(surface->PointAt(b.x, b.y));
  CVector2d sample;
  CVector3f point;
  // This kernel's ChordMidDeviates is the multi-sample test, ChordDeviates the one at a fraction.
  const bool deviates = fullTest ? surface->ChordMidDeviates(a, b, pa, pb, bound2, sample, point)
                                 : surface->ChordDeviates(a, b, pa, pb, 0.5, bound2, sample, point);
  if (!deviates) return false;
  if (IsSplitTooClose(a, b, sample, alongU, !alongU)) return false;
  split = alongU ? sample.x : sample.y;
  return true;
}

// Measures the cell twice, the second time with its corners turned by a quarter, so that each
// diagonal has its own deviation. One good diagonal is enough: at a tolerance of 0.01, deviations
// of 0.02 and 0.005 pass. TriangulateCell later picks the diagonal by the same two numbers.
CellMeasure UntrimmedGridTriangulator::MeasureCell(const ParamVertex& c00, const ParamVertex& c01,
                                                   const ParamVertex& c10, const ParamVertex& c11) {
  CTessToleranceCheck a;
  a.MeasureQuad(c00.Param(), c01.Param(), c10.Param(), c11.Param(), c00.Point(), c01.Point(), c10.Point(),
                c11.Point(), *surface);
  CTessToleranceCheck b;
  b.MeasureQuad(c10.Param(), c00.Param(), c11.Param(), c01.Param(), c10.Point(), c00.Point(), c11.Point(),
                c01.Point(), *surface);
  CellMeasure m;
  m.devA = a.MaxDeviation();
  m.devB = b.MaxDeviation();
  // Never the adjusted tolerance; a NaN deviation is not within it.
  m.passes = !(!(m.devA <= tolerance) && !(m.devB <= tolerance));
  return m;
}

// With alongU the chords run in u, one at each v value, and new values go into u; otherwise the
// roles are swapped. `first` skips the leading intervals that the caller has already finished.
UntrimmedGridTriangulator::PassResult UntrimmedGridTriangulator::RefineLines(HeapVector<double>& u,
                                                                             HeapVector<double>& v,
                                                                             bool alongU, bool fullTest,
                                                                             std::size_t first) {
  const HeapVector<double>& along = alongU ? u : v;
  const HeapVector<double>& across = alongU ? v : u;
  return SweepIntervals(u, v, alongU, first, lineTestsLeft_, [&](std::size_t i, std::size_t j, double& value) {
    return FindGridLineSplit(GridPoint(alongU, along[i - 1], across[j]), GridPoint(alongU, along[i], across[j]),
                             alongU, fullTest, value);
  });
}

// Looks for chords that border a large cell and also bend sharply against the chord before or
// after them. Such a chord is tested again with a smaller tolerance, so that it may be split
// although it met the plain one.
UntrimmedGridTriangulator::PassResult UntrimmedGridTriangulator::CurvatureSweep(HeapVector<double>& u,
                                                                                HeapVector<double>& v,
                                                                                bool alongU) {
  HeapVector<double>& along = alongU ? u : v;
  const HeapVector<double>& across = alongU ? v : u;
  auto at = [&](std::size_t i, std::size_t j) {
    const CVector2d p = GridPoint(alongU, along[i], across[j]);
    return surface->PointAt(p.x, p.y);
  };
  // The test is whether chord length times crossing length exceeds the square of thresholds.first,
  // done on squares to avoid roots. With a threshold of 2 and a chord of length 4 the bound is 16
  // / 16 = 1, so a crossing side longer than 1 makes the cell large.
  const double area2 = thresholds.first * thresholds.first;
  const double area4 = area2 * area2;
  const double angleThreshold = thresholds.second;
  return SweepIntervals(u, v, alongU, 1, lineTestsLeft_, [&](std::size_t i, std::size_t j, double& value) {
    const CVector3d P = at(i - 1, j), Q = at(i, j);
    const double L2 = Length2(Q - P);
    // At a pole the chord shrinks to a point, which has no direction and would divide by zero in
    // the next line.
    if (L2 == 0.0) return false;
    const double crossBound = area4 / L2;
    bool large = false;
    for (int side : {-1, 1}) {
      // A chord on the edge of the grid has a cell on one side only.
      if ((side < 0 && j == 0) || (side > 0 && j + 1 >= across.size())) continue;
      const std::size_t k = side < 0 ? j - 1 : j + 1;
      if (Length2(at(i - 1, k) - P) > crossBound || Length2(at(i, k) - Q) > crossBound) large = true;
    }
    if (!large) return false;
    CVector3d d;
    Direction(P, Q, d);
    double s2 = 0.0;
    CVector3d other;
    // The cross product of two unit directions has the sine of their angle as its length. The
    // sharper of the two bends counts, and the first and last intervals have only one neighbour.
    if (i > 1 && Direction(at(i - 2, j), P, other)) s2 = std::max(s2, Length2(CrossProduct(d, other)));
    if (i + 1 < along.size() && Direction(Q, at(i + 1, j), other)) s2 = std::max(s2, Length2(CrossProduct(d, other)));
    // Rounding can lift the sine just above 1, where asin has no value, hence the clamp.
    const double angle = std::asin(std::clamp(std::sqrt(s2), 0.0, 1.0)) * kDegrees;
    if (!(angle > angleThreshold)) return false;
    useAdjustedTolerance = true;
    const double ratio = angleThreshold / angle;
    // The distance of a chord from an arc grows with about the square of its angle, so the
    // tolerance shrinks the same way: a threshold of 15 against an angle of 30 leaves a quarter of
    // it.
    adjustedTolerance = tolerance * ratio * ratio;
    const bool found = FindGridLineSplit(GridPoint(alongU, along[i - 1], across[j]),
                                         GridPoint(alongU, along[i], across[j]), alongU, true, value);
    // Must be switched off before returning, or the later chord tests would run with this chord's
    // tolerance.
    useAdjustedTolerance = false;
    return found;
  });
}

// New v values change the cells that the u sweep judged, so the pair is repeated until the v sweep
// adds nothing. False means a limit was reached.
bool UntrimmedGridTriangulator::AdjustToleranceForCurvature(HeapVector<double>& u, HeapVector<double>& v) {
  for (;;) {
    if (CurvatureSweep(u, v, true) == PassResult::kLimit) return false;
    const PassResult r = CurvatureSweep(u, v, false);
    if (r == PassResult::kLimit) return false;
    if (r == PassResult::kNothing) return true;
  }
}

// Expects one count for each interval of the source: {0, 3, 4} with counts 3 and 1 becomes 0, 1,
// 2, 3, 4. Old values are copied and not computed, so they stay exact.
void UntrimmedGridTriangulator::SubdivideIntervals(HeapVector<double>& result, const HeapVector<double>& source,
                                                   const HeapVector<std::int32_t>& counts) {
  result.clear();
  if (source.empty()) return;
  for (std::size_t i = 1; i < source.size(); ++i) {
    const std::int32_t n = std::max<std::int32_t>(counts[i - 1], 1);
    const double a = source[i - 1], b = source[i];
    for (std::int32_t k = 0; k < n; ++k) result.push_back(k == 0 ? a : a + (b - a) * k / n);
  }
  result.push_back(source.back());
}

// Splits whole columns and rows whose cells are too long or too narrow. Both sets of counts are
// taken from the old grid before either list changes, so the result does not depend on which
// direction goes first.
void UntrimmedGridTriangulator::AdjustGridCellSizes(HeapVector<double>& u, HeapVector<double>& v) {
  const std::size_t nu = u.size(), nv = v.size();
  if (nu < 2 || nv < 2) return;
  HeapVector<CVector3f> points(nu * nv);
  for (std::size_t i = 0; i < nu; ++i)
    for (std::size_t j = 0; j < nv; ++j) points[i * nv + j] = ToVector3f(surface->PointAt(u[i], v[j]));
  auto p = [&](std::size_t i, std::size_t j) { return points[i * nv + j]; };
  // The cell is named by its upper indices, which start at 1, and the longer of its two opposite
  // sides is taken.
  auto uLen = [&](std::size_t i, std::size_t j) {
    return std::max(Length(p(i, j - 1), p(i - 1, j - 1)), Length(p(i, j), p(i - 1, j)));
  };
  auto vLen = [&](std::size_t i, std::size_t j) {
    return std::max(Length(p(i - 1, j), p(i - 1, j - 1)), Length(p(i, j), p(i, j - 1)));
  };
  // A value of 25 against a limit of 10 gives 3 pieces, or the cap if that is lower. The cap is
  // applied before the cast, so a huge quotient cannot overflow the integer.
  auto splits = [](double value, double limit, int maxSplits) -> std::int32_t {
    if (!(value > limit)) return 1;
    const double c = std::ceil(value / limit);
    return static_cast<std::int32_t>(std::min(c, static_cast<double>(maxSplits)));
  };
  // The worst cell of the column or row decides for all of it, since a grid line crosses the whole
  // grid.
  auto count = [&](bool column, std::size_t index) {
    double sizeMax = 0.0, aspectMax = 0.0;
    const std::size_t others = column ? nv : nu;
    for (std::size_t k = 1; k < others; ++k) {
      const double len = column ? uLen(index, k) : vLen(k, index);
      const double cross = column ? vLen(index, k) : uLen(k, index);
      sizeMax = std::max(sizeMax, len);
      // Very short crossing sides, as beside a pole, are left out: dividing by them would ask for
      // splits without end.
      if (cross > settings.minLengthForAspectCheck) aspectMax = std::max(aspectMax, len / cross);
    }
    const std::int32_t forSize = splits(sizeMax, settings.maxCellSize, settings.maxSplitsForCellSize);
    const std::int32_t forAspect = splits(aspectMax, settings.maxCellAspectRatio, settings.maxSplitsForAspectRatio);
    // A setting below one split would drop the interval; it stays whole instead.
    return std::max<std::int32_t>({forSize, forAspect, 1});
  };
  HeapVector<std::int32_t> uCounts(nu - 1), vCounts(nv - 1);
  // These count points, one more than the intervals, hence the start at 1.
  std::int64_t newNu = 1, newNv = 1;
  for (std::size_t i = 1; i < nu; ++i) newNu += uCounts[i - 1] = count(true, i);
  for (std::size_t j = 1; j < nv; ++j) newNv += vCounts[j - 1] = count(false, j);
  // If the finer grid would be too large, both lists stay as they are and neither direction is
  // refined alone.
  if (newNu * newNv >= kMaxGridPoints) return;
  HeapVector<double> result;
  if (newNu > static_cast<std::int64_t>(nu)) {
    SubdivideIntervals(result, u, uCounts);
    u.swap(result);
  }
  if (newNv > static_cast<std::int64_t>(nv)) {
    SubdivideIntervals(result, v, vCounts);
    v.swap(result);
  }
}

// Refines the lines first, then by curvature, then cell by cell. On false the lists are left
// partly refined and `checks` is empty, so the caller has to put another grid in their place.
bool UntrimmedGridTriangulator::GenerateGrid(HeapVector<double>& u, HeapVector<double>& v,
                                             HeapVector<CellCheck>& checks) {
  checks.clear();
  for (;;) {
    if (RefineLines(u, v, true, true, 1) == PassResult::kLimit) return false;
    // The u pass tests chords at every v value, so values added to v call for another u pass. The
    // loop ends once the v pass adds none.
    const PassResult r = RefineLines(u, v, false, true, 1);
    if (r == PassResult::kLimit) return false;
    if (r == PassResult::kNothing) break;
  }
  if (!AdjustToleranceForCurvature(u, v)) return false;

  HeapVector<CellCheck> measured;
  // Keyed by the cell's four bounds, because each inserted line shifts the indices. A cell cut
  // later keeps its old entry, but its bounds are gone from the lists and it is not found again.
  CellCheckMap map;
  auto record = [&](std::size_t i, std::size_t j, const CellMeasure& m) {
    map[{u[i - 1], u[i], v[j - 1], v[j]}] = static_cast<std::int32_t>(measured.size());
    measured.push_back({u[i - 1], v[j - 1], m.devA, m.devB});
  };
  for (std::size_t i = 1; i < u.size();) {
    bool restart = false;
    for (std::size_t j = 1; j < v.size() && !restart; ++j) {
      PollStop();
      const ParamVertex c00 = Vertex(u[i - 1], v[j - 1]), c01 = Vertex(u[i - 1], v[j]);
      const ParamVertex c10 = Vertex(u[i], v[j - 1]), c11 = Vertex(u[i], v[j]);
      const CellMeasure cell = MeasureCell(c00, c01, c10, c11);
      if (cell.passes) {
        record(i, j, cell);
        continue;
      }
      // A failing cell is tried as four quarters around its middle. If these all pass, one centre
      // vertex will do and the grid is spared two lines running right across it.
      const CVector2d m = surface->MidParameter(c00.Param(), c11.Param());
      const ParamVertex mm = Vertex(m.x, m.y);
      const ParamVertex left = Vertex(u[i - 1], m.y), bottom = Vertex(m.x, v[j - 1]);
      const ParamVertex right = Vertex(u[i], m.y), top = Vertex(m.x, v[j]);
      const bool quartersPass = MeasureCell(c00, left, bottom, mm).passes && MeasureCell(bottom, mm, c10, right).passes &&
                                MeasureCell(left, c01, mm, top).passes && MeasureCell(mm, top, right, c11).passes;
      if (quartersPass || IsSplitTooClose(c00.Param(), c11.Param(), m, true, true)) {
        // Left whole: the grid triangulation triangulates it around its centre.
        record(i, j, cell);
        continue;
      }
      // Both lines cut every cell they cross, also in columns already finished. Cells changed
      // there are measured by the last loop.
      InsertSortedUnique(u, m.x);
      InsertSortedUnique(v, m.y);
      if (AtLimit(u, v)) return false;
      // The columns before i have had their u chords tested, so this starts at i. The new u line
      // brings new chords in v, so that direction starts from the beginning.
      if (RefineLines(u, v, true, false, i) == PassResult::kLimit) return false;
      if (RefineLines(u, v, false, false, 1) == PassResult::kLimit) return false;
      // The indices no longer name the same cells, so column i starts again from its first cell.
      restart = true;
    }
    if (!restart) {
      if (AtLimit(u, v)) return false;
      ++i;
    }
  }
  if (settings.adjustGridCellSizes) AdjustGridCellSizes(u, v);

  // The sizes are unsigned, so taking 1 from an empty list would wrap round to a huge number.
  checks.reserve(u.size() > 1 && v.size() > 1 ? (u.size() - 1) * (v.size() - 1) : 0);
  for (std::size_t i = 1; i < u.size(); ++i) {
    PollStop();
    for (std::size_t j = 1; j < v.size(); ++j) {
      // Bounds are compared exactly, which works because the key was copied from these same lists.
      // A miss means the cell came from a later line or from AdjustGridCellSizes and is measured
      // now. The order, v fastest, is the one SetUpCells indexes by.
      const auto found = map.find({u[i - 1], u[i], v[j - 1], v[j]});
      if (found != map.end()) {
        checks.push_back(measured[found->second]);
        continue;
      }
      const CellMeasure m = MeasureCell(Vertex(u[i - 1], v[j - 1]), Vertex(u[i - 1], v[j]), Vertex(u[i], v[j - 1]),
                                        Vertex(u[i], v[j]));
      checks.push_back({u[i - 1], v[j - 1], m.devA, m.devB});
    }
  }
  return true;
}

// ---- The triangulation of the grid ----

namespace {

// Distances are compared as squares, so the limits are written as squares of lengths.
constexpr double kClosureDistance2 = 0.1 * 0.1;
constexpr double kPoleDistance2 = 0.0002 * 0.0002;
// Used for both directions, which makes an approximate grid of a million points.
constexpr int kApproximateValues = 1000;
constexpr double kFarPastLimit = 4.0;
constexpr std::size_t kExtraSplitVertices = 10000;

// Leaves at least two values in the list, which Triangulate relies on when it reads the first and
// the last.
void FetchValues(EvaSurface& surface, bool alongU, HeapVector<double>& list) {
  std::vector<double> breaks;
  if (alongU)
    surface.GetUBreakPoints(breaks);
  else
    surface.GetVBreakPoints(breaks);
  list.assign(breaks.begin(), breaks.end());
  const CInterval& range = alongU ? surface.URange() : surface.VRange();
  // A surface that reports fewer than two values is gridded over its range.
  if (list.size() < 2) list.assign({range.lo, range.hi});
}

}  // namespace

// Drops the values beyond the trimming range but keeps the nearest one on each side of it, then
// pulls the two ends closer. From {0, 10} with a range of 4.4 to 4.6, the whole numbers give {4,
// 5} and the margin of half the range gives {4.3, 4.7}.
void UntrimmedGridTriangulator::RestrictToTrimRange(HeapVector<double>& list, const CInterval& range) {
  const std::size_t n = list.size();
  if (n < 2) return;
  const double lo = range.lo, hi = range.hi;
  std::size_t f = 0;
  while (f < n - 2 && !(lo <= list[f + 1])) ++f;
  std::size_t l = n - 1;
  while (l > f + 1 && list[l - 1] > hi) --l;
  if (f > 0 || l < n - 1) list = HeapVector<double>(list.begin() + static_cast<std::ptrdiff_t>(f),
                                                    list.begin() + static_cast<std::ptrdiff_t>(l) + 1);
  if (list.size() < 2) return;
  const std::size_t m = list.size() - 1;
  // The ends stay strictly inside their neighbours: an end landing on its neighbour (lo' <= u[1]) would make a
  // column of zero width whenever the trimming range starts at an integral break value.
  auto pullIn = [&](double low, double high) {
    // An end only ever moves inward, so the second call cannot undo the first.
    if (list[0] < low && low < list[1]) list[0] = low;
    if (list[m - 1] < high && high < list[m]) list[m] = high;
  };
  pullIn(std::floor(lo), std::ceil(hi));
  const double w = (hi - lo) / 2;
  pullIn(lo - w, hi + w);
}

// Shares count - 1 intervals as evenly as whole numbers allow among the old ones. The differences
// of the rounded products add up to exactly that number: {0, 1, 5} with a count of 5 gives two
// pieces each and becomes 0, 0.5, 1, 3, 5.
void UntrimmedGridTriangulator::ResampleValues(HeapVector<double>& list, int count) {
  const std::size_t n = list.size();
  if (n < 2 || count < 2) return;
  const std::int64_t intervals = static_cast<std::int64_t>(n) - 1, k = count;
  HeapVector<double> result;
  result.reserve(static_cast<std::size_t>(count));
  for (std::int64_t j = 0; j < intervals; ++j) {
    const std::int64_t values = (j + 1) * (k - 1) / intervals - j * (k - 1) / intervals;
    const double a = list[static_cast<std::size_t>(j)], b = list[static_cast<std::size_t>(j) + 1];
    for (std::int64_t q = 0; q < values; ++q) result.push_back(q == 0 ? a : a + (b - a) * q / values);
  }
  result.push_back(list.back());
  list.swap(result);
}

// Sets the closed and degenerate flags by sampling the surface on the final values, so a feature
// between two samples can go unnoticed.
void UntrimmedGridTriangulator::DetectClosureAndPoles(const HeapVector<double>& u, const HeapVector<double>& v) {
  auto at = [&](double uu, double vv) {
    const CVector2d p = mesh.ClampToBox(uu, vv);
    return surface->PointAt(p.x, p.y);
  };
  // Closed across the lists `along` (the iso-lines run over `across`): both ends meet for every value.
  auto closed = [&](const HeapVector<double>& along, const HeapVector<double>& across, bool alongIsU) {
    if (along.empty() || across.empty()) return false;
    auto point = [&](double a, double c) { return alongIsU ? at(a, c) : at(c, a); };
    // Ends that meet are not enough, since a very small or collapsed surface has that too. Some
    // point between them must lie farther from the start than the ends are from each other.
    bool found = false;
    for (double a : along) {
      const CVector3d p0 = point(a, across.front()), p1 = point(a, across.back());
      const double h = Length2(p1 - p0);
      if (!(h < kClosureDistance2)) return false;
      for (std::size_t j = 0; !found && j + 1 < across.size(); ++j)
        for (int k = 0; k < 10 && !found; ++k) {
          // Ten samples for each interval, starting at its lower value: for 2 to 3 and k = 3 this
          // gives 2.3.
          const double c = (k * across[j + 1] + (10 - k) * across[j]) * 0.1;
          if (Length2(point(a, c) - p0) > h) found = true;
        }
    }
    return found;
  };
  // The first list holds the values at which the ends of the second are compared, so passing u
  // first answers for v.
  mesh.vClosed = closed(u, v, true);
  mesh.uClosed = closed(v, u, false);
  // A side is degenerate when its iso-curve meets one point.
  auto degenerate = [&](bool uSide, double side) {
    const HeapVector<double>& over = uSide ? v : u;
    if (over.empty()) return false;
    // Each sample is compared with the last point of the side, not with its neighbour, so small
    // steps cannot add up unseen.
    const CVector3d p0 = uSide ? at(side, over.back()) : at(over.back(), side);
    for (std::size_t j = 0; j + 1 < over.size(); ++j)
      for (int k = 0; k < 10; ++k) {
        const double c = (k * over[j + 1] + (10 - k) * over[j]) * 0.1;
        // Written as a negation so that a distance that is not a number makes the side not
        // degenerate.
        if (!(Length2((uSide ? at(side, c) : at(c, side)) - p0) <= kPoleDistance2)) return false;
      }
    return true;
  };
  mesh.SetDegenerateSides(degenerate(true, mesh.uMin), degenerate(true, mesh.uMax), degenerate(false, mesh.vMin),
                          degenerate(false, mesh.vMax));
}

// Lays the vertices out with v fastest, so grid point (i, j) has index i * nv + j. That index
// counts from zero, so the mesh must hold no vertices before the call.
void UntrimmedGridTriangulator::SetUpCells(const HeapVector<double>& u, const HeapVector<double>& v,
                                           const HeapVector<CellCheck>& checks, bool approximate) {
  const std::size_t nu = u.size(), nv = v.size();
  mesh.vertices.reserve(mesh.vertices.size() + nu * nv);
  for (std::size_t i = 0; i < nu; ++i) {
    PollStop();
    for (std::size_t j = 0; j < nv; ++j) mesh.vertices.push_back(Vertex(u[i], v[j]));
  }
  if (nu < 2 || nv < 2) return;
  cells.reserve((nu - 1) * (nv - 1));
  auto vertex = [nv](std::size_t i, std::size_t j) { return static_cast<std::int32_t>(i * nv + j); };
  for (std::size_t i = 1; i < nu; ++i)
    for (std::size_t j = 1; j < nv; ++j) {
      GridCell c;
      c.c00 = vertex(i - 1, j - 1), c.c01 = vertex(i - 1, j), c.c10 = vertex(i, j - 1), c.c11 = vertex(i, j);
      const std::size_t index = (i - 1) * (nv - 1) + (j - 1);
      // The low sides are taken from the cells already built, so neighbours share one edge record;
      // only the first row and column make their own. Two by two cells get 12 edges and not 16.
      c.e00_10 = j == 1 ? mesh.AddEdge(c.c00, c.c10) : cells[index - 1].e01_11;
      c.e00_01 = i == 1 ? mesh.AddEdge(c.c00, c.c01) : cells[index - (nv - 1)].e10_11;
      c.e01_11 = mesh.AddEdge(c.c01, c.c11);
      c.e10_11 = mesh.AddEdge(c.c10, c.c11);
      // In an approximate grid no cell was measured, so the deviations keep their initial values.
      if (!approximate && index < checks.size()) c.devA = checks[index].devA, c.devB = checks[index].devB;
      cells.push_back(c);
    }
}

// If neither diagonal is within tolerance, the cell becomes four triangles around its centre;
// otherwise the diagonal with the smaller deviation cuts it in two, and a tie takes c01 to c10.
// All triangles turn counter-clockwise in (u, v). Each edge is passed in the rank of the corner
// opposite to it, so a new call must keep both orders.
void UntrimmedGridTriangulator::TriangulateCell(const GridCell& c) {
  const double t = tolerance;
  if (c.devA > t && c.devB > t) {
    // This is the same middle that GenerateGrid tested the quarters with.
    const CVector2d mid = surface->MidParameter(mesh.VertexParam(c.c00), mesh.VertexParam(c.c11));
    mesh.vertices.push_back(Vertex(mid.x, mid.y));
    const auto m = static_cast<std::int32_t>(mesh.vertices.size()) - 1;
    const std::int32_t e00 = mesh.AddEdge(c.c00, m), e01 = mesh.AddEdge(c.c01, m), e10 = mesh.AddEdge(c.c10, m),
                       e11 = mesh.AddEdge(c.c11, m);
    mesh.AddTriangle(c.c10, m, c.c00, e00, c.e00_10, e10);
    mesh.AddTriangle(c.c11, m, c.c10, e10, c.e10_11, e11);
    mesh.AddTriangle(c.c01, m, c.c11, e11, c.e01_11, e01);
    mesh.AddTriangle(c.c00, m, c.c01, e01, c.e00_01, e00);
  } else if (c.devA < c.devB) {
    const std::int32_t a = mesh.AddEdge(c.c00, c.c11);
    mesh.AddTriangle(c.c10, c.c11, c.c00, a, c.e00_10, c.e10_11);
    mesh.AddTriangle(c.c00, c.c11, c.c01, c.e01_11, c.e00_01, a);
  } else {
    const std::int32_t b = mesh.AddEdge(c.c01, c.c10);
    mesh.AddTriangle(c.c00, c.c10, c.c01, b, c.e00_01, c.e00_10);
    mesh.AddTriangle(c.c01, c.c10, c.c11, c.e10_11, c.e01_11, b);
  }
}

void UntrimmedGridTriangulator::TriangulateCells() {
  // Two triangles per cell is the usual case; a cell split around its centre takes four and may
  // make the list grow.
  mesh.triangles.reserve(mesh.triangles.size() + 2 * cells.size());
  for (std::size_t k = 0; k < cells.size(); ++k) {
    if (k % 4096 == 0) PollStop();
    TriangulateCell(cells[k]);
  }
}

// Splits edges at their midpoint and triangles at their centroid until a full round changes
// nothing. Returns false when the vertex bound is passed, and the mesh then keeps the splits made
// so far.
bool UntrimmedGridTriangulator::CheckWithinTolerance() {
  const double t2 = tolerance * tolerance;
  // A surface that jumps never comes within the tolerance by splitting: the splits end at a bound.
  const std::size_t limit = std::min<std::size_t>(4 * mesh.vertices.size() + kExtraSplitVertices,
                                                  2 * static_cast<std::size_t>(kMaxGridPoints));
  auto vertexPoint = [&](std::int32_t i) { return mesh.vertices[static_cast<std::size_t>(i)].Point(); };
  auto newVertex = [&](const CVector2d& m, const CVector3d& p) {
    ParamVertex vertex;
    vertex.u = m.x, vertex.v = m.y;
    const CVector3f f = ToVector3f(p);
    vertex.x = f.x, vertex.y = f.y, vertex.z = f.z;
    return mesh.FindOrAddVertex(vertex, tolerance);
  };
  for (bool changed = true; changed;) {
    changed = false;
    if (mesh.vertices.size() > limit) return false;
    // The loop also reaches edges added on the way. Checking the bound here stops a single pass
    // from growing the mesh without end.
    for (std::size_t e = 0; e < mesh.edges.size() && mesh.vertices.size() <= limit; ++e) {
      if (mesh.edges[e].examined) continue;
      PollStop();
      // Copied, because a split changes the edge list while these values are still in use.
      const ParamEdge edge = mesh.edges[e];
      const CVector2d m = surface->MidParameter(mesh.VertexParam(edge.lo), mesh.VertexParam(edge.hi));
      const CVector3d p = surface->PointAt(m.x, m.y);
      // The nearer of the two triangles decides, so an edge is left alone when either one is close
      // enough. An edge without triangles stays at infinity and is not split.
      double d = std::numeric_limits<double>::infinity();
      for (std::int32_t apex : {edge.apex0, edge.apex1})
        if (apex != -1)
          d = std::min(d, PointTriangleDistance2(vertexPoint(apex), vertexPoint(edge.lo), vertexPoint(edge.hi), p));
      bool split = false;
      if (d > t2 && d != std::numeric_limits<double>::infinity()) {
        const std::int32_t index = newVertex(m, p);
        if (edge.IsBorder()) {
          split = mesh.SplitBorderEdge(static_cast<std::int32_t>(e), index);
        } else {
          std::int32_t out[4];
          split = mesh.SplitInteriorEdge(static_cast<std::int32_t>(e), index, out);
        }
      }
      // A split edge is not marked, so its record is measured again in the next round. One that
      // fits, or whose split was refused, is marked, and this is what lets the rounds end.
      if (split)
        changed = true;
      else
        mesh.edges[e].examined = 1;
    }
    for (std::size_t k = 0; k < mesh.triangles.size() && mesh.vertices.size() <= limit; ++k) {
      if (mesh.triangles[k].examined) continue;
      PollStop();
      const ParamTriangle tri = mesh.triangles[k];
      const CVector2d m = surface->CentroidParameter(mesh.VertexParam(tri.c0), mesh.VertexParam(tri.c1),
                                                     mesh.VertexParam(tri.c2));
      const CVector3d p = surface->PointAt(m.x, m.y);
      bool split = false;
      // The centroid catches a bulge in the middle of a triangle whose three edges already fit.
      if (PointTriangleDistance2(vertexPoint(tri.c0), vertexPoint(tri.c1), vertexPoint(tri.c2), p) > t2)
        split = mesh.InsertPointInTriangle(static_cast<std::int32_t>(k), newVertex(m, p));
      if (split)
        changed = true;
      else
        mesh.triangles[k].examined = 1;
    }
  }
  return true;
}

void UntrimmedGridTriangulator::Triangulate(EvaSurface& surface, double tolerance,
                                            const GridCellSizeSettings& settings,
                                            const GridCurvatureThresholds& thresholds, bool restrictToTrimRange,
                                            const CInterval& uTrimRange, const CInterval& vTrimRange,
                                            ParamMesh& result, bool& approximate, int trimLoopCount,
                                            bool outerIsDomain, CProgressScope& progress) {
  approximate = false;
  UntrimmedGridTriangulator grid(surface, tolerance, thresholds, settings);
  HeapVector<double> u, v;
  FetchValues(surface, true, u);
  FetchValues(surface, false, v);
  // The value lists are cut down only if the outer loop is not the domain itself; otherwise the
  // whole range is needed.
  if (restrictToTrimRange && !outerIsDomain) {
    RestrictToTrimRange(u, uTrimRange);
    RestrictToTrimRange(v, vTrimRange);
  }
  // The bounds follow the shortened lists, since IsSplitTooClose and the pole tests work from
  // them.
  grid.mesh.uMin = u.front(), grid.mesh.uMax = u.back();
  grid.mesh.vMin = v.front(), grid.mesh.vMax = v.back();
  // Many loops need a finer start. With 100 loops c is 10 and d is 5, so a list of two to five
  // values is resampled to ten while a longer one stays.
  if (trimLoopCount > 10) {
    const int c = static_cast<int>(std::floor(std::sqrt(static_cast<double>(trimLoopCount))));
    const std::size_t d = static_cast<std::size_t>(c / 2);
    for (HeapVector<double>* list : {&u, &v})
      if (list->size() == 2 || list->size() <= d) ResampleValues(*list, c);
  }
  HeapVector<CellCheck> checks;
  {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::StageGenerateGridStage, 0.3f);
    // A grid that would be many times past its limit is resampled at once: refining it there takes minutes.
    const GridSizeEstimate estimate =
        EstimateGridSize(surface, CInterval{u.front(), u.back()}, CInterval{v.front(), v.back()}, tolerance,
                         settings.adjustGridCellSizes ? settings.maxCellSize : 0.0, settings.maxSplitsForCellSize);
    // An estimate that is infinite or not a number does not count as too large; the grid is then
    // tried and its own limits apply.
    const bool farTooLarge = std::isfinite(estimate.gridPoints) && estimate.gridPoints >= kFarPastLimit * kMaxGridPoints;
    if (farTooLarge || !grid.GenerateGrid(u, v, checks)) {
      approximate = true;
      // The deviations belong to the cells of the old lists and would be read for the wrong cells
      // after resampling.
      checks.clear();
      ResampleValues(u, kApproximateValues);
      ResampleValues(v, kApproximateValues);
    }
  }
  // Runs once the lists are final, whether they were refined or resampled.
  grid.DetectClosureAndPoles(u, v);
  {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::StageSetUpCellsStage, 0.5f);
    grid.SetUpCells(u, v, checks, approximate);
  }
  {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::StageTriangulateCellsStage, 0.7f);
    grid.TriangulateCells();
  }
  {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::StageCheckWithinToleranceStage, 1.0f);
    // An approximate grid is not checked, as it makes no claim to the tolerance. If the check
    // gives up, its mesh is still used but flagged.
    if (!approximate && !grid.CheckWithinTolerance()) approximate = true;
  }
  // The caller's mesh is written only here, after all stages are done.
  result.CopySettings(grid.mesh);
  result.vertices = grid.mesh.vertices;
  result.triangles = grid.mesh.triangles;
  result.edges = grid.mesh.edges;
}
