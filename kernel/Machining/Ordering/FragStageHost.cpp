/*
 * Translates passes plan type numbers into the PassesKind codes of the linking options; the
 * mapping cannot be turned round, since 5132, 5133 and 5189 all give ConstantStepover and every
 * type not listed gives None.
 */
#include "Machining/Ordering/FragStageHost.h"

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
