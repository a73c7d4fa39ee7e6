/*
 * Evaluates a linking plan: the constructor reads the settings, and Execute collects the frags of
 * the passes, refurbishes and orders them, builds the box sets for the links and spools the frags
 * through the linker. The stages share frags_ and linkEntries_, where entry i belongs to frag i
 * and one more entry closes the chain, so a stage that changes the list must keep the two in step.
 * The kind of passes, found first from the plan types, decides which settings are read and which
 * stages run.
 */
#include "Plans/Linking/GeneralLinkerEvaluator.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Database/EntityDatabase.h"
#include "Machining/CutterQueries/ToolBoxTraversal.h"
#include "Geometry/Curves/Arc2d.h"
#include "Database/TessBoundaryCollection.h"
#include "Database/TessCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/FragAdjacency.h"
#include "Machining/Toolpaths/FragAdjacencyTree.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/Linking/FragLinker.h"
#include "Machining/Ordering/FragOrderer.h"
#include "Machining/Ordering/FragPreOrder.h"
#include "Machining/Ordering/FragRefurbisher.h"
#include "Machining/CutterQueries/ToolBoxFragSets.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Plans/Linking/GeneralLinkerClusters.h"
#include "PlanFramework/MachiningPlanGroups.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/Messages.h"
#include "Runtime/NumericHelpers.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Runtime/StopPoll.h"
#include "Runtime/Ids.h"

namespace {

constexpr std::int32_t kAxiallyOffsetPasses = 5179;
constexpr std::int32_t kMetaPlan = 5158;

// The end is the fraction of the parent's progress at which the stage finishes, not the stage's
// share of it.
CProgressScope Stage(CProgressScope& parent, MessageId text, float end) {
  return CProgressScope::ConstructStage(parent, text, end);
}

std::int32_t StoredType(CEntityDatabase* database, const CEntityKey& key) { return database->GetEntityTypeNumber(key); }

// A plan that lacks the input gives a default key, which the callers test with IsNull.
CEntityKey InputOf(CEntityDatabase* database, const CEntityKey& plan, ParameterId input) {
  CEntityHolderR<CPlanBase> holder(database, plan, true);
  return holder->HasInput(input) ? holder->GetInputKey(input) : CEntityKey();
}

// Meta plans are looked through along their source plans; every plan reached with a passes input hands on to
// it. The result is the last plan taken through a passes input.
CEntityKey RootPassesPlan(CEntityDatabase* database, CEntityKey plan) {
  // At most 1000 passes inputs are followed, so a ring of them still ends the walk.
  for (int guard = 0; guard < 1000 && !plan.IsNull(); ++guard) {
    CEntityKey reached = plan;
    while (StoredType(database, reached) == kMetaPlan) {
      const CEntityKey source = InputOf(database, reached, ParameterId::SourcePlan);
      if (source.IsNull()) break;
      reached = source;
    }
    const CEntityKey next = InputOf(database, reached, ParameterId::MachiningPassesIn);
    // The plan returned is the one the last passes input named, even when that is a meta plan. If
    // P takes passes from meta plan M, M's source S takes them from Q, and Q has no such input,
    // the result is Q; if S has none either, it is M and not S.
    if (next.IsNull()) return plan;
    plan = next;
  }
  return plan;
}

}  // namespace

int PassKindOfPlanType(std::int32_t planType) { return StrategyKindOfPlanType(planType); }

EvaGeneralLinkerPlan::EvaGeneralLinkerPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record)
    : EvaMachiningBasePlan(database, key, record) {
  // Comes first: the clearance cutter needs the thinning tolerance and surface clearance it reads,
  // and the walk to the root plan starts from the passesPlan_ it sets.
  LoadLinkSettings();
  toolHolderThickness_ = ReadReal(ParameterId::ToolHolderThickness);
  const double axial = double(link.linkMinThinningTolerance) + link.linkClearSurfaceBy;
  // The clearance cutter is the plan's cutter grown along the axis by the tolerance plus the
  // clearance: 0.05 and 0.5 make 0.55. BuildLinkBoxSet and OpenProtectedSurfaces take their radii
  // from it.
  clearanceCutter_ = CCutterShape::ConstructOffset(cutter, 0.0, axial, toolHolderThickness_);
  rootPassesPlan_ = RootPassesPlan(GetDatabase(), passesPlan_);
  toolDiffers = ToolDiffersFromRootPlan(rootPassesPlan_);
  LoadLinkerParameters();
  // The linker keeps a reference to this holder; the machining box set is built into the same model later.
  if (model) modelShared_ = std::shared_ptr<EvaBoxSet>(model.get(), [](EvaBoxSet*) {});
  linker_ = std::make_unique<FragLinker>(this, GetDatabase(), modelShared_, *stepCriteria);
}

void EvaGeneralLinkerPlan::LoadLinkerParameters() {
  surfacesPlan_ = ReadPlanKey(ParameterId::Surfaces);
  linker.linkZClearance = ReadReal(ParameterId::LinkZClearance);
  linker.toolThicknessZ = ReadReal(ParameterId::ToolThicknessZ);
  linker.thinCurveTolerance = ReadReal(ParameterId::ThinCurveTolerance);
  linker.thinAngleTolerance = ReadReal(ParameterId::ThinAngleTolerance);
  linker.toolARotation = ReadReal(ParameterId::ToolARotation);
  linker.toolBRotation = ReadReal(ParameterId::ToolBRotation);
  linker.toolCRotation = ReadReal(ParameterId::ToolCRotation);
  // Parameters of the profile and later link kinds that not every linking plan declares keep their plain
  // defaults.
  GetParameter(ParameterId::ProfileLinkAllowOvershoot, linker.profileLinkAllowOvershoot);
  GetParameter(ParameterId::MinProfileDiameter, linker.minProfileDiameter);
  GetParameter(ParameterId::LinkRampDownToPasses, linker.linkRampDownToPasses);
  GetParameter(ParameterId::LnkStartFromHomePoint, linker.lnkStartFromHomePoint);
  GetParameter(ParameterId::LinkReturnToHomePoint, linker.linkReturnToHomePoint);
  GetParameter(ParameterId::LinkHomePointX, linker.homePoint.x);
  GetParameter(ParameterId::LinkHomePointY, linker.homePoint.y);
  GetParameter(ParameterId::LinkHomePointZ, linker.homePoint.z);
  GetParameter(ParameterId::SurfaceRampMaxVerticalChange, linker.surfaceRampMaxVerticalChange);
  if (!passesPlan_.IsNull()) {
    // The stepdown is taken from the passes plan itself, through an evaluator one level deeper,
    // and not from this linking plan.
    EvaPlan passes(GetDatabase(), passesPlan_, Depth() + 1);
    passes.GetParameter(ParameterId::Stepdown, linker.passesStepdown);
  }
}

