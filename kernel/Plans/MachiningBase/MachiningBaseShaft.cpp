#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "Database/EntityTypeTable.h"
#include "Database/TessBoundaryCollection.h"
#include "Geometry/Curves/Arc2d.h"
#include "Machining/CutterQueries/DropCutter.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"
#include "Plans/MachiningBase/MachiningPlanTypes.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/MachineThreads.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/StopPoll.h"
#include "Runtime/SystemQueries.h"
#include "Runtime/ThreadParts.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace types = machining_plan_types;

namespace {
// Single-precision constants of the grid: 0.3 of the tolerance per chord, cells 1 / 1.4 of it wide.
constexpr double kChordFactor = 0.30000001192092896;
constexpr double kCellFactor = 0.7142857264499277;
// Shaft positions measured on the plan's thread first; the positions up to kSeedPositions go in kSeedRuns runs,
// which narrow the profile the rest start from, and the rest in kPositionRuns runs.
constexpr std::size_t kFirstPositions = 1;
constexpr std::size_t kSeedPositions = 64;
constexpr std::size_t kSeedRuns = 8;
constexpr std::size_t kPositionRuns = 32;

std::int32_t Clip(std::int32_t i, std::int32_t n) { return std::clamp<std::int32_t>(i, 0, n - 1); }

// The parameters of a-b inside [lo, hi] along one coordinate, within [0, 1].
void ParameterSpan(double a, double b, double lo, double hi, double& t0, double& t1) {
  if (a == b) {
    t0 = 0.0, t1 = 1.0;
    return;
  }
  double u = (lo - a) / (b - a), v = (hi - a) / (b - a);
  if (u > v) std::swap(u, v);
  t0 = std::clamp(u, 0.0, 1.0);
  t1 = std::clamp(v, 0.0, 1.0);
}

CVector3f ToFloat(const CVector3d& p) {
  return CVector3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

// Beyond the widest radius, so that a rounding of the compared distances cannot matter.
constexpr double kReachSlack = 1.0;

// The columns and rows of the shaft grid within `window`, grown by a cell and a half: every cell that meets
// the window has all its neighbours held, so the order of the profile's measurements (by the neighbours'
// heights) is that of the whole grid.
void HoldWindow(ShaftGrid& shaft, const CGridWindow& window) {
  const double grow = 1.5 * double(shaft.grid.width);
  shaft.columns = shaft.grid.ColumnsOfInterval(window.xLo - grow, window.xHi + grow);
  shaft.rows = shaft.grid.RowsOfInterval(window.yLo - grow, window.yHi + grow);
  if (shaft.columns.IsEmpty() || shaft.rows.IsEmpty()) shaft.columns = shaft.rows = CCellRange{};
}

void HoldWholeGrid(ShaftGrid& shaft) {
  shaft.columns = {0, shaft.grid.columns};
  shaft.rows = {0, shaft.grid.rows};
}

// Charges the budget the window's tile index, ending the plan where even that does not fit, and lets the passes
// lay out as many tiles as the rest holds: the tiles are charged as they are laid out, not every cell up front.
void ChargeHeldWindow(ShaftGrid& shaft) {
  const std::uint64_t budget = GetMemoryBudget();
  const std::uint64_t index = ShaftGrid::IndexBytes(shaft.columns.count, shaft.rows.count);
  if (budget < index) AbortPlan(MessageId::TaskHasBeenTerminatedDue);
  shaft.tileLimit = static_cast<std::size_t>(
      std::min<std::uint64_t>((budget - index) / ShaftGrid::kTileBytes, std::numeric_limits<std::size_t>::max()));
}

// The set's areas' boxes grown by the profile's widest radius, added to `window`; false as for
// ShaftReachWindow.
bool AddAreasReach(const EvaBoxSet& set, const ShaftProfileDropper& dropper, CGridWindow& window) {
  if (dropper.maxShaftRadius == ShaftProfileDropper::kNoMaximum) return false;
  // Every slice's radius lies between the two clamps, so no accepted box is farther than the larger one.
  const double reach = std::max(dropper.maxShaftRadius, dropper.MinShaftRadius()) + kReachSlack;
  // Only areas are measured; an area of empty box would be accepted wherever the tool stands.
  CGridWindow areas;
  if (!(reach < std::numeric_limits<double>::infinity()) || !AreasWindow(set, reach, areas)) return false;
  window.xLo = std::min(window.xLo, areas.xLo);
  window.xHi = std::max(window.xHi, areas.xHi);
  window.yLo = std::min(window.yLo, areas.yLo);
  window.yHi = std::max(window.yHi, areas.yHi);
  return true;
}

constexpr double kHuge = std::numeric_limits<double>::max();

}  // namespace

bool ShaftReachWindow(const EvaBoxSet& set, const ShaftProfileDropper& dropper, CGridWindow& window) {
  if (!set.Built()) return false;
  const BoxSetGrid& grid = set.Grid();
  window = {grid.xLo, grid.xHi, grid.yLo, grid.yHi};
  return AddAreasReach(set, dropper, window);
}

void EvaMachiningBasePlan::SetUpShaftGrid(bool linking) {
  const double tolerance = ReadReal(ParameterId::ShaftProfileTolerance);
  // The dropper took its values leniently; with a shaft profile they are needed.
  ReadReal(ParameterId::ToolThicknessXY), ReadReal(ParameterId::ShaftProfileMaxShaftRadius),
      ReadReal(ParameterId::ShaftProfileSliceHeight), ReadReal(ParameterId::ShaftProfileMinShaftRadius);
  shaftGrid.chordTolerance = tolerance * kChordFactor;

  float extension = 0.0f;
  if (HasParameter(ParameterId::PassesExtension)) {
    extension = static_cast<float>(ReadReal(ParameterId::PassesExtension));
  } else if (linking) {
    const double lead =
        std::max(ReadReal(ParameterId::LinkVerticalLeadInRadius), ReadReal(ParameterId::LinkVerticalLeadOutRadius));
    if (Plan().GetStoredType() == types::CoreRoughingLinking)
      extension = static_cast<float>(ReadReal(ParameterId::CoreRoughingExtensionOffset) + lead);
    else
      extension = static_cast<float>(2.0 * std::max(ReadReal(ParameterId::HorizontalLeadOutRadius),
                                                    ReadReal(ParameterId::HorizontalLeadInRadius)) +
                                     lead);
  }
  const CBox3f& modelBox = model->AreaBox();
  const float zRange[2] = {modelBox.zmin - 1.0f, modelBox.zmax + 1.0f};
  extension += 1.0f;
  const CBox3f& boundaryBox = boundaryEvaluator->box;
  const float xRange[2] = {boundaryBox.xmin - extension, boundaryBox.xmax + extension};
  const float yRange[2] = {boundaryBox.ymin - extension, boundaryBox.ymax + extension};
  const float cell = static_cast<float>(tolerance * kCellFactor);
  shaftGrid.grid.Init(xRange, yRange, cell, zRange, false);

  // The cells are held once the passes are marked, when the box set they are measured against is built. Up
  // front, a job whose window around the model's areas could not even hold its tile index is refused.
  CGridWindow window{kHuge, -kHuge, kHuge, -kHuge};
  if (shaftDropper && AddAreasReach(*model, *shaftDropper, window)) HoldWindow(shaftGrid, window);
  else HoldWholeGrid(shaftGrid);
  ChargeHeldWindow(shaftGrid);
  shaftGrid.held = false;
}

void EvaMachiningBasePlan::HoldShaftGridCells() {
  if (shaftGrid.held) return;
  CGridWindow window;
  if (shaftDropper && ShaftReachWindow(*model, *shaftDropper, window)) HoldWindow(shaftGrid, window);
  else HoldWholeGrid(shaftGrid);
  ChargeHeldWindow(shaftGrid);
  shaftGrid.Hold();
}

void ShaftGridMarker::AddSegment(CVector3f a, CVector3f b) {
  const auto lower = [](const CVector3f& p, const CVector3f& q) {
    if (p.z != q.z) return p.z < q.z;
    if (p.y != q.y) return p.y < q.y;
    return p.x < q.x;
  };
  if (lower(b, a)) std::swap(a, b);
  const BoxSetGrid& grid = settings_->grid;
  if (grid.columns <= 0 || grid.rows <= 0 || !marked_->held) return;
  const CCellRange& columns = marked_->columns;
  const CCellRange& rows = marked_->rows;
  const double xr[2] = {grid.xLo, grid.xHi}, yr[2] = {grid.yLo, grid.yHi};
  const std::int32_t ca = Clip(FindGridCell(grid.xBounds.data(), xr, grid.columns, a.x), grid.columns);
  const std::int32_t cb = Clip(FindGridCell(grid.xBounds.data(), xr, grid.columns, b.x), grid.columns);
  const bool samePlan = a.x == b.x && a.y == b.y;
  // The cells the segment crosses, of those held.
  const std::int32_t cLast = std::min(std::max(ca, cb), columns.first + columns.count - 1);
  for (std::int32_t c = std::max(std::min(ca, cb), columns.first); c <= cLast; ++c) {
    double t0, t1;
    ParameterSpan(a.x, b.x, grid.xBounds[static_cast<std::size_t>(c)], grid.xBounds[static_cast<std::size_t>(c) + 1],
                  t0, t1);
    const double y0 = a.y + t0 * (double(b.y) - a.y), y1 = a.y + t1 * (double(b.y) - a.y);
    const std::int32_t r0 = Clip(FindGridCell(grid.yBounds.data(), yr, grid.rows, y0), grid.rows);
    const std::int32_t r1 = Clip(FindGridCell(grid.yBounds.data(), yr, grid.rows, y1), grid.rows);
    const std::int32_t rLast = std::min(std::max(r0, r1), rows.first + rows.count - 1);
    for (std::int32_t r = std::max(std::min(r0, r1), rows.first); r <= rLast; ++r) {
      double u0, u1;
      ParameterSpan(a.y, b.y, grid.yBounds[static_cast<std::size_t>(r)], grid.yBounds[static_cast<std::size_t>(r) + 1],
                    u0, u1);
      const double t = std::max(t0, u0);
      const float z = a.z == b.z ? a.z : static_cast<float>(a.z + t * (double(b.z) - a.z));
      const float x = samePlan ? a.x : static_cast<float>(a.x + t * (double(b.x) - a.x));
      const float y = samePlan ? a.y : static_cast<float>(a.y + t * (double(b.y) - a.y));
      const ShaftGridCell& kept = marked_->Cell(c, r);
      if (kept.marked && kept.z <= z) continue;
      if (!marked_->CanMark(c, r)) AbortPlan(MessageId::TaskHasBeenTerminatedDue);
      marked_->MarkedCell(c, r) = ShaftGridCell{true, x, y, z};
    }
  }
}

void MarkPassInShaftGrid(ToolpathMoveIterator& moves, ShaftGridMarker& marker, const CQuaternion& rotation,
                         double zOffset) {
  const auto place = [&](CVector3d p) {
    if (!rotation.IsIdentity()) p = rotation.Rotate(p);
    if (zOffset != 0.0) p.z += zOffset;
    return ToFloat(p);
  };
  const double tolerance = marker.ChordTolerance();
  do {
    const FragMove& m = moves.move;
    if (!m.valid) continue;
    if (m.planarArc) {
      // Circular and helical arcs alike: chords along the plan arc, the height rising evenly.
      const CArc2d arc(CVector2d(m.start.x, m.start.y), CVector2d(m.centre.x, m.centre.y),
                       CVector2d(m.end.x, m.end.y), m.clockwise);
      const int n = std::max(1, arc.SegmentCount(tolerance));
      CVector3d previous = m.start;
      for (int i = 1; i <= n; ++i) {
        const double f = double(i) / n;
        const CVector2d q = i == n ? CVector2d(m.end.x, m.end.y) : arc.PointAtFraction(f);
        const CVector3d next(q.x, q.y, i == n ? m.end.z : m.start.z + f * (m.end.z - m.start.z));
        marker.AddSegment(place(previous), place(next));
        previous = next;
      }
    } else if (m.verticalArc) {
      // A vertical arc turns about its centre in the plane of its ends: chords by the angle between them.
      const CVector3d u = m.start - m.centre, w = m.end - m.centre;
      const double r = std::sqrt(u.Dot(u));
      const double sweep = std::acos(std::clamp(u.Dot(w) / std::max(r * std::sqrt(w.Dot(w)), 1e-300), -1.0, 1.0));
      const int n = std::max(1, ArcSegmentCount(r, sweep, tolerance));
      CVector3d previous = m.start;
      for (int i = 1; i <= n; ++i) {
        const double f = double(i) / n;
        CVector3d next = m.end;
        if (i < n && std::sin(sweep) != 0.0) {
          const double s0 = std::sin((1.0 - f) * sweep) / std::sin(sweep), s1 = std::sin(f * sweep) / std::sin(sweep);
          next = m.centre + u * s0 + w * s1;
        }
        marker.AddSegment(place(previous), place(next));
        previous = next;
      }
    } else {
      marker.AddSegment(place(m.start), place(m.end));
    }
  } while (moves.Next());
}

void EvaMachiningBasePlan::ComputeShaftProfile(CProgressScope& progress) {
  model->ComputeSkipSpans(10.0f);
  const BoxSetGrid& grid = shaftGrid.grid;
  struct Order {
    float key;
    std::int64_t cell;
  };
  std::vector<Order> order;
  // Without a marked pass no cell is held. Cells are named by their place in the whole grid, so that ties
  // fall in the whole grid's order.
  const CCellRange columns = shaftGrid.held ? shaftGrid.columns : CCellRange{};
  const CCellRange rows = shaftGrid.held ? shaftGrid.rows : CCellRange{};
  const std::int32_t cLast = columns.first + columns.count - 1, rLast = rows.first + rows.count - 1;
  if (shaftGrid.held)
    shaftGrid.ForEachMarked([&](std::int32_t i, std::int32_t j, const ShaftGridCell& cell) {
      if (order.size() % 4096 == 0) PollStop();
      float highest = cell.z;
      for (std::int32_t r = std::max(j - 1, rows.first); r <= std::min(j + 1, rLast); ++r)
        for (std::int32_t c = std::max(i - 1, columns.first); c <= std::min(i + 1, cLast); ++c) {
          const ShaftGridCell& near = shaftGrid.Cell(c, r);
          if (near.marked) highest = std::max(highest, near.z);
        }
      order.push_back({cell.z - highest, grid.CellOf(i, j)});
    });
  // Cells far below a neighbour first: they narrow the profile most.
  std::sort(order.begin(), order.end(),
            [](const Order& a, const Order& b) { return a.key != b.key ? a.key < b.key : a.cell < b.cell; });
  const auto tip = [&](std::size_t n) {
    const ShaftGridCell& cell = shaftGrid.Cell(static_cast<std::int32_t>(order[n].cell % grid.columns),
                                               static_cast<std::int32_t>(order[n].cell / grid.columns));
    return CVector3f(cell.x, cell.y, cell.z);
  };
  const auto report = [&](std::size_t done) {
    progress.SetProgress(static_cast<float>(double(done) / double(order.size())));
  };
  // The first position, which narrows the profile most, is measured on this thread; the next ones go in a few
  // runs and the rest in more, each run from the profile so far with its own marks, and the runs' profiles are
  // joined slice by slice before the next stage. The runs do not depend on the thread count, so neither does the
  // profile.
  const bool runs = order.size() > kSeedPositions + kPositionRuns && ShaftWalksMayShare(*model);
  const std::size_t first = runs ? kFirstPositions : order.size();
  for (std::size_t n = 0; n < first; ++n) {
    shaftDropper->SetPosition(tip(n));
    MeasureShaftProfile(*shaftDropper, *model);
    report(n + 1);
  }
  if (!runs) return WriteShaftProfile();
  const int parts = static_cast<int>(std::min<std::size_t>(kPositionRuns, static_cast<std::size_t>(MachineThreads())));
  std::vector<std::optional<CDropVisitStamps>> stamps(static_cast<std::size_t>(parts));
  std::atomic<std::size_t> done{first};
  // Positions [begin, end) in `runCount` runs, run r taking every runCount-th from begin + r.
  const auto measureInRuns = [&](std::size_t begin, std::size_t end, std::size_t runCount) {
    std::vector<ShaftProfileDropper> profiles(runCount, *shaftDropper);
    std::atomic<std::size_t> nextRun{0};
    RunInParts(std::min(parts, static_cast<int>(runCount)), [&](int part) {
      // This thread keeps using the set's own marks, which no other part touches; the others have their own.
      std::optional<CDropVisitStamps>& own = stamps[static_cast<std::size_t>(part)];
      if (part != 0 && !own) own.emplace(*model);
      for (std::size_t run; (run = nextRun.fetch_add(1)) < runCount;) {
        for (std::size_t n = begin + run; n < end; n += runCount) {
          // Only the caller's part reports, so the others look at the stop themselves.
          PollStop();
          profiles[run].SetPosition(tip(n));
          if (own) MeasureShaftProfile(profiles[run], std::as_const(*model), *own);
          else MeasureShaftProfile(profiles[run], *model);
          const std::size_t now = done.fetch_add(1) + 1;
          if (part == 0) report(now);
        }
      }
    });
    for (const ShaftProfileDropper& profile : profiles) shaftDropper->NarrowTo(profile);
  };
  measureInRuns(first, kSeedPositions, kSeedRuns);
  measureInRuns(kSeedPositions, order.size(), kPositionRuns);
  report(order.size());
  WriteShaftProfile();
}

void EvaMachiningBasePlan::WriteShaftProfile() {
  RealList profile;
  profile.Append(2.0 * ReadReal(ParameterId::ToolShaftRadius));
  profile.Append(0.0);
  const bool linking = GetEntityTypeRole(Plan().GetStoredType()) == EntityRole::LinkingPlan;
  const double widening =
      linking ? ReadReal(ParameterId::ToolThicknessZ) - ReadReal(ParameterId::LinkerToolThickness) : 0.0;
  const double body = ReadReal(ParameterId::ToolBodyLength);
  const double clearance =
      2.0 * (ReadReal(ParameterId::ToolHolderThickness) + ReadReal(ParameterId::ShaftProfileTolerance));
  for (const CVector2d& point : shaftDropper->shaft.profileTable) {
    const double d = point.y - body;
    if (d <= 0.0) continue;
    const double w = std::max(2.0 * point.x - clearance, 2.0 * point.x + widening);
    std::vector<double>& values = profile.MutableElements();
    if (values.size() == 2 && w > values[0]) values[0] = w;
    profile.Append(w);
    profile.Append(d);
  }
  const CEntityKey output = Plan().GetOutputKeyAt(0);
  if (output.IsNull()) return;
  CEntityHolderW<CTessBoundaryCollection> collection(GetDatabase(), output, true);
  collection->toolData.SetShaftProfile(profile);
}
