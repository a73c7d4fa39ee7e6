/*
 * Finds where a cutter comes to rest on terraced stock and which stretches of a weave's fibres
 * that stock covers. Setup sorts the frags into levels, highest first, and derives the tool's
 * axes; BuildBoxes can then add the grids, and queries follow. A drop meets terrace edges in the
 * set that toolBoxSet points to, then terrace tops: by a search over the levels when untilted, or
 * through a few support points of the cutter against the level planes when tilted. The row tables
 * and the supports are caches filled on first use, so queries change the model's state.
 */
#include "Machining/Weave/HorizStockModelToolBox.h"

#include <algorithm>
#include <cmath>

#include "Geometry/SortedLists.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Machining/CutterQueries/ToolBoxFragSets.h"
#include "Machining/CutterQueries/ToolBoxSignedDistance.h"
#include "Machining/CutterQueries/ToolBoxWalkers.h"
#include "Machining/Weave/Weave.h"
#include "Runtime/Ids.h"

namespace {

constexpr int kWarningLine = LogSeverity::DiagnosticFlag | LogSeverity::Warning;

// Cells from the middle of a range outwards: offsets 0, +1, -1, +2, -2 ...
template <class Fn>
void MiddleOutwards(const CCellRange& range, Fn&& fn) {
  // For first 0 and count 4 the middle is 1 and the calls go 1, 2, 0, 3. Twice the count gives
  // enough steps to reach the farther end; positions outside the range are skipped.
  if (range.IsEmpty()) return;
  const std::int32_t middle = range.first + (range.count - 1) / 2;
  for (std::int32_t k = 0; k < 2 * range.count; ++k) {
    const std::int32_t offset = (k + 1) / 2 * (k % 2 == 1 ? 1 : -1);
    const std::int32_t at = middle + offset;
    if (at >= range.first && at < range.first + range.count) fn(at);
  }
}

// Does the plan segment a-b cross the vertical ray from p upwards (up) or downwards? Half-open in x, so a
// vertex on the ray counts once.
bool CrossesVerticalRay(const CVector3f& a, const CVector3f& b, const CVector2d& p, bool up) {
  const double ax = a.x, bx = b.x;
  // An end exactly at p.x counts as left of the ray. Two edges meeting there give one crossing
  // when they pass through and none or two when they turn back, which keeps the parity right. A
  // vertical edge has both ends on one side and leaves here, so the division below has a nonzero
  // divisor.
  if ((ax > p.x) == (bx > p.x)) return false;
  const double t = (p.x - ax) / (bx - ax);
  const double y = a.y == b.y ? a.y : (1.0 - t) * a.y + t * b.y;
  return up ? y > p.y : y < p.y;
}

// Where a plan segment a-b crosses the moves of the frags it is given: parameters on a-b.
class CSegmentCrossings : public ToolBoxVisitorDefaults {
public:
  static constexpr ToolBoxArcRule kArcRule = ToolBoxArcRule::Split;
  CSegmentCrossings(const CVector2d& a_, const CVector2d& b_, double chordTolerance_)
      : a(a_), b(b_), chordTolerance(chordTolerance_) {}
  void AddSegment(const CVector3f& p, const CVector3f& q, bool, int) {
    // Solves a + s*e = p + u*f by cross products. With a (0,0), b (10,0), p (4,-1) and q (4,1),
    // det is 20, s is 0.4 and u is 0.5, so 0.4 is stored. Parallel elements have det 0 and add
    // nothing.
    const CVector2d e = b - a, f(double(q.x) - p.x, double(q.y) - p.y), g(double(p.x) - a.x, double(p.y) - a.y);
    const double det = e.x * f.y - e.y * f.x;
    if (det == 0.0) return;
    const double s = (g.x * f.y - g.y * f.x) / det, u = (g.x * e.y - g.y * e.x) / det;
    // Half-open on the element so that a vertex on the segment counts once.
    if (s >= 0.0 && s <= 1.0 && u >= 0.0 && u < 1.0) parameters.push_back(s);
  }
  double ChordTolerance() const { return chordTolerance; }
  CVector2d a, b;
  double chordTolerance;
  std::vector<double> parameters;
};

}  // namespace