EvaGeneralLinkerPlan::~EvaGeneralLinkerPlan() = default;

CQuaternion EvaGeneralLinkerPlan::ToolOrientation() {
  return CQuaternion(CRotationAngles{ReadAngle(ParameterId::ToolARotation), ReadAngle(ParameterId::ToolBRotation),
                                     ReadAngle(ParameterId::ToolCRotation)});
}

// Waterline counts as an area kind here but not in the profileArea test of LoadLinkSettings, so
// waterline passes get both the surface ramp settings and the first part of the profile link
// settings.
bool EvaGeneralLinkerPlan::IsAreaKind() const {
  return passKind == LinkPassKind::Waterline || passKind == LinkPassKind::AreaClearance ||
         passKind == LinkPassKind::HorizontalArea || passKind == LinkPassKind::CoreRoughing;
}

// Values are compared exactly, without a tolerance, and the first difference decides. The holder
// definition is a list and is compared as a whole before the single values. Without a root plan
// there is nothing to differ from.
bool EvaGeneralLinkerPlan::ToolDiffersFromRootPlan(const CEntityKey& root) {
  if (root.IsNull()) return false;
  EvaPlan other(GetDatabase(), root, Depth() + 1);
  RealList mine, theirs;
  GetListParameter(ParameterId::ToolHolderDefinition, mine);
  other.GetListParameter(ParameterId::ToolHolderDefinition, theirs);
  if (mine.Elements() != theirs.Elements()) return true;
  for (ParameterId parameter : {ParameterId::ToolCornerRadius, ParameterId::ToolCutterDiameterAdjusted,
                                ParameterId::ToolTaperAngle, ParameterId::ToolShaftRadius, ParameterId::ToolBodyLength,
                                ParameterId::FluteDiameter, ParameterId::ToolShankDiameter, ParameterId::ToolARotation,
                                ParameterId::ToolBRotation, ParameterId::ToolCRotation, ParameterId::ToolThicknessXY,
                                ParameterId::ToolThicknessZ, ParameterId::ToolHolderThickness}) {
    double a = 0.0, b = 0.0;
    GetParameter(parameter, a);
    other.GetParameter(parameter, b);
    if (a != b) return true;
  }
  return false;
}

