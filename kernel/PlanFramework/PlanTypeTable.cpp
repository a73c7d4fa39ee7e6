#include "PlanFramework/PlanTypeTable.h"
#include "PlanFramework/ByName.h"

#include <algorithm>
#include <array>

namespace {

// The label expressions; several plan types share each text.
const char16_t* const kLabelForms[] = {
    u"Strategy() + \" \" + IntToString(PlanInstance()) + \" [\" + DistanceToString(ToolCutterDiameter(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) + \"x\" + DistanceToString(ToolCornerRadius(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) + \", \" + DistanceToString(ToolThicknessXY(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)  + (ToolThicknessXY() == ToolThicknessZ() ? \"\" : \",\" + DistanceToString(ToolThicknessZ(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)) + \"]\"",
    u"Strategy() + \" \" + IntToString(PlanInstance()) + \" [\" + ABCRotationLabel(ToolARotation(), ToolBRotation(), ToolCRotation(), DisplayGlobalRotation(), PreferredRotationModel(), GetDecimalPlaces(), GetDecimalSymbol(), false) + \" \" + DistanceToString(ToolCutterDiameter(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) + \"x\" + DistanceToString(ToolCornerRadius(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) + \", \" + DistanceToString(ToolThicknessXY(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)  + (ToolThicknessXY() == ToolThicknessZ() ? \"\" : \", \" + DistanceToString(ToolThicknessZ(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)) + \"]\"",
    u"Strategy() + \" \" + IntToString(PlanInstance()) + ABCRotationLabel(ToolARotation(), ToolBRotation(), ToolCRotation(), DisplayGlobalRotation(), PreferredRotationModel(), GetDecimalPlaces(), GetDecimalSymbol(), true)",
    u"EntityLabel(SourcePlan())",
    u"Strategy() + \" [\" + PathFindFileName(FileName()) + \"]\"",
    u"Strategy() + \" \" + IntToString(PlanInstance())",
    u"\"Edited \" + Strategy() + \" \" + IntToString(PlanInstance())",
    u"Strategy() + \" \" + IntToString(PlanInstance()) + \" [\" + DistanceToString(Tolerance(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) + \"]\"",
    u"Strategy() + \" \" + IntToString(PlanInstance()) + (InputIsLoadToolpathsPlan() ? \"\" : ABCRotationLabel(ToolARotation(), ToolBRotation(), ToolCRotation(), DisplayGlobalRotation(), PreferredRotationModel(), GetDecimalPlaces(), GetDecimalSymbol(), true))",
    u"Strategy() + \" \" + IntToString(PlanInstance()) + \" [\" + ABCRotationLabel(ToolARotation(), ToolBRotation(), ToolCRotation(), DisplayGlobalRotation(), PreferredRotationModel(), GetDecimalPlaces(), GetDecimalSymbol(), false) + \" \" + DistanceToString(RestReferenceToolCutterDiameter(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) + \"x\" + DistanceToString(RestReferenceToolCornerRadius(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) +  \" \" + DistanceToString(ToolCutterDiameter(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) + \"x\" + DistanceToString(ToolCornerRadius(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) + \", \" + DistanceToString(ToolThicknessXY(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)  + (ToolThicknessXY() == ToolThicknessZ() ? \"\" : \", \" + DistanceToString(ToolThicknessZ(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)) + \"]\"",
    u"Strategy()",
    u"Strategy() + \" \" + IntToString(PlanInstance()) + \" [\" + DistanceToString(ToolCutterDiameter(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) + \"x\" + DistanceToString(ToolCornerRadius(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) + \"]\"",
    u"Strategy() + \" \" + IntToString(PlanInstance()) + \" [Z\" + DistanceToString(PlanarPatchZHeight(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) + \"]\"",
    u"IsNullKey(ToolpathIn()) ? \"\" : EntityLabel(ToolpathIn())",
    u"\"Transformed \" + Strategy() + \" \" + IntToString(PlanInstance())",
    u"\"Transformed \" + Strategy() + \" \" + IntToString(PlanInstance()) + ( (ToolpathNumber() >= 0) ? \" [\" + DistanceToString(ToolCutterDiameter(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) + \"x\" + DistanceToString(ToolCornerRadius(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) + \"] [\" + PathFindFileName(FileName()) + \":\" + IntToString(ToolpathNumber() + 1) + \"]\" : \" [\" + DistanceToString(ToolCutterDiameter(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) + \"x\" + DistanceToString(ToolCornerRadius(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) + \", \" + DistanceToString(ToolThicknessXY(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)  + (ToolThicknessXY() == ToolThicknessZ() ? \"\" : \", \" + DistanceToString(ToolThicknessZ(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)) + \"]\")",
    u"\"Sister \" + Strategy() + \" [\" + IntToString(IndexSisterTool() ) + \" of \" + IntToString(NumberSisterTools())+ \"]\"",
    u"\"Remaining \" + Strategy() + \" \" + IntToString(PlanInstance())",
    u"\"Remaining \" + Strategy()+ \" \" + IntToString(PlanInstance())",
    u"Strategy() + \" \" + IntToString(PlanInstance()) + \" [\" + DistanceToString(ToolCutterDiameter(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) + \"x\" + DistanceToString(ToolCornerRadius(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) + \"] [\" + PathFindFileName(FileName()) + \":\" + IntToString(ToolpathNumber() + 1) + \"]\"",
    u"Strategy() + \" \" + IntToString(PlanInstance()) + ABCRotationLabel(DrillingToolARotation(), DrillingToolBRotation(), DrillingToolCRotation(), DisplayGlobalRotation(), PreferredRotationModel(), GetDecimalPlaces(), GetDecimalSymbol(), true) + (((DrillingDiameter() != 0) || (DrillingDepth() != 0)) ? \" dia = \" + RealToString(DrillingDiameter(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) + \", dep = \" + RealToString(DrillingDepth(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) : \"\")",
    u"Strategy() + \" \" + IntToString(PlanInstance()) + \" [\" + DistanceToString(ToolShankDiameter(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) + \",\" + DistanceToString(DrillingDepth(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) + \" deep]\"",
    ByName<u"EvaluateS(MachiningPasses(), Strategy) + \"Toolpath \" + IntToString(PlanInstance()) + \" [\" + "
           u"DistanceToString(ToolShankDiameter(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) + "
           u"\",\" + DistanceToString(DrillingDepth(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) + "
           u"\" deep]\"">,
};

struct PlanTypeRow {
  std::int32_t type;
  int labelForm;
  const char16_t* strategy;
};

// Sorted by type without duplicates: the look-up is a lower bound.
const PlanTypeRow kPlanTypes[] = {
    {5124, 0, u"\"Raster Passes\""},
    {5130, 1, u"\"Shallow Areas\""},
    {5131, 2, u"\"Silhouette Boundary\""},
    {5132, 0, u"\"Constant Surface Stepover\""},
    {5133, 0, u"\"Constant Surface Stepover\""},
    {5134, 3, ByName<u"EvaluateS(SourcePlan(), Strategy)">},
    {5135, 0, u"\"Pencil Passes\""},
    {5136, 1, u"\"Rest Areas\""},
    {5138, 0, u"\"Boundary Passes\""},
    {5140, 4, u"\"Post Processor\""},
    {5141, 5, u"\"Stock Model\""},
    {5142, 6, ByName<u"EvaluateS(MachiningPassesIn(), Strategy)">},
    {5143, 0, u"\"Radial Passes\""},
    {5144, 0, u"\"Spiral Passes\""},
    {5145, 0, u"\"Plunge Roughing Passes\""},
    {5148, 0, u"\"Waterline Toolpath\""},
    {5149, 0, u"\"Area Clearance Toolpath\""},
    {5151, 6, ByName<u"EvaluateS(MachiningPassesIn(), Strategy)">},
    {5152, 0, u"\"Constant Stepover Toolpath\""},
    {5153, 4, u"\"Database Loader\""},
    {5154, 5, u"\"Top Curves\""},
    {5155, 5, u"\"Top Surfaces\""},
    {5156, 7, u"\"Triangulated Surfaces\""},
    {5157, 8, u"\"Bounding Box\""},
    {5158, 6, ByName<u"EvaluateS(SourcePlan(), Strategy)">},
    {5159, 2, u"\"Boundaries\""},
    {5160, 2, u"\"Editable Boundaries\""},
    {5161, 4, u"\"Database Archiver\""},
    {5162, 5, u"\"Font Geometry\""},
    {5163, 0, u"\"Raster Toolpath\""},
    {5164, 0, u"\"Spiral Toolpath\""},
    {5165, 0, u"\"Radial Toolpath\""},
    {5166, 0, u"\"Boundary Toolpath\""},
    {5167, 0, u"\"Morphed Toolpath\""},
    {5168, 2, u"\"Convert To Boundaries\""},
    {5169, 2, u"\"Convex Hull Boundary\""},
    {5170, 9, u"\"Theoretical Rest Areas\""},
    {5171, 0, u"\"Morphed Passes\""},
    {5172, 1, u"\"Cutter Contact Areas\""},
    {5173, 0, u"\"Area Clearance Passes\""},
    {5174, 0, u"\"Waterline Passes\""},
    {5175, 10, u"\"Collection of Folders\""},
    {5177, 11, u"\"Fillet Surfaces\""},
    {5178, 0, u"\"Horizontal Area Passes\""},
    {5179, 0, u"\"Axially Offset Passes\""},
    {5180, 12, u"\"Planar Patch\""},
    {5181, 2, u"\"Offset Boundaries\""},
    {5182, 2, u"\"Union Boundaries\""},
    {5183, 2, u"\"Intersect Boundaries\""},
    {5184, 2, u"\"Subtract Boundaries\""},
    {5185, 4, u"\"VRML Writer\""},
    {5186, 0, u"\"Pencil Passes Toolpath\""},
    {5189, 0, u"\"Constant Surface Stepover\""},
    {5190, 7, u"\"Triangulated Curves\""},
    {5191, 10, u"\"Parameter Space Entities\""},
    {5192, 10, u"\"Untrimmed Surfaces\""},
    {5193, 5, u"\"Edit Trimmed Surfaces\""},
    {5194, 13, u"\"Cutting Parameters\""},
    {5195, 10, u"\"Compact Database\""},
    {5196, 0, u"\"Horizontal Area Toolpath\""},
    {5197, 14, ByName<u"EvaluateS(Geometry(), Strategy)">},
    {5198, 15, ByName<u"EvaluateS(Geometry(), Strategy)">},
    {5199, 10, u"\"Transformed 2D Boundaries\""},
    {5200, 10, u"\"Transformed 3D Boundaries\""},
    {5201, 10, u"\"Project Settings\""},
    {5202, 4, u"\"Bitmap Writer\""},
    {5203, 4, u"\"Toolsheet\""},
    {5204, 10, u"\"Converted p-curves\""},
    {5205, 10, u"\"Database Closer\""},
    {5206, 14, ByName<u"EvaluateS(Geometry(), Strategy)">},
    {5207, 16, ByName<u"EvaluateS(ToolpathIn(), Strategy)">},
    {5208, 17, ByName<u"EvaluateS(SourcePlan(), Strategy)">},
    {5209, 6, ByName<u"EvaluateS(MachiningPassesIn(), Strategy)">},
    {5210, 18, ByName<u"EvaluateS(SourcePlan(), Strategy)">},
    {5211, 5, u"\"2D Stock Model\""},
    {5212, 6, ByName<u"EvaluateS(SourcePlan(), Strategy)">},
    {5214, 19, u"\"External Toolpath\""},
    {5215, 5, u"\"Common Parameters Linker\""},
    {5216, 0, u"\"Core Roughing Passes\""},
    {5217, 0, u"\"Core Roughing Toolpath\""},
    {5218, 5, u"\"Inspection Vectors\""},
    {5219, 5, u"\"Inspection CNC-File\""},
    {5220, 5, u"\"Inspection Results\""},
    {5221, 20, u"\"Drilling Data\""},
    {5222, 21, u"DrillingCycleName(DrillingCycleType())"},
    {5223, 22, ByName<u"EvaluateS(MachiningPasses(), Strategy) + \"Toolpath\"">},
    {5224, 0, u"\"UV Fine Finishing\""},
    {5225, 0, u"\"Waterline + Parallel Pencil Passes\""},
    {5226, 5, u"\"Detect Holes\""},
};

const PlanTypeRow& RowFor(std::int32_t planType) {
  const auto* row = std::lower_bound(std::begin(kPlanTypes), std::end(kPlanTypes), planType,
                                     [](const PlanTypeRow& r, std::int32_t t) { return r.type < t; });
  // Types past the last row take the last one, so a look-up never reads outside the table.
  if (row == std::end(kPlanTypes)) --row;
  return *row;
}

}  // namespace

CString PlanTypeStrategyExpression(std::int32_t planType) { return RowFor(planType).strategy; }

CString PlanTypeLabelExpression(std::int32_t planType) { return kLabelForms[RowFor(planType).labelForm]; }

std::vector<std::int32_t> PlanTypes() {
  std::vector<std::int32_t> types;
  for (const PlanTypeRow& row : kPlanTypes) types.push_back(row.type);
  return types;
}