// Levels are told apart by exact comparison of these values, so frags of one terrace must yield
// the same number. A frag without a level of its own counts at the top of its box.
double EvaToolBoxHorizStockModel::FragHeight(int frag) const {
  const CToolBoxFrag& f = *frags[static_cast<size_t>(frag)];
  return f.HasLevel() ? f.Level() : f.Box().zmax;
}

void EvaToolBoxHorizStockModel::Setup(float gridValue, const CQuaternion& toolRotation,
                                      std::unique_ptr<EvaToolBoxFrags> rotated, const CThreadDatabaseBase* log) {
  rotation = toolRotation;
  arcTolerance = gridValue;
  elementFlag = true;
  zOrder = 1;
  axisX = rotation.AxisX();
  axisY = rotation.AxisY();
  axisZ = rotation.AxisZ();
  // The exact 0 set here is what PrepareTiltedSupports tests for: it then leaves the supports
  // empty, and tilted drops and weaves return before they divide by normal.z.
  if (std::abs(axisZ.z) < 1e-11) {
    CLogFilePtr(kWarningLine, log ? log : GetThreadDatabase())
        .AppendText(u"Horizontal stock model: the tool axis is converging to horizontal.");
    axisZ.z = 0.0;
  }
  flipped = axisZ.z < 0.0;
  normal = flipped ? axisZ * -1.0 : axisZ;
  // For a unit axis this is the sine of the tilt and normal.z its cosine. Without tilt there is no
  // downhill direction, and the fixed (1, 0) avoids a division by zero.
  horizontalLength = std::hypot(normal.x, normal.y);
  downhill = horizontalLength > 0.0 ? CVector2d(-normal.x / horizontalLength, -normal.y / horizontalLength)
                                    : CVector2d(1.0, 0.0);
  // toolBoxSet does not own its target: it points to this very object or to the set held by
  // rotatedSet. With a rotation but no rotated set it becomes null.
  if (rotation.IsIdentity()) {
    rotatedSet.reset();
    toolBoxSet = this;
  } else {
    rotatedSet = std::move(rotated);
    if (rotatedSet) {
      rotatedSet->arcTolerance = gridValue;
      rotatedSet->elementFlag = true;
      rotatedSet->zOrder = 1;
    }
    toolBoxSet = rotatedSet.get();
  }
  // Heights are negated so that the ascending sort puts the highest first, with ties in frag
  // order. Frags at 5, 8 and 5 give the order 1, 0, 2, the levels 8 and 5, and the starts 0, 1 and
  // 3.
  levelOrder.clear();
  for (int i = 0; i < static_cast<int>(frags.size()); ++i) levelOrder.push_back({-FragHeight(i), i});
  std::sort(levelOrder.begin(), levelOrder.end());
  levels.clear();
  levelStarts.clear();
  for (int e = 0; e < static_cast<int>(levelOrder.size()); ++e) {
    const double height = -levelOrder[static_cast<size_t>(e)].first;
    if (levels.empty() || height != levels.back()) {
      levels.push_back(height);
      levelStarts.push_back(e);
    }
  }
  // The closing entry lets level k span levelStarts[k] to levelStarts[k + 1] for the last level
  // too.
  levelStarts.push_back(static_cast<int>(levelOrder.size()));
  // The supports depend on the tilt set above, so they must be prepared again even for the same
  // cutter.
  searchTablesBuilt_ = false;
  supportsPrepared_ = false;
}

