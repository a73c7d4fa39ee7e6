// One ring of one front: the previous ring offset by the stepover, its regions chained into closed profiles,
// one mill toolpath per region linked after the passes it was offset from, and the front going on in its first
// region, spawning a front for each further one, or exhausted.

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "Database/EntityDatabase.h"
#include "Machining/CutterQueries/ToolBoxSetRaw.h"
#include "Machining/CutterQueries/ToolBoxSignedDistance.h"
#include "Plans/Passes/ConstantStepoverEvaluator.h"
#include "Runtime/Ids.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/StopPoll.h"

namespace {

constexpr std::int32_t kMillToolpathType = 5076;
// The float is widened, so the value is the single-precision rounding of 0.0003, which differs
// slightly from the double literal.
constexpr double kMinMoveLength = static_cast<double>(0.0003f);
// Points of a profile sampled to tell a stray profile outside the area.
constexpr int kStraySamples = 19;

// The largest signed distance to the region of points along the group's first profile.
double LargestSampledDistance(const CScanRegion& group, const std::vector<CScanChain>& chains, double cap,
                              ToolBoxSet* region) {
  // Follows the links from the chain's starting end and takes one end point per piece, up to
  // kStraySamples or until a link is missing. The maximum starts at -cap, so a chain without
  // pieces reads as far outside. The group must not be empty.
  const CScanChain& chain = chains[static_cast<std::size_t>(group.front())];
  CScanPiece* piece = chain.firstPiece;
  bool atStart = chain.atStart;
  double best = -cap;
  for (int k = 0; k < kStraySamples && piece; ++k) {
    const CCutterLocation p = piece->EndPoint(atStart);
    best = std::max(best, SignedDistanceToToolBoxSet(CVector2d(p.tip.x, p.tip.y), cap, region));
    const CScanPieceEnd& end = piece->End(atStart);
    piece = end.next;
    atStart = end.nextAtStart;
  }
  return best;
}

void SetOnlyKey(EntityList& list, const CEntityKey& key) {
  list.Clear();
  list.Add(key);
}

}  // namespace

