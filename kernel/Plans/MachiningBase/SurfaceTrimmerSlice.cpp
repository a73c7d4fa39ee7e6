// The surface trimmer's slice of the protected surfaces at a pass level, for the plans that trim level by
// level. A weave at the level holds on its fibres where a cover of the trimming cutters touches the protected
// surfaces. The cover is the plan's tool grown by the larger trimming thickness and by a little more than the
// diagonal of a fibre cell: a cutter that touches at a point makes the cover touch all over the point's cell,
// so a point whose cell has any free stretch of fibre on its sides is clear, and needs no drop. Every other
// point is left to the drop: the slice never changes what the trimming decides, only what it costs.
//
// Levels come from the top down, and the weave keeps what higher levels put in: the cover only reaches farther
// as it goes down, and an element wholly above the cover's sloped underside at the higher level meets its
// cylinder alike at every lower one. A lower level adds only the elements that reach down into that underside.

#include <algorithm>
#include <cmath>
#include <limits>

#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/BoxSets/SurfaceFeeds.h"
#include "Plans/MachiningBase/MachiningBaseTrimmer.h"
#include "Runtime/Ids.h"
#include "Runtime/ProgressScope.h"

namespace {

// The cover's growth beyond a cell's diagonal, for the single precision of the fibres and of the drops.
constexpr double kCoverSlack = 0.02;
// Pass points stored in single precision may lie this far below the level their slice was prepared for.
constexpr double kLevelSlack = 0.001;
// A move whose box spans more cells than this is sampled point by point instead.
constexpr int kMaxMoveCells = 16;

// Hands the weave the protected triangles that reach below a height: those wholly above it are in already.
class SliceFeed : public CWeaveFeedTarget {
public:
  SliceFeed(CWeave& weave, double reach) : weave_(weave), reach_(reach) {
    box_ = weave.box;
    box_.zmin = static_cast<float>(weave.zLevel);
    box_.zmax = std::isfinite(reach) ? static_cast<float>(reach) : std::numeric_limits<float>::max();
  }
  const CBox3f& WeaveBox() const override { return box_; }
  void AddTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c) override {
    if (std::min({a.z, b.z, c.z}) > reach_) return;
    weave_.AddTriangle(a, b, c);
  }

private:
  CWeave& weave_;
  double reach_;
  CBox3f box_;
};

double FibreSpacing(const CWeaveFibreSet& set) {
  return set.count > 1 ? (double(set.spreadHi) - double(set.spreadLo)) / double(set.count - 1) : 0.0;
}

}  // namespace

void SurfaceTrimmer::SetUpSlice(const CCutterShape& toolShape, double holderThickness) {
  sliceUsable = false;
  sliceFilled = false;
  const CWeaveFibreSet& xs = weave.families[0];
  const CWeaveFibreSet& ys = weave.families[1];
  if (xs.count < 2 || ys.count < 2 || toolShape.kind == CCutterShape::Unset) return;
  const double grow = std::sqrt(2.0) * std::max(FibreSpacing(xs), FibreSpacing(ys)) + kCoverSlack;
  const double thickness = std::max(double(surfaceThickness), double(defragmentThickness)) + grow;
  if (!(thickness >= 0.0) || !std::isfinite(thickness)) return;
  sliceCover = CCutterShape::ConstructOffset(toolShape, holderThickness, thickness, 0.0);
  if (sliceCover.profileTable.empty()) return;
  sliceDepth = thickness + kLevelSlack;
  // The cover's underside rises no more above the first table point of its widest radius.
  const auto& table = sliceCover.profileTable;
  std::size_t top = table.size() - 1;
  while (top > 0 && table[top - 1].x == table.back().x) --top;
  sliceTopHeight = table[top].y;

  sliceWeave = CWeave();
  sliceWeave.CopySetup(weave);
  sliceWeave.ClearIntervals();
  sliceWeave.cutter = sliceCover;
  const float reach = static_cast<float>(table.back().x);
  sliceWeave.box = CBox3f();
  sliceWeave.box.count = 6;
  sliceWeave.box.xmin = xs.spreadLo - reach, sliceWeave.box.xmax = xs.spreadHi + reach;
  sliceWeave.box.ymin = ys.spreadLo - reach, sliceWeave.box.ymax = ys.spreadHi + reach;
  sliceWeave.box.zmin = -std::numeric_limits<float>::max(), sliceWeave.box.zmax = std::numeric_limits<float>::max();
  sliceUsable = true;
}

