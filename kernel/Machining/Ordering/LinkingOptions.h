#pragma once
// The linking plan's values, read once as the plan is set up and passed by const& to its stages: the
// refurbisher, the orderer and its link entries, the fragment linker and the link movements. A value that caches
// one plan parameter is spelt as that parameter's name in camelCase. Values keep the units and precision the
// stages compare them in: angles in radians (but the linker's own, in degrees), percentages as fractions, the
// float fields rounded to single precision. The linking plan's evaluator fills them; tests fill them by hand.

#include <cstdint>

#include "Geometry/Coordinates.h"
#include "Geometry/Interval.h"
#include "Templates/EntityKey.h"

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

// The refurbisher's values.
struct FragRefurbishOptions {
  bool linkRFDiscardShortPass = false;
  double linkRFMinPassLength = 0.0;
  bool linkRFDiscardSmallProfile = false;
  float linkRFMinProfileDiameter = 0.0f;
  // LinkDirectionStyle 2 or 3.
  bool directionStyleDownMilling = false;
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

// The orderer's values. The heading and the LinkOR values are not loaded for drilling cycles and stay false
// and 0 then.
struct FragOrderOptions {
  bool linkSimpleOrder = false;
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

// The values of its own the orderer's emission uses to choose and shape link entries; it reads the link's
// lead radii, longest stay on the surface, ramp heights and level step from the link values.
struct FragEmissionOptions {
  float profileLinkAdvanceRound = 0.0f;
  // The surface-ramp values, loaded for passes kinds other than 6, 10 and 12. The switch: SurfaceRampStyle 0.
  bool surfaceRamp = false;
  // The cosine of SurfaceRampAngle.
  double rampCosine = 0.0;
  // The level step over the tangent of (1 - 0.01 SurfaceRampAngleDiff) SurfaceRampAngle.
  double rampRun = 0.0;
  // The ramp run over SurfaceRampSteps.
  double rampStep = 0.0;
};

// The values the link movements and the linker share.
struct LinkParameters {
  bool linkReverseDirection = false;
  bool retractStyleNonZero = false;  // LinkRetractStyle != 0
  bool retractStyleTwo = false;      // LinkRetractStyle == 2
  std::int32_t linkTrimmingStyle = 0;
  float linkTrimMinOverlapDiff = 0.0f;
  double linkMaxAllowedTrimming = 0.0;
  double linkMaxStayOnSurface = 0.0;
  bool linkSurfaceRampSmooth = false;
  double linkVerticalLeadInRadius = 0.0;
  double linkVerticalLeadOutRadius = 0.0;
  double linkCurlOverradius = 0.0;
  double linkCurlDownRadius = 0.0;
  double linkSmoothingRadius = 0.0;    // 0 whenever the retract style is not 0
  double linkMinSmoothingAngle = 0.0;  // radians
  double linkClearSurfaceWithin = 0.0;
  double linkClearSurfaceBy = 0.0;
  float linkMinArcAngle = 0.0f;  // radians
  float linkMinThinningTolerance = 0.0f;
  float linkRampHeightOffset = 0.0f;
  double linkWanderInitialOffset = 0.0;
  CInterval wanderDistanceRatio;  // (LinkWanderDistanceRatioLo, LinkWanderDistanceRatioHi)
  double surfaceRampMaxDeviation = 0.0;
  double horizontalLeadInRadius = 0.0;
  double horizontalLeadOutRadius = 0.0;
  double liftAngle = 0.0;     // radians
  double maxRampAngle = 0.0;  // radians
  double levelStep = 0.0;     // max(Stepdown, MachStepover)
  // The profile ramp values of waterline, area clearance, horizontal area and core roughing passes.
  float rampHeightOffset = 0.0f;
  float helixDiameter = 0.0f;
  float dropPerHelixRevolution = 0.0f;
  float minProfileRampDiameter = 0.0f;
  float profileRampDropPerStep = 0.0f;
  bool profileRampStyleZero = false;
  double profileRampScanForward = 0.0;
  bool excludeFirstLevel = false;
  float profileLinkClearance = 0.0f;
  float profileLinkRadius = 0.0f;
  CEntityKey machiningPasses;
};

// The values the linker reads beyond the movements' (angles in degrees here: the linker converts them itself).
struct LinkerParameters {
  double linkZClearance = 0.0;
  double linkSafeZ = 0.0;
  double toolThicknessZ = 0.0;
  double thinCurveTolerance = 0.0;
  double thinAngleTolerance = 0.0;  // degrees
  double toolARotation = 0.0, toolBRotation = 0.0, toolCRotation = 0.0;  // degrees
  bool profileLinkAllowOvershoot = false;
  double minProfileDiameter = 0.0;
  bool linkRampDownToPasses = false;
  bool lnkStartFromHomePoint = false;
  bool linkReturnToHomePoint = false;
  CVector3d homePoint;  // LinkHomePointX, LinkHomePointY, LinkHomePointZ
  double surfaceRampMaxVerticalChange = 0.0;
  double passesStepdown = 0.0;  // Stepdown of the passes plan
};

// Every value of the linking plan, one struct for all its stages.
struct LinkingOptions {
  // The PassesKind of the passes being linked.
  int passKind = PassesKind::None;
  bool toolDiffers = false;             // the passes plan's tool is not the linking plan's
  bool passesTrimmedOrRetyped = false;  // retyped passes, or passes trimmed to surfaces at once
  // The passes came through an axially offset passes plan and carry the kind of the plan behind it.
  bool passesAxiallyOffset = false;
  bool checkSourceContinuity = false;
  // Where the drilling pre-order starts.
  double linkStartX = 0.0;
  double linkStartY = 0.0;
  FragRefurbishOptions refurbish;
  FragOrderOptions order;
  FragEmissionOptions emission;
  LinkParameters link;
  LinkerParameters linker;
};
