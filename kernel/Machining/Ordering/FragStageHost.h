#pragma once
// What the linker's refurbish and order stages read of the linking plan that drives them: its option values,
// the tool position it stands at and the tool box set over its frags. The linking plan implements
// FragStageHost; FragStageValues holds the values in plain fields for callers that fill them directly.
// Values keep the units and precision the stages compare them in: angles in radians, the percentage as a
// fraction, the float fields rounded to single precision.

#include <cstdint>

#include "Geometry/Coordinates.h"
#include "Geometry/Quaternion.h"

class CEntityDatabase;
class EvaToolBoxFrags;

// The linker's code for the strategy whose passes it links.
namespace PassesKind {
constexpr int None = -1;
constexpr int Waterline = 0;
constexpr int Raster = 1;
constexpr int Pencil = 2;
constexpr int BoundaryPasses = 3;
constexpr int ConstantStepover = 4;
constexpr int AreaClearance = 6;
constexpr int Radial = 7;
constexpr int Spiral = 8;
constexpr int PlungeRoughing = 9;
constexpr int HorizontalArea = 10;
constexpr int Morphed = 11;
constexpr int CoreRoughing = 12;
constexpr int DrillingCycle = 13;
}  // namespace PassesKind

// The passes kind of a passes plan type; -1 for a type that makes no passes.
int StrategyKindOfPlanType(std::int32_t planType);

// The refurbisher's values.
struct FragRefurbishOptions {
  bool LinkRFDiscardShortPass = false;
  double LinkRFMinPassLength = 0.0;
  bool LinkRFDiscardSmallProfile = false;
  float LinkRFMinProfileDiameter = 0.0f;
  // Set when the style is 2 or 3.
  bool LinkDirectionStyle = false;
  bool LinkDownMilling = false;
  double LinkDMExtendStart = 0.0;
  double LinkDMExtendEnd = 0.0;
  // Radians.
  double LinkDMShallowSlope = 0.0;
  double LinkDMMoveBreaks = 0.0;
  std::int32_t LinkDMMoveIteration = 0;
  // A fraction: the parameter times 0.01.
  double LinkDMMergePercentage = 0.0;
  bool LinkRFDiscardSpikes = false;
  bool LinkRGEndSpikesOnly = false;
  // Radians.
  double LinkRFMaxSpikeAngle = 0.0;
  double LinkRFMaxSpikeSearchLength = 0.0;
};

// The refurbisher's parameters as the linking plan reads them, before conversion.
struct RefurbishParameterValues {
  bool LinkRFDiscardShortPass = false;
  double LinkRFMinPassLength = 0.0;
  bool LinkRFDiscardSmallProfile = false;
  double LinkRFMinProfileDiameter = 0.0;
  std::int32_t LinkDirectionStyle = 0;
  bool LinkDownMilling = false;
  double LinkDMExtendStart = 0.0;
  double LinkDMExtendEnd = 0.0;
  // Degrees.
  double LinkDMShallowSlope = 0.0;
  double LinkDMMoveBreaks = 0.0;
  std::int32_t LinkDMMoveIteration = 0;
  // Percent.
  double LinkDMMergePercentage = 0.0;
  bool LinkRFDiscardSpikes = false;
  bool LinkRGEndSpikesOnly = false;
  // Degrees.
  double LinkRFMaxSpikeAngle = 0.0;
  double LinkRFMaxSpikeSearchLength = 0.0;
};

// Angles to radians (by 2 pi / 360), the percentage to a fraction, the diameter to single precision and
// the style to whether it is 2 or 3.
FragRefurbishOptions ConvertRefurbishParameters(const RefurbishParameterValues& values);

// The orderer's values. The heading and the LinkOR values are not loaded for drilling cycles and stay false
// and 0 then.
struct FragOrderOptions {
  bool LinkSimpleOrder = false;
  bool LinkReverseDirection = false;
  bool LinkByZLevel = false;
  bool LinkHeadNorthwards = false;
  bool LinkORWholeLevelBeforeNext = false;
  bool LinkORLimitRangeSameLevel = false;
  bool LinkORSameLevelUseApproach = false;
  bool LinkORLimitRangeAdjacentLevel = false;
  bool LinkORMeasureInUV = false;
  bool LinkORAccurateClosestPair = false;
  bool LinkORLocalNorth = false;
  bool LinkORLocalNorthReverseFor = false;
  bool LinkORRestrictOverlapForReversed = false;
  bool LinkORCoagulateBunches = false;
  bool LinkORUsePrerequisiteStack = false;
  double LinkORSameLevelOverlap = 0.0;
  double LinkORAdjacentLevelOverlap = 0.0;
};

// The values the orderer's emission uses to choose and shape link entries.
struct FragEmissionOptions {
  double LinkMaxStayOnSurface = 0.0;
  double LinkVerticalLeadInRadius = 0.0;
  double LinkVerticalLeadOutRadius = 0.0;
  float LinkRampHeightOffset = 0.0f;
  float RampHeightOffset = 0.0f;
  float ProfileLinkAdvanceRound = 0.0f;
  // The larger of MachStepover and Stepdown.
  double levelStep = 0.0;
  // The surface-ramp values, loaded for passes kinds other than 6, 10 and 12. The switch: SurfaceRampStyle 0.
  bool surfaceRamp = false;
  // The cosine of SurfaceRampAngle.
  double rampCosine = 0.0;
  // The level step over the tangent of (1 - 0.01 SurfaceRampAngleDiff) SurfaceRampAngle.
  double rampRun = 0.0;
  // The ramp run over SurfaceRampSteps.
  double rampStep = 0.0;
};

struct FragStageOptions {
  int passesKind = PassesKind::None;
  // The passes come through an axially offset passes plan and carry the kind of the plan behind it.
  bool FromAxiallyOffsetPasses = false;
  bool CheckSourceContinuity = false;
  // Where the drilling pre-order starts.
  double LinkStartX = 0.0;
  double LinkStartY = 0.0;
  FragRefurbishOptions refurbish;
  FragOrderOptions order;
  FragEmissionOptions emission;
};

class FragStageHost {
public:
  virtual ~FragStageHost() = default;
  // Where frags are opened and created.
  virtual CEntityDatabase* StageDatabase() const = 0;
  virtual const FragStageOptions& StageOptions() const = 0;
  // The tool position: the current X and Y at the safe height, through the tool rotation.
  virtual CVector3d CurrentPosition() const = 0;
  // The box set over the linker's frags; null when the linker built none.
  virtual EvaToolBoxFrags* FragToolBoxSet() const = 0;
};

class FragStageValues final : public FragStageHost {
public:
  explicit FragStageValues(CEntityDatabase* database_ = nullptr) : database(database_) {}

  CEntityDatabase* StageDatabase() const override { return database; }
  const FragStageOptions& StageOptions() const override { return options; }
  CVector3d CurrentPosition() const override { return toolRotation.Rotate(CVector3d{currentX, currentY, linkSafeZ}); }
  EvaToolBoxFrags* FragToolBoxSet() const override { return toolBoxSet; }

  CEntityDatabase* database = nullptr;
  FragStageOptions options;
  double currentX = 0.0;
  double currentY = 0.0;
  double linkSafeZ = 0.0;
  CQuaternion toolRotation;
  EvaToolBoxFrags* toolBoxSet = nullptr;
};
