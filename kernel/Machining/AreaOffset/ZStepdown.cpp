// Stepping a Z level down: the nominal step with even last steps, moved off flats by the Z-level scanner, made as
// large as the surfaces allow by bisection on the region's deviation, and kept clear of the stock left by the
// levels cut so far; then the level's loops grouped into pockets.

#include <algorithm>
#include <cmath>
#include <limits>

#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/Weave/HorizStockModelToolBox.h"
#include "Machining/CutterQueries/ToolBoxFragSets.h"
#include "Machining/AreaOffset/ZLevelScanner.h"
#include "Machining/AreaOffset/ZLevelState.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/Ids.h"

namespace {

constexpr int kDetailInformation = LogSeverity::DiagnosticFlag | LogSeverity::Information;
constexpr int32_t kMillToolpath = 5076;

// The flag is needed because the range starts out inverted; until found is set its bounds mean
// nothing.
void Widen(CFloatRange& range, bool& found, float lo, float hi) {
  range.lo = std::min(range.lo, lo);
  range.hi = std::max(range.hi, hi);
  found = true;
}

void SetZRange(CBox3f& box, float lo, float hi) {
  box.zmin = lo;
  box.zmax = hi;
}

}  // namespace

// ---- inner gaps and the level box ----

void CWeaveFibreSet::GapExtents(CFloatRange& along, bool& foundAlong, CFloatRange& across, bool& foundAcross) const {
  // A gap needs an interval on both sides, so fibres with fewer than two are skipped. The range
  // runs from the end of the first interval to the start of the last: intervals 0..2, 5..6 and
  // 9..12 give 2..9, which spans the middle one too.
  for (int i = 0; i < count; ++i) {
    const CWeaveFibre& fibre = (*this)[i];
    if (fibre.intervals.size() < 2) continue;
    Widen(along, foundAlong, fibre.intervals.front().hi, fibre.intervals.back().lo);
    Widen(across, foundAcross, fibre.coordinate, fibre.coordinate);
  }
}

// Each family yields its gaps along one axis and its fibre coordinates along the other, so the
// second call swaps the arguments. Without any inner gap the box stays as it was. The z values set
// here are overwritten by StepDownLevel once the new height is known.
void CWeave::SetBoxAroundGaps(float margin) {
  CFloatRange x{kEmptyRangeLoF, kEmptyRangeHiF}, y{kEmptyRangeLoF, kEmptyRangeHiF};
  bool foundX = false, foundY = false;
  families[1].GapExtents(x, foundX, y, foundY);
  families[0].GapExtents(y, foundY, x, foundX);
  if (!foundX || !foundY) return;
  box.count = 6;
  box.xmin = x.lo - margin;
  box.xmax = x.hi + margin;
  box.ymin = y.lo - margin;
  box.ymax = y.hi + margin;
  SetZRange(box, 10000.0f, 10000.0f);
}

// ---- levels ----

CZLevel::CZLevel(const CWeave& weave, double thickness_) : CWeave(weave), thickness(thickness_) {
  // The weave itself runs thickness below the level's z. StepDownLevel keeps the same kind of
  // offset when it fills at c - T and then stores c.
  z = zLevel + thickness;
  zCopy = z;
}

void CZLevel::BuildLoopGroups(EvaBoxSet* surfaces, std::vector<ToolBoxSet*>* toolSets, bool pairNext,
                              CProgressScope&) {
  nodes.clear();
  ambiguous.clear();
  bridges.clear();
  groups.clear();
  // Cells that the graph leaves ambiguous are listed and must be resolved before CollectLoops,
  // which follows the finished links.
  BuildCrossingGraph(nodes, ambiguous, surfaces == nullptr && !pairNext);
  std::vector<CWeaveLinkPair> unused;
  const std::span<ToolBoxSet* const> sets = toolSets ? std::span<ToolBoxSet* const>(*toolSets)
                                                     : std::span<ToolBoxSet* const>();
  // Without surfaces the link pairs go to a throwaway vector, so bridges stays empty.
  for (const int32_t entry : ambiguous) ResolveCell(nodes, entry, surfaces ? bridges : unused, surfaces, sets, pairNext);
  ambiguous.clear();
  CollectLoops(groups, nodes);
  const size_t n = groups.size();
  pocketResults.resize(n);
  pocketEmpty.assign(n, false);
  anyPocketFailed = false;
  pocketFailed.assign(n, false);
}