// The order of reading matters: passKind is worked out near the top, and the branches below depend
// on it, as do IsAreaKind and LoadProfileLinkSettings. levelStep likewise has to be set before the
// ramp run is derived from it.
void EvaGeneralLinkerPlan::LoadLinkSettings() {
  CEntityDatabase* database = GetDatabase();
  passesPlan_ = ReadPlanKey(ParameterId::MachiningPasses);
  if (!passesPlan_.IsNull()) {
    CEntityHolderR<CPlanBase> passes(database, passesPlan_, true);
    // The first output of the passes plan is taken as its collection, and the collection's first
    // associated key as the fragment adjacency. Either may stay null, which SetupStage and the
    // collecting methods allow for.
    passesCollection_ = passes->GetOutputKeyAt(0);
  }
  if (!passesCollection_.IsNull()) {
    CEntityHolderR<CMachiningPassesCollection> collection(database, passesCollection_, true);
    adjacencyKey_ = collection->associatedKey1;
  }
  link.machiningPasses = passesPlan_;

  // Axially offset passes carry the kind of the first plan of another type under them.
  CEntityKey kindPlan = passesPlan_;
  while (!kindPlan.IsNull() && StoredType(database, kindPlan) == kAxiallyOffsetPasses) {
    passesAxiallyOffset = true;
    kindPlan = InputOf(database, kindPlan, ParameterId::MachiningPassesIn);
  }
  // Without a plan to judge by, the kind is Other, which reads the surface ramp settings and skips
  // the profile link ones.
  passKind = kindPlan.IsNull() ? LinkPassKind::Other : PassKindOfPlanType(StoredType(database, kindPlan));

  const std::int32_t directionStyle = ReadInt(ParameterId::LinkDirectionStyle);
  // Style 1 makes the direction alternate from pass to pass, or from level to level for waterline
  // passes; styles 2 and 3 set the down milling flag of the refurbisher instead.
  directionStyleOne_ = directionStyle == 1;
  link.linkReverseDirection = ReadBool(ParameterId::LinkReverseDirection);

  // The refurbisher compares angles in radians (by 2 pi / 360), the merge percentage as a fraction and the
  // profile diameter in single precision.
  refurbish.directionStyleDownMilling = directionStyle == 2 || directionStyle == 3;
  refurbish.linkRFDiscardShortPass = ReadBool(ParameterId::LinkRFDiscardShortPass);
  refurbish.linkRFMinPassLength = ReadReal(ParameterId::LinkRFMinPassLength);
  refurbish.linkRFDiscardSmallProfile = ReadBool(ParameterId::LinkRFDiscardSmallProfile);
  refurbish.linkRFMinProfileDiameter = static_cast<float>(ReadReal(ParameterId::LinkRFMinProfileDiameter));
  refurbish.linkDownMilling = ReadBool(ParameterId::LinkDownMilling);
  refurbish.linkDMExtendStart = ReadReal(ParameterId::LinkDMExtendStart);
  refurbish.linkDMExtendEnd = ReadReal(ParameterId::LinkDMExtendEnd);
  refurbish.linkDMShallowSlope = DegreesToRadians(ReadReal(ParameterId::LinkDMShallowSlope));
  refurbish.linkDMMoveBreaks = ReadReal(ParameterId::LinkDMMoveBreaks);
  refurbish.linkDMMoveIteration = ReadInt(ParameterId::LinkDMMoveIteration);
  // A percentage of 25 is held as 0.25.
  refurbish.linkDMMergePercentage = ReadReal(ParameterId::LinkDMMergePercentage) * 0.01;
  refurbish.linkRFDiscardSpikes = ReadBool(ParameterId::LinkRFDiscardSpikes);
  refurbish.linkRGEndSpikesOnly = ReadBool(ParameterId::LinkRGEndSpikesOnly);
  refurbish.linkRFMaxSpikeAngle = DegreesToRadians(ReadReal(ParameterId::LinkRFMaxSpikeAngle));
  refurbish.linkRFMaxSpikeSearchLength = ReadReal(ParameterId::LinkRFMaxSpikeSearchLength);

  order.linkSimpleOrder = ReadBool(ParameterId::LinkSimpleOrder);
  // Drilling frags are ordered by OrderDrillingFrags and not by FragOrderer, so for them these
  // settings keep their defaults.
  if (passKind != LinkPassKind::DrillingCycle) {
    order.linkORWholeLevelBeforeNext = ReadBool(ParameterId::LinkORWholeLevelBeforeNext);
    order.linkHeadNorthwards = ReadBool(ParameterId::LinkHeadNorthwards);
    order.linkORLimitRangeSameLevel = ReadBool(ParameterId::LinkORLimitRangeSameLevel);
    order.linkORSameLevelOverlap = ReadReal(ParameterId::LinkORSameLevelOverlap);
    order.linkORSameLevelUseApproach = ReadBool(ParameterId::LinkORSameLevelUseApproach);
    order.linkORLimitRangeAdjacentLevel = ReadBool(ParameterId::LinkORLimitRangeAdjacentLevel);
    order.linkORAdjacentLevelOverlap = ReadReal(ParameterId::LinkORAdjacentLevelOverlap);
    order.linkORMeasureInUV = ReadBool(ParameterId::LinkORMeasureInUV);
    order.linkORAccurateClosestPair = ReadBool(ParameterId::LinkORAccurateClosestPair);
    order.linkORLocalNorth = ReadBool(ParameterId::LinkORLocalNorth);
    order.linkORLocalNorthReverseFor = ReadBool(ParameterId::LinkORLocalNorthReverseFor);
    order.linkORRestrictOverlapForReversed = ReadBool(ParameterId::LinkORRestrictOverlapForReversed);
    order.linkORCoagulateBunches = ReadBool(ParameterId::LinkORCoagulateBunches);
    order.linkORUsePrerequisiteStack = ReadBool(ParameterId::LinkORUsePrerequisiteStack);
  }

  const std::int32_t retractStyle = ReadInt(ParameterId::LinkRetractStyle);
  link.retractStyleNonZero = retractStyle != 0;
  link.retractStyleTwo = retractStyle == 2;
  link.linkTrimmingStyle = ReadInt(ParameterId::LinkTrimmingStyle);
  link.linkTrimMinOverlapDiff = static_cast<float>(ReadReal(ParameterId::LinkTrimMinOverlapDiff));
  link.linkMaxAllowedTrimming = ReadReal(ParameterId::LinkMaxAllowedTrimming);
  link.linkMaxStayOnSurface = ReadReal(ParameterId::LinkMaxStayOnSurface);
  link.linkVerticalLeadInRadius = ReadReal(ParameterId::LinkVerticalLeadInRadius);
  link.linkVerticalLeadOutRadius = ReadReal(ParameterId::LinkVerticalLeadOutRadius);
  link.linkCurlOverradius = ReadReal(ParameterId::LinkCurlOverradius);
  link.linkCurlDownRadius = ReadReal(ParameterId::LinkCurlDownRadius);
  // Only the curling retract smooths its corners.
  link.linkSmoothingRadius = retractStyle == 0 ? ReadReal(ParameterId::LinkSmoothingRadius) : 0.0;
  link.linkMinSmoothingAngle = ReadAngle(ParameterId::LinkMinSmoothingAngle);
  link.linkClearSurfaceWithin = ReadReal(ParameterId::LinkClearSurfaceWithin);
  link.linkClearSurfaceBy = ReadReal(ParameterId::LinkClearSurfaceBy);
  ReadReal(ParameterId::LinkCutterNarrowByPercent);
  link.linkMinArcAngle = static_cast<float>(ReadAngle(ParameterId::LinkMinArcAngle));
  link.linkMinThinningTolerance = static_cast<float>(ReadReal(ParameterId::LinkMinThinningTolerance));
  link.linkRampHeightOffset = static_cast<float>(ReadReal(ParameterId::LinkRampHeightOffset));
  link.linkWanderInitialOffset = ReadReal(ParameterId::LinkWanderInitialOffset);
  link.wanderDistanceRatio =
      CInterval(ReadReal(ParameterId::LinkWanderDistanceRatioLo), ReadReal(ParameterId::LinkWanderDistanceRatioHi));
  // The larger of stepover and stepdown serves as the step between levels, whichever of the two
  // the passes were spaced by.
  link.levelStep = std::max(ReadReal(ParameterId::MachStepover), ReadReal(ParameterId::Stepdown));

  const bool profileArea = passKind == LinkPassKind::AreaClearance || passKind == LinkPassKind::HorizontalArea ||
                           passKind == LinkPassKind::CoreRoughing;
  if (!profileArea) {
    link.linkSurfaceRampSmooth = ReadBool(ParameterId::LinkSurfaceRampSmooth);
    emission.surfaceRamp = ReadInt(ParameterId::SurfaceRampStyle) == 1;
    link.surfaceRampMaxDeviation = ReadReal(ParameterId::SurfaceRampMaxDeviation);
    const double angle = ReadAngle(ParameterId::SurfaceRampAngle);
    emission.rampCosine = std::cos(angle);
    // The run is the length over which a ramp at the reduced angle drops one level step. With a
    // step of 1, an angle of 45 degrees and a difference of 0 percent it is 1; a difference of 50
    // percent halves the angle to 22.5 degrees and gives about 2.41. With 4 ramp steps, rampStep
    // is a quarter of the run.
    emission.rampRun = link.levelStep / std::tan((1.0 - ReadReal(ParameterId::SurfaceRampAngleDiff) * 0.01) * angle);
    emission.rampStep = emission.rampRun / ReadInt(ParameterId::SurfaceRampSteps);
  }
  // Horizontal area passes keep their horizontal leads, unlike the other two profileArea kinds.
  // The zero radii also add nothing to the margin of the link box in BuildLinkBoxSet.
  const bool noHorizontalLeads = passKind == LinkPassKind::AreaClearance || passKind == LinkPassKind::CoreRoughing;
  link.horizontalLeadInRadius = noHorizontalLeads ? 0.0 : ReadReal(ParameterId::HorizontalLeadInRadius);
  link.horizontalLeadOutRadius = noHorizontalLeads ? 0.0 : ReadReal(ParameterId::HorizontalLeadOutRadius);
  link.liftAngle = ReadAngle(ParameterId::LiftAngle);
  link.maxRampAngle = ReadAngle(ParameterId::MaxRampAngle);
  if (IsAreaKind()) LoadProfileLinkSettings();

  bool trimmed = false;
  if (!passesPlan_.IsNull()) {
    // Compares the type of the plan object as opened with the type number stored for its key. When
    // they disagree, the box of the passes is not relied on and the link box is taken over the
    // model.
    const bool retyped = [&] {
      CEntityHolderR<CPlanBase> passes(database, passesPlan_, true);
      return passes->GetTypeNumber() != StoredType(database, passesPlan_);
    }();
    EvaPlan passes(database, passesPlan_, Depth() + 1);
    bool enable = false, simultaneous = false;
    // The second parameter is asked for when trimming is enabled, so a simultaneous flag left set
    // on a plan with trimming off has no effect.
    if (passes.GetParameter(ParameterId::EnableTrimToSurfaces, enable) && enable)
      passes.GetParameter(ParameterId::TrimToSurfaceSimultanious, simultaneous);
    trimmed = enable && simultaneous;
    useModelBox_ = retyped || trimmed;
  }
  passesTrimmedOrRetyped = useModelBox_;

  linker.linkSafeZ = ReadReal(ParameterId::LinkSafeZ);
  linkStartX = ReadReal(ParameterId::LinkStartX);
  linkStartY = ReadReal(ParameterId::LinkStartY);
  // Zero for area clearance, horizontal area and core roughing; waterline and drilling passes read
  // the parameter.
  surfaceRampTangentFactor_ =
      passKind == LinkPassKind::DrillingCycle || !profileArea ? ReadReal(ParameterId::SurfaceRampTangentFactor) : 0.0;
  orientation_ = ToolOrientation();
  toolAngles_ = CRotationAngles{ReadAngle(ParameterId::ToolARotation), ReadAngle(ParameterId::ToolBRotation),
                                ReadAngle(ParameterId::ToolCRotation)};
}

