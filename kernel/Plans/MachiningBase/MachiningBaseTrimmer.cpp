/*
 * Sets up the trimming of toolpaths against surfaces: cutter shapes are built from the plan's
 * parameters, then the trimmer gets its thicknesses, a ball for dropping, a weave over the region
 * and a ceiling height. BuildTrimCutters makes the offset shapes, and Setup takes a surface and a
 * defragment cutter and derives the same two thicknesses again from the same parameters, so the
 * two sums must stay alike. Where the region comes from depends on the plan type: edit plans take
 * the box of their input passes, the others their boundary. Edit plans may also compare their
 * holder with the shaft profile stored on those passes, through HolderClearanceHeight.
 */
#include "Plans/MachiningBase/MachiningBaseTrimmer.h"

#include <algorithm>
#include <cmath>

#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "Machining/Toolpaths/CutterProfile.h"
#include "Machining/CutterQueries/DropCutterQuery.h"
#include "Machining/CutterQueries/ToolBoxFragSets.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Database/TessCollection.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"
#include "Plans/MachiningBase/MachiningPlanTypes.h"
#include "Runtime/Exceptions.h"
#include "Runtime/NumericHelpers.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Runtime/Ids.h"

namespace types = machining_plan_types;

// The result is f plus the sag of a ball of radius f at the middle of a square cell, plus a tenth
// of the resolution. The middle lies resolution / sqrt(2) from the corners, hence the halved
// square. For f = 5 and resolution 1 the root is about 4.95, which gives 10 - 4.95 + 0.1 = 5.15.
double TrimBallRadius(double f, double resolution) {
  return 2.0 * f - SafeSqrt(f * f - resolution * resolution / 2.0) + 0.1 * resolution;
}

TrimCutters BuildTrimCutters(EvaMachiningBasePlan& plan) {
  const bool keepExterior = plan.ReadBool(ParameterId::SurfaceTrimKeepExterior);
  // The plan's own Z thickness counts only when the exterior is kept; otherwise the over-thickness
  // alone offsets the surface cutter.
  const double thicknessZ = keepExterior ? plan.ReadReal(ParameterId::ToolThicknessZ) : 0.0;
  const double over = plan.ReadReal(ParameterId::OverThickness);
  const double defragment = plan.ReadReal(ParameterId::DefragmentThickness);
  const double shaft = plan.ReadReal(ParameterId::ToolShaftRadius);
  const double corner = plan.ReadReal(ParameterId::ToolCornerRadius);
  const double fluteLength = plan.ReadReal(ParameterId::ToolFluteLength);
  const RealList holder = plan.ReadRealList(ParameterId::ToolHolderDefinition);
  const double body = plan.ReadReal(ParameterId::ToolBodyLength);
  const std::int32_t bodyState = plan.ReadInt(ParameterId::FluteBodyState);
  const double shank = plan.ReadReal(ParameterId::ToolShankDiameter);
  const double taper = plan.ReadAngle(ParameterId::ToolTaperAngle);
  plan.ReadReal(ParameterId::ToolShaftRadius);

  const double surfaceThickness = thicknessZ + over;
  // Defragment thickness comes on top of the surface thickness: 0.3 in Z with the exterior kept,
  // 0.1 over and 0.5 defragment give 0.4 and 0.9.
  const double defragmentThickness = defragment + surfaceThickness;
  // A negative thickness shrinks the cutter, so the corner radius is raised to at least its size
  // and cannot be offset below zero. With corner 0.5 and thickness -0.8, c becomes 0.8.
  const double c = surfaceThickness >= 0.0 ? corner : std::max(corner, -surfaceThickness);
  // The corner may just have grown, so the flute is kept at least as long as it.
  const double flute = std::max(c, fluteLength);
  std::vector<CutterProfileSegment> profile;
  std::int32_t count = 0;
  BuildCutterProfile(profile, count, shaft, c, taper, flute, shank / 2.0, bodyState, body, holder);
  // Keeping the exterior with the source's own tool: only the outline decides, not the cutting end.
  const CCutterShape shape = keepExterior && !plan.ToolDiffersFromSource(plan.Plan().Key())
                                 ? CCutterShape::ConstructProfileOnly(profile, count, bodyState)
                                 : CCutterShape::ConstructWithProfile(shaft, c, profile, count, bodyState);
  TrimCutters cutters;
  cutters.toolHolderThickness = plan.ReadReal(ParameterId::ToolHolderThickness);
  // Both offsets start from the same bare shape, so the thicknesses passed are totals and not
  // steps from one cutter to the next.
  cutters.surface = CCutterShape::ConstructOffset(shape, cutters.toolHolderThickness, surfaceThickness, 0.0);
  cutters.defragment = CCutterShape::ConstructOffset(shape, cutters.toolHolderThickness, defragmentThickness, 0.0);
  cutters.tool = shape;
  return cutters;
}

