#include "Plans/ZLevel/HorizontalAreaPasses.h"

#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/CutterQueries/ToolBoxSignedDistance.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Plans/ZLevel/HorizontalFlatRegion.h"
#include "Plans/MachiningBase/MachiningPlanTypes.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Runtime/Ids.h"

namespace {

constexpr const char* kSourceFile = "plans\\EvaHorizontalAreaClearancePlan";
constexpr int kNoPassRecordLine = 496;
// Chase modes: the regions of the flat first, then the passes over it.
constexpr int kRegionChase = 4;
constexpr int kPassChase = 1;

std::vector<CGridCCursor> OutlineCursors(const std::vector<WorkGridC>& polylines) {
  std::vector<CGridCCursor> cursors;
  for (const WorkGridC& p : polylines)
    if (p.tag == 30 || p.tag == 31) cursors.emplace_back(p.View());
  return cursors;
}

}  // namespace

EvaHorizontalAreaClearancePlan::EvaHorizontalAreaClearancePlan(CEntityDatabase* database, const CEntityKey& key,
                                                               const CPlanRecord* record)
    : EvaAreaClearancePlan(database, key, record) {
  clearance = true;
}

EvaHorizontalAreaClearancePlan::~EvaHorizontalAreaClearancePlan() = default;

void EvaHorizontalAreaClearancePlan::DetectHorizontalLevels() {
  HorizontalLevelSearch search;
  search.slopeLimit = ReadReal(ParameterId::HorizontalInflexionGradient);
  search.posZHi = ReadReal(ParameterId::PosZHi);
  search.posZLo = ReadReal(ParameterId::PosZLo);
  search.thickness = thicknessZ;
  search.boundaryBox = boundaryEvaluator->box;
  search.flatAreaSize = ReadReal(ParameterId::HorizontalFlatAreaSize);
  search.mergeEpsilon = [this] { return ReadReal(ParameterId::HorizontalZEpsilonMerge); };
  levels = model ? ::DetectHorizontalLevels(*model, search) : std::vector<HorizontalLevel>();
}

bool EvaHorizontalAreaClearancePlan::HackWeaveAtLevel(CProgressScope& progress) {
  FlatRegionSettings settings;
  settings.machWeaveResolution = stack.parameters.MachWeaveResolution;
  settings.slopeLimit = stack.parameters.StepDownInflexionGradient;
  settings.epsilonAbove = ReadReal(ParameterId::HorizontalZEpsilonAbove);
  settings.epsilonBelow = ReadReal(ParameterId::HorizontalZEpsilonBelow);
  settings.wallEdgeOffsetOut = ReadReal(ParameterId::HorizontalWallEdgeOffsetOut);
  settings.tipEdgeOffsetIn = ReadReal(ParameterId::HorizontalTipEdgeOffsetIn);
  settings.thickness = thicknessZ;
  settings.inflexionTolerance = stack.inflexionTolerance;
  settings.avoidanceMargin = stack.scannerMargin;
  settings.resolveAmbiguous = stack.resolveAmbiguous;
  return ::HackWeaveAtLevel(stack, levels, settings, levelBuilders, levelBuilderParameters, progress);
}

void EvaHorizontalAreaClearancePlan::AttachRegionToPass(ZPocketResult& region, CEntityDatabase* database,
                                                        const ZPocketResult& pass) {
  {
    CTypedDtbObjectPtrW<CTessToolpathHorizontalArea> toolpath(database, region.status, true);
    toolpath->regionKey = pass.status;
    // A pass record without passes has no toolpath to take a number from.
    if (pass.status != 0) {
      const CTypedDtbObjectPtrR<CTessToolpath> parent(database, pass.status, true);
      toolpath->toolpathValue = parent->toolpathValue;
    }
  }
  database->MarkEntityChanged(region.status);
  if (region.status == 0) return;
  // Discarding the frags would leave the passes collection, and so the linked toolpath, empty.
  const CTypedDtbObjectPtrR<CTessToolpath> stored(database, region.status, true);
  CreateFrags(*stored.get(), region.keys1, true, true);
}

