#include "Plans/MachiningBaseTrimmer.h"

#include <algorithm>
#include <cmath>

#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Machining/CutterProfile.h"
#include "Plans/MachiningBaseEvaluators.h"
#include "Plans/MachiningBaseIds.h"
#include "Runtime/Exceptions.h"
#include "Runtime/NumericHelpers.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace ids = machining_ids;
namespace types = machining_plan_types;

double TrimBallRadius(double f, double resolution) {
  return 2.0 * f - SafeSqrt(f * f - resolution * resolution / 2.0) + 0.1 * resolution;
}

TrimCutters BuildTrimCutters(EvaMachiningBasePlan& plan) {
  const bool keepExterior = plan.ReadBool(ids::SurfaceTrimKeepExterior);
  const double thicknessZ = keepExterior ? plan.ReadReal(ids::ToolThicknessZ) : 0.0;
  const double over = plan.ReadReal(ids::OverThickness);
  const double defragment = plan.ReadReal(ids::DefragmentThickness);
  const double shaft = plan.ReadReal(ids::ToolShaftRadius);
  const double corner = plan.ReadReal(ids::ToolCornerRadius);
  const double fluteLength = plan.ReadReal(ids::ToolFluteLength);
  const RealList holder = plan.ReadRealList(ids::ToolHolderDefinition);
  const double body = plan.ReadReal(ids::ToolBodyLength);
  const std::int32_t bodyState = plan.ReadInt(ids::FluteBodyState);
  const double shank = plan.ReadReal(ids::ToolShankDiameter);
  const double taper = plan.ReadAngle(ids::ToolTaperAngle);
  plan.ReadReal(ids::ToolShaftRadius);

  const double surfaceThickness = thicknessZ + over;
  const double defragmentThickness = defragment + surfaceThickness;
  const double c = surfaceThickness >= 0.0 ? corner : std::max(corner, -surfaceThickness);
  const double flute = std::max(c, fluteLength);
  std::vector<CutterProfileSegment> profile;
  std::int32_t count = 0;
  BuildCutterProfile(profile, count, shaft, c, taper, flute, shank / 2.0, bodyState, body, holder);
  // Keeping the exterior with the source's own tool: only the outline decides, not the cutting end.
  const CCutterShape shape = keepExterior && !plan.ToolDiffersFromSource(plan.Plan().Key())
                                 ? CCutterShape::ConstructProfileOnly(profile, count, bodyState)
                                 : CCutterShape::ConstructWithProfile(shaft, c, profile, count, bodyState);
  TrimCutters cutters;
  cutters.surface = CCutterShape::ConstructOffset(shape, plan.ReadReal(ids::ToolHolderThickness), surfaceThickness, 0.0);
  cutters.defragment =
      CCutterShape::ConstructOffset(shape, plan.ReadReal(ids::ToolHolderThickness), defragmentThickness, 0.0);
  return cutters;
}

void SurfaceTrimmer::Setup(EvaMachiningBasePlan& owner, const CCutterShape& surface, const CCutterShape& defragment) {
  plan = &owner;
  database = owner.GetDatabase();
  surfaceCutter = surface;
  defragmentCutter = defragment;

  const double thickZ = owner.ReadReal(ids::ToolThicknessZ);
  thicknessZ = static_cast<float>(thickZ);
  const double surfaceValue =
      owner.ReadReal(ids::OverThickness) + (owner.ReadBool(ids::SurfaceTrimKeepExterior) ? thickZ : 0.0);
  surfaceThickness = static_cast<float>(surfaceValue);
  defragmentThickness = static_cast<float>(owner.ReadReal(ids::DefragmentThickness) + surfaceValue);
  const double resolution = owner.ReadReal(ids::MachWeaveResolution);
  const double corner = owner.ReadReal(ids::ToolCornerRadius);
  const double f = corner + defragmentThickness;
  ballRadius = TrimBallRadius(f, resolution);
  // A ball of no size would drop nothing and carry a NaN into the ceiling and the margin.
  if (!(ballRadius > 0.0) || !std::isfinite(ballRadius))
    ThrowAtSourceLocation("Plans\\MachiningBaseTrimmer", __LINE__, MessageId::BadInputData);
  dropMargin = static_cast<float>(ballRadius - corner);

  const std::int32_t type = owner.Plan().GetStoredType();
  if (type == types::EditPassesToSurfaces || type == types::EditPassesToToolholder) {
    const CEntityKey source = owner.ReadPlanKey(ids::MachiningPassesIn);
    if (!source.IsNull()) {
      const CEntityHolderR<CPlanBase> sourcePlan(database, source, true);
      inputPasses = sourcePlan->GetOutputKeyAt(0);
    }
    bool empty = true;
    if (!inputPasses.IsNull()) {
      const CEntityHolderR<CEntityCollection> passes(database, inputPasses, true);
      empty = passes->members.IsEmpty();
    }
    if (empty) return;
  } else {
    holderCollision = false;
    ceilingF = static_cast<float>(owner.ReadReal(ids::PosZHi) + surface.radius + 10.0);
  }
  AbortUnavailable(u"CWeave::ConstructOverBox", u"the weave (Weave, horizontal stock model)");
}

void SurfaceTrimmer::PrepareLevel(double, CProgressScope&) {
  AbortUnavailable(u"SurfaceTrimmer::PrepareLevel", u"the surface trimming plans");
}

std::vector<std::vector<PositionSpan>> SurfaceTrimmer::TrimPolylines(const CMsArrayView&,
                                                                     const std::vector<CGridCView>&,
                                                                     CProgressScope&) {
  AbortUnavailable(u"SurfaceTrimmer::TrimPolylines", u"the surface trimming plans");
}
