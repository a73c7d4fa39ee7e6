#include "Plans/ZLevel/EvaZProfilePlan.h"

#include <algorithm>
#include <cmath>

#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/Toolpaths/FragAdjacency.h"
#include "Plans/MachiningBase/MachiningPlanTypes.h"
#include "Plans/MachiningBase/WeaveSizeCheck.h"
#include "PlanFramework/PlanBase.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "Plans/ZLevel/ZProfilePlan.h"
#include "Runtime/Messages.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Runtime/Ids.h"

namespace {

namespace zids {
// Debug outputs a plan entity may carry.
constexpr ParameterId DebugOutputs[] = {ParameterId::DebugTrimmedPassesLevel1, ParameterId::DebugTrimmedPassesLevel2,
                                        ParameterId::DebugUntrimmedPassesLevel1,
                                        ParameterId::DebugUntrimmedPassesLevel2};
}  // namespace zids

constexpr std::int32_t kHorizontalAreaPasses = 5178;

// How far a clearing plan's cutter may come inside its thickness between two fibres of the weave: a ball of
// radius r whose centre stays r from what lies at the fibres comes within r - sqrt(r^2 - w^2 / 2) of it
// between diagonal neighbours w apart.
constexpr double kClearingSag = 0.015;

// The fibre spacing whose sag for a ball of radius r is `sag`.
double SpacingForSag(double r, double sag) {
  const double inner = std::max(0.0, r - sag);
  return std::sqrt(2.0 * (r * r - inner * inner));
}

}  // namespace

