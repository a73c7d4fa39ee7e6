// One pocket's loops into offset profiles: the Voronoi diagram of the loops (with a thinning retry), the offset
// radius, and for every offset region its levels traced into the output builder as one pocket result.

#include <algorithm>

#include "Machining/Voronoi/OffsetDiagram.h"
#include "Machining/CutterQueries/ToolBoxSetRaw.h"
#include "Machining/Voronoi/VoronoiDiagram.h"
#include "Machining/AreaOffset/ZLevelState.h"
#include "Geometry/Polylines/PolygonChecks.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/Ids.h"

namespace {

constexpr int kDetailWarning = LogSeverity::DiagnosticFlag | LogSeverity::Warning;
constexpr int kDetailInformation = LogSeverity::DiagnosticFlag | LogSeverity::Information;
constexpr double kMinMoveLength = 0.0003;
constexpr int32_t kOutputSecondSet = 4;

// The words in profiles are indices into store, so the two belong together: taking new loops
// replaces both, and a profile read against another store would give wrong points.
struct PocketLoops {
  WorkMsArray store;
  std::vector<WorkGridC> profiles;

  std::vector<CGridCView> Views() const {
    std::vector<CGridCView> out;
    for (const WorkGridC& p : profiles) out.emplace_back(p);
    return out;
  }
};

// The builder's loops; of two or more, the holes of exactly three words (two points and the closing one) go.
void TakeLoops(ToolpathBuilder& builder, PocketLoops& loops) {
  loops.store = WorkMsArray();
  loops.profiles.clear();
  builder.ExtractProfiles(loops.store, loops.profiles, true);
  if (loops.profiles.size() < 2) return;
  // Walking down from the last profile means an erase shifts just the entries already visited.
  // Index 0, the outer loop, is not tested, and the size check above keeps the unsigned start
  // value from wrapping.
  for (size_t j = loops.profiles.size() - 1; j >= 1; --j)
    if (loops.profiles[j].count == 3) loops.profiles.erase(loops.profiles.begin() + static_cast<std::ptrdiff_t>(j));
}

// The outer loop clockwise, every hole counter-clockwise; false (logged) otherwise.
bool CheckLoops(const PocketLoops& loops) {
  const int n = static_cast<int>(loops.profiles.size());
  bool ok = true;
  // Stops at the first bad profile, so the log names one culprit.
  for (int j = 0; j < n && ok; ++j) {
    const WorkGridC& profile = loops.profiles[static_cast<size_t>(j)];
    // Two points and a closing word enclose no area and have no direction to check. As the outer
    // loop that is a failure; as a hole it is passed over.
    if (profile.count == 3) {
      if (j == 0) {
        CLogFilePtr(kDetailWarning).AppendText(u"AllPolygonsChecked outer profile 3 nodes of ").AppendInt(n);
        ok = false;
      }
      continue;
    }
    CGridCCursor cursor(profile);
    const int result = CheckPoly(loops.store.View(), cursor);
    // The expected result is -1 for profile 0 and 1 for the others, and anything else fails. A
    // hole that yields 0 is therefore rejected just like one that runs the wrong way round.
    if (result != (j == 0 ? -1 : 1)) {
      const CVector3f p = profile.count > 0 ? loops.store.Get(GridVal::Index(cursor.GetVertex(0))) : CVector3f();
      CLogFilePtr(kDetailWarning)
          .AppendText(u"AllPolygonsChecked direction check poly wrong on prof ")
          .AppendInt(j)
          .AppendText(u" of ")
          .AppendInt(n)
          .AppendText(u" with size ")
          .AppendInt(profile.count)
          .AppendText(u" direction ")
          .AppendInt(result)
          .AppendText(u" point on ")
          .AppendFloat(p.x)
          .AppendText(u",")
          .AppendFloat(p.y)
          .AppendText(u",")
          .AppendFloat(p.z);
      ok = false;
    }
  }
  if (!ok) CLogFilePtr(kDetailWarning).AppendText(u"AllPolygonsChecked failed");
  return ok;
}

// False covers three cases alike: no loops, loops that fail the direction check, and a diagram
// that could not be built. The caller tells them apart by looking at the loops again.
bool BuildDiagram(VoronoiDiagram& diagram, const PocketLoops& loops, double perturbationTolerance) {
  if (loops.profiles.empty() || !CheckLoops(loops)) return false;
  return diagram.BuildWithPerturbation(loops.store.View(), loops.Views(), perturbationTolerance);
}

int32_t EntityTypeOfMode(int mode) {
  switch (mode) {
    case 0: return 5115;
    case 1:
    case 2: return 5113;
    default: return 5114;
  }
}

// The two mode tests overlap without matching: mode 0 has neither, 1 has links alone, 3 has extras
// alone, 2 and 4 have both. BuildVoronoiOffsets depends on these combinations, so a new mode must
// be placed in both tests and in EntityTypeOfMode.
bool HasRecordLinks(int mode) { return mode == 1 || mode == 2 || mode == 4; }
bool SmoothingExtras(int mode) { return mode >= 2 && mode <= 4; }

}  // namespace

