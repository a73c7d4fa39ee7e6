/*
 * Holds the state that one linking run shares: clearances derived from the host's parameters, the
 * source toolpaths with their box, the area levels and the safe height. The constructor works out
 * the clearances, then StartRun gathers the sources from the ordered fragments and, for area pass
 * kinds, builds the level set from them. ComputeSafeZ sets the height that RampTopUnderSafeZ later
 * reads. The remaining methods answer questions about single fragments or create link movements
 * set up from this state. Levels refer to evaluators owned by the area-clear data, so both are
 * rebuilt together.
 */
#include "Machining/Linking/LinkContext.h"

#include <algorithm>
#include <cmath>

#include "Database/EntityTypeTable.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/Linking/LinkMovementConnect.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/FragAdjacencyTree.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Runtime/NumericHelpers.h"
#include "Runtime/StopPoll.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessBoundary.h"

namespace {

// The value is pi/4 radians, so slopes limited by it stay within 45 degrees of the horizontal.
constexpr double kQuarterTurn = 0.78539816339744830962;

// Area clearance and core roughing ramp into their levels from the level above.
bool RampsFromLevelAbove(std::int32_t kind) {
  return kind == LinkPassKind::AreaClearance || kind == LinkPassKind::CoreRoughing;
}

// The slope of a direction against the horizontal, within a quarter turn either way.
double ClampedSlope(const CVector3d& direction) {
  // A zero vector is left unnormalised to avoid dividing by zero; its horizontal length is then
  // zero too, so it leaves through the early return below.
  const double l = std::sqrt(direction.Dot(direction));
  const CVector3d t = l == 0.0 ? direction : direction / l;
  const double h = std::sqrt(t.x * t.x + t.y * t.y);
  if (h == 0.0) return kQuarterTurn;
  return std::clamp(std::atan(t.z / h), -kQuarterTurn, kQuarterTurn);
}

}  // namespace

EvaluatorHolder<EvaToolpathFrag> OpenLinkerFrag(CEntityDatabase* database, CEntityKey key) {
  EvaluatorHolder<EvaToolpathFrag> frag;
  frag.Assign(CreateTessEvaluator(database, key, CQuaternion(0, 0, 0, 1), 0));
  return frag;
}

// Keeps the address of the caller's shared pointer, not a share in the model, so that pointer
// object must outlive the context, and a model put into it later is seen here.
LinkContext::LinkContext(const FragLinkerHost* host, CEntityDatabase* database,
                         const std::shared_ptr<EvaBoxSet>& machiningModel, const CStepCriteria& stepCriteria)
    : host_(host), database_(database), machiningModel_(&machiningModel), stepCriteria_(stepCriteria) {
  plainBuilderParameters_ = ToolpathBuilderParameters();
  thinningParameters_ = ToolpathBuilderParameters();
  const LinkParameters& link = host_->link;
  const LinkerParameters& own = host_->linker;
  const std::int32_t kind = host_->passKind;
  if (kind == LinkPassKind::Waterline || RampsFromLevelAbove(kind)) {
    rampStartOffset_ = static_cast<float>(double(link.rampHeightOffset) + own.passesStepdown);
  } else {
    rampStartOffset_ = 0.0f;
  }
  toolThicknessZ_ = static_cast<float>(own.toolThicknessZ);
  linkClearance_ =
      static_cast<float>(double(link.linkMinThinningTolerance) + link.linkClearSurfaceBy + own.toolThicknessZ);
  // Kinds that ramp from the level above need room for the ramp offset and a whole stepdown as
  // well. With ramp offset 1, tolerance 0.1, surface clearance 0.5, stepdown 3 and tool thickness
  // 0.2, the plain clearance is 0.8 and the profile clearance 4.8.
  if (RampsFromLevelAbove(kind)) {
    const float t = static_cast<float>(double(link.rampHeightOffset) + double(link.linkMinThinningTolerance) +
                                       link.linkClearSurfaceBy + own.passesStepdown);
    profileLinkClearance_ = static_cast<float>(own.toolThicknessZ + double(t));
  } else {
    profileLinkClearance_ = linkClearance_;
  }
  thinningParameters_.thinCurveTolerance = own.thinCurveTolerance;
  // The angle tolerance is stored as its cosine, so a larger tolerance in degrees gives a smaller
  // number here.
  thinningParameters_.cosAngleTolerance = std::cos(DegreesToRadians(own.thinAngleTolerance));
  thinningParameters_.thinningMode = 1;
}

bool LinkContext::IsAreaPassKind() const {
  const std::int32_t kind = host_->passKind;
  return kind == LinkPassKind::AreaClearance || kind == LinkPassKind::HorizontalArea ||
         kind == LinkPassKind::CoreRoughing;
}