EvaZProfilePlan::EvaZProfilePlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record)
    : EvaMachiningBasePlan(database, key, record) {
  CZLevelParameters& p = stack.parameters;
  p.PosZHi = ReadReal(ParameterId::PosZHi);
  p.PosZLo = ReadReal(ParameterId::PosZLo);
  stack.database = database;

  // The Voronoi diagram's input: lines within the curve tolerance, corners sharper than the angle kept.
  ToolpathBuilderParameters& voronoi = stack.profileBuilderParameters;
  voronoi.thinningMode = 1;
  voronoi.thinCurveTolerance = ReadReal(ParameterId::VoronoiInputCurveTolerance);
  voronoi.cosAngleTolerance = std::cos(ReadAngle(ParameterId::VoronoiInputCurveAngleTolerance));
  voronoi.thinSegmentLengthMin = ReadReal(ParameterId::VoronoiInputCurveMinSegmentLength);
  voronoi.segmentLengthMax = 0.0;
  voronoi.straightLineEnable = 0;
  voronoi.cosStraightLineAngle = std::cos(0.0001);

  // The z-level plans always take contacts this way, whatever their contact mode says.
  ReadBool(ParameterId::PosContactOnly);
  contactOnlyRule = 1;
  profileKind2 = true;

  flatRadiusOffset = ReadReal(ParameterId::VorProfileFlatRad);
  stack.requestedOffsetRadius = flatRadiusOffset;
  stack.resolveAmbiguous = ReadBool(ParameterId::WeaveResolveAmbiguous);
  stack.WeaveSubdivision = ReadBool(ParameterId::WeaveSubdivision);
  stack.ProfileSmoothingMinArcChordLength = ReadReal(ParameterId::ProfileSmoothingMinArcChordLength);
  stack.ProfileSmoothingMinDeviation = ReadReal(ParameterId::ProfileSmoothingMinDeviation);
  stack.ProfileSmoothingMinRadius = ReadReal(ParameterId::ProfileSmoothingMinRadius);

  p.Stepdown = ReadReal(ParameterId::Stepdown);
  stack.SetStepdownTolerances(ReadReal(ParameterId::StepDownInflexionTolerance),
                              ReadReal(ParameterId::StepDownInflexionToleranceAvoidance),
                              ReadReal(ParameterId::StepDownInflexionToleranceBottom),
                              Plan().GetTypeNumber() == kHorizontalAreaPasses);

  // What the planner, the extraction and the chase read of the plan, read once.
  p.ToolThicknessZ = thicknessZ;
  p.MachWeaveResolution = ReadReal(ParameterId::MachWeaveResolution);
  p.ToolHolderThickness = ReadReal(ParameterId::ToolHolderThickness);
  p.AdaptiveStepdown = ReadBool(ParameterId::AdaptiveStepdown);
  p.AdaptiveStepDownMin = ReadReal(ParameterId::AdaptiveStepDownMin);
  p.AdaptiveStepDownPrecision = ReadReal(ParameterId::AdaptiveStepDownPrecision);
  p.AdaptiveStepDownBetweenDistanceOffset = ReadReal(ParameterId::AdaptiveStepDownBetweenDistanceOffset);
  p.AdaptiveStepDownDiff = ReadReal(ParameterId::AdaptiveStepDownDiff);
  p.StepDownInflexionGradient = ReadReal(ParameterId::StepDownInflexionGradient);
  p.StepDownEvenLastSteps = ReadInt(ParameterId::StepDownEvenLastSteps);
  p.AreaClearStockNegativeThickness = ReadReal(ParameterId::AreaClearStockNegativeThickness);
  p.AreaClearStockZStepdown = ReadReal(ParameterId::AreaClearStockZStepdown);
  p.PassesJoinGaps = ReadReal(ParameterId::PassesJoinGaps);
  p.VoronoiPerturbationTolerance = ReadReal(ParameterId::VoronoiPerturbationTolerance);
  p.VoronoiParallelVanishingDistanceReciprocal = ReadReal(ParameterId::VoronoiParallelVanishingDistanceReciprocal);
  p.VoronoiSmallBisectorLength = ReadReal(ParameterId::VoronoiSmallBisectorLength);
  p.VoronoiSmallBisectorSplit = ReadReal(ParameterId::VoronoiSmallBisectorSplit);
  p.RadPushUp = ReadReal(ParameterId::RadPushUp);
  p.RadPushUpLimit = ReadReal(ParameterId::RadPushUpLimit);
  p.RadAvoidBottleneck = ReadReal(ParameterId::RadAvoidBottleneck);
  p.RadRadialPrecision = ReadReal(ParameterId::RadRadialPrecision);
  p.VoronoiPolyEpsilon = ReadReal(ParameterId::VoronoiPolyEpsilon);
  p.ProfileSmoothing = ReadBool(ParameterId::ProfileSmoothing);
  p.ProfileSmoothingCornerTolerance = ReadReal(ParameterId::ProfileSmoothingCornerTolerance);
  p.ProfileSmoothingMaxRadius = ReadReal(ParameterId::ProfileSmoothingMaxRadius);
  p.PosContactOnly = ReadBool(ParameterId::PosContactOnly);
  // The offset parameters exist for the clearing plans only.
  if (Plan().HasParameter(ParameterId::MinOffset)) {
    p.ProfileSmoothingCornerOffsetTolerance = ReadReal(ParameterId::ProfileSmoothingCornerOffsetTolerance);
    p.RadExtra = ReadReal(ParameterId::RadExtra);
    p.MinOffset = ReadReal(ParameterId::MinOffset);
  }

  stack.currentLevel = stack.levels.end();

  // The debug outputs describe the same tool as the passes.
  CEntityKey passes = Plan().GetOutputKey(ParameterId::MachiningPasses);
  for (const ParameterId id : zids::DebugOutputs) {
    if (!Plan().HasOutput(id) || passes.IsNull()) continue;
    const CEntityHolderR<CTessBoundaryCollection> from(database, passes, true);
    CEntityHolderW<CTessBoundaryCollection> to(database, Plan().GetOutputKey(id), true);
    to->toolData = from->toolData;
  }
}

EvaZProfilePlan::~EvaZProfilePlan() = default;

WeaveStackEntry* EvaZProfilePlan::CurrentEntry() {
  return stack.currentLevel == stack.levels.end() ? nullptr : &*stack.currentLevel;
}