void EvaGeneralLinkerPlan::LoadProfileLinkSettings() {
  order.linkByZLevel = ReadBool(ParameterId::LinkByZLevel);
  link.rampHeightOffset = static_cast<float>(ReadReal(ParameterId::RampHeightOffset));
  link.helixDiameter = static_cast<float>(ReadReal(ParameterId::HelixDiameter));
  link.profileRampStyleZero = ReadInt(ParameterId::ProfileRampStyle) == 0;
  link.dropPerHelixRevolution = static_cast<float>(ReadReal(ParameterId::DropPerHelixRevolution));
  link.minProfileRampDiameter = static_cast<float>(ReadReal(ParameterId::MinProfileRampDiameter));
  link.profileRampDropPerStep = static_cast<float>(ReadReal(ParameterId::ProfileRampDropPerStep));
  link.profileRampScanForward = ReadReal(ParameterId::ProfileRampScanForward);
  // Kept for IsNearTrimBoundary, which measures against half of this offset.
  if (passKind == LinkPassKind::CoreRoughing)
    GetParameter(ParameterId::CoreRoughingTrimOffset, coreRoughingTrimOffset_);
  // Waterline passes take the ramp and helix settings above but none of the profile link settings
  // below.
  if (passKind == LinkPassKind::Waterline) return;
  link.excludeFirstLevel = ReadBool(ParameterId::ExcludeFirstLevel);
  link.profileLinkClearance = static_cast<float>(ReadReal(ParameterId::ProfileLinkClearance));
  link.profileLinkRadius = static_cast<float>(ReadReal(ParameterId::ProfileLinkRadius));
  emission.profileLinkAdvanceRound = static_cast<float>(ReadReal(ParameterId::ProfileLinkAdvanceRound));
}

// Joins the current XY position with the safe height and turns the point back by the inverse of
// the tool orientation. current_ starts at the link start and moves to the end of each ordered
// cluster, so the answer changes between clusters. With no rotation, a position of (10, 20) and a
// safe height of 50 give (10, 20, 50).
CVector3d EvaGeneralLinkerPlan::OrdererStartPoint() const {
  return orientation_.InverseRotate(CVector3d{current_.x, current_.y, linker.linkSafeZ});
}

void EvaGeneralLinkerPlan::AddInaccessiblePass(CEntityKey pass) {
  AddKeyToOutputCollection(ParameterId::InaccessiblePasses, pass);
}

namespace {

// The nearest point in XY on the elements of a set, arcs taken whole.
class NearestPointVisitor : public ToolBoxVisitorDefaults {
public:
  static constexpr ToolBoxArcRule kArcRule = ToolBoxArcRule::Whole;
  explicit NearestPointVisitor(const CVector2d& p) : point(p) {}
  void AddSegment(const CVector3f& a, const CVector3f& b, bool, int) {
    const CVector2d s(a.x, a.y), e = CVector2d(b.x, b.y) - s;
    const double length2 = e.Dot(e);
    // The clamp keeps the foot of the perpendicular on the segment; a segment without length in
    // XY, such as a plunge, is measured from its start.
    const double t = length2 > 0.0 ? std::clamp((point - s).Dot(e) / length2, 0.0, 1.0) : 0.0;
    Take(s + e * t);
  }
  void AddArc(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end, bool, int) {
    const CArc2d arc(CVector2d(start.x, start.y), CVector2d(centre.x, centre.y), CVector2d(end.x, end.y), clockwise);
    const double f = std::clamp(arc.FractionOf(point), 0.0, 1.0);
    Take(arc.PointAtFraction(f));
    // Both ends are offered as well, so the result does not depend on which end the clamped
    // fraction settles at when the point lies beside the arc's sweep.
    Take(arc.start);
    Take(arc.end);
  }
  void AddVerticalArc(bool, const CVector3d& start, const CVector3d&, const CVector3d& end, bool, int) {
    // Seen from above, an arc in a vertical plane is a straight stretch, so its chord is measured
    // instead.
    AddSegment(ToVector3f(start), ToVector3f(end), false, 0);
  }
  void Take(const CVector2d& q) {
    const CVector2d d = q - point;
    const double d2 = d.Dot(d);
    // Squared distances are compared, and on a tie the point found first stays. The found flag
    // lets the first point in whatever its distance.
    if (!found || d2 < best2) found = true, best2 = d2, best = q;
  }
  CVector2d point;
  CVector2d best;
  double best2 = 0.0;
  bool found = false;
};

}  // namespace

// The set is made on first use and kept in the caller's member. A null plan or a missing
// collection gives an empty set and not a null pointer, so a traversal simply finds no point.
// Boundaries stored after the first use are not seen until the member is reset, as SetupStage does
// for the extension boundaries.
ToolBoxSet* EvaGeneralLinkerPlan::BoundarySetOf(std::unique_ptr<EvaToolBoxFrags>& set, const CEntityKey& plan,
                                                ParameterId output) const {
  if (!set) {
    CEntityKey collection;
    if (!plan.IsNull()) {
      const CEntityHolderR<CPlanBase> holder(GetDatabase(), plan, true);
      collection = holder->GetOutputKey(output);
    }
    set = collection.IsNull() ? std::make_unique<EvaToolBoxFrags>(GetDatabase(), CEntityKey(), Depth() + 1)
                              : CreateToolBoxFragsOfCollection(GetDatabase(), collection, CQuaternion(), Depth() + 1);
  }
  return set.get();
}

CVector2d EvaGeneralLinkerPlan::NearestExtensionBoundaryPoint(const CVector2d& point) const {
  NearestPointVisitor nearest(point);
  TraverseToolBoxSet(nearest,
                     BoundarySetOf(extensionBoundaries_, Plan().Key(), ParameterId::CoreRoughingExtensionBoundaries),
                     -1, CQuaternion(), false);
  // Without boundaries the point itself: no direction to extend in.
  return nearest.found ? nearest.best : point;
}