// The model is looked up at each call; without one the height is 0.
float LinkContext::ReferenceHeight() const {
  const EvaBoxSet* model = machiningModel_ ? machiningModel_->get() : nullptr;
  return model ? model->floorHeight : 0.0f;
}

// The adjacency tree is kept as a pointer and read by later queries, so it must stay alive after
// this returns; null is accepted and means no neighbours are known.
void LinkContext::StartRun(const EntityList& orderedFrags, const EvaFragAdjacency* adjacencyTree) {
  adjacencyTree_ = adjacencyTree;
  sourceToolpaths_.Clear();
  for (const CEntityKey key : orderedFrags) {
    PollStop();
    const CTypedDtbObjectPtrR<CToolpathFrag> frag(database_, key, true);
    sourceToolpaths_.Add(frag->GetSourceKeyRef());
    const CTypedDtbObjectPtrR<CTessToolpath> source(database_, frag->sourceKey, true);
    sourceBox_.AddBox(source->box);
  }
  // Comes last because the level selection reads the source list filled above and the adjacency
  // tree.
  if (IsAreaPassKind()) TakeAreaLevels(orderedFrags);
}

void LinkContext::TakeAreaLevels(const EntityList& orderedFrags) {
  // The area-clear levels: every source toolpath with overshoot allowed, otherwise the frags' own toolpaths
  // until one of them turns out to carry no regions.
  EntityList levels(true);
  if (host_->linker.profileLinkAllowOvershoot) {
    levels = sourceToolpaths_;
  } else {
    for (const CEntityKey key : orderedFrags) {
      const CTypedDtbObjectPtrR<CToolpathFrag> frag(database_, key, true);
      levels.Add(frag->sourceKey);
      const CEntityKey greatest = levels[levels.GetCount() - 1];
      const CTypedDtbObjectPtrR<CTessToolpath> toolpath(database_, greatest, true);
      const auto* area = dynamic_cast<const CTessToolpathHorizontalArea*>(toolpath.get());
      // One toolpath that is no horizontal area, or has no region polylines, discards everything
      // collected so far in favour of the full source list; the two selections are never mixed.
      if (!area || area->regionPolylines.empty()) {
        levels = sourceToolpaths_;
        break;
      }
    }
  }
  // Only area toolpaths have levels; passes of other toolpaths link without them.
  EntityList areaLevels(false);
  for (const CEntityKey key : levels) {
    const std::int32_t type = database_->GetEntityTypeNumber(key);
    if (type == ToolpathType::AreaClear || type == ToolpathType::HorizontalArea || type == ToolpathType::CoreRoughing)
      areaLevels.Append(key);
  }
  levels = areaLevels;
  // The entries hold raw pointers to the evaluators of the area-clear data, so they are dropped
  // before the assignment below replaces those evaluators.
  linkLevels_.entries.clear();
  areaClearData_ = CAreaClearToolpathSet(database_, levels, adjacencyTree_, double(host_->link.profileLinkClearance));
  // Each level keeps the height range from its own Z up to the Z of the level that follows it.
  std::size_t pair = 0;
  for (std::size_t i = 0; i < areaClearData_.evaluators.size(); ++i) {
    EvaTessToolpathAreaClear& area = *areaClearData_.evaluators[i];
    const float z = area.horizontalArea ? static_cast<float>(area.horizontalArea->points.offset) : 0.0f;
    // The waterline key, where there is one, stands in for the level's own key, so it also decides
    // the type tested below.
    const CEntityKey k = areaClearData_.waterlineKeys[static_cast<int>(i)].IsNull()
                             ? areaClearData_.keys[static_cast<int>(i)]
                             : areaClearData_.waterlineKeys[static_cast<int>(i)];
    const std::int32_t type = database_->GetEntityTypeNumber(k);
    float next = areaClearData_.topZ;
    // Level pairs are used up by area-clear and core roughing levels only, so their index can lag
    // behind the loop's. For the types area clear, horizontal area, area clear, the levels take
    // pair 0, the top Z and pair 1.
    if ((type == ToolpathType::AreaClear || type == ToolpathType::CoreRoughing) &&
        pair < areaClearData_.levelPairs.size())
      next = areaClearData_.levelPairs[pair++].nextZ;
    // Sorting the two heights keeps the range valid whichever is higher: Z -5 with next -2, or the
    // reverse, both give -5 to -2.
    linkLevels_.entries.push_back({&area, std::min(z, next), std::max(z, next), false});
  }
  linkLevels_.topHeight = areaClearData_.topZ;
}