// Consumes the loops that ExtractSinglePocket wrote to profileBuilder, so it has to follow that
// call with currentPocket unchanged. On return the pocket is marked empty, or it has one result
// per offset region, or it is marked failed and has one blank result. The builder is cleared in
// all three cases.
void CZLevelState::ChaseSinglePocket(int mode, CProgressScope& progress) {
  CZLevel& level = *currentLevel;
  const size_t pocket = static_cast<size_t>(currentPocket);
  const CZLevelParameters& p = parameters;
  const double vanishing = 1.0 / p.VoronoiParallelVanishingDistanceReciprocal;
  PocketLoops loops;
  TakeLoops(profileBuilder, loops);
  auto diagram = std::make_unique<VoronoiDiagram>(vanishing, p.VoronoiSmallBisectorLength, p.VoronoiSmallBisectorSplit);
  bool built = BuildDiagram(*diagram, loops, p.VoronoiPerturbationTolerance);
  bool thinned = false;
  // The second attempt thins the outline against its own holes. Without any loops there is nothing
  // to thin, and the pocket goes straight on to the failure branch.
  if (!built && !loops.profiles.empty()) {
    std::vector<CGridCCursor> holes;
    // Starts at 1 because the outer loop is not an obstacle to itself. The cursors are made from
    // loops.profiles, so the thinning has to run before TakeLoops replaces those profiles.
    for (size_t j = 1; j < loops.profiles.size(); ++j) holes.emplace_back(loops.profiles[j]);
    ToolBoxSetRaw set(loops.store.View(), holes, -1.0, true, false, false);
    thinned = profileBuilder.PipeThinToolpath(&set);
    if (thinned) {
      TakeLoops(profileBuilder, loops);
      // A new diagram with the same settings, so that nothing of the failed build is carried into
      // the second one.
      diagram = std::make_unique<VoronoiDiagram>(vanishing, p.VoronoiSmallBisectorLength, p.VoronoiSmallBisectorSplit);
      built = BuildDiagram(*diagram, loops, p.VoronoiPerturbationTolerance);
      if (!built) CLogFilePtr(kDetailWarning).AppendText(u"GenerateVoronoi failed second level");
    }
  }
  if (!built) {
    // A real outline that cannot be offset is reported, never left unmachined in silence.
    const bool realOutline = !loops.profiles.empty() && loops.profiles[0].count > 3;
    // Once thinning has succeeded a failure is reported whatever is left of the loops. Otherwise
    // the outer loop needs more than 3 words, that is, more than two points and the closing one; a
    // lesser outline counts as an empty pocket.
    if (thinned || realOutline) {
      level.anyPocketFailed = true;
      level.pocketFailed.at(pocket) = true;
      CLogFilePtr(LogSeverity::Warning).AppendString(FormatResourceString(MessageId::FailedZProfile, levelNominalZ));
      // A failed pocket is not an empty one: it gets a blank result, and pocketFailed is what
      // distinguishes that from a real one.
      level.pocketEmpty.at(pocket) = false;
      level.pocketResults.at(pocket).emplace_back();
    } else {
      level.pocketEmpty.at(pocket) = true;
    }
  } else {
    // A requested radius of 0 stays exactly 0 and is not passed to the diagram for adjustment.
    const double radius = requestedOffsetRadius != 0.0
                              ? diagram->ChooseOffsetRadius(requestedOffsetRadius, p.RadPushUp, p.RadPushUpLimit)
                              : 0.0;
    if (radius != requestedOffsetRadius)
      CLogFilePtr(kDetailInformation)
          .AppendText(u"Inflexion offset radius moved in from ")
          .AppendDouble(requestedOffsetRadius)
          .AppendText(u" to ")
          .AppendDouble(radius);
    // The regions are counted at the adjusted radius, the same one the offsets are built with.
    // None at that radius means an empty pocket, not a failure.
    const int32_t n = diagram->CountRegions(radius);
    if (n == 0) {
      level.pocketEmpty.at(pocket) = true;
    } else {
      for (int32_t j = 0; j < n; ++j) {
        ZPocketResult result;
        BuildVoronoiOffsets(result, *diagram, j, radius, mode, profileZ, progress);
        level.pocketResults.at(pocket).push_back(std::move(result));
      }
      level.pocketEmpty.at(pocket) = false;
    }
  }
  diagram.reset();
  progress.SetProgress(-1.0f);
  profileBuilder.Clear();
}