bool EvaZProfilePlan::SetUp(bool keepReferenceWeaves, CProgressScope& progress) {
  CEntityDatabase* database = GetDatabase();
  ToolBoxSet& region = *boundaryEvaluator;
  region.BuildBoxes(database, true, -1.0f, 1.0f);
  if (ReadBool(ParameterId::EnableTrimToBoundaries)) SetUpTrimBoundaries();

  float r = static_cast<float>(ReadReal(ParameterId::BoundaryOutwardsOffsetRad));
  double top = stack.parameters.PosZHi;
  if (model)
    if (const CBox3f* box = model->GetBox(); box && !box->IsEmpty()) top = std::max(top, static_cast<double>(box->zmax));
  const double startHeight = static_cast<double>(static_cast<float>(top)) + 1.0;

  const CCutterShape weaveCutter = CCutterShape::ConstructOffset(cutter, 0.0, 0.0, -flatRadiusOffset);
  // The stock left by earlier levels is measured with the tool the passes are made for.
  stack.cutter = cutter;
  // A boundary offset exactly by the weave cutter would put the region's edge on the fibres' tool contacts.
  if (stack.parameters.PosContactOnly && weaveCutter.radius == static_cast<double>(r)) r *= 1.1f;

  stack.stockShaftMode = ReadBool(ParameterId::CheckAreaClearanceStockShaft) && weaveCutter.profileTable.size() != 1;
  if (stack.stockShaftMode) {
    stack.shaftBase = weaveCutter.profileTable.size() > 1 ? weaveCutter.profileTable[1].y : 0.0;
    stack.shaftLevel = stack.parameters.PosZHi - stack.shaftBase + 0.5 * stack.parameters.AreaClearStockZStepdown;
  }

  // Clearing keeps its whole thickness, as a rounded offset: the fibres lie close enough that the weave
  // cutter's sag between them stays within what the stock may lack.
  if (clearance && weaveCutter.radius > 0.0) {
    double& w = stack.parameters.MachWeaveResolution;
    w = std::min(w, SpacingForSag(weaveCutter.radius, kClearingSag));
  }

  const bool anyItem = !boundaryEvaluator->frags.empty();
  if (anyItem) {
    const double outer = stack.stockShaftMode && !weaveCutter.profileTable.empty() ? weaveCutter.profileTable.back().x : 0.0;
    const float margin = static_cast<float>(static_cast<double>(r) + 1.0 + outer);
    CheckWeaveSize(ParameterId::MachWeaveResolution, region.box, margin, stack.parameters.MachWeaveResolution);
    CheckWeaveFillSize(ParameterId::MachWeaveResolution, region.box, margin, stack.parameters.MachWeaveResolution,
                       region.grid.columns, region.grid.rows);
    stack.levels.emplace_back(region, margin, static_cast<float>(stack.parameters.MachWeaveResolution), startHeight,
                              thicknessZ, weaveCutter);
    stack.levels.back().FillFromToolBoxSet(region, r, r != 0.0f ? 1 : 0, true, nullptr);
  }
  if ((keepReferenceWeaves || stack.stockShaftMode) && !stack.levels.empty()) {
    stack.prevWeave.CopySetup(stack.levels.back());
    stack.scratchWeave.CopySetup(stack.levels.back());
  }

  stack.surfaces = model.get();
  stack.surfaceBoxSet = model.get();
  stack.toolBoxSet = &region;
  if (anyItem) {
    const double shaft =
        ReadBool(ParameterId::ShaftProfileEnable) ? ReadReal(ParameterId::ShaftProfileMaxShaftRadius) : 0.0;
    const double m = std::max(cutter.profileTable.empty() ? 0.0 : cutter.profileTable.back().x, shaft);
    CProgressScope build = CProgressScope::ConstructStage(progress, MessageId::BuildBoxSetStage, 1.0f);
    CBox3f box = region.box;
    if (box.IsEmpty())
      if (const auto* collection = dynamic_cast<const CTessCollection*>(boundaryEvaluator->Entity()))
        box = collection->Box();
    BuildMachiningBoxSet(box, static_cast<float>(2.0 * stack.parameters.MachWeaveResolution + m), build);
  }
  if (stepCriteria) stack.stepCriteria = stepCriteria;
  stack.toolParameters = builderParameters;

  toolHolderCheck = !stack.WeaveSubdivision && stack.parameters.PosContactOnly &&
                    !ReadRealList(ParameterId::ToolHolderDefinition).IsEmpty();
  stack.toolHolderDefinition = toolHolderCheck;
  return true;
}