// Drops the holder, standing on the axis, onto the shaft profile laid out as a chain of points in
// the plane y = 0. A positive resting height also gets the clearance and thickness: height 2, body
// 30, clearance 1 and thickness 0.5 give 33.5, while height -4 gives 26.
double HolderClearanceHeight(const CCutterShape& holder, const RealList& shaftProfile, double bodyLength,
                             double holderClearance, double thickness, const RealList& holderDefinition) {
  if (holderDefinition.IsEmpty()) return 0.0;
  const auto& values = shaftProfile.Elements();
  constexpr double kBelowEverything = -1e30;
  CDropCutterQuery query(0.0, 0.0, kBelowEverything, holder);
  // The tool is round: the outline on one side of the axis is the whole of it.
  const auto at = [&](size_t i) {
    // The list holds pairs of diameter and height above the tool body. A pair (20, 15) with body
    // length 40 becomes the point x = 10, z = 55.
    return CVector3f(static_cast<float>(values[i] / 2.0), 0.0f, static_cast<float>(values[i + 1] + bodyLength));
  };
  // Six values make three vertices and two edges; the bounds skip a last value without a partner
  // and the edge after the last point.
  for (size_t i = 0; i + 1 < values.size(); i += 2) {
    query.DropOnVertex(at(i), false, false);
    if (i + 3 < values.size()) query.DropOnEdge(at(i), at(i + 2), false);
  }
  // A query that no vertex or edge has raised still has its starting height, and 0 is returned as
  // for an empty holder.
  if (query.z == kBelowEverything) return 0.0;
  const double h = query.z;
  return h + bodyLength + (h > 0.0 ? holderClearance + thickness : 0.0);
}

namespace {

// The tool fields whose agreement lets the holder of the edited passes be checked against this plan's.
bool SameToolBody(const CToolpathToolData& a, const CToolpathToolData& b) {
  // Compared exactly. Body length and holder thickness are left out because the holder check in
  // Setup works with their differences.
  return a.cornerRadius == b.cornerRadius && a.cutterDiameter == b.cutterDiameter && a.taperAngle == b.taperAngle &&
         a.shaftRadius == b.shaftRadius && a.fluteLength == b.fluteLength && a.shankDiameter == b.shankDiameter &&
         a.rotationA == b.rotationA && a.rotationB == b.rotationB && a.thicknessXY == b.thicknessXY &&
         a.thicknessZ == b.thicknessZ;
}

// Returns a copy, so the result outlives the entity holder; a null key or another kind of entity
// gives default tool data.
CToolpathToolData ToolDataOf(CEntityDatabase* database, const CEntityKey& collection) {
  if (collection.IsNull()) return {};
  const CEntityHolderR<CEntityBase> entity(database, collection, true);
  const auto* boundaries = dynamic_cast<const CTessBoundaryCollection*>(entity.get());
  return boundaries ? boundaries->toolData : CToolpathToolData();
}

}  // namespace

