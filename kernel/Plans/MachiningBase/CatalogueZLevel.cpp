// Z-level machining: stepdown and its refinement, the slice computation (weave and Voronoi), profile
// smoothing and undercuts, area-clearance stock checks, roughing offsets and the horizontal areas.

#include "Plans/MachiningBase/CatalogueTable.h"

namespace catalogue {

namespace {

using namespace table_names;

constexpr const char16_t* kZ = u"z-level";
constexpr const char16_t* kRoughing = u"5173 5178 5216";
constexpr const char16_t* kPositive = u"DDV_MinDistanceEx(%1, 0)";
constexpr const char16_t* kNotNegative = u"DDV_MinDistance(%1, 0)";
constexpr const char16_t* kAdaptive = u"AdaptiveStepdown()";
constexpr const char16_t* kSmoothing = u"ProfileSmoothing()";
constexpr const char16_t* kSmoothingCornerCheck =
    u"DDV_MinDistanceEx(%1, 0) && (ProfileSmoothing() ? DDV_MaxDistanceEx(%1, MinOffset()) : 1)";
constexpr const char16_t* kHorizontalZEpsilon = u"min(0.015, 0.01 * StepMachTolerance())";

constexpr Row kRows[] = {
    {6874, Real, L, kZ, Text, u"(ToolCornerRadius() == 0.0) ? 1.0 : ToolCornerRadius() / (ToolIsBallNosed() ? 5.0 : 3.0)",
     kPositive},
    {6874, Real, L, u"linking - 5148 5149 5217", Text, u"0"},
    {6874, Real, L, u"5148 5149 5217", Inherited, nullptr},
    {6870, Real, L, kZ, Text, u"1", kNotNegative},
    {7149, Bool, N, kZ, Text, u"(ToolCornerRadius() + ToolThicknessZ() <= 0.0)"},
    {7150, Real, L, kZ, Text, u"(WeaveFlatTip() ? 0.0 : ToolShaftRadius() - ToolCornerRadius())"},
    {7271, Real, L, kZ, Text, u"ToolShaftRadius() + ToolThicknessZ() - VorProfileFlatRad()"},
    {7096, Bool, N, kZ, Text, u"false"},
    {7100, Real, L, kZ, Text, u"ToolIsBallNosed() ? ToolShaftRadius() : ToolFlatRadius() * 2.0", kPositive, kAdaptive},
    {7097, Real, L, kZ, Text, u"0.2", kPositive, kAdaptive},
    {7098, Real, L, kZ, Text, u"0.1", kPositive, kAdaptive},
    {7099, Real, L, kZ, Text, u"AdaptiveStepDownDiff() * 0.5", kPositive, kAdaptive},
    {7101, Real, L, kZ, Text, u"0.00002", kPositive},
    {7102, Real, L, kZ, Text, u"0.01", kPositive},
    {7103, Real, L, kZ, Text, u"0.005", kPositive},
    {7104, Real, L, kZ, Text, u"0.005", kPositive},
    // Validated with the distance validators as given, though a count.
    {7105, Int, N, kZ, Text, u"5", kNotNegative},
    {7106, Bool, N, kRoughing, Text, u"false"},
    {7106, Bool, N, u"5174", Text, u"(VorProfileFlatRad() < 1.5 * MachWeaveResolution())"},
    {7107, Real, L, kZ, Text, u"0.005", kPositive},
    {7108, Real, A, kZ, Text, u"85", kPositive},
    {7109, Real, L, kZ, Text, u"0.001", kPositive},
    {7110, Real, L, kZ, Text, u"0.002", kPositive},
    {7111, Real, L, kZ, Text, u"1.0 / 1000000.0", kPositive},
    {7112, Real, L, kZ, Text, u"0.00002", kPositive},
    {7113, Real, L, kZ, Text, u"0.00002", kPositive},
    {7114, Real, L, kZ, Text, u"0.002", kPositive},
    {7115, Real, L, kZ, Text, u"0.02", kPositive},
    {7116, Real, L, kZ, Text, u"0.00022", kPositive},
    {7117, Real, L, kZ, Text, u"0.0002", kPositive},
    {7118, Real, L, kZ, Text, u"0.00002", kPositive},
    {7119, Bool, N, kRoughing, Text, u"true"},
    {7119, Bool, N, u"5174", Text, u"false"},
    {7120, Real, L, u"5173 5216", Text, u"ToolCutterDiameterAdjusted() * 0.01", kSmoothingCornerCheck, kSmoothing},
    {7120, Real, L, u"5174 5178", Text, u"ToolCutterDiameterAdjusted() * 0.01", kPositive},
    {7168, Real, L, kZ, Text, u"0.0001", kPositive, kSmoothing},
    {7122, Real, L, kZ, Text, u"ToolCutterDiameterAdjusted() * 0.05", kPositive, kSmoothing},
    {7123, Real, L, kZ, Text, u"0.00015", kPositive, kSmoothing},
    {7124, Real, L, kZ, Text, u"0.001", kPositive, kSmoothing},
    {7125, Bool, N, u"5173 5174 5216", Text, u"ProfileSmoothing()"},
    {7125, Bool, N, u"5178", Text, u"false"},
    {7126, Real, L, kZ, Text, u"0.01", kPositive, u"ProfileRemoveUndercuts()"},
    {7151, Bool, N, kZ, Text, u"(VorProfileFlatRad() < 1.5 * MachWeaveResolution())"},
    {7152, Real, L, kZ, Text, u"VorProfileFlatRad() + (PosContactOnly() ? 1.0 + MachWeaveResolution() : 0.0)"},
    {7360, Bool, N, u"5173 5216", Text, u"true"},
    {7360, Bool, N, u"5174 5178", Text, u"false"},
    {7361, Real, L, kZ, Text, u"0.1", kPositive},
    {7369, Real, L, kZ, Text, u"max(0.2, ToolHolderThickness() * 0.45)", kPositive},
    {7127, Real, L, kRoughing, Text, u"min(5.0, MinOffset() * 0.2)", kSmoothingCornerCheck, kSmoothing},
    {6802, Real, L, kRoughing, Text,
     u"ToolIsBallNosedUnAdjusted() ? (ToolShaftRadiusUnAdjusted() * 0.15) : ToolFlatRadiusUnAdjusted()", kPositive},
    {6826, Real, L, kRoughing, Text, u"MinOffset() * 1.8",
     u"DDV_MinDistance(%1, MinOffset()) && DDV_MaxDistance(%1, 2.0 * MinOffset())"},
    {7239, Real, L, kRoughing, Text, u"MaxOffset() - MinOffset()"},
    {7272, Real, L, u"5178", Text, u"0.0001", kNotNegative},
    {7273, Real, L, u"5178", Text, u"1", kNotNegative},
    {7278, Real, L, u"5178", Text, u"0.75 * (HorizontalZEpsilonAbove() + HorizontalZEpsilonBelow())", kNotNegative},
    {7279, Real, L, u"5178", Text, kHorizontalZEpsilon, kNotNegative},
    {7280, Real, L, u"5178", Text, kHorizontalZEpsilon, kNotNegative},
    {7281, Real, L, u"5178", Text, u"1", kNotNegative},
    {7282, Real, L, u"5178", Text,
     u"WeaveFlatTip() ? -MachWeaveResolution() - min(0.5, WeaveCutterRadius() * 0.8) : VorProfileFlatRad() + 1.0"},
    {7524, Real, L, u"5216", Text, u"max(0.0, (MaxOffset() - ToolFlatRadius()))", kNotNegative},
    {7524, Real, L, u"5217", Inherited, nullptr},
};

}  // namespace

std::span<const Row> ZLevelRows() { return kRows; }

}  // namespace catalogue
