#include "Plans/ZLevel/EvaZProfilePlan.h"

#include <algorithm>
#include <cmath>

#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/Toolpaths/FragAdjacency.h"
#include "Plans/MachiningBase/MachiningBaseIds.h"
#include "Plans/MachiningBase/WeaveSizeCheck.h"
#include "Plans/Framework/PlanBase.h"
#include "Plans/Framework/PlanEvaluatorTable.h"
#include "Plans/ZLevel/ZProfilePlan.h"
#include "Plans/ZLevel/ZProfileStages.h"
#include "Runtime/Messages.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

namespace ids = machining_ids;

namespace zids {
constexpr std::int32_t PassesJoinGaps = 6870;
constexpr std::int32_t Stepdown = 6874;
constexpr std::int32_t AdaptiveStepdown = 7096;
constexpr std::int32_t AdaptiveStepDownMin = 7097;
constexpr std::int32_t AdaptiveStepDownPrecision = 7098;
constexpr std::int32_t AdaptiveStepDownBetweenDistanceOffset = 7099;
constexpr std::int32_t AdaptiveStepDownDiff = 7100;
constexpr std::int32_t StepDownInflexionGradient = 7101;
constexpr std::int32_t StepDownInflexionTolerance = 7102;
constexpr std::int32_t StepDownInflexionToleranceAvoidance = 7103;
constexpr std::int32_t StepDownInflexionToleranceBottom = 7104;
constexpr std::int32_t StepDownEvenLastSteps = 7105;
constexpr std::int32_t WeaveSubdivision = 7106;
constexpr std::int32_t VoronoiInputCurveTolerance = 7107;
constexpr std::int32_t VoronoiInputCurveAngleTolerance = 7108;
constexpr std::int32_t VoronoiInputCurveMinSegmentLength = 7109;
constexpr std::int32_t VoronoiPerturbationTolerance = 7110;
constexpr std::int32_t VoronoiParallelVanishingDistanceReciprocal = 7111;
constexpr std::int32_t VoronoiSmallBisectorLength = 7112;
constexpr std::int32_t VoronoiSmallBisectorSplit = 7113;
constexpr std::int32_t RadPushUp = 7114;
constexpr std::int32_t RadPushUpLimit = 7115;
constexpr std::int32_t RadAvoidBottleneck = 7116;
constexpr std::int32_t RadRadialPrecision = 7117;
constexpr std::int32_t VoronoiPolyEpsilon = 7118;
constexpr std::int32_t ProfileSmoothing = 7119;
constexpr std::int32_t ProfileSmoothingCornerTolerance = 7120;
constexpr std::int32_t ProfileSmoothingMaxRadius = 7122;
constexpr std::int32_t ProfileSmoothingMinArcChordLength = 7123;
constexpr std::int32_t ProfileSmoothingMinDeviation = 7124;
constexpr std::int32_t ProfileSmoothingCornerOffsetTolerance = 7127;
constexpr std::int32_t VorProfileFlatRad = 7150;
constexpr std::int32_t WeaveResolveAmbiguous = 7151;
constexpr std::int32_t BoundaryOutwardsOffsetRad = 7152;
constexpr std::int32_t ProfileSmoothingMinRadius = 7168;
constexpr std::int32_t RadExtra = 7239;
constexpr std::int32_t MinOffset = 6802;
constexpr std::int32_t CheckAreaClearanceStockShaft = 7360;
constexpr std::int32_t AreaClearStockNegativeThickness = 7361;
constexpr std::int32_t AreaClearStockZStepdown = 7369;
constexpr std::int32_t CoreRoughingTrimOffset = 7524;
// Debug outputs a plan entity may carry.
constexpr std::int32_t DebugOutputs[] = {7135, 7136, 7137, 7138};
}  // namespace zids