void EvaToolBoxHorizStockModel::BuildBoxes(const CThreadDatabaseBase* log, bool keepPlanarArcs, float width,
                                           float margin) {
  ToolBoxSet::BuildBoxes(log, keepPlanarArcs, width, margin);
  // The row tables are indexed by grid cell and go stale as soon as the grid changes.
  searchTablesBuilt_ = false;
  if (rotation.IsIdentity() || !rotatedSet || box.count == 0) return;
  const CBox3f turned = rotation.RotateBox(box);
  const float e = margin + 1.0f;
  const float xRange[2] = {turned.xmin - e, turned.xmax + e};
  const float yRange[2] = {turned.ymin - e, turned.ymax + e};
  const float zRange[2] = {turned.zmin - 1.0f, turned.zmax + 1.0f};
  // A width of -1 asks for a cell size derived from the box: 0.002 of the shorter side, but at
  // least 10. A shorter side of 8000 gives 16; one of 3000 would give 6 and gets 10.
  if (width == -1.0f) width = std::max(0.002f * std::min(xRange[1] - xRange[0], yRange[1] - yRange[0]), 10.0f);
  // The rotated frags are in the tool's frame already.
  rotatedSet->BuildGrid(log, xRange, yRange, zRange, width, keepPlanarArcs, CQuaternion());
}

void EvaToolBoxHorizStockModel::BuildSearchTables() {
  searchTablesBuilt_ = true;
  nextRow_.clear();
  previousRow_.clear();
  if (!built) return;
  const std::int32_t columns = grid.columns, rows = grid.rows;
  // The starting values double as end marks: rows means nothing further up, -1 nothing further
  // down, and both end the walk in ContainsThroughGrid.
  nextRow_.assign(static_cast<size_t>(grid.cellCount), rows);
  previousRow_.assign(static_cast<size_t>(grid.cellCount), -1);
  auto occupied = [&](std::int64_t cell) {
    return cellSegments[cell].begin != cellSegments[cell].end || cellArcs[cell].begin != cellArcs[cell].end;
  };
  // One sweep up and one down fill a column. With 5 rows and elements in rows 1 and 3,
  // previousRow_ becomes -1, -1, 1, 1, 3 and nextRow_ becomes 1, 3, 3, 5, 5. A cell's own content
  // is noted after its entry is written, so no cell points to itself.
  for (std::int32_t c = 0; c < columns; ++c) {
    std::int32_t previous = -1;
    for (std::int32_t r = 0; r < rows; ++r) {
      const std::int64_t cell = grid.CellOf(c, r);
      previousRow_[cell] = previous;
      if (occupied(cell)) previous = r;
    }
    std::int32_t next = rows;
    for (std::int32_t r = rows - 1; r >= 0; --r) {
      const std::int64_t cell = grid.CellOf(c, r);
      nextRow_[cell] = next;
      if (occupied(cell)) next = r;
    }
  }
}

int EvaToolBoxHorizStockModel::FindLevelInCell(std::int64_t cell, float height) const {
  const CToolBoxSegment* begin = cellSegments[cell].begin;
  const CToolBoxSegment* end = cellSegments[cell].end;
  // Relies on the cell's segments being sorted highest first: begin holds the highest and end - 1
  // the lowest, which rules out most cells without a search.
  if (begin == end || height > begin->key.Height() || height < (end - 1)->key.Height()) return -1;
  // Highest first: the first element not above the height.
  const CToolBoxSegment* at =
      std::partition_point(begin, end, [height](const CToolBoxSegment& s) { return s.key.Height() > height; });
  if (at == end || at->key.Height() != height) return -1;
  return static_cast<int>(at - begin);
}

// Counts the crossings of a vertical ray with the level's segments, visiting just the cells of the
// point's own column; an odd count means inside. A point off the grid is outside.
bool EvaToolBoxHorizStockModel::ContainsThroughGrid(const CVector2d& point, int level) {
  if (!searchTablesBuilt_) BuildSearchTables();
  const std::int32_t column = grid.ColumnOf(point.x), row = grid.RowOf(point.y);
  if (column < 0 || column >= grid.columns || row < 0 || row >= grid.rows) return false;
  // Towards the nearer edge of the grid, over the rows that hold anything.
  const bool up = row >= grid.rows / 2;
  // A new stamp per query makes the marks of earlier queries void without clearing them.
  NextQueryStamp();
  const std::int32_t s = CurrentStamp();
  // Element keys are compared as floats, so the level is narrowed the same way before the exact
  // match.
  const float height = static_cast<float>(levels[static_cast<size_t>(level)]);
  int crossings = 0;
  for (std::int32_t r = row; r >= 0 && r < grid.rows;) {
    const std::int64_t cell = grid.CellOf(column, r);
    const int first = FindLevelInCell(cell, height);
    if (first >= 0) {
      for (CToolBoxSegment* e = cellSegments[cell].begin + first;
           e != cellSegments[cell].end && e->key.Height() == height; ++e) {
        // A segment can be listed in several cells of the column. Counting it twice would flip the
        // parity, so the shared stamp lets it through once per query.
        if (e->stamp) {
          if (*e->stamp == s) continue;
          *e->stamp = s;
        }
        if (CrossesVerticalRay(e->points[0], e->points[1], point, up)) ++crossings;
      }
    }
    r = up ? nextRow_[cell] : previousRow_[cell];
  }
  return crossings % 2 != 0;
}

