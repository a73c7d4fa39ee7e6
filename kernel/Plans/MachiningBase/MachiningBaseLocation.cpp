/*
 * Turns a plan's parameters into the cutter, the surface model and the limits that cutter
 * locations are tested against. The constructor does the work in dependency order: thinning
 * settings, the rotated surface model, the tool values, the cutter, then the ranges and grid
 * settings derived from them. A silhouette plan leaves after the model and its shaft radius, so
 * its remaining fields keep their defaults. Angles are read in degrees, converted to radians and
 * mostly stored as cosines, which reverses the order of low and high ends. An unanswered parameter
 * ends the plan by exception.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Database/EntityDatabase.h"
#include "Database/EntityTypeTable.h"
#include "Database/TessBoundaryCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/Toolpaths/CutterProfile.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"
#include "Plans/MachiningBase/MachiningPlanTypes.h"
#include "Plans/MachiningBase/MachinedSurfaces.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/Messages.h"
#include "Runtime/NumericHelpers.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Runtime/Ids.h"

namespace types = machining_plan_types;

namespace {

// The single-precision ends that open the contact range to vertical walls and to flat floors.
constexpr double kOpenLowCosine = static_cast<double>(-0.1f);
// No cosine exceeds 1, so this end admits flat contacts whatever the rounding. The cast keeps the
// float's own value, about 1.10000002, which differs from the double 1.1.
constexpr double kOpenHighCosine = static_cast<double>(1.1f);

}  // namespace

// Each size is raised to the one before it. With corner 1, thickness -2, flute 1.5 and body 0, all
// three become 2. Raising the corner keeps corner plus thickness from falling below 0 when the
// negative thickness is applied.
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
  // The offset comes last, so the profile above is built from the sizes before thickness and
  // holder clearance.
  return CCutterShape::ConstructOffset(shape, holderThickness, thicknessZ, 0.0);
}

// The base constructor has already ended the plan if there are no boundaries. Steps below read
// fields set by earlier ones, so their order matters.
EvaMachLocBasePlan::EvaMachLocBasePlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record)
    : EvaMachBoundaryBasePlan(database, key, record) {
  BuildBuilderParameters();

  const CQuaternion surfaceRotation = SurfaceRotation();
  const CEntityKey surfacesPlan = ReadPlanKey(ParameterId::Surfaces);
  const CEntityKey tessellations = MachinedSurfaces(database, surfacesPlan);
  if (tessellations.IsNull()) {
    // The kernel shows no message box: the box's text goes to the log before the plan ends.
    database->LogLine(LogSeverity::Error, LoadResourceString(MessageId::NoSurfaces));
    AbortPlan(MessageId::NoSurfaces);
  }
  machinedSurfaces = tessellations;
  model.Assign(CreateTessEvaluator(database, tessellations, surfaceRotation, Depth()));

  const std::int32_t type = Plan().GetStoredType();
  // A silhouette plan records only the tool orientation in its output, which is why the three
  // angles are read here and no cutter is made.
  if (type == types::SilhouetteBoundary) {
    shaftRadius = ReadReal(ParameterId::ToolShaftRadius);
    const double a = ReadAngle(ParameterId::ToolARotation), b = ReadAngle(ParameterId::ToolBRotation),
                 c = ReadAngle(ParameterId::ToolCRotation);
    CEntityHolderW<CTessBoundaryCollection> output(database, Plan().GetOutputKey(ParameterId::Boundaries), true);
    output->toolData = CToolpathToolData::Unset(a, b, c);
    return;
  }

  const bool linking = GetEntityTypeRole(type) == EntityRole::LinkingPlan;
  shaftRadius = ReadReal(ParameterId::ToolShaftRadius);
  cornerRadius = ReadReal(linking ? ParameterId::LinkerToolCornerRadius : ParameterId::ToolCornerRadius);
  if (linking)
    thicknessZ = ReadReal(ParameterId::LinkerToolThickness);
  else
    thicknessZ = type == types::FilletSurfaces ? 0.0 : ReadReal(ParameterId::ToolThicknessZ);
  const double flute = ReadReal(linking ? ParameterId::LinkerToolFluteLength : ParameterId::ToolFluteLength);
  // The list is dropped; the read itself ends the plan at this point if the holder definition
  // cannot be answered.
  ReadRealList(ParameterId::ToolHolderDefinition);
  if (type != types::FilletSurfaces) WriteToolData();

  // Needs cornerRadius and thicknessZ set above. The contact rule, profile flag and model radii
  // below in turn need the finished cutter.
  BuildMainCutter(linking, flute);

  const bool contactOnly = ReadBool(ParameterId::PosContactOnly);
  contactOnlyRule = contactOnly ? (cutter.profileKind != 0 ? 1 : 0) : -1;
  profileKind2 = cutter.profileKind == 2;

  SetRanges(type);
  restCheck = false;
  constraintCheck = false;
  builderOption = true;
  SetRasterStepover(type);

  BoxSetGrid& grid = model->Grid();
  grid.facetListFlag = true;
  // The model takes the radii of the built cutter, not the plan's raw shaftRadius and
  // cornerRadius, so the raised corner and the offsets count.
  model->cutterRadius = cutter.radius;
  model->cornerRadius = cutter.cornerRadius;
  // The grid's cutter is made from the two radii alone, without the shaft and holder profile of
  // the main cutter.
  grid.cutter = CCutterShape(cutter.radius, cutter.cornerRadius);
  grid.smoothingFlag = ReadBool(ParameterId::PosSmoothEnabled);
}

EvaMachLocBasePlan::~EvaMachLocBasePlan() = default;

// Reads the plan afresh. For a linking plan this can differ from the thicknessZ field, which was
// filled from LinkerToolThickness.
double EvaMachLocBasePlan::GetThicknessZ() {
  return Plan().GetStoredType() == types::FilletSurfaces ? 0.0 : ReadReal(ParameterId::ToolThicknessZ);
}

// Separate locals fix the order of the reads, since C++ leaves the evaluation order of function
// arguments open; the constructor takes them in a different order. The cutter must already be
// built.
CStepCriteria EvaMachLocBasePlan::ReadStepCriteria() {
  const double vertical = ReadReal(ParameterId::StepMaxVerticalChange);
  const double chord = ReadReal(ParameterId::StepContactPointChordChange);
  const double maxHorizontal = ReadReal(ParameterId::MaxHorizontalStepChange);
  const double tolerance = ReadReal(ParameterId::StepMachTolerance);
  const double minHorizontal = ReadReal(ParameterId::StepMinHorizontalChange);
  return CStepCriteria(minHorizontal, tolerance, maxHorizontal, chord, vertical, cutter);
}

CQuaternion EvaMachLocBasePlan::SurfaceRotation() {
  CRotationAngles angles;
  angles.c = ReadAngle(ParameterId::ToolCRotation);
  angles.b = ReadAngle(ParameterId::ToolBRotation);
  angles.a = ReadAngle(ParameterId::ToolARotation);
  // For a unit quaternion the conjugate is the inverse, so the surfaces turn opposite to the
  // tool's angles.
  return CQuaternion(angles).Conjugate();
}

void EvaMachLocBasePlan::BuildBuilderParameters() {
  const double tolerance = ReadReal(ParameterId::ThinCurveTolerance);
  const bool arcs = tolerance != 0.0 ? ReadBool(ParameterId::ThinArcEnable) : false;
  const double straightAngle = ReadAngle(ParameterId::StraightLineAngleTolerance);
  const bool straight = ReadBool(ParameterId::StraightLineEnable);
  const double segmentMax = ReadReal(ParameterId::ThinSegmentLengthMax);
  const double segmentMin = ReadReal(ParameterId::ThinSegmentLengthMin);
  const double angle = ReadAngle(ParameterId::ThinAngleTolerance);
  // Tolerance 0 gives mode 0; a tolerance of 0.01 gives 2 with arcs enabled and 1 without.
  builderParameters.thinningMode = tolerance == 0.0 ? 0 : (arcs ? 2 : 1);
  builderParameters.thinCurveTolerance = ReadReal(ParameterId::ThinCurveTolerance);
  // Stored as a cosine, so a larger angle tolerance within 0 to 180 degrees gives a smaller
  // number.
  builderParameters.cosAngleTolerance = std::cos(angle);
  builderParameters.thinSegmentLengthMin = segmentMin;
  builderParameters.segmentLengthMax = segmentMax;
  builderParameters.straightLineEnable = straight ? 1 : 0;
  builderParameters.cosStraightLineAngle = std::cos(straightAngle);
}

// Reads everything before it looks at the output, so an unanswered parameter ends the plan even if
// there is no collection to write to.
void EvaMachLocBasePlan::WriteToolData() {
  const double holderThickness = ReadReal(ParameterId::ToolHolderThickness);
  const double thickZ = ReadReal(ParameterId::ToolThicknessZ);
  const double thickXY = ReadReal(ParameterId::ToolThicknessXY);
  const double c = ReadAngle(ParameterId::ToolCRotation), b = ReadAngle(ParameterId::ToolBRotation),
               a = ReadAngle(ParameterId::ToolARotation);
  const double body = ReadReal(ParameterId::ToolBodyLength);
  const std::int32_t bodyState = ReadInt(ParameterId::FluteBodyState);
  const double shank = ReadReal(ParameterId::ToolShankDiameter);
  const double flute = ReadReal(ParameterId::ToolFluteLength);
  const double shaft = ReadReal(ParameterId::ToolShaftRadius);
  const double taper = ReadAngle(ParameterId::ToolTaperAngle);
  const double diameter = ReadReal(ParameterId::ToolCutterDiameterAdjusted);
  const double corner = ReadReal(ParameterId::ToolCornerRadius);
  const CToolpathToolData tool(corner, diameter, taper, shaft, flute, shank, bodyState, body, a, b, c,
                               ReadRealList(ParameterId::ToolHolderDefinition), thickXY, thickZ, holderThickness);
  const CEntityKey output = Plan().GetOutputKeyAt(0);
  if (output.IsNull()) return;
  CEntityHolderW<CTessBoundaryCollection> collection(GetDatabase(), output, true);
  collection->toolData = tool;
}

// The flute length is passed in because its id depends on the kind of plan; the corner radius and
// thickness come from the fields.
void EvaMachLocBasePlan::BuildMainCutter(bool linking, double flute) {
  (void)linking;
  cutter =
      BuildMainCutterShape(cornerRadius, thicknessZ, flute, ReadReal(ParameterId::ToolShaftRadius),
                           ReadAngle(ParameterId::ToolTaperAngle), ReadReal(ParameterId::ToolShankDiameter),
                           ReadInt(ParameterId::FluteBodyState), ReadReal(ParameterId::ToolBodyLength),
                           ReadRealList(ParameterId::ToolHolderDefinition), ReadReal(ParameterId::ToolHolderThickness));
  // This is the case in which the corner was raised: corner 1 with thickness -2 warns, and the
  // plan continues with corner 2.
  if (-thicknessZ > cornerRadius)
    CLogFilePtr(LogSeverity::Warning, GetDatabase()).AppendString(LoadResourceString(MessageId::NegativeThickness));
}

// Needs the model to exist, because the floor height is written into it. With Z from 0 to 50 and
// tolerance 0.1, the wide range is -0.1 to 50.1.
void EvaMachLocBasePlan::SetRanges(std::int32_t type) {
  const double hi = ReadReal(ParameterId::PosZHi), lo = ReadReal(ParameterId::PosZLo),
               tolerance = ReadReal(ParameterId::MachTrimZTolerance);
  zRange = CInterval(lo, hi);
  wideZRange = CInterval(lo - tolerance, hi + tolerance);
  // For contact-only plans the floor lies one unit below the wide Z range, so resting on the floor
  // can be told from a contact within range. With lo 0 and tolerance 0.1 it is -1.1, before the
  // thickness is subtracted.
  const double floor =
      ReadBool(ParameterId::PosContactOnly) ? lo - ReadReal(ParameterId::MachTrimZTolerance) - 1.0 : lo;
  model->floorHeight =
      static_cast<float>(floor - (type == types::FilletSurfaces ? 0.0 : ReadReal(ParameterId::ToolThicknessZ)));

  const double angleHi = ReadAngle(ParameterId::ContactAngleHi), angleLo = ReadAngle(ParameterId::ContactAngleLo),
               angleTol = ReadAngle(ParameterId::ContactAngleTol);
  // Cosine falls as the angle grows, so angles from 30 to 60 degrees become the interval 0.5 to
  // 0.866. A tolerance of 5 degrees widens that to about 0.423 to 0.906.
  contactRange = CInterval(std::cos(angleHi), std::cos(angleLo));
  wideContactRange = CInterval(std::cos(angleHi + angleTol), std::cos(angleLo - angleTol));
  // Both ranges open together once the high angle comes within the tolerance of vertical, for
  // example 88 degrees with tolerance 5.
  if (angleHi > std::numbers::pi / 2.0 - angleTol) contactRange.lo = wideContactRange.lo = kOpenLowCosine;
  // Without this, a low angle of 3 with tolerance 5 would give cos(-2), which equals cos(2) and
  // would shut out flat contacts.
  if (angleLo < angleTol) contactRange.hi = wideContactRange.hi = kOpenHighCosine;
}

// Other plan types keep the zero defaults. A raster plan with a mode other than 1 or 2 still gets
// its raster direction.
void EvaMachLocBasePlan::SetRasterStepover(std::int32_t type) {
  if (type != types::RasterPasses) return;
  const std::int32_t mode = ReadInt(ParameterId::RasterStepoverMode);
  if (mode == 1) {
    rasterStepoverMode = 1;
    const double d = ReadReal(ParameterId::RasterStepoverCutoffDistance), s = ReadReal(ParameterId::MachStepover);
    // A stepover of 2 over a cut-off distance of 4 sets both limits to 0.5; a distance of 0 or
    // less skips the division.
    if (d > 0.0) stepoverLimit = secondStepoverLimit = s / d;
  } else if (mode == 2) {
    rasterStepoverMode = 2;
    const double d = ReadReal(ParameterId::RasterStepoverCutoffDistance),
                 a = ReadAngle(ParameterId::RasterStepoverCutoffOverlapAngle), s = ReadReal(ParameterId::MachStepover);
    if (d > 0.0) {
      // A stepover beyond the cut-off distance takes the limit at s = d; acos of it would be NaN and
      // every contact would pass.
      const double theta = SafeAcos(s / d);
      // With s 5, d 10 and an overlap of 10 degrees, theta is 60 and the limits are cos 50, about
      // 0.643, and cos 70, about 0.342. Without overlap both equal s / d, as in mode 1.
      stepoverLimit = std::cos(theta - a);
      secondStepoverLimit = std::cos(theta + a);
    }
  }
  const double angle = ReadAngle(ParameterId::RasterAngle);
  // The direction is kept as a cosine and sine pair, so later uses need no trigonometry.
  rasterCosine = std::cos(angle);
  rasterSine = std::sin(angle);
}
