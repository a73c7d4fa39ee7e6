#include "Plans/ZLevel/HorizontalFlatRegion.h"

#include <algorithm>
#include <cmath>

#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/AreaOffset/ZLevelScanner.h"
#include "Machining/AreaOffset/ZLevelState.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/Ids.h"

namespace {

constexpr double kMinMoveLength = 0.0003;
constexpr int kBreakMarker = 4;
// The level builders write their loops this far above the weave's level.
constexpr double kBuilderLift = 10.0;

bool IsBreak(CGridVal w) { return GridVal::Marker(w) == kBreakMarker; }

void SetUpLevelBuilder(ToolpathBuilder& builder, const ToolpathBuilderParameters& parameters, double z) {
  builder.Setup(parameters, 0, kMinMoveLength);
  builder.SetConstantZ(z);
}

// The weave takes a flat cutter of the radius and a box tall enough for loops written above its level.
void SetSweepCutter(CWeave& weave, double radius) {
  weave.cutter = CCutterShape(radius, 0.0);
  weave.box.zmax = std::max(weave.box.zmax, static_cast<float>(weave.zLevel + kBuilderLift + 1.0));
}

void SweepBuilderInto(CWeave& weave, ToolpathBuilder& builder) {
  WorkMsArray store;
  std::vector<WorkGridC> polylines;
  builder.ExtractProfiles(store, polylines, true);
  for (const WorkGridC& polyline : polylines) SweepPolylineIntoWeave(weave, store.View(), polyline.View());
  builder.Clear();
}

}  // namespace

void WeaveToEdgeBuilders(CWeave& weave, ToolpathBuilder& tip, ToolpathBuilder* wall,
                         const ToolpathBuilderParameters& parameters, double limit, double z) {
  SetUpLevelBuilder(tip, parameters, z);
  if (wall) SetUpLevelBuilder(*wall, parameters, z);
  WriteWeaveLoops(weave, tip, wall, limit, z);
}

void SweepPolylineIntoWeave(CWeave& weave, const CMsArrayView& store, const CGridCView& polyline) {
  const int n = polyline.count;
  if (n < 2) return;
  const int points = store.Count();
  CGridCCursor cursor(polyline);
  // A word naming a point the store does not have ends the sweep.
  const auto at = [&](CGridVal w, CVector3f& p) {
    const int i = GridVal::Index(w);
    if (i >= points) return false;
    p = store.Get(i);
    return true;
  };
  CVector3f previous;
  if (!at(cursor.GetVertex(0), previous)) return;
  for (int k = 1; k < n; ++k) {
    const CGridVal w = cursor.GetVertex(k);
    CVector3f p;
    if (!at(w, p)) return;
    if (GridVal::IsPlanarArcCentre(w) || GridVal::IsVerticalArcCentre(w)) {
      if (k + 1 >= n) return;
      const CGridVal endWord = cursor.GetVertex(k + 1);
      CVector3f end;
      if (!at(endWord, end)) return;
      if (!IsBreak(endWord)) {
        if (GridVal::IsPlanarArcCentre(w)) {
          weave.OnArc(GridVal::Kind(w) == GridVal::kClockwiseCentre ? 1 : 0, previous, p, end);
        } else {
          const auto wide = [](const CVector3f& v) { return CVector3d(v.x, v.y, v.z); };
          weave.OnArcOtherLayout(GridVal::Kind(w) == GridVal::kVerticalCentreFlagSet ? 1 : 0, wide(previous),
                                 wide(p), wide(end));
        }
      }
      previous = end;
      ++k;
      continue;
    }
    if (!IsBreak(w)) weave.AddSegment(previous, p);
    previous = p;
  }
}