bool EvaToolBoxHorizStockModel::ContainsAtLevel(const CVector2d& point, int level, bool gridMode) {
  if (level < 0 || level >= static_cast<int>(levels.size())) return false;
  if (gridMode && built) return ContainsThroughGrid(point, level);
  // Without the grid the visitor meets the moves of all frags at this level and counts the
  // crossings itself. The cost grows with the level's size, not with the distance to the edge.
  CSignedDistanceVisitor counter(point, 0.0, point.y + 1000.0);
  const int fragCount = static_cast<int>(frags.size());
  for (int e = levelStarts[static_cast<size_t>(level)]; e < levelStarts[static_cast<size_t>(level) + 1]; ++e) {
    const int f = levelOrder[static_cast<size_t>(e)].second;
    const CToolBoxFrag& frag = *frags[static_cast<size_t>(f)];
    WalkFragMoves(frag, counter, CQuaternion(), fragCount, f, false, 0.0, frag.HasLevel(), frag.Level());
  }
  return counter.crossings % 2 != 0;
}

void EvaToolBoxHorizStockModel::LevelCover(std::vector<CInterval>& out, const CVector2d& a, const CVector2d& b,
                                           int level) {
  out.clear();
  CSegmentCrossings crossings(a, b, arcTolerance > 0.0 ? arcTolerance : 0.001);
  const int fragCount = static_cast<int>(frags.size());
  for (int e = levelStarts[static_cast<size_t>(level)]; e < levelStarts[static_cast<size_t>(level) + 1]; ++e) {
    const int f = levelOrder[static_cast<size_t>(e)].second;
    const CToolBoxFrag& frag = *frags[static_cast<size_t>(f)];
    WalkFragMoves(frag, crossings, CQuaternion(), fragCount, f, false, 0.0, frag.HasLevel(), frag.Level());
  }
  std::vector<double>& s = crossings.parameters;
  std::sort(s.begin(), s.end());
  // The crossings only say where the state changes, so the state at a must be known first.
  // Crossings 0.2 and 0.7 give {0.2, 0.7} when a is outside, and {0, 0.2} and {0.7, 1} when it is
  // inside. Two equal crossings toggle twice and leave no empty range.
  bool inside = ContainsAtLevel(a, level, false);
  double from = 0.0;
  for (const double t : s) {
    if (inside && t > from) out.push_back({from, t});
    inside = !inside;
    from = t;
  }
  if (inside && from < 1.0) out.push_back({from, 1.0});
}