namespace stage = zprofile_stage;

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
  p.PosZHi = ReadReal(ids::PosZHi);
  p.PosZLo = ReadReal(ids::PosZLo);
  stack.database = database;

  // The Voronoi diagram's input: lines within the curve tolerance, corners sharper than the angle kept.
  ToolpathBuilderParameters& voronoi = stack.profileBuilderParameters;
  voronoi.thinningMode = 1;
  voronoi.curveTolerance = ReadReal(zids::VoronoiInputCurveTolerance);
  voronoi.cosAngleTolerance = std::cos(ReadAngle(zids::VoronoiInputCurveAngleTolerance));
  voronoi.segmentLengthMin = ReadReal(zids::VoronoiInputCurveMinSegmentLength);
  voronoi.segmentLengthMax = 0.0;
  voronoi.straightLineEnable = 0;
  voronoi.cosStraightLineAngle = std::cos(0.0001);

  // The z-level plans always take contacts this way, whatever their contact mode says.
  ReadBool(ids::PosContactOnly);
  contactOnlyRule = 1;
  profileKind2 = true;

  flatRadiusOffset = ReadReal(zids::VorProfileFlatRad);
  stack.requestedOffsetRadius = flatRadiusOffset;
  stack.resolveAmbiguous = ReadBool(zids::WeaveResolveAmbiguous);
  stack.WeaveSubdivision = ReadBool(zids::WeaveSubdivision);
  stack.ProfileSmoothingMinArcChordLength = ReadReal(zids::ProfileSmoothingMinArcChordLength);
  stack.ProfileSmoothingMinDeviation = ReadReal(zids::ProfileSmoothingMinDeviation);
  stack.ProfileSmoothingMinRadius = ReadReal(zids::ProfileSmoothingMinRadius);

  p.Stepdown = ReadReal(zids::Stepdown);
  stack.SetStepdownTolerances(ReadReal(zids::StepDownInflexionTolerance),
                              ReadReal(zids::StepDownInflexionToleranceAvoidance),
                              ReadReal(zids::StepDownInflexionToleranceBottom),
                              Plan().GetTypeNumber() == kHorizontalAreaPasses);

  // What the planner, the extraction and the chase read of the plan, read once.
  p.ToolThicknessZ = thicknessZ;
  p.MachWeaveResolution = ReadReal(ids::MachWeaveResolution);
  p.ToolHolderThickness = ReadReal(ids::ToolHolderThickness);
  p.AdaptiveStepdown = ReadBool(zids::AdaptiveStepdown);
  p.AdaptiveStepDownMin = ReadReal(zids::AdaptiveStepDownMin);
  p.AdaptiveStepDownPrecision = ReadReal(zids::AdaptiveStepDownPrecision);
  p.AdaptiveStepDownBetweenDistanceOffset = ReadReal(zids::AdaptiveStepDownBetweenDistanceOffset);
  p.AdaptiveStepDownDiff = ReadReal(zids::AdaptiveStepDownDiff);
  p.StepDownInflexionGradient = ReadReal(zids::StepDownInflexionGradient);
  p.StepDownEvenLastSteps = ReadInt(zids::StepDownEvenLastSteps);
  p.AreaClearStockNegativeThickness = ReadReal(zids::AreaClearStockNegativeThickness);
  p.AreaClearStockZStepdown = ReadReal(zids::AreaClearStockZStepdown);
  p.PassesJoinGaps = ReadReal(zids::PassesJoinGaps);
  p.VoronoiPerturbationTolerance = ReadReal(zids::VoronoiPerturbationTolerance);
  p.VoronoiParallelVanishingDistanceReciprocal = ReadReal(zids::VoronoiParallelVanishingDistanceReciprocal);
  p.VoronoiSmallBisectorLength = ReadReal(zids::VoronoiSmallBisectorLength);
  p.VoronoiSmallBisectorSplit = ReadReal(zids::VoronoiSmallBisectorSplit);
  p.RadPushUp = ReadReal(zids::RadPushUp);
  p.RadPushUpLimit = ReadReal(zids::RadPushUpLimit);
  p.RadAvoidBottleneck = ReadReal(zids::RadAvoidBottleneck);
  p.RadRadialPrecision = ReadReal(zids::RadRadialPrecision);
  p.VoronoiPolyEpsilon = ReadReal(zids::VoronoiPolyEpsilon);
  p.ProfileSmoothing = ReadBool(zids::ProfileSmoothing);
  p.ProfileSmoothingCornerTolerance = ReadReal(zids::ProfileSmoothingCornerTolerance);
  p.ProfileSmoothingMaxRadius = ReadReal(zids::ProfileSmoothingMaxRadius);
  p.PosContactOnly = ReadBool(ids::PosContactOnly);
  // The offset parameters exist for the clearing plans only.
  if (Plan().HasParameter(zids::MinOffset)) {
    p.ProfileSmoothingCornerOffsetTolerance = ReadReal(zids::ProfileSmoothingCornerOffsetTolerance);
    p.RadExtra = ReadReal(zids::RadExtra);
    p.MinOffset = ReadReal(zids::MinOffset);
  }

  stack.currentLevel = stack.levels.end();

  // The debug outputs describe the same tool as the passes.
  CEntityKey passes = Plan().GetOutputKey(ids::MachiningPasses);
  for (const std::int32_t id : zids::DebugOutputs) {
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
  if (ReadBool(ids::EnableTrimToBoundaries)) SetUpTrimBoundaries();

  float r = static_cast<float>(ReadReal(zids::BoundaryOutwardsOffsetRad));
  double top = stack.parameters.PosZHi;
  if (model)
    if (const CBox3f* box = model->GetBox(); box && !box->IsEmpty()) top = std::max(top, static_cast<double>(box->zmax));
  const double startHeight = static_cast<double>(static_cast<float>(top)) + 1.0;

  const CCutterShape weaveCutter = CCutterShape::ConstructOffset(cutter, 0.0, 0.0, -flatRadiusOffset);
  // The stock left by earlier levels is measured with the tool the passes are made for.
  stack.cutter = cutter;
  // A boundary offset exactly by the weave cutter would put the region's edge on the fibres' tool contacts.
  if (stack.parameters.PosContactOnly && weaveCutter.radius == static_cast<double>(r)) r *= 1.1f;

  stack.stockShaftMode = ReadBool(zids::CheckAreaClearanceStockShaft) && weaveCutter.profileTable.size() != 1;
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
    CheckWeaveSize(ids::MachWeaveResolution, region.box, margin, stack.parameters.MachWeaveResolution);
    CheckWeaveFillSize(ids::MachWeaveResolution, region.box, margin, stack.parameters.MachWeaveResolution,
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
    const double shaft = ReadBool(ids::ShaftProfileEnable) ? ReadReal(ids::ShaftProfileMaxShaftRadius) : 0.0;
    const double m = std::max(cutter.profileTable.empty() ? 0.0 : cutter.profileTable.back().x, shaft);
    CProgressScope build = CProgressScope::ConstructStage(progress, stage::BuildBoxSet, 1.0f);
    CBox3f box = region.box;
    if (box.IsEmpty())
      if (const auto* collection = dynamic_cast<const CTessCollection*>(boundaryEvaluator->Entity()))
        box = collection->Box();
    BuildMachiningBoxSet(box, static_cast<float>(2.0 * stack.parameters.MachWeaveResolution + m), build);
  }
  if (stepCriteria) stack.stepCriteria = stepCriteria;
  stack.toolParameters = builderParameters;

  toolHolderCheck = !stack.WeaveSubdivision && stack.parameters.PosContactOnly &&
                    !ReadRealList(ids::ToolHolderDefinition).IsEmpty();
  stack.toolHolderDefinition = toolHolderCheck;
  return true;
}

