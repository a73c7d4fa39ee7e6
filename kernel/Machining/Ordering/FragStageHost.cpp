#include "Machining/Ordering/FragStageHost.h"

#include "Runtime/NumericHelpers.h"

FragRefurbishOptions ConvertRefurbishParameters(const RefurbishParameterValues& values) {
  FragRefurbishOptions options;
  options.linkRFDiscardShortPass = values.linkRFDiscardShortPass;
  options.linkRFMinPassLength = values.linkRFMinPassLength;
  options.linkRFDiscardSmallProfile = values.linkRFDiscardSmallProfile;
  options.linkRFMinProfileDiameter = static_cast<float>(values.linkRFMinProfileDiameter);
  options.directionStyleDownMilling = values.linkDirectionStyle == 2 || values.linkDirectionStyle == 3;
  options.linkDownMilling = values.linkDownMilling;
  options.linkDMExtendStart = values.linkDMExtendStart;
  options.linkDMExtendEnd = values.linkDMExtendEnd;
  options.linkDMShallowSlope = DegreesToRadians(values.linkDMShallowSlope);
  options.linkDMMoveBreaks = values.linkDMMoveBreaks;
  options.linkDMMoveIteration = values.linkDMMoveIteration;
  options.linkDMMergePercentage = values.linkDMMergePercentage * 0.01;
  options.linkRFDiscardSpikes = values.linkRFDiscardSpikes;
  options.linkRGEndSpikesOnly = values.linkRGEndSpikesOnly;
  options.linkRFMaxSpikeAngle = DegreesToRadians(values.linkRFMaxSpikeAngle);
  options.linkRFMaxSpikeSearchLength = values.linkRFMaxSpikeSearchLength;
  return options;
}

int StrategyKindOfPlanType(std::int32_t planType) {
  switch (planType) {
    case 5174: return PassesKind::Waterline;
    case 5124: return PassesKind::Raster;
    case 5135: return PassesKind::Pencil;
    case 5138: return PassesKind::BoundaryPasses;
    case 5132:
    case 5133:
    case 5189: return PassesKind::ConstantStepover;
    case 5173: return PassesKind::AreaClearance;
    case 5143: return PassesKind::Radial;
    case 5144: return PassesKind::Spiral;
    case 5145: return PassesKind::PlungeRoughing;
    case 5178: return PassesKind::HorizontalArea;
    case 5171: return PassesKind::Morphed;
    case 5216: return PassesKind::CoreRoughing;
    case 5222: return PassesKind::DrillingCycle;
    default: return PassesKind::None;
  }
}
