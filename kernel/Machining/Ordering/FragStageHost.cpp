#include "Machining/Ordering/FragStageHost.h"

#include "Runtime/NumericHelpers.h"

FragRefurbishOptions ConvertRefurbishParameters(const RefurbishParameterValues& values) {
  FragRefurbishOptions options;
  options.LinkRFDiscardShortPass = values.LinkRFDiscardShortPass;
  options.LinkRFMinPassLength = values.LinkRFMinPassLength;
  options.LinkRFDiscardSmallProfile = values.LinkRFDiscardSmallProfile;
  options.LinkRFMinProfileDiameter = static_cast<float>(values.LinkRFMinProfileDiameter);
  options.LinkDirectionStyle = values.LinkDirectionStyle == 2 || values.LinkDirectionStyle == 3;
  options.LinkDownMilling = values.LinkDownMilling;
  options.LinkDMExtendStart = values.LinkDMExtendStart;
  options.LinkDMExtendEnd = values.LinkDMExtendEnd;
  options.LinkDMShallowSlope = DegreesToRadians(values.LinkDMShallowSlope);
  options.LinkDMMoveBreaks = values.LinkDMMoveBreaks;
  options.LinkDMMoveIteration = values.LinkDMMoveIteration;
  options.LinkDMMergePercentage = values.LinkDMMergePercentage * 0.01;
  options.LinkRFDiscardSpikes = values.LinkRFDiscardSpikes;
  options.LinkRGEndSpikesOnly = values.LinkRGEndSpikesOnly;
  options.LinkRFMaxSpikeAngle = DegreesToRadians(values.LinkRFMaxSpikeAngle);
  options.LinkRFMaxSpikeSearchLength = values.LinkRFMaxSpikeSearchLength;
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
