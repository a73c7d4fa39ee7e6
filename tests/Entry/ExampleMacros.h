#pragma once
// The bundled raster example's macro as the entry tests vary it: with its model filled in, with an area
// clearance, constant stepover, waterline or pencil plan in place of its raster plan, and
// with one text of it replaced.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace example_macros {

inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// examples/raster_linking.mco.in with the bundled model.
inline std::string BundledRaster() {
  const std::filesystem::path source = MILLROOK_SOURCE_DIR;
  std::ifstream in(source / "examples" / "raster_linking.mco.in");
  std::stringstream text;
  text << in.rdbuf();
  return Replaced(text.str(), "@MODEL@", (source / "examples" / "stepped_block.stl").string());
}

// The macro with `plans` in place of its raster passes and linking plans.
inline std::string WithPlans(std::string raster, const std::string& plans) {
  const std::size_t from = raster.find("// Raster Passes Plan");
  raster.replace(from, raster.find("return [e:") - from, plans);
  return raster;
}

// The same preparation and boundary, machined by an area clearance plan 5 mm a level with a 6 mm end mill.
inline std::string AreaClearanceOf(std::string raster) {
  return WithPlans(std::move(raster),
                   "entity ekPlan4 = CreatePlan(5173, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekPlan3, ekPlan2],"
                   " [s: \"ToolCornerRadius\", \"PosZLo\", \"Stepdown\", \"ToolCutterDiameter\", \"ToolShankDiameter\"],"
                   " [s: \"0\", \"-55\", \"5\", \"6\", \"6\"], bDisplayDialogs);\n"
                   "entity ekPlan5 = CreatePlan(5149, [s: \"MachiningPasses\"], [e: ekPlan4], [s: \"LinkSafeZ\","
                   " \"LinkZClearance\"], [s: \"60\", \"60\"], bDisplayDialogs);\n");
}

// The same preparation and boundary, machined by constant stepover passes 2 mm apart with the raster's cutter.
inline std::string ConstantStepoverOf(std::string raster) {
  return WithPlans(std::move(raster),
                   "entity ekPlan4 = CreatePlan(5132, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekPlan3, ekPlan2],"
                   " [s: \"ToolCornerRadius\", \"PosZLo\", \"PosZHi\", \"MachConstStepoverHorizontal\","
                   " \"ToolCutterDiameter\", \"ToolShankDiameter\"], [s: \"3\", \"-1\", \"60\", \"2\", \"6\", \"6\"],"
                   " bDisplayDialogs);\n"
                   "entity ekPlan5 = CreatePlan(5152, [s: \"MachiningPasses\"], [e: ekPlan4], [s: \"LinkSafeZ\","
                   " \"LinkZClearance\"], [s: \"60\", \"60\"], bDisplayDialogs);\n");
}

// The same preparation and boundary, machined by waterline passes 2 mm a level with the raster's cutter.
inline std::string WaterlineOf(std::string raster) {
  return WithPlans(std::move(raster),
                   "entity ekPlan4 = CreatePlan(5174, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekPlan3, ekPlan2],"
                   " [s: \"ToolCornerRadius\", \"PosZLo\", \"PosZHi\", \"Stepdown\", \"ToolCutterDiameter\","
                   " \"ToolShankDiameter\"], [s: \"3\", \"-55\", \"60\", \"2\", \"6\", \"6\"], bDisplayDialogs);\n"
                   "entity ekPlan5 = CreatePlan(5148, [s: \"MachiningPasses\"], [e: ekPlan4], [s: \"LinkSafeZ\","
                   " \"LinkZClearance\"], [s: \"60\", \"60\"], bDisplayDialogs);\n");
}

// The same preparation and boundary, machined by pencil passes along the steps' corners with the raster's cutter.
inline std::string PencilOf(std::string raster) {
  return WithPlans(std::move(raster),
                   "entity ekPlan4 = CreatePlan(5135, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekPlan3, ekPlan2],"
                   " [s: \"ToolCornerRadius\", \"PosZLo\", \"PosZHi\", \"ToolCutterDiameter\", \"ToolShankDiameter\"],"
                   " [s: \"3\", \"-55\", \"60\", \"6\", \"6\"], bDisplayDialogs);\n"
                   "entity ekPlan5 = CreatePlan(5186, [s: \"MachiningPasses\"], [e: ekPlan4], [s: \"LinkSafeZ\","
                   " \"LinkZClearance\"], [s: \"60\", \"60\"], bDisplayDialogs);\n");
}

// Pencil passes as above, then five constant stepover rings 1 mm apart offset from them (a corner offset).
inline std::string CornerOffsetOf(std::string raster) {
  return WithPlans(Replaced(std::move(raster), "return [e: ekPlan5]", "return [e: ekPlan6]"),
                   "entity ekPlan4 = CreatePlan(5135, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekPlan3, ekPlan2],"
                   " [s: \"ToolCornerRadius\", \"PosZLo\", \"PosZHi\", \"ToolCutterDiameter\", \"ToolShankDiameter\"],"
                   " [s: \"3\", \"-55\", \"60\", \"6\", \"6\"], bDisplayDialogs);\n"
                   "entity ekPlan5 = CreatePlan(5133, [s: \"ConstraintBoundaries\", \"MachiningPassesIn\"], [e: ekPlan3,"
                   " ekPlan4], [s: \"MachConstNumberOfOffsets\", \"MachConstLimitOffsets\","
                   " \"MachConstStepoverHorizontal\"], [s: \"5\", \"true\", \"1\"], bDisplayDialogs);\n"
                   "entity ekPlan6 = CreatePlan(5152, [s: \"MachiningPasses\"], [e: ekPlan5], [s: \"LinkSafeZ\","
                   " \"LinkZClearance\"], [s: \"60\", \"60\"], bDisplayDialogs);\n");
}

}  // namespace example_macros