// Takes the higher of the configured clearance and the top of the surfaces in the tool's rotation
// plus the surface clearance. A clearance of 10 over surfaces topping at 8 with 5 to clear gives
// 13.
void LinkContext::ComputeSafeZ() {
  const LinkerParameters& own = host_->linker;
  safeZ_ = own.linkZClearance;
  const CRotationAngles rotation(DegreesToRadians(own.toolARotation), DegreesToRadians(own.toolBRotation),
                                 DegreesToRadians(own.toolCRotation));
  const double h = host_->SurfacesTopZ(rotation) + host_->link.linkClearSurfaceBy;
  if (safeZ_ < h) safeZ_ = h;
}

// Sets the flag on both the evaluator and the level entry that points to it, so that the two
// agree. A source without area data changes nothing.
void LinkContext::MarkLevelLinked(CEntityKey source) {
  if (EvaTessToolpathAreaClear* area = areaClearData_.Find(source)) {
    area->finished = true;
    for (LinkLevel& level : linkLevels_.entries)
      if (level.region == area) level.fullyLinked = true;
  }
}

// The result still belongs to the area-clear data and is valid until the next rebuild of the
// levels; it can be null.
EvaTessToolpathAreaClear* LinkContext::AreaOfFrag(const EvaToolpathFrag& frag) {
  return areaClearData_.Find(frag.Frag().GetSourceKeyRef());
}

double LinkContext::RampTopUnderSafeZ(double height, double levelZ) const {
  // The level above the first one is the stock's top, so the record's height may lie above the safe height;
  // above that height there is nothing to ramp through, and the lead-in rises its own radius over the top.
  const double top = safeZ_ - host_->link.linkVerticalLeadInRadius;
  // With a safe height of 50 and a lead-in radius of 5 the cap is 45: a height of 48 becomes 45,
  // or 46 if the level lies at 46, while 40 passes unchanged. Taking the level as the lower bound
  // keeps a capped ramp from starting beneath it.
  return height > top ? std::max(top, levelZ) : height;
}

double LinkContext::FragLevelZ(const EvaToolpathFrag& frag) {
  return frag.IsFlatKind() ? frag.LevelZ() : frag.Frag().GetStartPoint().z;
}

// Related means directly before or after in the adjacency tree, looked up from the first key's
// side. Without a tree, or when the first key is not in it, the answer is false.
bool LinkContext::AreRelatedAreaToolpaths(CEntityKey a, CEntityKey b) const {
  auto areaType = [this](CEntityKey k) {
    const std::int32_t t = database_->GetEntityTypeNumber(k);
    return t == ToolpathType::AreaClear || t == ToolpathType::CoreRoughing;
  };
  if (!areaType(a) || !areaType(b) || !adjacencyTree_ || !adjacencyTree_->Contains(a)) return false;
  for (const CEntityKey k : adjacencyTree_->BeforeList(a))
    if (k == b) return true;
  for (const CEntityKey k : adjacencyTree_->AfterKeys(a))
    if (k == b) return true;
  return false;
}

double LinkContext::LeadInRampAngle(const EvaToolpathFrag& frag) const {
  // The start direction is reversed so that a fragment which begins by falling gives a positive
  // angle: direction (1, 0, -1) becomes (-1, 0, 1), a slope of 45 degrees.
  return frag.IsFlatKind() ? host_->link.maxRampAngle : ClampedSlope(frag.GetStartDirection() * -1.0);
}

double LinkContext::LeadOutLiftAngle(const EvaToolpathFrag& frag) const {
  // The end direction is used as it is, so a fragment that is climbing at its end gives a positive
  // lift angle.
  return frag.IsFlatKind() ? host_->link.liftAngle : ClampedSlope(frag.GetEndDirection());
}

// In waterline and area passes a fragment whose source is not an area toolpath gets radius 0;
// other pass kinds keep the radius they ask for.
double LinkContext::HorizontalLeadRadius(const EvaToolpathFrag& frag, double radius) const {
  const std::int32_t kind = host_->passKind;
  if (kind == LinkPassKind::Waterline || IsAreaPassKind())
    if (!IsAreaToolpathType(database_->GetEntityTypeNumber(frag.Frag().sourceKey))) return 0.0;
  return radius;
}

bool LinkContext::LeadTrimTooLong(const EvaToolpathFrag& frag, const CEntityKey& curveKey, double trim) const {
  // Closed fragments and leads that have their own curve are exempt from this test.
  if (frag.Frag().closed || !curveKey.IsNull()) return false;
  // A trim equal to the full length already counts as too long, since nothing of the fragment
  // would remain.
  return std::fabs(trim) > host_->link.linkMaxAllowedTrimming || !(std::fabs(trim) < frag.GetLength());
}