// ---- the planner ----

void CZLevelState::SetStepdownTolerances(double inflexionToleranceParameter, double avoidance, double bottom,
                                         bool horizontalAreaPasses) {
  inflexionTolerance = std::min(0.01 * parameters.Stepdown, inflexionToleranceParameter);
  if (horizontalAreaPasses) inflexionTolerance *= 0.01;
  scannerMargin = std::min(0.5 * inflexionTolerance, avoidance);
  bottomTolerance = std::min(0.5 * inflexionTolerance, bottom);
  inflexionOn = inflexionTolerance != 0.0;
}

// Chooses one level, steps it down, regroups its loops and returns the weighted sum of all levels'
// fractions. Throws if there are no levels.
float CZLevelState::PlanStepdowns(CProgressScope& progress) {
  if (levels.empty()) ThrowAtSourceLocation(kZLevelSourceFile, kZLevelStepdownLine, MessageId::GenericAlgorithmFailure);
  if (currentLevel == levels.end()) currentLevel = levels.begin();
  float sum = 0.0f;
  for (auto it = levels.begin(); it != levels.end(); ++it) {
    // With stock shafts the highest level goes next, and a tie moves on to the later one.
    // Otherwise the smallest gapMeasure wins, and a tie keeps the current level.
    if (stockShaftMode) {
      if (!(it->z < currentLevel->z)) currentLevel = it;
    } else if (it->gapMeasure < currentLevel->gapMeasure) {
      currentLevel = it;
    }
    sum += it->fraction * it->weight;
  }
  CZLevel& level = *currentLevel;
  // Takes the chosen level's old share out so that its new one can be added at the end. With
  // shares 0.3 and 0.5 * 0.4 = 0.2, stepping the second level to fraction 0.25 returns 0.3 + 0.1 =
  // 0.4.
  const float rest = sum - level.fraction * level.weight;

  if (stockShaftMode) {
    // Adds shaft sets at steps below shaftLevel, which AddStockShaftSet lowers on success. From 10
    // with step 3 and level.z 2 this gives 7 and 4, stops at 1, and the call after the loop adds
    // 2. A failed call leaves shaftLevel unchanged, so the loop must break or it would try the
    // same height again.
    for (;;) {
      const double lim = shaftLevel - parameters.AreaClearStockZStepdown;
      if (lim < level.z) break;
      CProgressScope put = CProgressScope::ConstructStage(progress, MessageId::HackWeaveStage, 0.2f);
      if (!AddStockShaftSet(lim, put)) break;
    }
    if (level.z < shaftLevel) {
      CProgressScope put = CProgressScope::ConstructStage(progress, MessageId::HackWeaveStage, 0.2f);
      AddStockShaftSet(level.z, put);
    }
  }
  {
    CProgressScope step = CProgressScope::ConstructStage(progress, MessageId::HackWeaveStage, 0.8f);
    StepDownLevel(step);
  }
  const double lo = parameters.PosZLo, hi = parameters.PosZHi;
  // Avoids a division by zero when both heights agree; the fraction is then 0. Otherwise it falls
  // from 1 at PosZHi to 0 at PosZLo, and the clamp holds it in that range.
  const double span = hi - lo == 0.0 ? 1.0 : hi - lo;
  level.fraction = static_cast<float>((std::clamp(level.z, std::min(lo, hi), std::max(lo, hi)) - lo) / span);
  {
    CProgressScope extract = CProgressScope::ConstructStage(progress, MessageId::ExtractSinglePocketStage, 1.0f);
    // Borrowed pointers; shaftSets keeps ownership and must not change while the groups are built.
    std::vector<ToolBoxSet*> sets;
    for (const auto& holder : shaftSets) sets.push_back(holder.get());
    level.BuildLoopGroups(resolveAmbiguous ? surfaces : nullptr, resolveAmbiguous && stockShaftMode ? &sets : nullptr,
                          false, extract);
  }
  return rest + level.fraction * level.weight;
}