bool HackWeaveAtLevel(CZLevelState& state, const std::vector<HorizontalLevel>& levels,
                      const FlatRegionSettings& settings, ToolpathBuilder (&levelBuilders)[2],
                      const ToolpathBuilderParameters& builderParameters, CProgressScope& progress) {
  ToolpathBuilder &tip = levelBuilders[0], &wall = levelBuilders[1];
  // 1. The entry with the smallest pocket size; the earlier one of equal sizes.
  auto chosen = state.currentLevel == state.levels.end() ? state.levels.begin() : state.currentLevel;
  for (auto it = state.levels.begin(); it != state.levels.end(); ++it)
    if (it->gapMeasure < chosen->gapMeasure) chosen = it;
  state.currentLevel = chosen;
  CZLevel& entry = *chosen;
  const double T = settings.thickness, X = settings.inflexionTolerance;
  const CVector2d& outer = entry.cutter.profileTable.back();

  // 2. The box around the region's free inner stretches.
  entry.SetBoxAroundGaps(static_cast<float>(settings.machWeaveResolution + outer.x));

  // 3. The next level, or none left.
  const double zOld = entry.z;
  ++entry.tag;
  const auto count = static_cast<int32_t>(levels.size());
  if (entry.tag >= count) {
    state.levels.erase(chosen);
    state.currentLevel = state.levels.end();
    return false;
  }
  entry.lastStep = entry.tag == count - 1;
  entry.firstLevel = false;
  const HorizontalLevel level = levels[static_cast<size_t>(entry.tag)];

  // 4.-6. The slice heights, clear of the flat heights near the level.
  const double eA = settings.epsilonAbove, eB = settings.epsilonBelow;
  CZLevelScanner collector(entry.box.xmin, entry.box.xmax, entry.box.ymin, entry.box.ymax,
                           CInterval(level.zLo - eB - X, level.zHi + eA + X), T, settings.avoidanceMargin,
                           settings.slopeLimit, false, true);
  FeedZLevelScanner(collector, *state.surfaces);
  const double zUpper = collector.FindLevel(CInterval(level.zHi + eA, level.zHi + eA + X));
  const double zLower = collector.FindLevel(CInterval(level.zLo - eB - X, level.zLo - eB));

  // 7. The height band the slices look at.
  entry.box.zmin = static_cast<float>(zLower - T - X);
  entry.box.zmax = static_cast<float>(zOld + outer.y - T + X);

  // 8.-10. The upper slice in the entry, the lower one in the working weave.
  {
    CProgressScope slice = CProgressScope::ConstructStage(progress, MessageId::HackWeaveStage, 0.9f);
    entry.SetZLevelAndAddSurfaces(zUpper - T, *state.surfaces, slice);
  }
  state.prevWeave.CopyCoverage(entry);
  CWeave& lower = state.scratchWeave;
  lower.CopyCoverage(entry);
  lower.cutter = entry.cutter;
  {
    CProgressScope slice = CProgressScope::ConstructStage(progress, MessageId::HackWeaveStage, 0.95f);
    lower.SetZLevelAndAddSurfaces(zLower - T, *state.surfaces, slice);
  }

  // 11. Tip and wall runs of the lower slice.
  WeaveToEdgeBuilders(lower, tip, &wall, builderParameters, zUpper - zLower,
                      lower.zLevel + kBuilderLift);

  // 12. Walls: the free part grown away from them.
  bool inverted = false;
  const double W = settings.wallEdgeOffsetOut;
  if (W != 0.0) {
    lower.Invert(false);
    inverted = true;
    SetSweepCutter(lower, W);
    SweepBuilderInto(lower, wall);
  }
  // 13. Tips: swept into the blocked part to grow the flat across them, into the free part to pull it back.
  const double Q = settings.tipEdgeOffsetIn;
  if (Q != 0.0) {
    if (inverted == (Q > 0.0)) {
      lower.Invert(false);
      inverted = !inverted;
    }
    SetSweepCutter(lower, std::fabs(Q));
    SweepBuilderInto(lower, tip);
  }
  // 14.-15. The free part of the lower slice blocks the entry: what stays free is the flat.
  if (!inverted) lower.Invert(false);
  entry.UniteWith(lower);

  // 16.-17.
  entry.z = zUpper;
  entry.zCopy = level.zHi;
  CLogFilePtr(LogSeverity::Information)
      .AppendText(u"non-adaptive Stepdown ")
      .AppendDouble(zOld - zUpper)
      .AppendText(u" to ")
      .AppendDouble(zUpper);

  // 18. The flat's pockets.
  {
    CProgressScope extract = CProgressScope::ConstructStage(progress, MessageId::ExtractSinglePocketStage, 1.0f);
    std::vector<ToolBoxSet*> sets;
    for (const auto& holder : state.shaftSets) sets.push_back(holder.get());
    entry.BuildLoopGroups(settings.resolveAmbiguous ? state.surfaces : nullptr,
                          settings.resolveAmbiguous && state.stockShaftMode ? &sets : nullptr, false, extract);
  }
  return true;
}
