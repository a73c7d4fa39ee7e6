// Z-level machining: stepdown and its refinement, the slice computation (weave and Voronoi), profile
// smoothing and undercuts, area-clearance stock checks, roughing offsets and the horizontal areas.

#include "Plans/MachiningBase/CatalogueTable.h"
#include "Runtime/Ids.h"

namespace catalogue {

namespace {

using namespace table_names;

constexpr const char16_t* kZ = u"z-level";
// A bare list of types, added one after the other, so it does not depend on any group. Type 5174
// is not in it and has rows of its own where it needs a different default.
constexpr const char16_t* kRoughing = u"5173 5178 5216";
constexpr const char16_t* kPositive = u"DDV_MinDistanceEx(%1, 0)";
// Same limit as kPositive but with the other validator; the two are not interchangeable.
constexpr const char16_t* kNotNegative = u"DDV_MinDistance(%1, 0)";
// Used in the enabled column, as is kSmoothing: the entries stay declared with their defaults and
// depend on the switch only for being enabled.
constexpr const char16_t* kAdaptive = u"AdaptiveStepdown()";
constexpr const char16_t* kSmoothing = u"ProfileSmoothing()";
// The upper limit counts only while smoothing is on; otherwise the second part yields 1 and just
// the lower limit is left. The text calls MinOffset, which this table declares for the kRoughing
// types alone, so a row using this check should name no others. The corner tolerance of 5174 uses
// kPositive for that reason.
constexpr const char16_t* kSmoothingCornerCheck =
    u"DDV_MinDistanceEx(%1, 0) && (ProfileSmoothing() ? DDV_MaxDistanceEx(%1, MinOffset()) : 1)";
// Grows with the machining tolerance up to a cap: a tolerance of 1.0 gives 0.01, one of 2.0 gives
// 0.015 and not 0.02. It is the default both above and below, and with 0.01 for each the merge
// distance becomes 0.015.
constexpr const char16_t* kHorizontalZEpsilon = u"min(0.015, 0.01 * StepMachTolerance())";

// Many defaults build on each other. WeaveFlatTip decides VorProfileFlatRad, and WeaveCutterRadius
// takes what is left: shaft radius 5, corner radius 1 and Z thickness 0.2 give a flat of 4 and a
// cutter radius of 1.2. With a thickness of -1 the tip counts as flat, the flat becomes 0 and the
// radius 4. The zero case in Stepdown keeps a sharp-cornered tool from getting a step of 0; a ball
// of radius 5 gets 1.0.
constexpr Row kRows[] = {
    {ParameterId::Stepdown, Real, L, kZ, Text, u"(ToolCornerRadius() == 0.0) ? 1.0 : ToolCornerRadius() / (ToolIsBallNosed() ? 5.0 : 3.0)",
     kPositive},
    {ParameterId::Stepdown, Real, L, u"linking - 5148 5149 5217", Text, u"0"},
    {ParameterId::Stepdown, Real, L, u"5148 5149 5217", Inherited, nullptr},
    {ParameterId::PassesJoinGaps, Real, L, kZ, Text, u"1", kNotNegative},
    {ParameterId::WeaveFlatTip, Bool, N, kZ, Text, u"(ToolCornerRadius() + ToolThicknessZ() <= 0.0)"},
    {ParameterId::VorProfileFlatRad, Real, L, kZ, Text, u"(WeaveFlatTip() ? 0.0 : ToolShaftRadius() - ToolCornerRadius())"},
    {ParameterId::WeaveCutterRadius, Real, L, kZ, Text, u"ToolShaftRadius() + ToolThicknessZ() - VorProfileFlatRad()"},
    {ParameterId::AdaptiveStepdown, Bool, N, kZ, Text, u"false"},
    {ParameterId::AdaptiveStepDownDiff, Real, L, kZ, Text, u"ToolIsBallNosed() ? ToolShaftRadius() : ToolFlatRadius() * 2.0", kPositive, kAdaptive},
    {ParameterId::AdaptiveStepDownMin, Real, L, kZ, Text, u"0.2", kPositive, kAdaptive},
    {ParameterId::AdaptiveStepDownPrecision, Real, L, kZ, Text, u"0.1", kPositive, kAdaptive},
    {ParameterId::AdaptiveStepDownBetweenDistanceOffset, Real, L, kZ, Text, u"AdaptiveStepDownDiff() * 0.5", kPositive, kAdaptive},
    {ParameterId::StepDownInflexionGradient, Real, L, kZ, Text, u"0.00002", kPositive},
    {ParameterId::StepDownInflexionTolerance, Real, L, kZ, Text, u"0.01", kPositive},
    {ParameterId::StepDownInflexionToleranceAvoidance, Real, L, kZ, Text, u"0.005", kPositive},
    {ParameterId::StepDownInflexionToleranceBottom, Real, L, kZ, Text, u"0.005", kPositive},
    // Validated with the distance validators as given, though a count.
    {ParameterId::StepDownEvenLastSteps, Int, N, kZ, Text, u"5", kNotNegative},
    {ParameterId::WeaveSubdivision, Bool, N, kRoughing, Text, u"false"},
    {ParameterId::WeaveSubdivision, Bool, N, u"5174", Text, u"(VorProfileFlatRad() < 1.5 * MachWeaveResolution())"},
    {ParameterId::VoronoiInputCurveTolerance, Real, L, kZ, Text, u"0.005", kPositive},
    {ParameterId::VoronoiInputCurveAngleTolerance, Real, A, kZ, Text, u"85", kPositive},
    {ParameterId::VoronoiInputCurveMinSegmentLength, Real, L, kZ, Text, u"0.001", kPositive},
    {ParameterId::VoronoiPerturbationTolerance, Real, L, kZ, Text, u"0.002", kPositive},
    {ParameterId::VoronoiParallelVanishingDistanceReciprocal, Real, L, kZ, Text, u"1.0 / 1000000.0", kPositive},
    {ParameterId::VoronoiSmallBisectorLength, Real, L, kZ, Text, u"0.00002", kPositive},
    {ParameterId::VoronoiSmallBisectorSplit, Real, L, kZ, Text, u"0.00002", kPositive},
    {ParameterId::RadPushUp, Real, L, kZ, Text, u"0.002", kPositive},
    {ParameterId::RadPushUpLimit, Real, L, kZ, Text, u"0.02", kPositive},
    {ParameterId::RadAvoidBottleneck, Real, L, kZ, Text, u"0.00022", kPositive},
    {ParameterId::RadRadialPrecision, Real, L, kZ, Text, u"0.0002", kPositive},
    {ParameterId::VoronoiPolyEpsilon, Real, L, kZ, Text, u"0.00002", kPositive},
    {ParameterId::ProfileSmoothing, Bool, N, kRoughing, Text, u"true"},
    {ParameterId::ProfileSmoothing, Bool, N, u"5174", Text, u"false"},
    {ParameterId::ProfileSmoothingCornerTolerance, Real, L, u"5173 5216", Text, u"ToolCutterDiameterAdjusted() * 0.01", kSmoothingCornerCheck, kSmoothing},
    {ParameterId::ProfileSmoothingCornerTolerance, Real, L, u"5174 5178", Text, u"ToolCutterDiameterAdjusted() * 0.01", kPositive},
    {ParameterId::ProfileSmoothingMinRadius, Real, L, kZ, Text, u"0.0001", kPositive, kSmoothing},
    {ParameterId::ProfileSmoothingMaxRadius, Real, L, kZ, Text, u"ToolCutterDiameterAdjusted() * 0.05", kPositive, kSmoothing},
    {ParameterId::ProfileSmoothingMinArcChordLength, Real, L, kZ, Text, u"0.00015", kPositive, kSmoothing},
    {ParameterId::ProfileSmoothingMinDeviation, Real, L, kZ, Text, u"0.001", kPositive, kSmoothing},
    {ParameterId::ProfileRemoveUndercuts, Bool, N, u"5173 5174 5216", Text, u"ProfileSmoothing()"},
    {ParameterId::ProfileRemoveUndercuts, Bool, N, u"5178", Text, u"false"},
    {ParameterId::ProfileMaxUndercut, Real, L, kZ, Text, u"0.01", kPositive, u"ProfileRemoveUndercuts()"},
    {ParameterId::WeaveResolveAmbiguous, Bool, N, kZ, Text, u"(VorProfileFlatRad() < 1.5 * MachWeaveResolution())"},
    {ParameterId::BoundaryOutwardsOffsetRad, Real, L, kZ, Text, u"VorProfileFlatRad() + (PosContactOnly() ? 1.0 + MachWeaveResolution() : 0.0)"},
    {ParameterId::CheckAreaClearanceStockShaft, Bool, N, u"5173 5216", Text, u"true"},
    {ParameterId::CheckAreaClearanceStockShaft, Bool, N, u"5174 5178", Text, u"false"},
    {ParameterId::AreaClearStockNegativeThickness, Real, L, kZ, Text, u"0.1", kPositive},
    {ParameterId::AreaClearStockZStepdown, Real, L, kZ, Text, u"max(0.2, ToolHolderThickness() * 0.45)", kPositive},
    {ParameterId::ProfileSmoothingCornerOffsetTolerance, Real, L, kRoughing, Text, u"min(5.0, MinOffset() * 0.2)", kSmoothingCornerCheck, kSmoothing},
    {ParameterId::MinOffset, Real, L, kRoughing, Text,
     u"ToolIsBallNosedUnAdjusted() ? (ToolShaftRadiusUnAdjusted() * 0.15) : ToolFlatRadiusUnAdjusted()", kPositive},
    {ParameterId::MaxOffset, Real, L, kRoughing, Text, u"MinOffset() * 1.8",
     u"DDV_MinDistance(%1, MinOffset()) && DDV_MaxDistance(%1, 2.0 * MinOffset())"},
    {ParameterId::RadExtra, Real, L, kRoughing, Text, u"MaxOffset() - MinOffset()"},
    {ParameterId::HorizontalInflexionGradient, Real, L, u"5178", Text, u"0.0001", kNotNegative},
    {ParameterId::HorizontalFlatAreaSize, Real, L, u"5178", Text, u"1", kNotNegative},
    {ParameterId::HorizontalZEpsilonMerge, Real, L, u"5178", Text, u"0.75 * (HorizontalZEpsilonAbove() + HorizontalZEpsilonBelow())", kNotNegative},
    {ParameterId::HorizontalZEpsilonAbove, Real, L, u"5178", Text, kHorizontalZEpsilon, kNotNegative},
    {ParameterId::HorizontalZEpsilonBelow, Real, L, u"5178", Text, kHorizontalZEpsilon, kNotNegative},
    {ParameterId::HorizontalWallEdgeOffsetOut, Real, L, u"5178", Text, u"1", kNotNegative},
    {ParameterId::HorizontalTipEdgeOffsetIn, Real, L, u"5178", Text,
     u"WeaveFlatTip() ? -MachWeaveResolution() - min(0.5, WeaveCutterRadius() * 0.8) : VorProfileFlatRad() + 1.0"},
    {ParameterId::CoreRoughingTrimOffset, Real, L, u"5216", Text, u"max(0.0, (MaxOffset() - ToolFlatRadius()))", kNotNegative},
    {ParameterId::CoreRoughingTrimOffset, Real, L, u"5217", Inherited, nullptr},
};

}  // namespace

// The roughing offsets move together: a MinOffset of 5 gives a MaxOffset of 9, which may be set
// between 5 and 10, and a RadExtra of 4. A changed factor in MaxOffset must stay within that range
// of one to two times MinOffset. Rows with a null text are possible only because they are
// Inherited, a form that never reads the text; the guarded forms do read it. The linking types
// have rows here as well, so this table is not limited to the z-level group.
std::span<const Row> ZLevelRows() { return kRows; }

}  // namespace catalogue
