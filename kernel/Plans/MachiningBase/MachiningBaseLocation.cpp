#include <algorithm>
#include <cmath>
#include <numbers>

#include "Database/EntityDatabase.h"
#include "Database/EntityTypeTable.h"
#include "Database/TessBoundaryCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/Toolpaths/CutterProfile.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"
#include "Plans/MachiningBase/MachiningBaseIds.h"
#include "Plans/MachiningBase/MachinedSurfaces.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/Messages.h"
#include "Runtime/NumericHelpers.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace ids = machining_ids;
namespace types = machining_plan_types;

namespace {

constexpr int kNoSurfacesMessage = 847;
constexpr int kNegativeThicknessMessage = 111;
// The single-precision ends that open the contact range to vertical walls and to flat floors.
constexpr double kOpenLowCosine = static_cast<double>(-0.1f);
constexpr double kOpenHighCosine = static_cast<double>(1.1f);

}  // namespace

CCutterShape BuildMainCutterShape(double cornerRadius, double thicknessZ, double fluteLength, double shaftRadius,
                                  double taperAngle, double shankDiameter, std::int32_t fluteBodyState,
                                  double bodyLength, const RealList& holder, double holderThickness) {
  const double corner = std::max(cornerRadius, -thicknessZ);
  const double flute = std::max(fluteLength, corner);
  const double body = std::max(bodyLength, flute);
  std::vector<CutterProfileSegment> profile;
  std::int32_t count = 0;
  BuildCutterProfile(profile, count, shaftRadius, corner, taperAngle, flute, shankDiameter / 2.0, fluteBodyState,
                     body, holder);
  const CCutterShape shape = CCutterShape::ConstructWithProfile(shaftRadius, corner, profile, count, fluteBodyState);
  return CCutterShape::ConstructOffset(shape, holderThickness, thicknessZ, 0.0);
}

EvaMachLocBasePlan::EvaMachLocBasePlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record)
    : EvaMachBoundaryBasePlan(database, key, record) {
  BuildBuilderParameters();

  const CQuaternion surfaceRotation = SurfaceRotation();
  const CEntityKey surfacesPlan = ReadPlanKey(ids::Surfaces);
  const CEntityKey tessellations = MachinedSurfaces(database, surfacesPlan);
  if (tessellations.IsNull()) {
    // The kernel shows no message box: the box's text goes to the log before the plan ends.
    database->LogLine(LogSeverity::Error, LoadResourceString(kNoSurfacesMessage));
    AbortPlan(kNoSurfacesMessage);
  }
  machinedSurfaces = tessellations;
  model.Assign(CreateTessEvaluator(database, tessellations, surfaceRotation, Depth()));

  const std::int32_t type = Plan().GetStoredType();
  if (type == types::SilhouetteBoundary) {
    shaftRadius = ReadReal(ids::ToolShaftRadius);
    const double a = ReadAngle(ids::ToolARotation), b = ReadAngle(ids::ToolBRotation),
                 c = ReadAngle(ids::ToolCRotation);
    CEntityHolderW<CTessBoundaryCollection> output(database, Plan().GetOutputKey(ids::Boundaries), true);
    output->toolData = CToolpathToolData::Unset(a, b, c);
    return;
  }

  const bool linking = GetEntityTypeRole(type) == EntityRole::LinkingPlan;
  shaftRadius = ReadReal(ids::ToolShaftRadius);
  cornerRadius = ReadReal(linking ? ids::LinkerToolCornerRadius : ids::ToolCornerRadius);
  if (linking)
    thicknessZ = ReadReal(ids::LinkerToolThickness);
  else
    thicknessZ = type == types::FilletSurfaces ? 0.0 : ReadReal(ids::ToolThicknessZ);
  const double flute = ReadReal(linking ? ids::LinkerToolFluteLength : ids::ToolFluteLength);
  ReadRealList(ids::ToolHolderDefinition);
  if (type != types::FilletSurfaces) WriteToolData();

  BuildMainCutter(linking, flute);

  const bool contactOnly = ReadBool(ids::PosContactOnly);
  contactOnlyRule = contactOnly ? (cutter.profileKind != 0 ? 1 : 0) : -1;
  profileKind2 = cutter.profileKind == 2;

  SetRanges(type);
  restCheck = false;
  constraintCheck = false;
  builderOption = true;
  SetRasterStepover(type);

  BoxSetGrid& grid = model->Grid();
  grid.facetListFlag = true;
  model->cutterRadius = cutter.radius;
  model->cornerRadius = cutter.cornerRadius;
  grid.cutter = CCutterShape(cutter.radius, cutter.cornerRadius);
  grid.smoothingFlag = ReadBool(ids::PosSmoothEnabled);
}