void SurfaceTrimmer::Setup(EvaMachiningBasePlan& owner, const CCutterShape& surface, const CCutterShape& defragment) {
  plan = &owner;
  database = owner.GetDatabase();
  surfaceCutter = surface;
  defragmentCutter = defragment;

  const double thickZ = owner.ReadReal(ParameterId::ToolThicknessZ);
  thicknessZ = static_cast<float>(thickZ);
  const double surfaceValue = owner.ReadReal(ParameterId::OverThickness) +
                              (owner.ReadBool(ParameterId::SurfaceTrimKeepExterior) ? thickZ : 0.0);
  surfaceThickness = static_cast<float>(surfaceValue);
  defragmentThickness = static_cast<float>(owner.ReadReal(ParameterId::DefragmentThickness) + surfaceValue);
  // Plans that do not declare the weave resolution trim with the catalogue's default.
  const double weaveResolution = owner.Plan().HasParameter(ParameterId::MachWeaveResolution)
                                     ? owner.ReadReal(ParameterId::MachWeaveResolution)
                                     : 1.0;
  resolution = owner.ReadReal(ParameterId::TrimToSurfaceResolution);
  tolerance = owner.ReadReal(ParameterId::TrimToSurfaceTolerance);
  fragmentAllowance = owner.ReadReal(ParameterId::TrimToSurfFragmentAllowance);
  extension = owner.ReadReal(ParameterId::TrimToSurfExtension);
  joinGaps = owner.ReadReal(ParameterId::TrimToSurfJoinGaps);
  keepExterior = owner.ReadBool(ParameterId::SurfaceTrimKeepExterior);
  coarseSearch = owner.ReadReal(ParameterId::DefragmentThickness) > 0.0;
  // Keeping the exterior overrides trimming per Z level.
  perLevel = owner.ReadBool(ParameterId::TrimToSurfacePerZLevel) && !keepExterior;
  const double corner = owner.ReadReal(ParameterId::ToolCornerRadius);
  const double f = corner + defragmentThickness;
  ballRadius = TrimBallRadius(f, weaveResolution);
  // A ball of no size would drop nothing and carry a NaN into the ceiling and the margin.
  if (!(ballRadius > 0.0) || !std::isfinite(ballRadius))
    ThrowAtSourceLocation("Plans\\MachiningBaseTrimmer", __LINE__, MessageId::BadInputData);
  // How far the ball reaches beyond the tool's corner radius. Corner 4.5 with defragment thickness
  // 0.5 and resolution 1 gives a ball of 5.15 and a margin of 0.65.
  dropMargin = static_cast<float>(ballRadius - corner);
  const float spacing = static_cast<float>(weaveResolution);
  const float margin = static_cast<float>(defragment.flatRadius);

  const std::int32_t type = owner.Plan().GetStoredType();
  if (type == types::EditPassesToSurfaces || type == types::EditPassesToToolholder) {
    const CEntityKey source = owner.ReadPlanKey(ParameterId::MachiningPassesIn);
    if (!source.IsNull()) {
      const CEntityHolderR<CPlanBase> sourcePlan(database, source, true);
      inputPasses = sourcePlan->GetOutputKeyAt(0);
    }
    // Without input passes, here or in the empty collection below, Setup ends early and leaves the
    // weave, ceiling, ball cutter and box as they were.
    if (inputPasses.IsNull()) return;
    {
      const CEntityHolderR<CTessBoundaryCollection> passes(database, inputPasses, true);
      if (passes->members.IsEmpty()) return;
      inputBox = passes->Box();
    }
    // The ceiling must clear both the passes and the protected surfaces, so the higher top of the
    // two is used.
    float top = inputBox.zmax;
    const CEntityKey protectedPlan = owner.ReadPlanKey(ParameterId::ProtectedSurfaces);
    if (!protectedPlan.IsNull()) {
      CEntityKey surfaces;
      {
        const CEntityHolderR<CPlanBase> p(database, protectedPlan, true);
        surfaces = p->GetOutputKeyAt(0);
      }
      if (!surfaces.IsNull()) {
        const CEntityHolderR<CEntityBase> entity(database, surfaces, true);
        if (const auto* geometry = dynamic_cast<const CTessCollection*>(entity.get()))
          top = std::max(top, geometry->Box().zmax);
      }
    }
    // With a cutter radius of 5 and a top at 20 the ceiling is 35.
    ceilingF = static_cast<float>(surface.radius + top + 10.0);
    const float grow = static_cast<float>(surface.radius + 1.0);
    inputBox.xmin -= grow, inputBox.xmax += grow, inputBox.ymin -= grow, inputBox.ymax += grow;

    EntityList rectangle;
    rectangle.Append(BoundaryFromBox(database, inputBox, false));
    // Only x and y of the box were grown, so the floor lies 10 below the lowest input pass.
    if (owner.model.get()) owner.model->floorHeight = inputBox.zmin - 10.0;
    // The grown box becomes a region of its own, and its boxes are built before the weave is laid
    // over it and filled from it.
    inputRegion = CreateToolBoxFragsOfList(database, rectangle);
    inputRegion->elementFlag = true;
    inputRegion->BuildBoxes(database, false, -1.0f, 1.0f);
    weave.ConstructOverBox(*inputRegion, margin, spacing);
    weave.FillFromToolBoxSet(*inputRegion, 0.0f, 0, false, nullptr);

    toolDiffers = owner.ToolDiffersFromPlan(source) || owner.HolderDiffersFromPlan(source);
    const CToolpathToolData input = ToolDataOf(database, inputPasses);
    const CToolpathToolData own = ToolDataOf(database, owner.Plan().GetOutputKeyAt(0));
    // The stored shaft profile belongs to the tool that made the passes, so it can be used here
    // only if that tool agrees with this plan's in every compared field.
    if (toolDiffers && SameToolBody(input, own) && !input.shaftProfile.IsEmpty()) {
      const RealList holder = owner.ReadRealList(ParameterId::ToolHolderDefinition);
      RealList sourceHolder;
      EvaPlan sourceEvaluator(database, source, owner.Depth() + 1);
      const bool sourceHasHolder = sourceEvaluator.GetListParameter(ParameterId::ToolHolderDefinition, sourceHolder) &&
                                   !sourceHolder.IsEmpty();
      // The stored record carries the flute-body state in its shank-step word.
      const std::int32_t bodyState = input.shankStep;
      std::vector<CutterProfileSegment> profile;
      std::int32_t count = 0;
      // Mixes two sources on purpose: the tool dimensions recorded with the input passes and the
      // holder of this plan.
      BuildCutterProfile(profile, count, input.shaftRadius, input.cornerRadius, input.taperAngle, input.fluteLength,
                         input.shankDiameter / 2.0, bodyState, input.bodyLength, holder);
      const double ownHolder = owner.ReadReal(ParameterId::ToolHolderThickness);
      // If the source plan had a holder, only the excess over its recorded thickness is offset: 3
      // here against 2 there gives 1. Without one the full 3 applies.
      const double clearance = sourceHasHolder ? ownHolder - input.holderThickness : ownHolder;
      const CCutterShape holderCutter =
          CCutterShape::ConstructOffset(CCutterShape::ConstructProfileOnly(profile, count, bodyState), clearance, 0.0, 0.0);
      const double h = HolderClearanceHeight(holderCutter, input.shaftProfile, input.bodyLength, clearance, thickZ,
                                             holder);
      holderCollision = h < own.bodyLength;
    }
  } else {
    holderCollision = false;
    // No input passes exist to measure here, so the upper Z limit of the plan takes the place of
    // their top.
    ceilingF = static_cast<float>(owner.ReadReal(ParameterId::PosZHi) + surface.radius + 10.0);
    ToolBoxSet& region = *owner.boundaryEvaluator;
    weave.ConstructOverBox(region, margin, spacing);
    weave.FillFromToolBoxSet(region, 0.0f, 0, false, nullptr);
  }
  ceiling = ceilingF;
  ballCutter = CCutterShape(ballRadius, ballRadius);
  box = CBox3f();
  box.count = 6;
  const float e = static_cast<float>(ballRadius);
  // Grown by the ball radius, so that the box still covers a ball centred on the outermost weave
  // lines. In z it starts flat at the ceiling.
  box.xmin = weave.families[0].spreadLo - e, box.xmax = weave.families[0].spreadHi + e;
  box.ymin = weave.families[1].spreadLo - e, box.ymax = weave.families[1].spreadHi + e;
  box.zmin = box.zmax = ceilingF;
}