bool LinkContext::LeadTrimAllowed(const EvaToolpathFrag& frag, const CEntityKey& curveKey, double trim) const {
  const double limit = host_->link.linkMaxAllowedTrimming;
  // A given curve takes the fragment's place, and then even a closed fragment is held to the
  // limit. The limit itself is allowed but the XY length must exceed the trim: with limit 10, a
  // trim of 10 fits a curve of length 12 but not one of length 10.
  if (!curveKey.IsNull()) {
    EvaluatorHolder<EvaToolpathFrag> curve = OpenLinkerFrag(database_, curveKey);
    return std::fabs(trim) <= limit && curve->GetLengthXY() > std::fabs(trim);
  }
  return frag.Frag().closed || (std::fabs(trim) <= limit && frag.GetLengthXY() > std::fabs(trim));
}

LinkConnectOptions LinkContext::LeadConnectOptions() const {
  const LinkParameters& link = host_->link;
  return LinkConnectOptions{.planOffset = toolThicknessZ_,
                            .linkOffset = linkClearance_,
                            .clearSurfaceWithin = link.linkClearSurfaceWithin,
                            .minArcAngle = link.linkMinArcAngle,
                            .chordTolerance = 0.0,
                            .trimOverlapDiff = link.linkTrimMinOverlapDiff,
                            .smoothingRadius = link.linkSmoothingRadius,
                            .minSmoothingAngle = link.linkMinSmoothingAngle,
                            .thinningTolerance = link.linkMinThinningTolerance,
                            .wanderOffset = link.linkWanderInitialOffset,
                            .wanderRatios = link.wanderDistanceRatio};
}

std::unique_ptr<CLinkMovementConnect> LinkContext::LeadMovement(const LinkRecord& record) const {
  LinkConnectOptions options = LeadConnectOptions();
  options.guideBlend = host_->link.linkSurfaceRampSmooth;
  // The floor comes from the source toolpaths' box, so StartRun has to fill that box first.
  options.dropFloor = sourceBox_.zmin;
  auto m = std::make_unique<CLinkMovementConnect>(host_, GetLinkToolBoxSet(), &stepCriteria_, MovementRecordOf(record),
                                                  options);
  // The movement is given pointers to this context and its step criteria, so the context must stay
  // alive while the movement is in use.
  m->SetToolpathLevels(this);
  return m;
}

std::unique_ptr<CLinkMovementConnect> LinkContext::LeadLinkLeadMovement(const LinkRecord& record) const {
  auto m = std::make_unique<CLinkMovementConnect>(host_, GetLinkToolBoxSet(), &stepCriteria_, MovementRecordOf(record),
                                                  LeadConnectOptions());
  m->SetToolpathLevels(this);
  return m;
}

// Unlike the lead movements, the probe works on the levels its caller passes in, not on the set
// this context would choose.
std::unique_ptr<CLinkMovementConnect> LinkContext::PlanCutterProbe(double startHeight,
                                                                   const LinkLevelSet* levels) const {
  auto m = std::make_unique<CLinkMovementConnect>(host_, levels, &stepCriteria_, 0, toolThicknessZ_,
                                                  MovementRecordOf(LinkRecord(1)), startHeight, -1.0, false);
  m->SetToolpathLevels(this);
  return m;
}

double LinkContext::GetToolpathTopZ(std::int32_t sourceKey, float offset) const {
  CEntityKey key(sourceKey);
  // When the tree lists toolpaths before this one, the first of them supplies the height in its
  // place. If that one lies at -2 and the offset is 1, the result is -1.
  if (adjacencyTree_ && adjacencyTree_->Contains(key)) {
    const EntityList& listed = adjacencyTree_->BeforeList(key);
    if (!listed.IsEmpty()) key = listed[0];
  }
  const CTypedDtbObjectPtrR<CTessToolpath> toolpath(database_, key, true);
  float z = 0.0f;
  const CMsArrayView points = toolpath->points.View();
  if (points.planar) {
    // Planar points share one height, so no vertex is read; otherwise the first vertex of the
    // first polyline decides, and a toolpath without vertices there counts as height 0.
    z = static_cast<float>(points.offset);
  } else if (!toolpath->polylines.empty() && toolpath->polylines[0].count > 0) {
    CGridCCursor codes(toolpath->polylines[0]);
    z = points.Get(GridVal::Index(codes.GetVertex(0))).z;
  }
  return double(z) + double(offset);
}

// Null tells the movement that there are no levels to respect: for horizontal area passes without
// axial offset, or when none were collected. Otherwise the pointer refers to this context's own
// set, whose contents change when StartRun rebuilds it.
const LinkLevelSet* LinkContext::GetLinkToolBoxSet() const {
  if (host_->passKind == LinkPassKind::HorizontalArea && !host_->passesAxiallyOffset) return nullptr;
  return linkLevels_.entries.empty() ? nullptr : &linkLevels_;
}