// The trim boundaries belong to the root passes plan, whereas the extension boundaries are an
// output of this plan.
bool EvaGeneralLinkerPlan::IsNearTrimBoundary(const CVector2d& point) const {
  NearestPointVisitor nearest(point);
  TraverseToolBoxSet(nearest, BoundarySetOf(trimBoundarySet_, rootPassesPlan_, ParameterId::CoreRoughingTrimBoundaries),
                     -1, CQuaternion(), false);
  // A quarter of the squared offset is the square of half the offset: an offset of 4 accepts
  // distances under 2. At offset 0 the strict comparison accepts nothing.
  return nearest.found && nearest.best2 < 0.25 * coreRoughingTrimOffset_ * coreRoughingTrimOffset_;
}

// The box is taken in the frame of the tool angles, so it fits the rotated tool axis and not the
// axes of the model.
CBox3f EvaGeneralLinkerPlan::ModelBox() const {
  const CTypedDtbObjectPtrR<CTessCollection> surfaces(GetDatabase(), machinedSurfaces, true);
  const CRotationAngles angles = toolAngles_;
  return surfaces->GetBoxInFrame(angles.a, angles.b, angles.c);
}

double EvaGeneralLinkerPlan::SurfacesTopZ(const CRotationAngles& rotation) const {
  const CTypedDtbObjectPtrR<CTessCollection> surfaces(GetDatabase(), machinedSurfaces, true);
  return surfaces->GetBoxInFrame(rotation.a, rotation.b, rotation.c).zmax;
}

void EvaGeneralLinkerPlan::TrimPassesToBoundaries(const EntityList& keys, CProgressScope& progress) {
  EvaMachiningBasePlan::TrimPassesToBoundaries(keys, progress);
}

// Valid once BuildLinkBoxSet has filled drops_, which needs a model and a link box that is not
// empty; before that, the call aborts. DropLinkCutterOnSurfaces has the same condition.
CCutterLocation EvaGeneralLinkerPlan::DropPlanCutter(const CCutterLocation& from) const {
  if (!drops_) AbortUnavailable(u"LinkSettings::DropPlanCutter", u"the link box set");
  return drops_->DropPlanCutter(from);
}

CCutterLocation EvaGeneralLinkerPlan::DropLinkCutterOnSurfaces(const CCutterLocation& from) const {
  if (!drops_) AbortUnavailable(u"LinkSettings::DropLinkCutterOnSurfaces", u"the link box set");
  return drops_->DropLinkCutterOnSurfaces(from);
}

// ---- the stages

bool EvaGeneralLinkerPlan::Execute(CPlanProgress* progress) {
  // A caller that passes no progress gets a silent scope, so the stages can report without testing
  // for null.
  CProgressScope silent = CProgressScope::ConstructSilent();
  CProgressScope& run = progress ? static_cast<CProgressScope&>(*progress) : silent;
  {
    // The braces end each stage's scope before the next one opens on the same parent. The ends
    // rise from 0.05 to 1.0, with the box sets reporting at 0.25 and 0.30 between ordering and
    // linking.
    CProgressScope stage = Stage(run, MessageId::SetupStage, 0.05f);
    SetupStage(stage);
  }
  // Drilling cycles go to the ordering just as they were collected.
  if (passKind != LinkPassKind::DrillingCycle) {
    CProgressScope stage = Stage(run, MessageId::RefurbishStage, 0.10f);
    RefurbishStage(stage);
  }
  {
    CProgressScope stage = Stage(run, MessageId::OrderStage, 0.20f);
    if (passKind == LinkPassKind::DrillingCycle)
      OrderDrillingFrags();
    else
      OrderStage(stage);
  }
  // Has to follow the refurbishing, as the box is measured over the resulting frags, and precede
  // the linking, as cutter drops need the box set.
  BuildLinkBoxSet(run);
  {
    CProgressScope stage = Stage(run, MessageId::LinkStage, 0.95f);
    LinkStage(stage);
  }
  bool shaftProfile = false;
  GetParameter(ParameterId::ShaftProfileEnable, shaftProfile);
  // Done after linking, and skipped when no frags are left.
  if (shaftProfile && !frags_.IsEmpty()) {
    CProgressScope stage = Stage(run, MessageId::ShaftProfileStage, 1.0f);
    ComputeShaftProfile(stage);
  }
  return true;
}

void EvaGeneralLinkerPlan::BuildLinkBoxSet(CProgressScope& run) {
  // The link box: over the model when the passes may lie outside their own box, else over the passes.
  CBox3f box;
  if (!passesCollection_.IsNull()) {
    CEntityHolderR<CMachiningPassesCollection> collection(GetDatabase(), passesCollection_, true);
    if (!collection->Box().IsEmpty()) box.AddBox(collection->Box());
  }
  // Refurbished frags may reach past the collection's box.
  for (const CEntityKey& frag : frags_) {
    PollStop();
    CEntityHolderR<CToolpathFrag> holder(GetDatabase(), frag, true);
    box.AddBox(holder->box);
  }
  // Passes trimmed as they were made, or retyped, may run anywhere over the model.
  if (useModelBox_) box = ModelBox();
  if (!box.IsEmpty()) {
    // The margins leave room for the links around the passes. In Z it is tolerance plus clearance
    // plus 1, so 0.1 and 0.5 give 1.6. In XY it is the diameter of the largest lead arc plus 0.1,
    // so a radius of 3 gives 6.1.
    const float z = link.linkMinThinningTolerance + static_cast<float>(link.linkClearSurfaceBy) + 1.0f;
    const float xy = static_cast<float>(2.0 * std::max({link.linkVerticalLeadInRadius, link.linkVerticalLeadOutRadius,
                                                        link.horizontalLeadInRadius, link.horizontalLeadOutRadius}) +
                                        0.1);
    box.xmin -= xy, box.xmax += xy, box.ymin -= xy, box.ymax += xy, box.zmin -= z, box.zmax += z;
    bool shaftProfile = false;
    GetParameter(ParameterId::ShaftProfileEnable, shaftProfile);
    const auto& table = clearanceCutter_.profileTable;
    // The margin handed to the box sets is the x of the last row in the clearance cutter's profile
    // table, raised to the largest shaft radius when a shaft profile is to be computed.
    float margin = table.empty() ? 0.0f : static_cast<float>(table.back().x);
    if (shaftProfile) margin = std::max(margin, static_cast<float>(ReadReal(ParameterId::ShaftProfileMaxShaftRadius)));
    {
      CProgressScope stage = Stage(run, MessageId::BuildBoxSetStage, 0.25f);
      BuildMachiningBoxSet(box, margin, stage);
    }
    if (model) drops_.emplace(GetDatabase(), *model, cutter, toolHolderThickness_, link);
    // The protected surfaces get a box set over the same box and margin as the machined ones. When
    // the link box is empty they are still opened, but no box set is built for them.
    if (OpenProtectedSurfaces()) {
      CProgressScope stage = Stage(run, MessageId::BuildBoxSetStage, 0.30f);
      BuildProtectedBoxSet(box, margin, stage);
    }
  } else {
    (void)OpenProtectedSurfaces();
  }
}