EvaMachLocBasePlan::~EvaMachLocBasePlan() = default;

double EvaMachLocBasePlan::GetThicknessZ() {
  return Plan().GetStoredType() == types::FilletSurfaces ? 0.0 : ReadReal(ids::ToolThicknessZ);
}

CStepCriteria EvaMachLocBasePlan::ReadStepCriteria() {
  const double vertical = ReadReal(ids::StepMaxVerticalChange);
  const double chord = ReadReal(ids::StepContactPointChordChange);
  const double maxHorizontal = ReadReal(ids::MaxHorizontalStepChange);
  const double tolerance = ReadReal(ids::StepMachTolerance);
  const double minHorizontal = ReadReal(ids::StepMinHorizontalChange);
  return CStepCriteria(minHorizontal, tolerance, maxHorizontal, chord, vertical, cutter);
}

CQuaternion EvaMachLocBasePlan::SurfaceRotation() {
  CRotationAngles angles;
  angles.c = ReadAngle(ids::ToolCRotation);
  angles.b = ReadAngle(ids::ToolBRotation);
  angles.a = ReadAngle(ids::ToolARotation);
  return CQuaternion(angles).Conjugate();
}

void EvaMachLocBasePlan::BuildBuilderParameters() {
  const double tolerance = ReadReal(ids::ThinCurveTolerance);
  const bool arcs = tolerance != 0.0 ? ReadBool(ids::ThinArcEnable) : false;
  const double straightAngle = ReadAngle(ids::StraightLineAngleTolerance);
  const bool straight = ReadBool(ids::StraightLineEnable);
  const double segmentMax = ReadReal(ids::ThinSegmentLengthMax);
  const double segmentMin = ReadReal(ids::ThinSegmentLengthMin);
  const double angle = ReadAngle(ids::ThinAngleTolerance);
  builderParameters.thinningMode = tolerance == 0.0 ? 0 : (arcs ? 2 : 1);
  builderParameters.curveTolerance = ReadReal(ids::ThinCurveTolerance);
  builderParameters.cosAngleTolerance = std::cos(angle);
  builderParameters.segmentLengthMin = segmentMin;
  builderParameters.segmentLengthMax = segmentMax;
  builderParameters.straightLineEnable = straight ? 1 : 0;
  builderParameters.cosStraightLineAngle = std::cos(straightAngle);
}

void EvaMachLocBasePlan::WriteToolData() {
  const double holderThickness = ReadReal(ids::ToolHolderThickness);
  const double thickZ = ReadReal(ids::ToolThicknessZ);
  const double thickXY = ReadReal(ids::ToolThicknessXY);
  const double c = ReadAngle(ids::ToolCRotation), b = ReadAngle(ids::ToolBRotation), a = ReadAngle(ids::ToolARotation);
  const double body = ReadReal(ids::ToolBodyLength);
  const std::int32_t bodyState = ReadInt(ids::FluteBodyState);
  const double shank = ReadReal(ids::ToolShankDiameter);
  const double flute = ReadReal(ids::ToolFluteLength);
  const double shaft = ReadReal(ids::ToolShaftRadius);
  const double taper = ReadAngle(ids::ToolTaperAngle);
  const double diameter = ReadReal(ids::ToolCutterDiameterAdjusted);
  const double corner = ReadReal(ids::ToolCornerRadius);
  const CToolpathToolData tool(corner, diameter, taper, shaft, flute, shank, bodyState, body, a, b, c,
                               ReadRealList(ids::ToolHolderDefinition), thickXY, thickZ, holderThickness);
  const CEntityKey output = Plan().GetOutputKeyAt(0);
  if (output.IsNull()) return;
  CEntityHolderW<CTessBoundaryCollection> collection(GetDatabase(), output, true);
  collection->toolData = tool;
}