void EvaZProfilePlan::SetUpTrimBoundaries() {
  CEntityDatabase* database = GetDatabase();
  CEntityKey constraint;
  {
    const CEntityHolderR<CPlanBase> plan(database, ReadPlanKey(ParameterId::ConstraintBoundaries), true);
    constraint = plan->GetOutputKey(ParameterId::Boundaries);
  }
  CEntityKey trimKey = constraint;
  if (Plan().GetTypeNumber() == CCoreRoughingPassesPlan::kTypeNumber) {
    trimKey = Plan().GetOutputKey(ParameterId::CoreRoughingTrimBoundaries);
    EvaluatorHolder<EvaToolBoxBoundaries> source;
    source.Assign(CreateTessEvaluator(database, constraint, CQuaternion(0, 0, 0, 1), Depth()));
    const float offset = static_cast<float>(ReadReal(ParameterId::CoreRoughingTrimOffset));
    StoreWeaveAsBoundaries(*source, offset, LoadResourceString(ParameterId::CoreRoughingTrimBoundaries), trimKey);
  }
  trimBoundaries.Assign(CreateTessEvaluator(database, trimKey, CQuaternion(0, 0, 0, 1), Depth()));
  trimBoundaries->BuildBoxes(database, true, -1.0f, 1.0f);
}

int EvaZProfilePlan::FinaliseShaftProfile(CProgressScope& progress) {
  if (ReadBool(ParameterId::ShaftProfileEnable)) {
    CProgressScope shaft = CProgressScope::ConstructStage(progress, MessageId::ShaftProfileStage, 1.0f);
    ComputeShaftProfile(shaft);
  }
  return 3;
}

float EvaZProfilePlan::PlanStepdowns(CProgressScope& progress) { return stack.PlanStepdowns(progress); }

void EvaZProfilePlan::ExtractSinglePocket(CProgressScope& progress) { stack.ExtractSinglePocket(progress); }

void EvaZProfilePlan::ChaseSinglePocket(int mode, CProgressScope& progress) {
  const WeaveStackEntry& entry = *stack.currentLevel;
  stack.levelNominalZ = entry.z;
  stack.profileZ = entry.z;
  stack.ChaseSinglePocket(mode, progress);
}

void EvaZProfilePlan::ChasePockets(int mode, CProgressScope& progress) {
  const int n = static_cast<int>(stack.currentLevel->groups.size());
  for (int i = 0; i < n; ++i) {
    stack.currentPocket = i;
    CProgressScope single = CProgressScope::ConstructStage(progress, MessageId::SinglePocketStage,
                                                           static_cast<float>(i) / static_cast<float>(n));
    {
      CProgressScope extract = CProgressScope::ConstructStage(single, MessageId::ExtractSinglePocketStage, 0.1f);
      ExtractSinglePocket(extract);
    }
    CProgressScope chase = CProgressScope::ConstructStage(single, MessageId::ChasesSinglePocketStage, 1.0f);
    ChaseSinglePocket(mode, chase);
  }
}

bool EvaZProfilePlan::RunLevels(CProgressScope& progress) {
  {
    CProgressScope setUp = CProgressScope::ConstructStage(progress, MessageId::SetUpStage, 0.1f);
    if (!SetUp(ReadBool(ParameterId::AdaptiveStepdown), setUp)) return false;
  }
  {
    CProgressScope main = CProgressScope::ConstructStage(progress, MessageId::MainStage, 0.9f);
    while (!stack.levels.empty()) {
      float rest = 0.0f;
      {
        CProgressScope hack = CProgressScope::ConstructStage(main, MessageId::HackWeaveStage, -1.0f);
        rest = PlanStepdowns(hack);
      }
      CProgressScope level = CProgressScope::ConstructStage(main, MessageId::ZProfileLevelStage, 1.0f - rest);
      {
        CProgressScope pockets = CProgressScope::ConstructStage(level, MessageId::ZProfileLevelStage, 0.8f);
        ChasePockets(clearance ? 2 : 0, pockets);
      }
      {
        CProgressScope trim = CProgressScope::ConstructStage(level, MessageId::TrimConcAtAdjLevelStage, 0.9f);
        TrimAtAdjacentLevel(0, trim);
      }
      CProgressScope spawn = CProgressScope::ConstructStage(level, MessageId::SpawnPutBackWeaveStackStage, 1.0f);
      SpawnPutBackWeaveStack(spawn);
    }
  }
  CProgressScope finalise = CProgressScope::ConstructStage(progress, MessageId::FinaliseStage, 1.0f);
  FinaliseShaftProfile(finalise);
  return true;
}