// Returns true when protectedModel has been set up. It declines when there is no protected plan,
// when that plan is the one already being machined, or when it has no tessellations.
bool EvaGeneralLinkerPlan::OpenProtectedSurfaces() {
  CEntityKey protectedPlan, surfacesPlan;
  // A protected-surfaces value that cannot be worked out counts as none.
  if (!HasParameter(ParameterId::ProtectedSurfaces) || !GetParameter(ParameterId::ProtectedSurfaces, protectedPlan))
    return false;
  if (protectedPlan.IsNull()) return false;
  // The surfaces plan is looked for as a parameter first and as a plain input second; if neither
  // exists the key stays null and the comparison below cannot match.
  if (HasParameter(ParameterId::Surfaces)) GetParameter(ParameterId::Surfaces, surfacesPlan);
  else if (Plan().HasInput(ParameterId::Surfaces)) surfacesPlan = Plan().GetInputKey(ParameterId::Surfaces);
  if (protectedPlan == surfacesPlan) return false;
  CEntityKey tessellations;
  {
    const CEntityHolderR<CPlanBase> plan(GetDatabase(), protectedPlan, true);
    tessellations = plan->GetOutputKey(ParameterId::Tessellations);
  }
  if (tessellations.IsNull()) return false;
  protectedModel.Assign(CreateTessEvaluator(GetDatabase(), tessellations, SurfaceRotation(), Depth()));
  // The protected surfaces are met with the clearance cutter, larger than the plan's own by the
  // offsets, so links keep that distance from them. The radii go both to the model and to its
  // grid, and the two must agree.
  protectedModel->cutterRadius = clearanceCutter_.radius;
  protectedModel->cornerRadius = clearanceCutter_.cornerRadius;
  protectedModel->Grid().cutter = CCutterShape(clearanceCutter_.radius, clearanceCutter_.cornerRadius);
  protectedModel->Grid().facetListFlag = true;
  protectedModel->Grid().smoothingFlag = false;
  // Both models share one floor height, so a drop that meets no surface ends at the same level in
  // either.
  if (model) protectedModel->floorHeight = model->floorHeight;
  return true;
}

void EvaGeneralLinkerPlan::SetupStage(CProgressScope& stage) {
  // Created before the frags are collected, because walking waterline passes by level needs it. It
  // stays null when the passes have no adjacency.
  if (!adjacencyKey_.IsNull())
    adjacency_.Assign(new EvaFragAdjacency(GetDatabase(), adjacencyKey_, CQuaternion(), Depth() + 1));
  if (passKind == LinkPassKind::CoreRoughing) {
    const CEntityKey extension = Plan().GetOutputKey(ParameterId::CoreRoughingExtensionBoundaries);
    if (!extension.IsNull())
      StoreWeaveAsBoundaries(*boundaryEvaluator, static_cast<float>(ReadReal(ParameterId::CoreRoughingExtensionOffset)),
                             LoadResourceString(ParameterId::CoreRoughingExtensionBoundaries), extension);
    // Drops a set cached from earlier boundaries, so the next query loads those just stored.
    extensionBoundaries_.reset();
  }
  CollectInitialFrags();
  if (adjacency_) {
    // CollectFragsByLevel has used the adjacency over all the members; it is emptied so that the
    // build below holds just the toolpaths of the collected frags.
    if (passKind == LinkPassKind::Waterline && directionStyleOne_) adjacency_->Clear();
    adjacency_->Build(CollectSourceToolpaths(GetDatabase(), frags_));
  }
  stage.SetProgress(1.0f);
}

// Fills frags_ from the toolpath frags of the collection, passing over members of other types. The
// direction settings are applied here, by appending reversed copies and leaving the original frags
// untouched. Area kinds take the list as a whole, waterline passes in style 1 go by level, and the
// rest go by source toolpath.
void EvaGeneralLinkerPlan::CollectInitialFrags() {
  CEntityDatabase* database = GetDatabase();
  EntityList members(false);
  if (!passesCollection_.IsNull()) {
    CEntityHolderR<CMachiningPassesCollection> collection(database, passesCollection_, true);
    for (const CEntityKey& member : collection->members)
      if (StoredType(database, member) == CToolpathFrag::kTypeNumber) members.Append(member);
  }
  frags_ = EntityList(members.IsSorted());
  const bool reverse = link.linkReverseDirection;
  if (passKind == LinkPassKind::Waterline && directionStyleOne_) {
    CollectFragsByLevel(members, reverse);
    return;
  }
  if (IsAreaKind()) {
    if (!reverse) {
      frags_ = members;
      return;
    }
    // Reversal turns the list as well as each frag, so A, B, C become C, B, A, each running
    // backwards, and the path as a whole is retraced.
    for (auto it = members.Elements().rbegin(); it != members.Elements().rend(); ++it)
      frags_.Append(CreateReversedFragCopy(database, *it));
    return;
  }
  // One group per pass: consecutive frags of one source toolpath.
  const auto& keys = members.Elements();
  std::size_t start = 0;
  int group = 0;
  while (start < keys.size()) {
    PollStop();
    CEntityKey source;
    {
      CEntityHolderR<CToolpathFrag> frag(database, keys[start], true);
      source = frag->GetSourceKeyRef();
    }
    std::size_t end = start + 1;
    for (; end < keys.size(); ++end) {
      CEntityHolderR<CToolpathFrag> frag(database, keys[end], true);
      if (frag->GetSourceKeyRef() != source) break;
    }
    // The two reversals cancel out. In style 1 without the reverse setting, groups 0 and 2 run
    // forwards and group 1 backwards; with it, groups 0 and 2 run backwards and group 1 forwards.
    const bool reversed = reverse != (directionStyleOne_ && group % 2 == 1);
    if (reversed) {
      // The index is compared before it is lowered, which keeps the unsigned counter from passing
      // below zero when start is 0. For start 3 and end 6 it takes 5, 4, 3.
      for (std::size_t k = end; k-- > start;) frags_.Append(CreateReversedFragCopy(database, keys[k]));
    } else {
      for (std::size_t k = start; k < end; ++k) frags_.Append(keys[k]);
    }
    start = end;
    ++group;
  }
}