void EvaMachLocBasePlan::BuildMainCutter(bool linking, double flute) {
  (void)linking;
  cutter = BuildMainCutterShape(cornerRadius, thicknessZ, flute, ReadReal(ids::ToolShaftRadius),
                                ReadAngle(ids::ToolTaperAngle), ReadReal(ids::ToolShankDiameter),
                                ReadInt(ids::FluteBodyState), ReadReal(ids::ToolBodyLength),
                                ReadRealList(ids::ToolHolderDefinition), ReadReal(ids::ToolHolderThickness));
  if (-thicknessZ > cornerRadius)
    CLogFilePtr(LogSeverity::Warning, GetDatabase()).AppendString(LoadResourceString(kNegativeThicknessMessage));
}

void EvaMachLocBasePlan::SetRanges(std::int32_t type) {
  const double hi = ReadReal(ids::PosZHi), lo = ReadReal(ids::PosZLo), tolerance = ReadReal(ids::MachTrimZTolerance);
  zRange = CInterval(lo, hi);
  wideZRange = CInterval(lo - tolerance, hi + tolerance);
  const double floor = ReadBool(ids::PosContactOnly) ? lo - ReadReal(ids::MachTrimZTolerance) - 1.0 : lo;
  model->floorHeight = static_cast<float>(floor - (type == types::FilletSurfaces ? 0.0 : ReadReal(ids::ToolThicknessZ)));

  const double angleHi = ReadAngle(ids::ContactAngleHi), angleLo = ReadAngle(ids::ContactAngleLo),
               angleTol = ReadAngle(ids::ContactAngleTol);
  contactRange = CInterval(std::cos(angleHi), std::cos(angleLo));
  wideContactRange = CInterval(std::cos(angleHi + angleTol), std::cos(angleLo - angleTol));
  if (angleHi > std::numbers::pi / 2.0 - angleTol) contactRange.lo = wideContactRange.lo = kOpenLowCosine;
  if (angleLo < angleTol) contactRange.hi = wideContactRange.hi = kOpenHighCosine;
}

void EvaMachLocBasePlan::SetRasterStepover(std::int32_t type) {
  if (type != types::RasterPasses) return;
  const std::int32_t mode = ReadInt(ids::RasterStepoverMode);
  if (mode == 1) {
    rasterStepoverMode = 1;
    const double d = ReadReal(ids::RasterStepoverCutoffDistance), s = ReadReal(ids::MachStepover);
    if (d > 0.0) stepoverLimit = secondStepoverLimit = s / d;
  } else if (mode == 2) {
    rasterStepoverMode = 2;
    const double d = ReadReal(ids::RasterStepoverCutoffDistance), a = ReadAngle(ids::RasterStepoverCutoffOverlapAngle),
                 s = ReadReal(ids::MachStepover);
    if (d > 0.0) {
      // A stepover beyond the cut-off distance takes the limit at s = d; acos of it would be NaN and
      // every contact would pass.
      const double theta = SafeAcos(s / d);
      stepoverLimit = std::cos(theta - a);
      secondStepoverLimit = std::cos(theta + a);
    }
  }
  const double angle = ReadAngle(ids::RasterAngle);
  rasterCosine = std::cos(angle);
  rasterSine = std::sin(angle);
}