// `front` must be an element of `fronts`: a front that ends is found there by address and erased,
// so the reference is dead once goesOn comes back false. With `initial` set, the running cell and
// work totals are left untouched.
EvaConstantStepoverPassesPlan::StepResult EvaConstantStepoverPassesPlan::StepFront(Front& front,
                                                                                   const CAreaOffsetSettings& step,
                                                                                   CProgressScope& progress,
                                                                                   bool initial) {
  CAreaOffsetEngine& engine = front.engine;
  CEntityDatabase* database = GetDatabase();
  const bool stepping = !step.IsStartRing();
  // This front's share leaves the remaining totals up front. If the front goes on, the shares of
  // it and its spawned fronts are added back at the end; if it ends, nothing is added back.
  if (!initial) {
    remainingCells -= engine.cellCount;
    remainingWork -= engine.weightedCellCount;
  }

  // The tool box the ring is measured from: the previous ring, or the region itself for a start ring.
  EvaluatorHolder<ToolBoxSet> ringSet;
  std::vector<CGridCCursor> cursors;
  ToolBoxSet* set = front.region.get();
  if (stepping) {
    for (const WorkGridC& polyline : engine.passPolylines) cursors.emplace_back(polyline);
    ringSet.Assign(new ToolBoxSetRaw(engine.passPoints.View(), std::span<CGridCCursor>(cursors), arcTolerance, true,
                                     false, false));
    set = ringSet.get();
  }

  engine.CoverRowsNear(*set, stepping ? step.params.offset : 0.0, arcTolerance);

  if (stepping) {
    // The box width is the weave step held between 1 and 10: 0.4 gives 1, 3.5 stays 3.5 and 25
    // gives 10.
    float width = weaveStep > 1.0 ? static_cast<float>(weaveStep) : 1.0f;
    if (width >= 10.0f) width = 10.0f;
    set->BuildBoxes(database, false, width, 1.0f);
    // The previous ring is dropped only after its boxes are built, since these arrays are used
    // again for the new ring.
    engine.passPoints.values.clear();
    engine.passPolylines.clear();
  }
  {
    CProgressScope advance = CProgressScope::ConstructStage(progress, MessageId::PassStage, -1.0f);
    CProgressScope inner = CProgressScope::ConstructStage(advance, MessageId::PassStage, 0.5f);
    engine.AdvanceOffset(step.params, set, inner);
  }
  // Counted before the weight is taken, so both the weight and the offset limit below see this
  // ring's number. A start ring does not count as an offset.
  if (stepping) ++engine.offsetCount;
  const double w = RingWeight(engine.offsetCount);
  engine.cellCount = engine.Reset();
  engine.weightedCellCount = engine.cellCount * w;

  // The stage ends at the share of the work that will be done once this ring is finished. With
  // totalWork 200, 60 left in the other fronts and 40 in this one, it ends at 1 - 100 / 200 = 0.5.
  const double end =
      initial || totalWork == 0.0 ? 1.0 : 1.0 - (engine.weightedCellCount + remainingWork) / totalWork;
  CProgressScope pass = CProgressScope::ConstructStage(progress, MessageId::PassStage, static_cast<float>(end));
  { CProgressScope opened = CProgressScope::ConstructStage(pass, MessageId::PassStage, 0.5f); }
  {
    CProgressScope field = CProgressScope::ConstructStage(pass, MessageId::PassStage, 0.9f);
    engine.BuildOffsetField(step.params, set, &*stepCriteria, field);
  }

  std::vector<CScanChain> chains;
  std::vector<CScanRegion> groups;
  engine.CollectScanPieces(chains);
  engine.ScanPiecesToProfiles(groups, chains);
  engine.LabelPiecesByRegion(chains);

  EntityList passKeys(false);
  std::vector<CEntityKey> groupKeys;
  int firstKept = -1;
  bool nothingMade = true;
  if (stepping) engine.referenceSet = ringSet;

  const std::size_t n = groups.size();
  std::vector<WorkMsArray> pointSlots(n);
  std::vector<std::vector<WorkGridC>> polylineSlots(n);
  // The engine's own arrays serve as the slots of group 0. The slots of the group that stays are
  // swapped into the engine at the end, whichever index it has.
  if (n > 0) {
    std::swap(pointSlots[0], engine.passPoints);
    std::swap(polylineSlots[0], engine.passPolylines);
  }
  const bool trimNow = TrimsToSurfacesNow();
  for (std::size_t g = 0; g < n; ++g) {
    PollStop();
    const CScanRegion& group = groups[g];
    std::int32_t kind = 0;
    for (const std::int32_t c : group) kind |= chains[static_cast<std::size_t>(c)].flags;
    bool process = true;
    if (step.params.useInsideIntervals) {
      // The flags of all chains in the group are combined, and just the exact value 1 passes:
      // chains flagged 1 and 2 give 3, and the group is skipped.
      if (kind != 1) {
        process = false;
      } else {
        const double d = LargestSampledDistance(group, chains, step.params.cellReach, front.region.get());
        // With a minimum step of 0.1 and a tolerance of 0.01, a largest sample of -0.2 lies below
        // -0.11, so the profile counts as stray. One sample at -0.05 is enough to keep it. Only
        // the group's first chain is sampled, so a group with further chains is kept regardless.
        if (-(step.params.minHorizontalStep + step.params.endpointOffsetTolerance) > d) {
          CLogFilePtr(LogSeverity::Warning)
              .AppendText(u" Discarding small profile which appears outside the area although not in contact with the "
                          u"invisible bit");
          process = group.size() > 1;
          if (process)
            CLogFilePtr(LogSeverity::Warning).AppendText(u" Getting back thought to be discarded profile with an island");
        }
      }
    }
    CEntityKey key;
    if (process) {
      builder.Setup(builderParameters, 0, kMinMoveLength);
      builder.Options().andFlags = 1;
      const double length = engine.MakePassesFromProfiles(&builder, &*stepCriteria, pointSlots[g], polylineSlots[g],
                                                          group, chains);
      // A length of -1 means the group made nothing. Zero is still stored, while other negative
      // lengths are not.
      if (length != -1.0) nothingMade = false;
      if (length >= 0.0) {
        EntityList frags(false);
        CProgressScope store = CProgressScope::ConstructSilent();
        builder.StoreTrimmedToolpath(key, database, frags, trimNow ? &surfaceTrimmer : nullptr, kMillToolpathType,
                                     &store, outputPasses.GetCount());
        passKeys.Merge(frags);
      }
      builder.Clear();
    }
    // Pushed for skipped groups too, as a null key, so that one index serves groups, keys and both
    // slot arrays.
    groupKeys.push_back(key);
    if (!key.IsNull()) {
      AddPass(key);
      // toolpathKeys still holds the pass this front was offset from; it is replaced by the new
      // key only after all groups are linked.
      for (const CEntityKey& previous : engine.toolpathKeys) AddPassPrecedence(previous, key);
      if (firstKept == -1) firstKept = static_cast<int>(g);
    }
    pass.SetProgress(-1.0f);
  }
  FinishPasses(passKeys, RingTrimBoundaries(front), pass);
  pass.Finish();

  const bool stored = firstKept != -1;
  // The limit is tested after storing: with numberOfOffsets 3, the third offset is kept and the
  // front then ends, returning stored as true.
  if (!stored || nothingMade || (limitOffsets && engine.offsetCount >= numberOfOffsets)) {
    CLogFilePtr(LogSeverity::Information)
        .AppendText(u"psc.pmbp->evboxset->Ncommoncount = ")
        .AppendLong(model ? static_cast<long long>(model->Grid().cellCount) : 0LL);
    engine.RecycleAllPieces();
    for (auto it = fronts.begin(); it != fronts.end(); ++it)
      if (&*it == &front) {
        fronts.erase(it);
        break;
      }
    return {false, stored};
  }

  // The counts of the whole ring before its regions are shared out. With a single group they equal
  // the new counts, so the totals below do not grow.
  const std::int32_t oldCells = engine.cellCount;
  const double oldWork = engine.weightedCellCount;
  std::int32_t newCells = 0;
  double newWork = 0.0;
  // Each further region's cells move into a front of its own, the first region's stay in this one.
  std::vector<CRegionTarget> spawns;
  // Groups before firstKept have null keys by definition, so the search for further pockets starts
  // after it.
  for (std::size_t g = static_cast<std::size_t>(firstKept) + 1; g < n; ++g) {
    if (groupKeys[g].IsNull()) continue;
    // Growing a std::list moves no element, so `front`, `engine` and the engine pointers gathered
    // in `spawns` stay valid.
    fronts.emplace_back();
    Front& spawned = fronts.back();
    CAreaOffsetEngine::ConstructEmpty(spawned.engine);
    spawned.engine.TakeSettingsFrom(engine);
    spawned.engine.offsetCount = engine.offsetCount;
    spawned.region = front.region;
    std::swap(spawned.engine.passPoints, pointSlots[g]);
    std::swap(spawned.engine.passPolylines, polylineSlots[g]);
    SetOnlyKey(spawned.engine.toolpathKeys, groupKeys[g]);
    spawns.push_back({static_cast<std::int32_t>(g), &spawned.engine});
  }
  SetOnlyKey(engine.toolpathKeys, groupKeys[static_cast<std::size_t>(firstKept)]);
  if (n > 1) {
    CLogFilePtr(LogSeverity::Information)
        .AppendText(u"Possible spawning offset pockets: ")
        .AppendInt(static_cast<int>(n));
    // The engine is a target of the move as well, so that its own region stays with it. It is
    // popped afterwards because its cells are counted separately below; left in, they would be
    // added twice.
    spawns.push_back({firstKept, &engine});
    engine.MoveRegions(spawns);
    spawns.pop_back();
    engine.cellCount = engine.Reset();
    engine.weightedCellCount = engine.cellCount * w;
  }
  for (const CRegionTarget& spawn : spawns) {
    spawn.engine->cellCount = spawn.engine->Reset();
    spawn.engine->weightedCellCount = spawn.engine->cellCount * w;
    newCells += spawn.engine->cellCount;
    newWork += spawn.engine->weightedCellCount;
  }
  newCells += engine.cellCount;
  newWork += engine.weightedCellCount;
  // Done last, when the spawned fronts have taken their slots. These points are the ring that the
  // next step of this front is measured from.
  std::swap(engine.passPoints, pointSlots[static_cast<std::size_t>(firstKept)]);
  std::swap(engine.passPolylines, polylineSlots[static_cast<std::size_t>(firstKept)]);

  if (!initial) {
    remainingCells += newCells;
    remainingWork += newWork;
    if (newCells > oldCells) {
      // Scales the total with the remainder so that progress does not jump back. With totalCells
      // 1000, 300 cells in other fronts, and 100 growing to 150, the divisor is 450 - 150 + 100 =
      // 400 and the total grows by trunc(50 * 1000 / 400 + 1) = 126; 450 / 1126 stays near 400 /
      // 1000. The lower bound of 1 prevents a division by zero.
      const std::int32_t divisor = std::max(remainingCells - newCells + oldCells, 1);
      totalCells += static_cast<std::int32_t>(
          std::trunc(static_cast<double>(newCells - oldCells) * totalCells / divisor + 1.0));
    }
    if (newWork > oldWork) {
      const double delta = newWork - oldWork;
      // The same scaling for the weighted work, without rounding. When a split leaves less work,
      // the total stays and progress simply moves ahead.
      totalWork += delta * totalWork / std::max(remainingWork - delta, 1.0) + w * static_cast<double>(0.01f);
    }
  }
  return {true, true};
}