// Walks the levels outwards along the adjacency, turning the direction at each one. Within a level
// the frags keep the order of the members, also in a reversed level, where each frag is turned but
// the list is not.
void EvaGeneralLinkerPlan::CollectFragsByLevel(const EntityList& members, bool reverse) {
  CEntityDatabase* database = GetDatabase();
  // Levels come from the passes' adjacency: without one there is nothing to walk by.
  if (!adjacency_) const CEntityHolderR<CFragAdjacency> missing(database, adjacencyKey_, true);
  adjacency_->Build(CollectSourceToolpaths(database, members));
  // Holds the source toolpath of each member at the same index, so the walk need not open the
  // frags again for each level.
  std::vector<CEntityKey> sourceOf;
  sourceOf.reserve(static_cast<std::size_t>(members.GetCount()));
  for (const CEntityKey& member : members) {
    const CEntityHolderR<CToolpathFrag> frag(database, member, true);
    sourceOf.push_back(frag->GetSourceKeyRef());
  }
  // The first level: the toolpaths nothing comes before.
  EntityList level(true);
  // With a starting toolpath a followed by b and c, the first level is {a} and the next {b, c}: a
  // runs in the starting direction, b and c in the opposite one.
  for (const CEntityKey& source : CollectSourceToolpaths(database, members))
    if (adjacency_->BeforeKeys(source).IsEmpty()) level.Add(source);
  std::set<CEntityKey> walked;
  bool reversed = reverse;
  while (!level.IsEmpty()) {
    // The whole level is marked before its successors are gathered, so a toolpath that follows
    // another of the same level is not taken twice.
    for (const CEntityKey& source : level) walked.insert(source);
    for (int i = 0; i < members.GetCount(); ++i) {
      PollStop();
      if (!level.Contains(sourceOf[static_cast<std::size_t>(i)])) continue;
      frags_.Append(reversed ? CreateReversedFragCopy(database, members[i]) : members[i]);
    }
    // A ring of levels would walk for ever: each toolpath is taken once.
    EntityList next(true);
    for (const CEntityKey& source : level)
      for (const CEntityKey& after : adjacency_->AfterKeys(source))
        if (!walked.count(after)) next.Add(after);
    level = next;
    reversed = !reversed;
  }
  adjacency_->Clear();
}

void EvaGeneralLinkerPlan::RefurbishStage(CProgressScope& stage) {
  FragRefurbisher refurbisher(*this, GetDatabase());
  refurbisher.Run(frags_);
  // The refurbished list replaces the collected one, so later stages must not rely on the earlier
  // number or order of frags.
  frags_ = refurbisher.Result();
  stage.SetProgress(1.0f);
}

void EvaGeneralLinkerPlan::OrderStage(CProgressScope& stage) {
  current_ = {linkStartX, linkStartY};
  linkEntries_.clear();
  if (frags_.IsEmpty()) {
    // Even an empty list gets its closing entry, in keeping with one entry per frag and one more.
    linkEntries_.assign(1, FragLinkEntry(FragLinkKind::Retract));
    stage.SetProgress(1.0f);
    return;
  }
  fragsBoxSet_ = CreateToolBoxFragsOfList(GetDatabase(), frags_);
  // The flags are set before BuildBoxes, and the finished set is what BuildClusters sweeps into
  // regions.
  fragsBoxSet_->elementFlag = true;
  fragsBoxSet_->takeAllMoves = true;
  fragsBoxSet_->BuildBoxes(GetDatabase(), false, 10.0f, 1.0f);

  std::vector<FragCluster> clusters;
  {
    CProgressScope step = Stage(stage, MessageId::DunnoStage, 0.1f);
    clusters = BuildClusters(step);
  }
  EntityList ordered(false);
  int orderedCount = 0;
  const int n = static_cast<int>(clusters.size());
  // Each round orders one cluster, so n rounds are enough; OrderClusters ends the loop by
  // returning false after the last. Progress is shared evenly above the first tenth: with 4
  // clusters the rounds end at 0.325, 0.55, 0.775 and 1.0.
  for (int i = 1; i <= n; ++i) {
    CProgressScope step =
        Stage(stage, MessageId::DunnoStage, 0.1f + 0.9f * static_cast<float>(i) / static_cast<float>(n));
    if (!OrderClusters(clusters, orderedCount, ordered, step)) break;
  }
  // Replaced together with the entries OrderClusters gathered, so that frag i and entry i belong
  // together again.
  frags_ = ordered;
}

std::vector<FragCluster> EvaGeneralLinkerPlan::BuildClusters(CProgressScope& progress) {
  // One cluster with all the frags is the answer when pre-ordering is off or the sweep finds at
  // most one region. It needs no region number, as ChooseNextCluster takes a sole remaining
  // cluster without measuring.
  std::vector<FragCluster> clusters(1);
  clusters[0].frags = frags_;
  regions_ = std::make_unique<FragClusterRegions>();
  if (!ReadBool(ParameterId::LinkORClusterEnablePreOrder) || frags_.IsEmpty()) {
    progress.SetProgress(1.0f);
    return clusters;
  }
  regions_->Build(*fragsBoxSet_, static_cast<float>(ReadReal(ParameterId::LinkORClusterWeaveOffset)),
                  static_cast<float>(ReadReal(ParameterId::LinkORClusterWeaveResolution)));
  const int regionCount = regions_->RegionCount();
  if (regionCount <= 1) {
    progress.SetProgress(1.0f);
    return clusters;
  }
  std::vector<FragCluster> byRegion(static_cast<std::size_t>(regionCount));
  // The number is stored in the cluster because dropping the empty ones below shifts positions,
  // and DistanceToRegion needs the original index.
  for (int r = 0; r < regionCount; ++r) byRegion[static_cast<std::size_t>(r)].region = r;
  const int count = frags_.GetCount();
  for (int i = 0; i < count; ++i) {
    CVector3d start;
    {
      const CTypedDtbObjectPtrR<CToolpathFrag> frag(GetDatabase(), frags_[i], true);
      // The start point alone decides the cluster: a frag running across several regions stays
      // whole and goes where it begins. Frags keep their relative order within a cluster.
      start = frag->GetStartPoint();
    }
    int region = regions_->RegionOf({start.x, start.y});
    // A start outside every region (swept outlines run a little inside the sweep) joins the nearest region.
    if (region < 0) region = regions_->NearestRegion({start.x, start.y});
    byRegion[static_cast<std::size_t>(region)].frags.Append(frags_[i]);
    progress.SetProgress(static_cast<float>(i + 1) / static_cast<float>(count));
  }
  // A region no frag starts in has nothing to order, and as the last cluster it would drop the closing entry.
  std::erase_if(byRegion, [](const FragCluster& c) { return c.frags.IsEmpty(); });
  return byRegion;
}

// Picks the unordered cluster whose outlines come nearest to the current position, the earlier one
// on a tie. The last one left is taken without measuring. The result is -1 when no cluster
// qualifies, which ends the ordering.
int EvaGeneralLinkerPlan::ChooseNextCluster(const std::vector<FragCluster>& clusters, int orderedCount) const {
  const int left = static_cast<int>(clusters.size()) - orderedCount;
  if (left == 1) {
    for (std::size_t i = 0; i < clusters.size(); ++i)
      if (!clusters[i].ordered) return static_cast<int>(i);
  }
  int best = -1;
  double bestDistance = 0.0;
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    const FragCluster& cluster = clusters[i];
    if (cluster.ordered || cluster.region < 0 || !regions_) continue;
    const double d = regions_->DistanceToRegion(cluster.region, current_);
    if (best < 0 || d < bestDistance) best = static_cast<int>(i), bestDistance = d;
  }
  return best;
}