void EvaToolBoxHorizStockModel::DropOnTerraces(CDropCutterQuery& query) {
  if (!searchTablesBuilt_) BuildSearchTables();
  if (!rotation.IsIdentity()) {
    DropTilted(query, built);
    return;
  }
  const int count = static_cast<int>(levels.size());
  const CVector2d point(query.x, query.y);
  auto raise = [&](int k) {
    const double height = levels[static_cast<size_t>(k)];
    // The contact is replaced only if the query really rose, so it keeps belonging to the height
    // that holds the tool.
    if (query.RaiseTo(height, false))
      query.SetContact(CVector3d(query.x, query.y, height), CVector3d(0.0, 0.0, 1.0), 0, false);
  };
  if (!built) {
    // Levels run downwards, so the first one holding the point is the highest, and the walk can
    // end at the first level not above the tool.
    for (int k = 0; k < count && levels[static_cast<size_t>(k)] > query.z; ++k)
      if (ContainsAtLevel(point, k, false)) {
        raise(k);
        return;
      }
    return;
  }
  if (point.x < grid.xLo || point.x > grid.xHi || point.y < grid.yLo || point.y > grid.yHi) return;
  // The first level below the tool, then the highest level above it that holds the point: lower levels hold
  // whatever higher ones do.
  int hi = static_cast<int>(std::partition_point(levels.begin(), levels.end(),
                                                 [&](double level) { return !(level < query.z); }) -
                            levels.begin());
  int lo = -1;
  // Level lo does not hold the point, or is -1; level hi holds it, or is the first one below the
  // tool. With levels 30, 20, 10, 5 and the tool at 7, hi starts at 3. If 20 holds the point and
  // 30 does not, the search ends at hi 1 and raises to 20.
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (ContainsAtLevel(point, mid, true))
      hi = mid;
    else
      lo = mid;
  }
  // If no level held the point, hi is still its starting value: count, or a level below the tool,
  // and this test rejects both.
  if (hi < count && levels[static_cast<size_t>(hi)] > query.z) raise(hi);
}

void EvaToolBoxHorizStockModel::DropOnTerraceEdges(CDropCutterQuery& query, bool withVertices) {
  ToolBoxSet& set = *toolBoxSet;
  if (!set.built) return;
  set.NextQueryStamp();
  const std::int32_t s = set.CurrentStamp();
  // The last profile point gives the cutter's outer reach, so the profile table must not be empty.
  // The small addition keeps elements right at the rim.
  const double reach = query.cutter->profileTable.back().x + 0.0001;
  const CVector3f centre(static_cast<float>(query.x), static_cast<float>(query.y), 0.0f);
  const BoxSetGrid& g = set.grid;
  // Cells near the axis come first because they tend to raise the query early; query.z is read
  // afresh for each element, so a higher tool lets more of the later ones be skipped.
  MiddleOutwards(g.ColumnsNear(query.x, reach), [&](std::int32_t column) {
    MiddleOutwards(g.RowsInDisc(column, centre, reach), [&](std::int32_t row) {
      const double xr[2] = {g.xBounds[static_cast<size_t>(column)], g.xBounds[static_cast<size_t>(column) + 1]};
      const double yr[2] = {g.yBounds[static_cast<size_t>(row)], g.yBounds[static_cast<size_t>(row) + 1]};
      // Distance from the tool axis to the nearest point of the cell, 0 within its span. For a
      // cell over x 10 to 20 and y 0 to 10 and a tool at (7, 14), dx is 3, dy is 4 and the squared
      // distance 25.
      const double dx = query.x < xr[0] ? xr[0] - query.x : (query.x > xr[1] ? query.x - xr[1] : 0.0);
      const double dy = query.y < yr[0] ? yr[0] - query.y : (query.y > yr[1] ? query.y - yr[1] : 0.0);
      const double rise = query.ReachHeight(dx * dx + dy * dy);
      if (rise == -1.0) return;
      const std::int64_t cell = g.CellOf(column, row);
      for (CToolBoxSegment* e = set.cellSegments[cell].begin; e != set.cellSegments[cell].end; ++e) {
        // Elements are sorted highest first, so the rest of the cell is too low as well. This test
        // must stay ahead of the stamp: an element too low here may pass in another cell with a
        // smaller rise, and must not be marked as done.
        if (!(e->key.Height() > query.z + rise)) break;
        if (e->stamp) {
          if (*e->stamp == s) continue;
          *e->stamp = s;
        }
        query.DropOnEdge(e->points[0], e->points[1], false);
        // One end per element is enough on closed loops, where the other end is the first point of
        // the next element.
        if (withVertices) query.DropOnVertex(e->points[0], false, false);
      }
    });
  });
}

