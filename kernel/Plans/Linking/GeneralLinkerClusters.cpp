/*
 * Sweeps the frags into a weave, inverts it and turns its profile loops into closed polygons,
 * which nesting then sorts into regions. The queries read what the last Build left, so region
 * numbers hold until the next Build and there are no regions before the first. All tests are made
 * in XY.
 */
#include "Plans/Linking/GeneralLinkerClusters.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Geometry/Curves/CutterShape.h"
#include "Machining/CutterQueries/ToolBoxSet.h"
#include "Machining/Weave/Weave.h"

namespace {
constexpr double kChordTolerance = 0.01;
}  // namespace

bool FragClusterRegions::Outline::Contains(const CVector2d& p) const {
  if (p.x < xmin || p.x > xmax || p.y < ymin || p.y > ymax) return false;
  bool inside = false;
  for (size_t i = 1; i < points.size(); ++i) {
    const CVector2d& a = points[i - 1];
    const CVector2d& b = points[i];
    // Counts the edges crossing the level of p to its right; an odd count is inside. The half-open
    // comparison counts a shared vertex once and skips level edges, so the division never meets a
    // zero height. In a square from (0,0) to (10,10), the point (5,5) has one crossing, at x 10.
    if ((a.y > p.y) != (b.y > p.y) && a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x) > p.x) inside = !inside;
  }
  return inside;
}

double FragClusterRegions::Outline::Distance(const CVector2d& p) const {
  double best = std::numeric_limits<double>::infinity();
  for (size_t i = 1; i < points.size(); ++i) {
    const CVector2d a = points[i - 1], e = points[i] - a;
    const double length2 = e.Dot(e);
    // A zero-length edge is measured from its start point.
    const double t = length2 > 0.0 ? std::clamp((p - a).Dot(e) / length2, 0.0, 1.0) : 0.0;
    const CVector2d d = a + e * t - p;
    best = std::min(best, d.Dot(d));
  }
  return std::sqrt(best);
}

void FragClusterRegions::Build(ToolBoxSet& frags, float offset, float resolution) {
  outlines_.clear();
  regions_.clear();
  CWeave weave;
  weave.ConstructOverBox(frags, offset, resolution);
  weave.cutter = CCutterShape(offset, 0.0);
  // The floor lies one offset beneath the lowest frag: zmin 2 with offset 5 gives -3.
  weave.zLevel = double(frags.box.zmin) - offset;
  weave.chordTolerance = kChordTolerance;
  weave.box.count = 6;
  // The spreads are read from the weave's families, so ConstructOverBox has to come first.
  weave.box.xmin = weave.families[0].spreadLo, weave.box.xmax = weave.families[0].spreadHi;
  weave.box.ymin = weave.families[1].spreadLo, weave.box.ymax = weave.families[1].spreadHi;
  weave.box.zmin = static_cast<float>(weave.zLevel), weave.box.zmax = frags.box.zmax + offset;
  WeaveToolBoxSet(weave, &frags, -1);
  weave.Normalise();
  // Inverted, every swept area is an uncovered region the covered border encloses, so each outline is a loop.
  weave.Invert(false);
  for (const std::vector<CVector2f>& loop : weave.ProfileLoops()) {
    if (loop.size() <= 4) continue;  // closed: three distinct points or fewer
    Outline outline;
    outline.points.reserve(loop.size());
    for (const CVector2f& p : loop) outline.points.push_back({p.x, p.y});
    outline.xmin = outline.xmax = outline.points[0].x;
    outline.ymin = outline.ymax = outline.points[0].y;
    for (const CVector2d& p : outline.points) {
      outline.xmin = std::min(outline.xmin, p.x), outline.xmax = std::max(outline.xmax, p.x);
      outline.ymin = std::min(outline.ymin, p.y), outline.ymax = std::max(outline.ymax, p.y);
    }
    outlines_.push_back(std::move(outline));
  }

  // Nesting: an outline inside an even number of others is an outer outline, else a hole of the innermost one
  // holding it.
  const int n = static_cast<int>(outlines_.size());
  // Containment is judged by an outline's first point. With a hole B in A and an island C in B,
  // the depths are 0, 1 and 2; B gets parent A, and the regions become {A, B} and {C}.
  std::vector<int> depth(static_cast<size_t>(n), 0), parent(static_cast<size_t>(n), -1);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (i != j && outlines_[static_cast<size_t>(j)].Contains(outlines_[static_cast<size_t>(i)].points[0]))
        ++depth[static_cast<size_t>(i)];
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (i != j && depth[static_cast<size_t>(j)] + 1 == depth[static_cast<size_t>(i)] &&
          outlines_[static_cast<size_t>(j)].Contains(outlines_[static_cast<size_t>(i)].points[0]))
        parent[static_cast<size_t>(i)] = j;
  std::vector<int> regionOf(static_cast<size_t>(n), -1);
  for (int i = 0; i < n; ++i)
    if (depth[static_cast<size_t>(i)] % 2 == 0) {
      regionOf[static_cast<size_t>(i)] = static_cast<int>(regions_.size());
      regions_.push_back({i});
    }
  // Holes are added in a second pass because a hole may stand in the list before its outer
  // outline, whose region number must already exist.
  for (int i = 0; i < n; ++i)
    if (depth[static_cast<size_t>(i)] % 2 == 1 && parent[static_cast<size_t>(i)] >= 0)
      regions_[static_cast<size_t>(regionOf[static_cast<size_t>(parent[static_cast<size_t>(i)])])].push_back(i);
}

// A point in a hole does not end the search: an island within that hole is a region of its own and
// may still hold the point.
int FragClusterRegions::RegionOf(const CVector2d& point) const {
  for (size_t r = 0; r < regions_.size(); ++r) {
    const std::vector<int>& outlines = regions_[r];
    if (!outlines_[static_cast<size_t>(outlines[0])].Contains(point)) continue;
    const bool inHole = std::any_of(outlines.begin() + 1, outlines.end(), [&](int hole) {
      return outlines_[static_cast<size_t>(hole)].Contains(point);
    });
    if (!inHole) return static_cast<int>(r);
  }
  return -1;
}

// Measured to the outlines, holes included, so a point well inside the region also has a distance
// above zero. The region number must be valid.
double FragClusterRegions::DistanceToRegion(int region, const CVector2d& point) const {
  double best = std::numeric_limits<double>::infinity();
  for (const int outline : regions_[static_cast<size_t>(region)])
    best = std::min(best, outlines_[static_cast<size_t>(outline)].Distance(point));
  return best;
}

int FragClusterRegions::NearestRegion(const CVector2d& point) const {
  int best = -1;
  double bestDistance = 0.0;
  for (int r = 0; r < RegionCount(); ++r) {
    const double d = DistanceToRegion(r, point);
    if (best < 0 || d < bestDistance) best = r, bestDistance = d;
  }
  return best;
}