void EvaZProfilePlan::SetUpTrimBoundaries() {
  CEntityDatabase* database = GetDatabase();
  CEntityKey constraint;
  {
    const CEntityHolderR<CPlanBase> plan(database, ReadPlanKey(ids::ConstraintBoundaries), true);
    constraint = plan->GetOutputKey(ids::Boundaries);
  }
  CEntityKey trimKey = constraint;
  if (Plan().GetTypeNumber() == CCoreRoughingPassesPlan::kTypeNumber) {
    trimKey = Plan().GetOutputKey(ZProfileIds::CoreRoughingTrimBoundaries);
    EvaluatorHolder<EvaToolBoxBoundaries> source;
    source.Assign(CreateTessEvaluator(database, constraint, CQuaternion(0, 0, 0, 1), Depth()));
    const float offset = static_cast<float>(ReadReal(zids::CoreRoughingTrimOffset));
    StoreWeaveAsBoundaries(*source, offset, LoadResourceString(ZProfileIds::CoreRoughingTrimBoundaries), trimKey);
  }
  trimBoundaries.Assign(CreateTessEvaluator(database, trimKey, CQuaternion(0, 0, 0, 1), Depth()));
  trimBoundaries->BuildBoxes(database, true, -1.0f, 1.0f);
}

int EvaZProfilePlan::FinaliseShaftProfile(CProgressScope& progress) {
  if (ReadBool(ids::ShaftProfileEnable)) {
    CProgressScope shaft = CProgressScope::ConstructStage(progress, stage::ShaftProfile, 1.0f);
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
    CProgressScope single =
        CProgressScope::ConstructStage(progress, stage::SinglePocket, static_cast<float>(i) / static_cast<float>(n));
    {
      CProgressScope extract = CProgressScope::ConstructStage(single, stage::ExtractSinglePocket, 0.1f);
      ExtractSinglePocket(extract);
    }
    CProgressScope chase = CProgressScope::ConstructStage(single, stage::ChasesSinglePocket, 1.0f);
    ChaseSinglePocket(mode, chase);
  }
}

bool EvaZProfilePlan::RunLevels(CProgressScope& progress) {
  {
    CProgressScope setUp = CProgressScope::ConstructStage(progress, stage::SetUp, 0.1f);
    if (!SetUp(ReadBool(zids::AdaptiveStepdown), setUp)) return false;
  }
  {
    CProgressScope main = CProgressScope::ConstructStage(progress, stage::Main, 0.9f);
    while (!stack.levels.empty()) {
      float rest = 0.0f;
      {
        CProgressScope hack = CProgressScope::ConstructStage(main, stage::HackWeave, -1.0f);
        rest = PlanStepdowns(hack);
      }
      CProgressScope level = CProgressScope::ConstructStage(main, stage::ZProfileLevel, 1.0f - rest);
      {
        CProgressScope pockets = CProgressScope::ConstructStage(level, stage::ZProfileLevel, 0.8f);
        ChasePockets(clearance ? 2 : 0, pockets);
      }
      {
        CProgressScope trim = CProgressScope::ConstructStage(level, stage::TrimConcAtAdjLevel, 0.9f);
        TrimAtAdjacentLevel(0, trim);
      }
      CProgressScope spawn = CProgressScope::ConstructStage(level, stage::SpawnPutBackWeaveStack, 1.0f);
      SpawnPutBackWeaveStack(spawn);
    }
  }
  CProgressScope finalise = CProgressScope::ConstructStage(progress, stage::Finalise, 1.0f);
  FinaliseShaftProfile(finalise);
  return true;
}