// Lists the cutter points that can be first to touch a plane of the current tilt, in the order of
// the lift they give. Must run again when the rotation or the cutter changes.
void EvaToolBoxHorizStockModel::PrepareTiltedSupports(const CCutterShape& cutter) {
  supportsPrepared_ = true;
  supportCutter_ = cutter;
  supports.clear();
  if (axisZ.z == 0.0) return;
  const double d = horizontalLength, nz = normal.z;
  const auto& table = cutter.profileTable;
  const bool profiled = cutter.kind == CCutterShape::ProfileDefined;
  if (d == 0.0) {
    // The tip, or the lowest point of a profile-defined tool.
    cornerSupport = CVector2d(0.0, profiled && !table.empty() ? table.front().y : 0.0);
    supports.push_back({0.0, 0});
    return;
  }
  const double rc = cutter.cornerRadius, rf = cutter.flatRadius;
  // The spot on the corner arc whose outward normal opposes the plane's. With cornerRadius 5,
  // flatRadius 10, d 0.6 and nz 0.8 it lies 13 out and 1 above the tip.
  cornerSupport = CVector2d(d * rc + rf, (1.0 - nz) * rc);
  // On the corner arc only while the touching point lies below the corner's top, where the table starts.
  const double cornerTop = table.empty() ? 0.0 : table.front().y;
  // On a plane the tip height is a term common to all supports minus this key, so the smallest key
  // wins. The point (13, 1) at the same tilt gives 1 - 13 * 0.75 = -8.75.
  if (cornerSupport.y < cornerTop) supports.push_back({cornerSupport.y - cornerSupport.x * d / nz, 0});
  for (size_t j = 0; j < table.size(); ++j) {
    const CVector2d out = j + 1 < table.size() ? table[j + 1] - table[j] : CVector2d(0.0, 1.0);
    // Into the first point: the flat bottom, the corner's top tangent, or the profile's mirror at the axis.
    const CVector2d in = j > 0 ? table[j] - table[j - 1]
                               : (profiled ? CVector2d(out.x, -out.y) : (rc > 0.0 ? CVector2d(0, 1) : CVector2d(1, 0)));
    // Keeps points where the outline turns left, which are its convex corners; a plane cannot
    // touch a hollow or straight one first. A square corner at (10, 0) with directions (1, 0) and
    // (0, 50) gives 50 and stays.
    if (in.x * out.y - in.y * out.x > 0.0)
      supports.push_back({table[j].y - table[j].x * d / nz, static_cast<int>(j) + 1});
  }
  std::sort(supports.begin(), supports.end(), [](const CTiltedSupport& a, const CTiltedSupport& b) {
    return a.key < b.key || (a.key == b.key && a.index < b.index);
  });
}

// Tries the planes from the highest along normal downwards. When flipped, that order starts at the
// model's lowest level, whose negated height is the largest.
void EvaToolBoxHorizStockModel::DropTilted(CDropCutterQuery& query, bool gridMode) {
  const CCutterShape& cutter = *query.cutter;
  // The supports belong to one cutter: another cutter prepares them anew.
  if (!supportsPrepared_ || !(supportCutter_.profileTable == cutter.profileTable) ||
      supportCutter_.cornerRadius != cutter.cornerRadius || supportCutter_.flatRadius != cutter.flatRadius)
    PrepareTiltedSupports(cutter);
  if (supports.empty()) return;
  const double nz = normal.z, d = horizontalLength;
  const double along = normal.x * query.x + normal.y * query.y;
  const int count = static_cast<int>(levels.size());
  size_t limit = supports.size();
  for (int step = 0; step < count && limit > 0; ++step) {
    const int k = flipped ? count - 1 - step : step;
    const double plane = flipped ? -levels[static_cast<size_t>(k)] : levels[static_cast<size_t>(k)];
    size_t i = 0;
    for (; i < limit; ++i) {
      const CTiltedSupport& support = supports[i];
      const CVector2d offset =
          support.index == 0 ? cornerSupport : cutter.profileTable[static_cast<size_t>(support.index) - 1];
      // Tip height that puts this support on the plane. With plane 40, along 0, d 0.6, nz 0.8 and
      // offset (13, 1) it is 47.8 / 0.8 - 1 = 58.75.
      const double z = (plane - along + d * offset.x) / nz - offset.y;
      // Supports are sorted by falling lift, so once one fails to rise above the tool the later
      // ones fail too.
      if (!(z > query.z)) break;
      const CVector3d contact(query.x + offset.x * downhill.x, query.y + offset.x * downhill.y, z + offset.y);
      // The dot products with the turned axes bring the contact back into the model's frame, where
      // the level regions lie.
      const CVector2d inModel(axisX.Dot(contact), axisY.Dot(contact));
      if (!ContainsAtLevel(inModel, k, gridMode)) continue;
      if (query.RaiseTo(z, false)) {
        const bool flatBottom = support.index == 0 && d == 0.0 && cutter.kind != CCutterShape::ProfileDefined;
        query.SetContact(contact, normal, support.index, !flatBottom);
      }
    }
    // Lower planes lift each support less and query.z does not fall, so supports from i on are
    // finished for all remaining levels. Those that merely missed the region stay in play.
    limit = i;
  }
}

