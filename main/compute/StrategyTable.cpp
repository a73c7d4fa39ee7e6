/*
 * Holds one constant row per machining type, so that what differs between strategies is data
 * rather than branches in the code using it. A row ties a type to its texts, its combined pc
 * flags, its path measure, its box and kernel run rules, and the TMacroWriter method for its
 * macro. ExpectedProgramBytes picks its formula by the measure, and PlanWarnings compares the
 * step-down with the flutes only where the flags include pcStepDown.
 */
#include "compute/StrategyTable.h"

#include "compute/MacroWriter.h"

namespace {

using M = TMachiningType;
using W = TMacroWriter;
using enum TPathMeasure;
using enum TStrategyBox;
using enum TKernelRuns;

}  // namespace

// Raster roughing, raster finishing and the combination all point to RasterPlans, so a change to
// that method reaches three strategies. The numbers from 2000 up don't follow the row order: the
// raster row at index 3 has 2004 and the corner offset row after it 2003, so they can't be worked
// out from the index.
constexpr std::array<TStrategy, kMachiningTypeCount> kStrategyTable = {{
    {M::mtAreaClear, "Area Clearance (Z Level Roughing)", "RoughButt", "Area Clearance", 2000,
     pcStepDown | pcAdaptive | pcRest, 80, false, AreaPerLevel, ByRule, One, "AreaClear", &W::AreaClearancePlans},
    {M::mtHorizontalArea, "Horizontal (Flat) Area Clearance", "HorizontalButt", "Horizontal Area Clear", 2001, pcRest,
     80, false, Area, ByRule, One, "Horizontal", &W::HorizontalAreaPlans},
    {M::mtRasterRoughing, "Raster Roughing", "RasterRoughButt", "Raster Roughing", 2002,
     pcStepOver | pcStepDown | pcAngle | pcRest | pcContact, 80, false, AreaPerLevel, ByRule, RasterLevels,
     "RasterRoughing", &W::RasterPlans},
    {M::mtRaster, "Raster Finishing", "RasterButt", "Raster Finishing", 2004,
     pcStepOver | pcAngle | pcRest | pcContact, 15, true, Area, ByRule, One, "Raster", &W::RasterPlans},
    {M::mtCornerOffset, "Corner Offset Finishing", "CornerButt", "Corner Offset Passes", 2003,
     pcStepOver | pcRest | pcContact | pcVertical, 15, true, Area, ByRule, One, "CornerOffset", &W::CornerOffsetPlans},
    {M::mtConstStepover, "Constant Stepover Finishing", "ConstantButt", "Constant Stepover", 2005,
     pcStepOver | pcRest | pcContact, 15, true, Area, ByRule, One, "ConstStepover", &W::ConstStepoverPlans},
    {M::mtPencil, "Pencil Pass Machining", "PencilButt", "Pencil Milling", 2006, 0, 15, true, Unmeasured, ByRule, One,
     "Pencil", &W::PencilPlans},
    {M::mtParallelPencil, "Parallel Pencil Pass Machining", "ParallelButt", "Parallel Pencil Milling", 2007,
     pcStepOver | pcRest | pcContact | pcOffsets | pcVertical, 15, true, Unmeasured, ByRule, One, "ParallelPencil",
     &W::ParallelPencilPlans},
    {M::mtWaterLine, "Waterline - Z Level contour passes", "WaterlineButt", "Waterline Milling", 2008,
     pcStepDown | pcAdaptive | pcRest | pcContact | pcMillingStyle, 15, true, OutlinePerLevel, ByRule, One,
     "WaterLine", &W::WaterLinePlans},
    {M::mtSpiral, "Spiral Finishing", "SpiralButt", "Spiral Milling Passes", 2009, pcStepOver | pcRest | pcContact, 15,
     true, Area, ByRule, One, "Spiral", &W::SpiralPlans},
    {M::mtCombi, "Raster + Waterline Combo", "CombiButt", "Raster + Waterline", 2010,
     pcStepOver | pcAngle | pcRest | pcContact, 15, true, TwiceArea, ByRule, RasterThenWaterline, "Combi",
     &W::RasterPlans},
    // The floor alone: its macro shares the raster's file.
    {M::mtBaseRaster, "Base Raster Finishing", "BaseRasterButt", "Base Raster", 2011, pcStepOver | pcAngle | pcRest, 15,
     false, Area, BaseFloor, One, "Raster", &W::BaseRasterPlans},
}};

// Checked while compiling, so a type's value can serve as its row index: with the raster and
// corner offset rows swapped, index 3 would hold type 4 and the build would stop.
static_assert([] {
  for (std::size_t i = 0; i < kStrategyTable.size(); ++i)
    if (static_cast<std::size_t>(kStrategyTable[i].Type) != i) return false;
  return true;
}(), "the rows follow the order of TMachiningType");