// Order matters here: the XY box is needed by the scanner, the scanner settles the height c, and c
// fixes the z band before any surface is added to the weave.
void CZLevelState::StepDownLevel(CProgressScope& progress) {
  CZLevel& L = *currentLevel;
  const CZLevelParameters& p = parameters;
  const double T = p.ToolThicknessZ, t = inflexionTolerance;
  // Written as a negation so that NaN is refused too; the step count below divides by this value.
  if (!(p.Stepdown > 0.0) || !std::isfinite(p.Stepdown))
    ThrowAtSourceLocation(kZLevelSourceFile, kZLevelStepdownLine, MessageId::GenericAlgorithmFailure);

  // 1. The XY box around the level's inner gaps.
  const CVector2d& outer = L.cutter.profileTable.back();
  L.SetBoxAroundGaps(static_cast<float>(p.MachWeaveResolution + outer.x));

  // 2. The nominal next height.
  const double z0 = L.z;
  double next = z0;
  // The first level is placed at PosZHi itself instead of a step below its start. If the range has
  // no height, it is also the last.
  if (L.firstLevel) {
    next = p.PosZHi;
    L.firstLevel = false;
    L.lastStep = p.PosZHi == p.PosZLo;
  } else {
    // Subtracting t keeps a rounding error just above a whole number from adding a step.
    const double steps = std::ceil((z0 - p.PosZLo) / p.Stepdown - t);
    // Far above the bottom the count only decides that the step is the nominal one.
    const int32_t n = steps > 1e9 ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(std::max(steps, -1e9));
    // Full steps are used while more than StepDownEvenLastSteps remain. From 10 to 0 with step 3
    // and an even count of 2, the heights are 7, 4, 2, 0: at 4 the count is 2, so the rest is
    // halved. A count of 1 is excluded so that the final step lands on PosZLo even when the even
    // count is 0.
    if (n > p.StepDownEvenLastSteps && n != 1) {
      next = z0 - p.Stepdown;
      L.lastStep = false;
    } else if (!(z0 > p.PosZLo)) {
      next = z0;  // at (or below) the bottom: no movement
      L.lastStep = false;
    } else if (n <= 1) {
      // Within one step of the bottom, also within the tolerance above it where the count comes out 0.
      next = p.PosZLo;
      L.lastStep = true;
    } else {
      // Moves down by 1/n of what is left; the count is worked out afresh on the next call.
      next = z0 * (1.0 - 1.0 / n) + p.PosZLo * (1.0 / n);
      L.lastStep = false;
    }
  }

  // 3, 4. Off flats and shallow slopes.
  CZLevelScanner scanner(L.box.xmin, L.box.xmax, L.box.ymin, L.box.ymax, CInterval(next, z0), T, scannerMargin,
                         p.StepDownInflexionGradient, false, true);
  double c = next;
  if (inflexionOn) {
    FeedZLevelScanner(scanner, *surfaces);
    const double cp = L.lastStep ? bottomTolerance : t;
    // The search window reaches cp above the nominal height but must stay clear of z0. With z0 10,
    // next 9.985 and cp 0.01, the end 9.995 is too close, so the midpoint 9.9925 is used. If there
    // is no movement the window shrinks to a single height.
    double B = next + cp;
    if (B > z0 - cp) B = next == z0 ? next : (next + z0) / 2.0;
    c = scanner.FindLevel(CInterval(next, B));
  }

  // 5. The height band of the step, the tool and its holder.
  SetZRange(L.box, static_cast<float>(c - T - t),
            static_cast<float>(z0 + outer.y + p.ToolHolderThickness - std::min(T, 0.0) + t));

  // 6 - 8. The adaptive step.
  if (p.AdaptiveStepdown && !L.results.empty() && z0 - c > p.AdaptiveStepDownMin + t) {
    const float e = static_cast<float>(p.AdaptiveStepDownBetweenDistanceOffset);
    const double limit = p.AdaptiveStepDownDiff;
    const auto fill = [&](CWeave& weave, double height) {
      CProgressScope none = CProgressScope::ConstructStage(progress, MessageId::HackWeaveStage, 0.0f);
      weave.SetZLevelAndAddSurfaces(height - T, *surfaces, none);
    };
    // Looks for a level at most t above lo and no further than halfway to hi, so the result cannot
    // pass hi. With inflexionOn unset the height is taken as it is.
    const auto findLevel = [&](double lo, double hi) {
      if (!inflexionOn) return lo;
      const double X = lo == hi ? lo : (lo + hi) / 2.0;
      return scanner.FindLevel(CInterval(lo, std::min(X, lo + t)));
    };
    // Must come before the fill: prevWeave keeps the coverage at the old height, against which the
    // full step is measured.
    prevWeave.CopyCoverage(L);
    fill(L, c);
    L.z = L.zCopy = c;
    const float d = prevWeave.Deviation(L, e);
    if (d <= limit) {
      CLogFilePtr(kDetailInformation).AppendText(u"Normal Stepin: ").AppendFloat(d).AppendText(u" to z=").AppendDouble(L.z);
    } else {
      // The full step deviates too much, so prevWeave is taken down to the smallest permitted step
      // and becomes the new reference. If the full step is within the limit of that, L stays at c.
      const double a = findLevel(z0 - p.AdaptiveStepDownMin, z0);
      fill(prevWeave, a);
      const float d2 = prevWeave.Deviation(L, e);
      if (!(d2 <= limit)) {
        // Bisects between the full step, known to be too deep, and the smallest step. From c 7 and
        // a 9.5 the first trial is near 8.25; if refused, the next is near 8.875. L changes only
        // when a trial is accepted, and the search ends once the bracket is no wider than
        // AdaptiveStepDownPrecision.
        double lo = c, hi = a;
        bool first = true, accepted = false;
        while (hi - lo > p.AdaptiveStepDownPrecision) {
          const double mid = findLevel((lo + hi) / 2.0, hi);
          // Each trial has to start from coverage at hi. Before the first success that is
          // prevWeave; after a refusal it is L, since scratchWeave was filled too deep; after a
          // success scratchWeave already holds it.
          if (first)
            scratchWeave.CopyCoverage(prevWeave);
          else if (!accepted)
            scratchWeave.CopyCoverage(L);
          fill(scratchWeave, mid);
          const float dm = prevWeave.Deviation(scratchWeave, e);
          if (dm < limit) {
            L.CopyCoverage(scratchWeave);
            L.z = L.zCopy = mid;
            hi = mid;
            first = false;
            accepted = true;
            // The level now ends above c, so it can no longer count as having reached the bottom.
            L.lastStep = false;
          } else {
            lo = mid;
            accepted = false;
          }
        }
        // No trial passed, or the bracket was too narrow for one, so the smallest step is taken;
        // hi is still a and prevWeave holds its coverage.
        if (first) {
          L.CopyCoverage(prevWeave);
          L.z = L.zCopy = hi;
          L.lastStep = false;
        }
      }
    }
  } else {
    // 9. The fixed step.
    {
      CProgressScope fixed = CProgressScope::ConstructStage(progress, MessageId::HackWeaveStage, 1.0f);
      L.SetZLevelAndAddSurfaces(c - T, *surfaces, fixed);
    }
    L.z = L.zCopy = c;
    CLogFilePtr(kDetailInformation).AppendText(u"non-adaptive Stepdown ").AppendDouble(z0 - c).AppendText(u" to ").AppendDouble(c);
  }

  // 10. The stock the earlier levels left.
  if (stockShaftMode)
    for (const auto& set : shaftSets) WeaveToolBoxSet(static_cast<CWeave&>(L), set.get(), -1);
}