// Works fibre by fibre: for each plane and support, finds where along the fibre the tip would be
// lifted above zLevel, then keeps the parts whose contact lies inside the level's region.
void EvaToolBoxHorizStockModel::FillWeaveTilted(CWeave& weave) {
  const CCutterShape& cutter = weave.cutter;
  if (!supportsPrepared_ || !(supportCutter_.profileTable == cutter.profileTable) ||
      supportCutter_.cornerRadius != cutter.cornerRadius || supportCutter_.flatRadius != cutter.flatRadius)
    PrepareTiltedSupports(cutter);
  if (supports.empty()) return;
  const double z0 = weave.zLevel, nz = normal.z, d = horizontalLength;
  const int count = static_cast<int>(levels.size());
  std::vector<CInterval> cover;
  for (int f = 0; f < 2; ++f) {
    CWeaveFibreSet& family = weave.families[f];
    const double lo = family.extentLo, hi = family.extentHi;
    for (int i = 0; i < family.count; ++i) {
      const double c = family[i].coordinate;
      const CVector2d p0 = f == 0 ? CVector2d(c, lo) : CVector2d(lo, c);
      const CVector2d p1 = f == 0 ? CVector2d(c, hi) : CVector2d(hi, c);
      const double a0 = normal.x * p0.x + normal.y * p0.y, a1 = normal.x * p1.x + normal.y * p1.y;
      for (int step = 0; step < count; ++step) {
        const int k = flipped ? count - 1 - step : step;
        const double plane = flipped ? -levels[static_cast<size_t>(k)] : levels[static_cast<size_t>(k)];
        bool reached = false;
        for (const CTiltedSupport& support : supports) {
          const CVector2d offset =
              support.index == 0 ? cornerSupport : cutter.profileTable[static_cast<size_t>(support.index) - 1];
          // The tip height changes linearly along a fibre, so its values at the two ends, zs and
          // ze, describe it fully.
          const double zs = (plane - a0 + d * offset.x) / nz - offset.y;
          const double ze = (plane - a1 + d * offset.x) / nz - offset.y;
          // Later supports lift less at both ends, so none of them can reach above the weave here
          // either.
          if (!(z0 < zs) && !(z0 < ze)) break;
          reached = true;
          // The part of the fibre where this support would lift the tip above the weave.
          double t0 = 0.0, t1 = 1.0;
          // Cuts the range at the point where the height passes z0. For zs 2, ze 6 and z0 3 the
          // covered part starts at t0 = 0.25. The divisor is nonzero because exactly one end lies
          // above z0.
          if (!(zs > z0))
            t0 = (z0 - zs) / (ze - zs);
          else if (!(ze > z0))
            t1 = (z0 - zs) / (ze - zs);
          const CVector2d shift = downhill * offset.x;
          const CVector2d a = p0 + (p1 - p0) * t0 + shift, b = p0 + (p1 - p0) * t1 + shift;
          const CVector2d am(axisX.Dot(CVector3d(a.x, a.y, z0)), axisY.Dot(CVector3d(a.x, a.y, z0)));
          const CVector2d bm(axisX.Dot(CVector3d(b.x, b.y, z0)), axisY.Dot(CVector3d(b.x, b.y, z0)));
          LevelCover(cover, am, bm, k);
          for (const CInterval& part : cover) {
            // Maps a part of the clipped range back to the whole fibre. With t0 0.25, t1 1 and the
            // part 0.2 to 0.6, u runs from 0.4 to 0.7, which is 80 to 140 on a fibre from 0 to
            // 200.
            const double u0 = t0 + part.lo * (t1 - t0), u1 = t0 + part.hi * (t1 - t0);
            family[i].AddInterval(CWeaveInterval::Plain(static_cast<float>(lo + u0 * (hi - lo)),
                                                        static_cast<float>(lo + u1 * (hi - lo))));
          }
        }
        // No support reached the weave on this plane, and the remaining planes are lower still.
        if (!reached) break;
      }
    }
  }
}