void EvaHorizontalAreaClearancePlan::MatchRegionsToPasses(std::vector<ZPocketResult>& regions) {
  CEntityDatabase* database = GetDatabase();
  WeaveStackEntry& entry = *stack.currentLevel;
  for (ZPocketResult& region : regions) {
    // A region whose profile had no passes was never stored: there is nothing to attach.
    if (region.status == 0) {
      CLogFilePtr(LogSeverity::Warning)
          .AppendText(u"Horizontal area region at Z level ")
          .AppendDouble(entry.z)
          .AppendText(u" has no toolpath; it is not attached to a pass.");
      continue;
    }
    const CVector2f point(region.peakX, region.peakY);
    ZPocketResult* best = nullptr;
    double bestDistance = 0.0;
    for (std::vector<ZPocketResult>& pocket : entry.pocketResults)
      for (ZPocketResult& pass : pocket) {
        std::vector<CGridCCursor> outlines = OutlineCursors(pass.codes);
        const double d = SignedDistanceToProfiles(point, pass.geometry.View(), outlines);
        if (!best || d > bestDistance) {
          best = &pass;
          bestDistance = d;
        }
      }
    if (!best) ThrowAtSourceLocation(kSourceFile, kNoPassRecordLine, MessageId::GenericAlgorithmFailure);
    AttachRegionToPass(region, database, *best);
    best->keys2.Add(region.status);
    best->keys3.Merge(region.keys1);
  }
}

bool EvaHorizontalAreaClearancePlan::Execute(CPlanProgress* progress) {
  CProgressScope silent = CProgressScope::ConstructSilent();
  CProgressScope& run = progress ? static_cast<CProgressScope&>(*progress) : silent;
  CEntityDatabase* database = GetDatabase();
  {
    CProgressScope setUp = CProgressScope::ConstructStage(run, MessageId::SetUpStage, 0.1f);
    if (!SetUp(true, setUp)) return false;
  }
  DetectHorizontalLevels();
  while (!stack.levels.empty()) {
    CProgressScope level = CProgressScope::ConstructStage(run, MessageId::ZProfileLevelStage, 0.5f);
    {
      CProgressScope hack = CProgressScope::ConstructStage(level, MessageId::HackWeaveStage, 0.3f);
      if (!HackWeaveAtLevel(hack)) continue;
    }
    WeaveStackEntry& entry = *stack.currentLevel;
    {
      CProgressScope chase = CProgressScope::ConstructStage(level, MessageId::ZProfileLevelStage, 0.8f);
      ChasePockets(kRegionChase, chase);
    }
    // The region toolpaths, unnumbered.
    std::vector<ZPocketResult> regions;
    for (std::vector<ZPocketResult>& pocket : entry.pocketResults)
      for (ZPocketResult& record : pocket) {
        record.status =
            record.StoreToolpath(database, -1, record.geometry, record.codes, record.secondCodes, record.nesting,
                                 clearance)
                .Value();
        regions.push_back(record);
      }
    // The passes, and the levels below, take the whole region free at the level's height (kept in the reference
    // weave before the flat was cut out of it): flats lower down lie outside this level's flat.
    entry.ResetLevel();
    entry.CopyCoverage(stack.prevWeave);
    {
      CProgressScope extract = CProgressScope::ConstructStage(level, MessageId::ExtractSinglePocketStage, 0.85f);
      std::vector<ToolBoxSet*> sets;
      for (const auto& holder : stack.shaftSets) sets.push_back(holder.get());
      entry.BuildLoopGroups(stack.resolveAmbiguous ? stack.surfaces : nullptr,
                            stack.resolveAmbiguous && stack.stockShaftMode ? &sets : nullptr, false, extract);
    }
    {
      CProgressScope chase = CProgressScope::ConstructStage(level, MessageId::ZProfileLevelStage, 0.9f);
      ChasePockets(kPassChase, chase);
    }
    // The pass toolpaths, numbered.
    for (std::vector<ZPocketResult>& pocket : entry.pocketResults)
      for (ZPocketResult& record : pocket) record.status = record.StoreNumberedToolpath(database, trimCounter, clearance).Value();
    MatchRegionsToPasses(regions);
    {
      CProgressScope trim = CProgressScope::ConstructStage(level, MessageId::TrimConcAtAdjLevelStage, 0.95f);
      TrimAtAdjacentLevel(1, trim);
    }
    CProgressScope spawn = CProgressScope::ConstructStage(level, MessageId::SpawnPutBackWeaveStackStage, 1.0f);
    SpawnPutBackWeaveStack(spawn);
  }
  {
    CProgressScope finalise = CProgressScope::ConstructStage(run, MessageId::FinaliseStage, 1.0f);
    FinaliseShaftProfile(finalise);
  }
  fragAdjacency.Release();
  if (!fragAdjacencyKey.IsNull()) database->MarkEntityChanged(fragAdjacencyKey);
  return true;
}

void RegisterHorizontalAreaPassesPlan() {
  RegisterEntityClass(CHorizontalAreaPassesPlan::kTypeNumber,
                      [](std::int32_t) -> CEntityBase* { return new CHorizontalAreaPassesPlan(); });
  RegisterPlanEvaluatorClass<EvaHorizontalAreaClearancePlan>(CHorizontalAreaPassesPlan::kTypeNumber);
}