// Collects the stock shaft seen from height lim into one toolpath and keeps its tool box set.
// Returns false, with shaftLevel unchanged, if no neighbouring pair of level sets lies between lim
// and top. It overwrites prevWeave and scratchWeave, so it cannot run in the middle of
// StepDownLevel.
bool CZLevelState::AddStockShaftSet(double lim, CProgressScope& progress) {
  const size_t count = levelSets.size();
  if (count < 2) return false;
  const double top = lim + shaftBase;
  double first = -1.0, best = -1.0;
  for (size_t i = 1; i < count; ++i) {
    EvaToolBoxTotalProfileArea& A = *levelSets[i - 1];
    EvaToolBoxTotalProfileArea& B = *levelSets[i];
    if (lim <= A.height && A.height <= top && lim <= B.height && B.height <= top) {
      const double d = top - B.height;
      const int32_t segment = d >= cutter.profileTable.front().y ? 1 : 0;
      const double o = cutter.RadiusAtHeight(d, segment) + parameters.AreaClearStockNegativeThickness;
      // Only a set with a larger offset than those used so far is added: offsets 3, 2, 5 use the
      // first and the third. The value -1 in first and best means that none has been used yet.
      if (best == -1.0 || best < o) {
        prevWeave.ClearIntervals();
        prevWeave.FillFromToolBoxSetSigned(B, static_cast<float>(o), false);
        if (first == -1.0)
          scratchWeave.CopyCoverage(prevWeave);
        else
          scratchWeave.UniteWith(prevWeave);
        first = best = o;
      }
    }
    progress.SetProgress(static_cast<float>(count - i) / static_cast<float>(count));
  }
  if (first == -1.0) return false;
  // The inversion has to precede the union: the area the level sets leave uncovered is wanted, and
  // the fill from toolBoxSet is then added to it uninverted.
  scratchWeave.Invert(true);
  prevWeave.ClearIntervals();
  prevWeave.FillFromToolBoxSetSigned(*toolBoxSet, 0.0f, true);
  scratchWeave.UniteWith(prevWeave);

  WriteScratchLoops(true, -1.0, lim + shaftBase - parameters.AreaClearStockNegativeThickness);
  EntityList keys;
  {
    CProgressScope silent = CProgressScope::ConstructSilent();
    CEntityKey key;
    profileBuilder.StoreToolpath(key, database, keys, kMillToolpath, &silent, 0);
  }
  // The builder is shared between calls, so its loops are dropped once stored; otherwise the next
  // shaft would contain them again.
  profileBuilder.Clear();
  if (keys.GetCount() != 0) {
    shaftSets.emplace_back();
    shaftSets.back().Assign(CreateToolBoxFragsOfList(database, keys).release());
  }
  // Lowered even when no key was stored, so the caller's loop moves on to the next height.
  shaftLevel = lim;
  return true;
}

