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
  bool linkRFDiscardShortPass = false;
  double linkRFMinPassLength = 0.0;
  bool linkRFDiscardSmallProfile = false;
  float linkRFMinProfileDiameter = 0.0f;
  // Set when the style is 2 or 3.
  bool linkDirectionStyle = false;
  bool linkDownMilling = false;
  double linkDMExtendStart = 0.0;
  double linkDMExtendEnd = 0.0;
  // Radians.
  double linkDMShallowSlope = 0.0;
  double linkDMMoveBreaks = 0.0;
  std::int32_t linkDMMoveIteration = 0;
  // A fraction: the parameter times 0.01.
  double linkDMMergePercentage = 0.0;
  bool linkRFDiscardSpikes = false;
  bool linkRGEndSpikesOnly = false;
  // Radians.
  double linkRFMaxSpikeAngle = 0.0;
  double linkRFMaxSpikeSearchLength = 0.0;
};

// The refurbisher's parameters as the linking plan reads them, before conversion.
struct RefurbishParameterValues {
  bool linkRFDiscardShortPass = false;
  double linkRFMinPassLength = 0.0;
  bool linkRFDiscardSmallProfile = false;
  double linkRFMinProfileDiameter = 0.0;
  std::int32_t linkDirectionStyle = 0;
  bool linkDownMilling = false;
  double linkDMExtendStart = 0.0;
  double linkDMExtendEnd = 0.0;
  // Degrees.
  double linkDMShallowSlope = 0.0;
  double linkDMMoveBreaks = 0.0;
  std::int32_t linkDMMoveIteration = 0;
  // Percent.
  double linkDMMergePercentage = 0.0;
  bool linkRFDiscardSpikes = false;
  bool linkRGEndSpikesOnly = false;
  // Degrees.
  double linkRFMaxSpikeAngle = 0.0;
  double linkRFMaxSpikeSearchLength = 0.0;
};

// Angles to radians (by 2 pi / 360), the percentage to a fraction, the diameter to single precision and
// the style to whether it is 2 or 3.
FragRefurbishOptions ConvertRefurbishParameters(const RefurbishParameterValues& values);

// The orderer's values. The heading and the LinkOR values are not loaded for drilling cycles and stay false
// and 0 then.
struct FragOrderOptions {
  bool linkSimpleOrder = false;
  bool linkReverseDirection = false;
  bool linkByZLevel = false;
  bool linkHeadNorthwards = false;
  bool linkORWholeLevelBeforeNext = false;
  bool linkORLimitRangeSameLevel = false;
  bool linkORSameLevelUseApproach = false;
  bool linkORLimitRangeAdjacentLevel = false;
  bool linkORMeasureInUV = false;
  bool linkORAccurateClosestPair = false;
  bool linkORLocalNorth = false;
  bool linkORLocalNorthReverseFor = false;
  bool linkORRestrictOverlapForReversed = false;
  bool linkORCoagulateBunches = false;
  bool linkORUsePrerequisiteStack = false;
  double linkORSameLevelOverlap = 0.0;
  double linkORAdjacentLevelOverlap = 0.0;
};

// The values the orderer's emission uses to choose and shape link entries.
struct FragEmissionOptions {
  double linkMaxStayOnSurface = 0.0;
  double linkVerticalLeadInRadius = 0.0;
  double linkVerticalLeadOutRadius = 0.0;
  float linkRampHeightOffset = 0.0f;
  float rampHeightOffset = 0.0f;
  float profileLinkAdvanceRound = 0.0f;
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
  bool checkSourceContinuity = false;
  // Where the drilling pre-order starts.
  double linkStartX = 0.0;
  double linkStartY = 0.0;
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