bool EvaGeneralLinkerPlan::OrderClusters(std::vector<FragCluster>& clusters, int& orderedCount, EntityList& ordered,
                                         CProgressScope& progress) {
  const int chosen = ChooseNextCluster(clusters, orderedCount);
  if (chosen < 0) return false;
  FragCluster& cluster = clusters[static_cast<std::size_t>(chosen)];
  if (!adjacency_) {
    // Passes without a fragment adjacency cannot be ordered: refused as the missing record it is.
    const CEntityHolderR<CFragAdjacency> missing(GetDatabase(), adjacencyKey_, true);
  }
  // Declared outside the progress scopes because its results are read after both have ended.
  std::unique_ptr<FragOrderer> orderer;
  {
    CProgressScope step = Stage(progress, MessageId::SetUpOrdererStage, 0.1f);
    orderer = std::make_unique<FragOrderer>(*this, cluster.frags, *adjacency_, step);
  }
  {
    CProgressScope step = Stage(progress, MessageId::OrderNextStage, 0.9f);
    orderer->OrderAll(step);
  }
  cluster.ordered = true;
  ++orderedCount;
  for (const CEntityKey& key : orderer->Ordered()) ordered.Append(key);
  const std::vector<FragLinkEntry>& entries = orderer->LinkEntries();
  // Each orderer ends its entries with a closing one, and just the last cluster's is kept.
  // Clusters of 3 and 2 frags yield 4 and 3 entries; 3 of the first and all 3 of the second make
  // 6, one more than the 5 frags.
  if (orderedCount == static_cast<int>(clusters.size())) {
    linkEntries_.insert(linkEntries_.end(), entries.begin(), entries.end());
    return false;
  }
  if (!entries.empty()) linkEntries_.insert(linkEntries_.end(), entries.begin(), entries.end() - 1);
  const EntityList& inOrder = orderer->Ordered();
  if (!inOrder.IsEmpty()) {
    const CTypedDtbObjectPtrR<CToolpathFrag> last(GetDatabase(), inOrder[inOrder.GetCount() - 1], true);
    const CVector3d end = last->GetEndPoint();
    // The next cluster is chosen, and its orderer started, from where this one ends.
    current_ = {end.x, end.y};
  }
  return true;
}

// Simple order keeps the frags as collected; otherwise they are ordered by nearest start from the
// link start point. Both ways each frag gets a retract entry, with one more to close, so holes are
// joined by retracts.
void EvaGeneralLinkerPlan::OrderDrillingFrags() {
  if (frags_.IsEmpty()) return;
  if (!order.linkSimpleOrder) {
    current_ = {linkStartX, linkStartY};
    NearestStartOrderer orderer(*this);
    EntityList ordered(false);
    orderer.Order(frags_, ordered);
    frags_ = ordered;
  }
  linkEntries_.assign(static_cast<std::size_t>(frags_.GetCount()) + 1, FragLinkEntry(FragLinkKind::Retract));
}

void EvaGeneralLinkerPlan::LinkStage(CProgressScope& stage) {
  const double maxCuttingDist = ReadReal(ParameterId::MaxCuttingDist);
  clearancesBefore_.clear();
  if (frags_.IsEmpty()) {
    stage.SetProgress(1.0f);
    return;
  }
  // The lengths are measured before linking starts, because the distance check needs the length of
  // a frag before that frag is added.
  std::vector<double> lengths;
  lengths.reserve(static_cast<std::size_t>(frags_.GetCount()));
  double total = 0.0;
  for (const CEntityKey& frag : frags_) {
    PollStop();
    lengths.push_back(EvaToolpathFrag(GetDatabase(), frag, CQuaternion(), Depth() + 1).GetLength());
    total += lengths.back();
  }
  {
    CLogFilePtr line(1);
    line.AppendText(LoadResourceString(MessageId::TotalLength).c_str());
    line.AppendDouble(total);
  }
  // The orderer writes one entry per frag and a closing one; anything else would link frags by wrong entries.
  if (linkEntries_.size() != lengths.size() + 1)
    ThrowAtSourceLocation("Plans\\GeneralLinkerEvaluator", __LINE__, MessageId::BadInputData);

  // Run hands the linker the ordered frags and the adjacency, which may be null for drilling
  // passes, before the first AddFrag.
  linker_->Run(frags_, adjacency_.get());
  const bool limited = ReadBool(ParameterId::EnableMaxCuttingDist);
  const int n = frags_.GetCount();
  double lastClearance = 0.0;
  for (int i = 0; i < n; ++i) {
    const float before = static_cast<float>(i) / static_cast<float>(n);
    // Estimates the cutting distance since the last clearance if frag i were added: what is
    // emitted, what is pending and the frag itself, less the length emitted by then. With 250
    // emitted, 20 pending, a frag of 40 and a clearance at 200 this is 110, which exceeds a limit
    // of 100.
    const double distance = linker_->Output().EmittedLength() + lengths[static_cast<std::size_t>(i)] +
                            linker_->PendingFragLength() - lastClearance;
    if (limited && distance > maxCuttingDist) {
      CProgressScope step = Stage(stage, MessageId::ZClearanceStage, before);
      // The chain is finished before the emitted length is read, so the pending part counts
      // towards the old stretch and the new one starts from zero. The index recorded is that of
      // the first frag after the clearance. The check falls between frags and does not divide one
      // that is too long.
      linker_->FinishChain(FragLinkEntry(FragLinkKind::Retract), true, step);
      lastClearance = linker_->Output().EmittedLength();
      clearancesBefore_.push_back(i);
    }
    {
      CProgressScope step = Stage(stage, MessageId::SpoolFragStage, before);
      linker_->AddFrag(frags_[i], linkEntries_[static_cast<std::size_t>(i)], step);
    }
    stage.SetProgress(static_cast<float>(i + 1) / static_cast<float>(n));
  }
  CProgressScope step = Stage(stage, MessageId::ZClearanceStage, 1.0f);
  // The closing entry ends the chain; false marks this as the final finish, where the clearances
  // inside the loop pass true.
  linker_->FinishChain(linkEntries_.back(), false, step);
}

// One evaluator class serves all the linking plan types of the catalogue; their differences come
// from the parameters and the kind of passes read in the constructor.
void RegisterGeneralLinkerEvaluator() {
  for (std::int32_t type : MachiningPlanGroups::CataloguePlanTypes())
    if (MachiningPlanGroups::IsLinkingPlan(type)) RegisterPlanEvaluatorClass<EvaGeneralLinkerPlan>(type);
}