// Runs in a fixed order: position the levels, trace them into outputBuilder, copy the geometry
// out, then patch the link pairs from the builder's markers. The builder is cleared last because
// the copy and the patching both read from it.
void CZLevelState::BuildVoronoiOffsets(ZPocketResult& result, VoronoiDiagram& diagram, int32_t region, double radius,
                                       int mode, double z, CProgressScope& progress) {
  const CZLevelParameters& p = parameters;
  OffsetDiagram offsets(p.VoronoiPolyEpsilon, p.RadRadialPrecision, p.RadAvoidBottleneck);
  offsets.Build(diagram, region, radius);
  const bool extras = SmoothingExtras(mode);
  const double cornerTolerance = p.ProfileSmoothing ? p.ProfileSmoothingCornerTolerance : 0.0;
  // This tolerance needs both the smoothing switch and a mode with extras, while the corner
  // tolerance above needs just the switch. Either one is 0 when its condition fails.
  const double cornerOffsetTolerance = p.ProfileSmoothing && extras ? p.ProfileSmoothingCornerOffsetTolerance : 0.0;
  const double radExtra = extras ? p.RadExtra : 0.0;
  const double minOffset = extras ? p.MinOffset : 0.0;
  VoronoiHeapVector<OffsetLevel> records{HeapAllocator<OffsetLevel>(GetThreadHeap())};
  offsets.PositionOffsets(records, minOffset, radExtra, cornerOffsetTolerance, cornerTolerance);

  outputBuilder.Setup(toolParameters, kOutputSecondSet, kMinMoveLength);
  outputBuilder.Options().followFlagChanges = 1;
  outputBuilder.Options().thinningOption = p.PosContactOnly ? 1 : 0;
  outputBuilder.SetConstantZ(z);
  const bool links = HasRecordLinks(mode);
  for (size_t k = 0; k < records.size(); ++k) {
    const OffsetLevel& record = records[k];
    // Added even for a record that will collect nothing, so that recordLinks[k] belongs to
    // records[k].
    if (links) result.recordLinks.emplace_back();
    const bool linked = extras && !record.predecessors.empty();
    const double maxRadius = linked ? -1.0 : p.ProfileSmoothingMaxRadius;
    OffsetLinkList list{HeapAllocator<std::pair<int32_t, int32_t>>(GetThreadHeap())};
    const bool collect = links && !linked;
    // The first record gets 30, later ones 31, and with extras a record that has predecessors gets
    // 32, even as the first. In mode 2, three records of which the last has a predecessor give 30,
    // 31, 32, and the last one collects no pairs.
    int32_t code = k == 0 ? 30 : 31;
    bool flag = !p.PosContactOnly;
    if (extras) {
      if (linked) code = 32;
      flag = true;
    }
    offsets.TraceOffsetLevel(outputBuilder, record, ProfileSmoothingMinDeviation, maxRadius, ProfileSmoothingMinRadius,
                             ProfileSmoothingMinArcChordLength, collect ? &list : nullptr, code, flag);
    if (collect) result.recordLinks.back().assign(list.begin(), list.end());
    progress.SetProgress(-1.0f);
  }

  outputBuilder.FillLinearGeometry(result.geometry, result.codes, result.secondCodes, p.PosContactOnly);
  result.entityType = EntityTypeOfMode(mode);
  result.peakX = static_cast<float>(offsets.topPeakPos.x);
  result.peakY = static_cast<float>(offsets.topPeakPos.y);
  result.hasRecordLinks = links;

  if (links) {
    // A traced pair names its bottleneck; its second member becomes the vertex position, in the record's region
    // polyline, of the marker the tracing wrote for it, so that each bottleneck's two ends can be bridged.
    profileCodes.clear();
    // One counter runs across all records, so pairs and markers must come in the same order. With
    // 2, 0 and 1 pairs in three records, the first takes markers 0 and 1 and the third takes
    // marker 2. A missing marker or a differing tag throws, so that wrong ends are never joined.
    size_t running = 0;
    for (const auto& [tag, position] : outputBuilder.SecondSetMarkers()) profileCodes.push_back(position);
    for (auto& pairs : result.recordLinks)
      for (auto& pair : pairs) {
        if (running >= profileCodes.size() || outputBuilder.SecondSetMarkers()[running].first != pair.first)
          ThrowAtSourceLocation(kZLevelSourceFile, kZLevelChaseLine, MessageId::GenericAlgorithmFailure);
        pair.second = profileCodes[running++];
      }
  }
  if (extras) {
    for (size_t k = 0; k < records.size(); ++k) {
      std::vector<int32_t> linked(records[k].predecessors.begin(), records[k].predecessors.end());
      std::sort(linked.begin(), linked.end());
      // Stored as (record, predecessor): record 2 with predecessors 1 and 0 adds (2, 0) and (2,
      // 1).
      for (const int32_t other : linked) result.nesting.push_back({static_cast<int32_t>(k), other});
      std::sort(result.nesting.begin(), result.nesting.end());
    }
  }
  outputBuilder.Clear();
}