void CZLevelState::WriteScratchLoops(bool, double, double z) {
  // Only the single-builder form is asked for here, and no loop is left out.
  WriteWeaveLoops(scratchWeave, profileBuilder, nullptr, 0.0, z);
}

// Writes each loop of the weave as a closed profile at height z. With a second builder both
// receive the same points, but with opposite marks, so every piece is marked in exactly one of
// them.
void WriteWeaveLoops(CWeave& weave, ToolpathBuilder& first, ToolpathBuilder* second, double limit, double z) {
  std::vector<CWeaveNode> loopNodes;
  std::vector<int32_t> crossings;
  weave.BuildCrossingGraph(loopNodes, crossings, true);
  std::vector<CWeaveLinkPair> links;
  for (const int32_t entry : crossings) weave.ResolveCell(loopNodes, entry, links, nullptr, {}, false);
  std::vector<CWeaveLoopGroup> loopGroups;
  weave.CollectLoops(loopGroups, loopNodes);
  const auto at = [&](int32_t k) {
    const CVector2f q = CWeaveNode::Point(loopNodes[static_cast<size_t>(k)], weave);
    return CVector3d(q.x, q.y, z);
  };
  // A node is marked if it is a contact and, when there are two builders, its contact offset lies
  // below limit. With a single builder limit plays no part.
  const auto marked = [&](int32_t k) {
    const CWeaveNode& n = loopNodes[static_cast<size_t>(k)];
    if (!CWeaveNode::IsContact(n, weave)) return false;
    return second == nullptr || CWeaveNode::ContactOffset(n, weave).z < limit;
  };
  for (const CWeaveLoopGroup& group : loopGroups)
    for (const auto& [loop, start] : group) {
      const bool m = marked(start);
      first.AddPoint(at(start), m, 13, false);
      if (second) second->AddPoint(at(start), !m, 13, false);
      int32_t k = start;
      // Testing at the end writes the start point again and so closes the loop: three nodes give
      // the start and three lines. It also copes with a node that links to itself.
      do {
        k = loopNodes[static_cast<size_t>(k)].next;
        const bool mk = marked(k);
        first.AddLineTo(at(k), mk);
        if (second) second->AddLineTo(at(k), !mk);
      } while (k != start);
      first.EndProfile();
      if (second) second->EndProfile();
    }
}