EvaToolBoxHorizStockModel::EvaToolBoxHorizStockModel(CEntityDatabase* database, const CEntityKey& key, int depth)
    : EvaToolBoxFrags(database, key, depth) {
  zOrder = 1;
}

// Defined here because levelWeave_ needs the full CWeave type for its deletion, while the header
// only declares that class.
EvaToolBoxHorizStockModel::~EvaToolBoxHorizStockModel() = default;

void EvaToolBoxHorizStockModel::WeaveLevels(CHorizStockWeave& weave, bool) {
  // The filling needs the fibre families, which the CHorizStockWeave interface does not offer; any
  // other implementation of it throws.
  auto* target = dynamic_cast<CWeave*>(&weave);
  if (!target) ThrowAtSourceLocation(__FILE__, __LINE__, MessageId::GenericAlgorithmFailure);
  FillWeaveTilted(*target);
}

void EvaToolBoxHorizStockModel::AddLevelsToWeave(CHorizStockWeave& weave, std::span<const CLevelRadius> levels) {
  auto* target = dynamic_cast<CWeave*>(&weave);
  if (!target) ThrowAtSourceLocation(__FILE__, __LINE__, MessageId::GenericAlgorithmFailure);
  // Made on first use and kept, so later requests can reuse its storage.
  if (!levelWeave_) levelWeave_ = std::make_unique<CWeave>();
  UniteLevelCover(*target, *levelWeave_, *this, levels);
}

void EvaToolBoxHorizStockModel::DropOnGrid(CHorizStockDrop& query, bool withVertices) {
  // A query that offers no DropQuery is passed over silently.
  if (CDropCutterQuery* q = query.DropQuery()) DropOnTerraceEdges(*q, withVertices);
}

void EvaToolBoxHorizStockModel::DropOnLevels(CHorizStockDrop& query) {
  if (CDropCutterQuery* q = query.DropQuery()) DropOnTerraces(*q);
}

void DropCutterOnHorizStock(CDropCutterQuery& query, EvaToolBoxHorizStockModel& model, double chordTolerance) {
  // Edges go first: the height they give shortens the following search for terrace tops. Without a
  // grid a traversal of the whole set replaces the cell walk, and without a set just the tops are
  // tried.
  if (model.toolBoxSet && model.toolBoxSet->built) {
    model.DropOnTerraceEdges(query, true);
  } else if (model.toolBoxSet) {
    CHorizStockDropVisitor visitor(query, chordTolerance);
    TraverseToolBoxSet(visitor, model.toolBoxSet, -1, CQuaternion(), true);
  }
  model.DropOnTerraces(query);
}

std::unique_ptr<EvaToolBoxHorizStockModel> CreateHorizStockModel(CEntityDatabase* database, const EntityList& keys,
                                                                 float gridValue, const CQuaternion& rotation) {
  auto model = std::make_unique<EvaToolBoxHorizStockModel>(nullptr, CEntityKey(), 0);
  // The frags must be in place before Setup, which derives the levels from them. BuildBoxes is not
  // called here, so a caller that wants grid queries calls it on the result.
  FillToolBoxFragsFromList(*model, database, keys, CQuaternion());
  std::unique_ptr<EvaToolBoxFrags> rotated;
  if (!rotation.IsIdentity()) {
    rotated = std::make_unique<EvaToolBoxFrags>(nullptr, CEntityKey(), 0);
    FillToolBoxFragsFromList(*rotated, database, keys, rotation);
  }
  model->Setup(gridValue, rotation, std::move(rotated));
  return model;
}
