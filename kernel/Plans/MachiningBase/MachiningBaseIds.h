/*
 * Holds the catalogue numbers as compile-time integers in two namespaces, one for parameters,
 * inputs and outputs and one for plan types. Ids are grouped by the subject they configure, while
 * the types are compared with a plan's stored type to choose special handling. The numbers in a
 * group are neither consecutive nor sorted, so they suit equality tests and lookups but not ranges
 * or arithmetic. Both namespaces use plain std::int32_t, so the compiler will not notice an id
 * used where a type is meant.
 */
#pragma once
// The parameter, input and output ids the machining evaluator bases read, by their catalogue names.

#include <cstdint>

namespace machining_ids {
// Inputs and outputs.
constexpr std::int32_t Surfaces = 6831;
constexpr std::int32_t Tessellations = 6810;
// Names a plan, not a collection: the collection is that plan's Boundaries output.
constexpr std::int32_t ConstraintBoundaries = 6977;
constexpr std::int32_t Boundaries = 6980;
constexpr std::int32_t MachiningPasses = 6832;
constexpr std::int32_t MachiningPassesIn = 7088;
constexpr std::int32_t ProtectedSurfaces = 7288;
constexpr std::int32_t SourcePlan = 6841;
// Boundary and thinning.
constexpr std::int32_t MachBoundaryArcTolerance = 7090;
// A tolerance of exactly 0 turns thinning off, and ThinArcEnable is then not read.
constexpr std::int32_t ThinCurveTolerance = 6864;
constexpr std::int32_t ThinArcEnable = 6868;
// Given in degrees, like the other angles here that go through ReadAngle; the builder stores its
// cosine.
constexpr std::int32_t StraightLineAngleTolerance = 7294;
constexpr std::int32_t StraightLineEnable = 7295;
constexpr std::int32_t ThinSegmentLengthMax = 6865;
constexpr std::int32_t ThinSegmentLengthMin = 6866;
constexpr std::int32_t ThinAngleTolerance = 6867;
// Cutter.
constexpr std::int32_t ToolARotation = 6833;
constexpr std::int32_t ToolBRotation = 6834;
constexpr std::int32_t ToolCRotation = 7427;
constexpr std::int32_t ToolShaftRadius = 6846;
constexpr std::int32_t ToolCornerRadius = 6845;
// A linking plan builds its cutter from this corner radius, thickness and flute length in place of
// the matching Tool values. The tool data written to the output still comes from the Tool ids.
constexpr std::int32_t LinkerToolCornerRadius = 7025;
constexpr std::int32_t LinkerToolThickness = 7024;
constexpr std::int32_t LinkerToolFluteLength = 7298;
constexpr std::int32_t ToolThicknessZ = 7456;
constexpr std::int32_t ToolThicknessXY = 7457;
constexpr std::int32_t ToolFluteLength = 7000;
// The value is a list of reals, so it is read with ReadRealList.
constexpr std::int32_t ToolHolderDefinition = 6968;
constexpr std::int32_t ToolCutterDiameterAdjusted = 7459;
constexpr std::int32_t ToolTaperAngle = 6995;
// This is a diameter, halved when the cutter profile is built, whereas ToolShaftRadius is already
// a radius.
constexpr std::int32_t ToolShankDiameter = 7274;
constexpr std::int32_t FluteBodyState = 7387;
constexpr std::int32_t ToolBodyLength = 6996;
constexpr std::int32_t ToolHolderThickness = 6998;
// Surface model, contact and Z range.
constexpr std::int32_t PosContactOnly = 6881;
constexpr std::int32_t PosZHi = 6856;
constexpr std::int32_t PosZLo = 6855;
// Widens the Z range at both ends and also lowers the model's floor when PosContactOnly is set.
constexpr std::int32_t MachTrimZTolerance = 6969;
// The high angle gives the low end of the contact range, because the range is kept in cosines.
constexpr std::int32_t ContactAngleHi = 6853;
constexpr std::int32_t ContactAngleLo = 6852;
constexpr std::int32_t ContactAngleTol = 6854;
constexpr std::int32_t PosSmoothEnabled = 6882;
constexpr std::int32_t SurfaceBoxWidth = 6875;
constexpr std::int32_t PosSmoothMinProportionSmoothed = 7408;
constexpr std::int32_t PosSmoothTriangleExpandLimit = 7407;
constexpr std::int32_t PosFlatSmoothTol = 7364;
constexpr std::int32_t PosSmoothTol = 6857;
constexpr std::int32_t PosSmoothSurroundNormalDeviation = 7406;
constexpr std::int32_t PosSmoothEdgeAngleThreshold = 6986;
constexpr std::int32_t PosSmoothAngThreshold = 6859;
constexpr std::int32_t PosSmoothZNormLimitV = 6983;
constexpr std::int32_t PosSmoothZNormLimit = 6858;
constexpr std::int32_t ConstraintSurfaceThickness = 7291;
constexpr std::int32_t BoundaryOffsetContactEnable = 7289;
constexpr std::int32_t BoundaryOffsetContact = 7290;
constexpr std::int32_t ReferenceOverOffsetInZ = 7317;
constexpr std::int32_t WppHorizAreasReq = 7629;
// Raster stepover.
constexpr std::int32_t RasterStepoverMode = 7518;
// Divides the stepover, so a value of zero or less leaves the stepover limits unset.
constexpr std::int32_t RasterStepoverCutoffDistance = 7519;
constexpr std::int32_t MachStepover = 6873;
constexpr std::int32_t RasterStepoverCutoffOverlapAngle = 7520;
constexpr std::int32_t RasterAngle = 6872;
// Steps.
constexpr std::int32_t StepMaxVerticalChange = 6971;
// The step ids of this group are read together in ReadStepCriteria, in the order listed.
constexpr std::int32_t StepContactPointChordChange = 6862;
constexpr std::int32_t MaxHorizontalStepChange = 7129;
constexpr std::int32_t StepMachTolerance = 6860;
constexpr std::int32_t StepMinHorizontalChange = 6863;
// Shaft profile.
constexpr std::int32_t ShaftProfileEnable = 7327;
constexpr std::int32_t ShaftProfileMinShaftRadius = 6760;
constexpr std::int32_t ShaftProfileSliceHeight = 6876;
constexpr std::int32_t ShaftProfileMaxShaftRadius = 7337;
constexpr std::int32_t ShaftProfileTolerance = 6877;
constexpr std::int32_t PassesExtension = 6871;
constexpr std::int32_t LinkVerticalLeadInRadius = 6945;
constexpr std::int32_t LinkVerticalLeadOutRadius = 6946;
constexpr std::int32_t CoreRoughingExtensionOffset = 7526;
constexpr std::int32_t HorizontalLeadOutRadius = 6962;
constexpr std::int32_t HorizontalLeadInRadius = 6909;
// Trimming.
constexpr std::int32_t EnableTrimToSurfaces = 6990;
constexpr std::int32_t EnableTrimToBoundaries = 6975;
constexpr std::int32_t EnableTrimToZRange = 7008;
constexpr std::int32_t TrimToSurfaceSimultanious = 7399;
constexpr std::int32_t TrimToSurfacePerZLevel = 7400;
constexpr std::int32_t TrimToSurfaceResolution = 6999;
constexpr std::int32_t TrimToSurfaceTolerance = 7001;
constexpr std::int32_t TrimToSurfJoinGaps = 7003;
constexpr std::int32_t TrimToSurfFragmentAllowance = 7005;
constexpr std::int32_t TrimToSurfExtension = 7007;
constexpr std::int32_t SurfaceTrimKeepExterior = 7325;
constexpr std::int32_t OverThickness = 6993;
constexpr std::int32_t DefragmentThickness = 6997;
constexpr std::int32_t MachWeaveResolution = 6970;
constexpr std::int32_t ArcLinearisationTolerance = 6987;
constexpr std::int32_t TrimBoundaryCRotation = 7429;
constexpr std::int32_t TrimBoundaryBRotation = 6765;
constexpr std::int32_t TrimBoundaryARotation = 6762;
constexpr std::int32_t TrimPassCRotation = 7428;
constexpr std::int32_t TrimPassBRotation = 6771;
constexpr std::int32_t TrimPassARotation = 6770;
constexpr std::int32_t KeepExteriorOfPasses = 6978;
constexpr std::int32_t JoinGaps = 6984;
constexpr std::int32_t TrimBoundaryThickness = 6981;
}  // namespace machining_ids

// Plan types the bases treat apart.
namespace machining_plan_types {
constexpr std::int32_t RasterPasses = 5124;
// The location base stops early for this type, before it builds a cutter, ranges or grid settings.
constexpr std::int32_t SilhouetteBoundary = 5131;
constexpr std::int32_t ShaftProfile = 5134;
constexpr std::int32_t EditPassesToSurfaces = 5151;
constexpr std::int32_t MetaPlan = 5158;
// Its Z thickness is taken as 0 without reading the parameter, and no tool data is written for it.
constexpr std::int32_t FilletSurfaces = 5177;
constexpr std::int32_t EditPassesToToolholder = 5209;
// Only this type gets the enlarged boundary rectangle; CoreRoughingLinking is a separate number
// and does not match that test.
constexpr std::int32_t CoreRoughingPasses = 5216;
constexpr std::int32_t CoreRoughingLinking = 5217;
constexpr std::int32_t WaterlinePlusParallelPencil = 5225;
}  // namespace machining_plan_types