void SurfaceTrimmer::PrepareZLevel(double z, CProgressScope& progress) {
  if (!plan) return;
  // Levels equal in single precision share their slice.
  if (sliceReady && static_cast<float>(z) == static_cast<float>(currentZ)) {
    progress.SetProgress(1.0f);
    return;
  }
  if (sliceUsable && protectedModel) {
    const double level = z - sliceDepth;
    // Going up, what lower levels added would be too much: the weave starts again.
    const bool keep = sliceFilled && level <= sliceWeave.zLevel;
    const double reach = keep ? sliceWeave.zLevel + sliceTopHeight + 0.1 : std::numeric_limits<double>::infinity();
    if (!keep) sliceWeave.ClearIntervals();
    sliceWeave.zLevel = level;
    {
      CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::HackWeaveStage, 1.0f);
      SliceFeed feed(sliceWeave, reach);
      FeedWeaveCollection(feed, *protectedModel, stage);
    }
    sliceFilled = true;
    ++slicesPrepared;
  }
  currentZ = z;
  sliceReady = true;
  progress.SetProgress(1.0f);
}

bool SurfaceTrimmer::SliceCellClear(int column, int row) const {
  const CWeaveFibreSet& xs = sliceWeave.families[0];
  const CWeaveFibreSet& ys = sliceWeave.families[1];
  const float x0 = xs[column].coordinate, x1 = xs[column + 1].coordinate;
  const float y0 = ys[row].coordinate, y1 = ys[row + 1].coordinate;
  return !xs[column].CoversRange(y0, y1) || !xs[column + 1].CoversRange(y0, y1) || !ys[row].CoversRange(x0, x1) ||
         !ys[row + 1].CoversRange(x0, x1);
}

bool SurfaceTrimmer::SliceClearAt(const CVector3d& point) const {
  if (!sliceFilled || !(point.z >= currentZ - kLevelSlack)) return false;
  const CWeaveFibreSet& xs = sliceWeave.families[0];
  const CWeaveFibreSet& ys = sliceWeave.families[1];
  if (!(point.x >= xs.spreadLo && point.x <= xs.spreadHi && point.y >= ys.spreadLo && point.y <= ys.spreadHi))
    return false;
  return SliceCellClear(xs.CellBelow(static_cast<float>(point.x)), ys.CellBelow(static_cast<float>(point.y)));
}

bool SurfaceTrimmer::SliceClearAlong(const FragMove& move) const {
  if (!sliceFilled || !(std::min(move.start.z, move.end.z) >= currentZ - kLevelSlack)) return false;
  // Every cell of the move's box: of a line's end points, of an arc's whole circle.
  double xmin = std::min(move.start.x, move.end.x), xmax = std::max(move.start.x, move.end.x);
  double ymin = std::min(move.start.y, move.end.y), ymax = std::max(move.start.y, move.end.y);
  if (move.planarArc) {
    const double r = std::hypot(move.start.x - move.centre.x, move.start.y - move.centre.y);
    xmin = std::min(xmin, move.centre.x - r), xmax = std::max(xmax, move.centre.x + r);
    ymin = std::min(ymin, move.centre.y - r), ymax = std::max(ymax, move.centre.y + r);
  }
  const CWeaveFibreSet& xs = sliceWeave.families[0];
  const CWeaveFibreSet& ys = sliceWeave.families[1];
  if (!(xmin >= xs.spreadLo && xmax <= xs.spreadHi && ymin >= ys.spreadLo && ymax <= ys.spreadHi)) return false;
  const int c0 = xs.CellBelow(static_cast<float>(xmin)), c1 = xs.CellBelow(static_cast<float>(xmax));
  const int r0 = ys.CellBelow(static_cast<float>(ymin)), r1 = ys.CellBelow(static_cast<float>(ymax));
  if ((c1 - c0 + 1) * (r1 - r0 + 1) > kMaxMoveCells) return false;
  for (int c = c0; c <= c1; ++c)
    for (int r = r0; r <= r1; ++r)
      if (!SliceCellClear(c, r)) return false;
  return true;
}
