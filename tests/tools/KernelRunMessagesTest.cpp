// kernel-run on macros a new user gets wrong: each failure prints its own message with its place (the macro
// file and line, with the column for a call a system function refuses, or the plan's number and name), and the run ends with a non-zero status; a name the plan does
// not have is ignored with a warning that says where.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "support/ToolRun.h"

namespace {

const std::string kModel = std::string(MILLROOK_SOURCE_DIR) + "/examples/stepped_block.stl";
const std::string kText = std::string(MILLROOK_SOURCE_DIR) + "/README.md";

// The raster example's first four plans: loader, top surfaces, tessellation, bounding box.
std::string Road(const std::string& model = kModel) {
  return "entity ekPlan0 = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: \"\\\"" + model + "\\\"\"], false);\n"
         "entity ekPlan1 = CreatePlan(5155, [s: \"Entities\"], [e: ekPlan0], [s: ], [s: ], false);\n"
         "entity ekPlan2 = CreatePlan(5156, [s: \"Geometry\"], [e: ekPlan1], [s: ], [s: ], false);\n"
         "entity ekPlan3 = CreatePlan(5157, [s: \"Surfaces\"], [e: ekPlan2], [s: ], [s: ], false);\n";
}

std::string Raster(const std::string& stepover) {
  return "entity ekPlan4 = CreatePlan(5124, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekPlan3, ekPlan2], "
         "[s: \"ToolCornerRadius\", \"ToolCutterDiameter\", \"MachStepover\"], [s: \"3\", \"6\", \"" + stepover +
         "\"], false);\n";
}

std::string Linking(const std::string& names, const std::string& values) {
  return "entity ekPlan5 = CreatePlan(5163, [s: \"MachiningPasses\"], [e: ekPlan4], [s: " + names + "], [s: " +
         values + "], false);\n";
}

// A picture of the tessellation, `width` x `height` pixels, beside the run's folder.
std::string Picture(const std::string& width, const std::string& height) {
  return "entity ekPlan6 = CreatePlan(5175, [s: \"CollectionOfPlansIn\"], [e: CreateCollection([e: ekPlan2])], [s: ], "
         "[s: ], false);\n"
         "entity ekPlan7 = CreatePlan(5202, [s: \"Entities\"], [e: ekPlan6], [s: \"FileName\", \"BitmapWidth\", "
         "\"BitmapHeight\"], [s: \"\\\"picture.png\\\"\", \"" + width + "\", \"" + height + "\"], false);\n";
}

std::string Main(const std::string& body) {
  return "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n" + body + "}\n";
}

struct HostileCase {
  const char* name;
  std::string macro;
  // Texts standard error must hold; "@FILE@" stands for the macro's path.
  std::vector<std::string> said;
  // Texts it must hold exactly once, and texts it must not hold.
  std::vector<std::string> saidOnce = {};
  std::vector<std::string> unsaid = {};
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

std::string Filled(std::string text, const std::string& file) {
  for (std::size_t at = text.find("@FILE@"); at != std::string::npos; at = text.find("@FILE@", at + file.size()))
    text.replace(at, 6, file);
  return text;
}

class KernelRunHostileMacros : public ::testing::TestWithParam<HostileCase> {};

TEST_P(KernelRunHostileMacros, SayWhatFailedAndWhereAndFail) {
  const HostileCase& c = GetParam();
  TempFolder folder;
  const std::filesystem::path macro = folder.path() / "hostile.mco";
  folder.Write("hostile.mco", c.macro);
  const testing_support::ToolRun run =
      testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--poll-interval", "1", macro.string()});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  for (const std::string& text : c.said)
    EXPECT_NE(run.err.find(Filled(text, macro.string())), std::string::npos) << "missing: " << text << "\n" << run.err;
  for (const std::string& text : c.saidOnce) {
    const std::size_t at = run.err.find(Filled(text, macro.string()));
    EXPECT_NE(at, std::string::npos) << "missing: " << text << "\n" << run.err;
    if (at != std::string::npos)
      EXPECT_EQ(run.err.find(Filled(text, macro.string()), at + 1), std::string::npos) << "twice: " << text << "\n" << run.err;
  }
  for (const std::string& text : c.unsaid)
    EXPECT_EQ(run.err.find(Filled(text, macro.string())), std::string::npos) << "said: " << text << "\n" << run.err;
}

// `text` nested `depth` times in parentheses.
std::string Parenthesised(const std::string& text, int depth) {
  return std::string(static_cast<std::size_t>(depth), '(') + text + std::string(static_cast<std::size_t>(depth), ')');
}

// `depth` if-blocks inside one another.
std::string NestedBlocks(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "if (true) {\n";
  for (int i = 0; i < depth; ++i) text += "}\n";
  return text;
}

// Holes in the stepped block spot drilled `depth` deep: a Drilling Data plan, its plan of plans and the cycle.
std::string SpotDrilling(const std::string& depth) {
  return "entity ekHoles = CreatePlan(5221, [s: \"Surfaces\"], [e: ekPlan2], [s: ], [s: ], false);\n"
         "AddNewFormatDrillingDataToPlan(ekHoles, [r: 20.0, 20.0, 20.0, 0.0, 0.0, 1.0, 5.0, 6.0, 6.0]);\n"
         "entity ekDrilled = CreatePlan(5175, [s: \"CollectionOfPlansIn\"], [e: CreateCollection([e: ekHoles])], "
         "[s: ], [s: ], false);\n"
         "entity ekCycle = CreatePlan(5222, [s: \"DrillingPlansIn\", \"ConstraintBoundaries\", \"Surfaces\"], "
         "[e: ekDrilled, ekPlan3, ekPlan2], [s: \"DrillingCycleType\", \"DrillingDepth\"], [s: \"0\", \"" + depth +
         "\"], false);\n"
         "entity ekLinked = CreatePlan(5223, [s: \"MachiningPasses\"], [e: ekCycle], [s: ], [s: ], false);\n";
}

INSTANTIATE_TEST_SUITE_P(
    Macros, KernelRunHostileMacros,
    ::testing::Values(
        HostileCase{"SyntaxError", Main(Road() + "entity ekPlan9 = ekPlan3\nreturn [e: ekPlan9];\n"),
                    {"@FILE@(8): error: Syntax error.", "the macro was rejected"}},
        HostileCase{"InputCountMismatch",
                    Main(Road() + "entity ekPlan4 = CreatePlan(5124, [s: \"ConstraintBoundaries\", \"Surfaces\"], "
                                  "[e: ekPlan3], [s: ], [s: ], false);\nreturn [e: ekPlan4];\n"),
                    {"@FILE@(7,18): CreatePlan for plan 5124 Raster Passes Plan: 2 input names but 1 input plans.",
                     "the macro was rejected"}},
        HostileCase{"ParameterCountMismatch",
                    Main(Road() + "entity ekPlan4 = CreatePlan(5124, [s: ], [e: ], [s: \"MachStepover\"], "
                                  "[s: ], false);\nreturn [e: ekPlan3];\n"),
                    {"@FILE@(7,18): CreatePlan for plan 5124 Raster Passes Plan: 1 parameter names but 0 parameter "
                     "values.",
                     "the macro was rejected"}},
        HostileCase{"UnknownName", Main(Road() + "return [e: ekPlan7];\n"),
                    {"@FILE@(7): error: ekPlan7 - identifier not defined", "the macro was rejected"}},
        HostileCase{"ValueOutOfRange",
                    Main(Road() + Raster("2") + Linking("\"LinkRetractStyle\"", "\"60\"") + "return [e: ekPlan5];\n"),
                    {                     "@FILE@(8,18): Plan 5163 Raster Linker Plan: the value 60 of parameter LinkRetractStyle is "
                     "refused; the parameter allows 0 to 2.",
                     "the macro was rejected"}},
        HostileCase{"DirectionStyleOutOfRange",
                    Main(Road() + Raster("2") + Linking("\"LinkDirectionStyle\"", "\"1234\"") +
                         "return [e: ekPlan5];\n"),
                    {"the value 1234 of parameter LinkDirectionStyle is refused; the parameter allows 0 to 3."}},
        HostileCase{"ComputedStyleFailsItsOwnPlan",
                    Main(Road() + Raster("2") + Linking("\"LinkRetractStyle\"", "\"max(5, 1)\"") +
                         "return [e: ekPlan5];\n"),
                    {"Plan 5163 Raster Linker Plan: the value 5 of parameter LinkRetractStyle is refused; the "
                     "parameter allows 0 to 2.",
                     "kernel-run: 5163 101: plan 5163 Raster Linker Plan failed"}},
        HostileCase{"NegativeStepoverIsTheRastersFault",
                    Main(Road() + Raster("-2") + Linking("", "") + "return [e: ekPlan5];\n"),
                    {"@FILE@(7,18): Plan 5124 Raster Passes Plan: the value -2 of parameter MachStepover is refused; the "
                     "parameter allows more than 0."}},
        // A negative depth is the depth's fault, said with the values it allows, not the peck depth's "between 0
        // and -3" at run time.
        HostileCase{"NegativeSpotDrillingDepthIsTheDepthsFault",
                    Main(Road() + SpotDrilling("-3") + "return [e: ekLinked];\n"),
                    {"@FILE@(10,18): Plan 5222 \"Drilling Cycle Plan\": the value -3 of parameter DrillingDepth is "
                     "refused; the parameter allows more than 0.",
                     "the macro was rejected"},
                    {},
                    {"DrillingPeckDepth", "between 0 and"}},
        HostileCase{"ComputedNegativeDrillingDepthIsTheDepthsFault",
                    Main(Road() + SpotDrilling("min(-3, 1)") + "return [e: ekLinked];\n"),
                    {"Validation of parameter DrillingDepth", "plan 5222 \"Drilling Cycle Plan\" failed"},
                    {},
                    {"DrillingPeckDepth"}},
        // A model plan given no file says so: no reader tries a file of no name.
        HostileCase{"EmptyModelFileName", Main(Road("") + "return [e: ekPlan3];\n"),
                    {"kernel-run: 5153 101: plan 5153 Database Loader Plan failed"},
                    {"error: Plan 5153 Database Loader Plan: FileName is empty, so there is no model file to load."}},
        // A system function's name is reserved, and said so once; a name declared twice is a redefinition still.
        HostileCase{"SystemFunctionNameForAVariable", Main("real floor = 1.0;\nreturn [e: ];\n"),
                    {"the macro was rejected"},
                    {"@FILE@(3): error: floor - the name is reserved: the macro language has a system function of that "
                     "name."},
                    {"Redefinition"}},
        HostileCase{"SystemFunctionNameForAFunction", Main("return [e: ];\n") + "real sqrt(const real& r)\n{\nreturn r;\n}\n",
                    {"the macro was rejected"},
                    {"sqrt - the name is reserved"}},
        HostileCase{"NameDeclaredTwice", Main("real x = 1.0;\nreal x = 2.0;\nreturn [e: ];\n"),
                    {"the macro was rejected"},
                    {"@FILE@(4): error: x - Redefinition of identifier."},
                    {"reserved"}},
        // Nesting deeper than the compiler's stack is said to be, with the limit.
        HostileCase{"ParenthesesNestedAThousandDeep",
                    Main("real x = " + Parenthesised("1.0", 1000) + ";\nreturn [e: ];\n"),
                    {"the macro was rejected"},
                    {"@FILE@(3): error: The macro is nested too deeply: ",
                     " brackets and blocks are open here, and a macro file holds at most 150 steps of the compiler's "
                     "stack."},
                    {"Internal compiler error", "Parser stack overflow"}},
        HostileCase{"BlocksNestedFortyDeep", Main(NestedBlocks(40) + "return [e: ];\n"),
                    {"the macro was rejected"},
                    {"error: The macro is nested too deeply: 25 brackets and blocks are open here"},
                    {"Internal compiler error"}},
        HostileCase{"ComputedStepoverFailsTheRasterNotTheLinker",
                    Main(Road() + Raster("min(-2, 1)") + Linking("", "") + "return [e: ekPlan5];\n"),
                    {"Validation of parameter MachStepover", "kernel-run: 5124 101: plan 5124 Raster Passes Plan failed"}},
        HostileCase{"WrongInputName",
                    Main(Road() + Raster("2") +
                         "entity ekPlan5 = CreatePlan(5163, [s: \"MachiningPass\"], [e: ekPlan4], [s: ], [s: ], "
                         "false);\nreturn [e: ekPlan5];\n"),
                    {"@FILE@(8,18): Plan 5163 Raster Linker Plan has no input MachiningPass; the plan given for it is "
                     "ignored.",
                     "plan 5163 Raster Linker Plan failed"}},
        HostileCase{"MissingFile", Main(Road("/nonexistent-folder/no-such-part.stl") + "return [e: ekPlan3];\n"),
                    {"/nonexistent-folder/no-such-part.stl: The file was not found. A database has not been created.",
                     "kernel-run: 5153 101: plan 5153 Database Loader Plan failed"}},
        HostileCase{"TextForAModel", Main(Road(kText) + "return [e: ekPlan3];\n"),
                    {kText + ": The format of the file was not recognised. A database has not been created.",
                     "kernel-run: 5153 101: plan 5153 Database Loader Plan failed"}},
        HostileCase{"MissingMacroFolder",
                    Main(Road() + "entity ekPlan4 = CreatePlan(5161, [s: \"Entities\"], [e: CreateCollection([e: ekPlan3])], "
                                  "[s: \"FileName\"], [s: \"\\\"/nonexistent-folder/box.kra\\\"\"], false);\n"
                                  "return [e: ekPlan3];\n"),
                    {"/nonexistent-folder", "plan 5161"}},
        HostileCase{"TwoPlansReturned", Main(Road() + "return [e: ekPlan2, ekPlan3];\n"),
                    {"@FILE@: \"main\" returned 2 plans; it must return exactly one linking or boundary plan.",
                     "the macro was rejected"}},
        HostileCase{"CallOverLines",
                    Main(Road() + "entity ekPlan4 = CreatePlan(5124, [s: \"ConstraintBoundaries\"],\n"
                                  "    [e: ekPlan3, ekPlan2], [s: ], [s: ], false);\nreturn [e: ekPlan4];\n"),
                    {"@FILE@(7,18): CreatePlan for plan 5124 Raster Passes Plan: 1 input names but 2 input plans."}},
        HostileCase{"InspectionVectorsCutShort",
                    Main("entity ekPlan0 = CreatePlan(5218, [s: ], [e: ], [s: ], [s: ], false);\n"
                         "  AddInspectionVectorsToPlan(ekPlan0, [r: 1.0, 2.0, 3.0, 1.0, 2.0], [s: ]);\n"
                         "return [e: ekPlan0];\n"),
                    {"@FILE@(4,3): AddInspectionVectorsToPlan: 5 values do not make whole vectors of six (outer "
                     "point, surface point).",
                     "the macro was rejected"}},
        HostileCase{"InspectionVectorsIntoAnotherPlan",
                    Main(Road() + "AddInspectionVectorsToPlan(ekPlan3, [r: 0.0, 0.0, 9.0, 0.0, 0.0, 0.0], [s: ]);\n"
                                  "return [e: ekPlan3];\n"),
                    {"@FILE@(7,1): AddInspectionVectorsToPlan: plan 5157 ", " is not an inspection vectors plan.",
                     "the macro was rejected"}},
        HostileCase{"PassesPlanReturned", Main(Road() + Raster("2") + "return [e: ekPlan4];\n"),
                    {"@FILE@: \"main\" returned plan 5124 Raster Passes Plan, which is neither a linking nor a "
                     "boundary plan."}},
        // Values the language does not read are refused where they are given, naming the parameter, not left to
        // break every evaluation of the plan (and blame another parameter) when it runs.
        HostileCase{"StepoverWithAUnit", Main(Road() + Raster("2mm") + Linking("", "") + "return [e: ekPlan5];\n"),
                    {"@FILE@(7,18): Plan 5124 Raster Passes Plan: the value 2mm of parameter MachStepover is no "
                     "number or formula the macro language reads", "the macro was rejected"}},
        HostileCase{"StepoverWithAnExponent", Main(Road() + Raster("1e2") + Linking("", "") + "return [e: ekPlan5];\n"),
                    {"@FILE@(7,18): Plan 5124 Raster Passes Plan: the value 1e2 of parameter MachStepover is no number"}},
        HostileCase{"StepoverPastAWholeNumber",
                    Main(Road() + Raster("99999999999") + Linking("", "") + "return [e: ekPlan5];\n"),
                    {"the value 99999999999 of parameter MachStepover is no number"}},
        HostileCase{"StepoverOfNoNumber", Main(Road() + Raster("0.0/0.0") + Linking("", "") + "return [e: ekPlan5];\n"),
                    {"@FILE@(7,18): Plan 5124 Raster Passes Plan: the value 0.0/0.0 of parameter MachStepover does not "
                     "compute to a finite number.", "the macro was rejected"}},
        // A value past the doubles passes a check with only a lower bound: it is refused before any check, where
        // it is given when it computes from arithmetic alone, else before its plan runs.
        HostileCase{"StepoverPastTheDoubles",
                    Main(Road() + Raster("pow(10.0, 400.0)") + Linking("", "") + "return [e: ekPlan5];\n"),
                    {"@FILE@(7,18): Plan 5124 Raster Passes Plan: the value pow(10.0, 400.0) of parameter MachStepover "
                     "does not compute to a finite number.", "the macro was rejected"}},
        HostileCase{"LinkerRotationPastTheDoubles",
                    Main(Road() + Raster("2") + Linking("\"ToolARotation\"", "\"pow(10.0, 400.0)\"") +
                         "return [e: ekPlan5];\n"),
                    {"@FILE@(8,18): Plan 5163 Raster Linker Plan: the value pow(10.0, 400.0) of parameter "
                     "ToolARotation does not compute to a finite number.", "the macro was rejected"}},
        // The root of a negative number is refused as the logarithm's is, where it was taken as a rotation of 0.
        HostileCase{"LinkerRotationOfANegativeRoot",
                    Main(Road() + Raster("2") + Linking("\"ToolARotation\"", "\"sqrt(-4.0)\"") +
                         "return [e: ekPlan5];\n"),
                    {"@FILE@(8,18): Plan 5163 Raster Linker Plan: the value sqrt(-4.0) of parameter "
                     "ToolARotation does not compute to a finite number.", "the macro was rejected"}},
        HostileCase{"ComputedStepoverPastTheDoublesFailsTheRaster",
                    Main(Road() + Raster("ToolCutterDiameter() * pow(10.0, 400.0)") + Linking("", "") +
                         "return [e: ekPlan5];\n"),
                    {"Plan 5124 Raster Passes Plan: the value ToolCutterDiameter() * pow(10.0, 400.0) of parameter "
                     "MachStepover does not compute to a finite number.",
                     "kernel-run: 5124 101: plan 5124 Raster Passes Plan failed"},
                    {},
                    {"Validation of parameter"}},
        HostileCase{"ComputedLinkerRotationPastTheDoublesFailsTheLinker",
                    Main(Road() + Raster("2") + Linking("\"ToolARotation\"", "\"MachStepover() * pow(10.0, 400.0)\"") +
                         "return [e: ekPlan5];\n"),
                    {"Plan 5163 Raster Linker Plan: the value MachStepover() * pow(10.0, 400.0) of parameter "
                     "ToolARotation does not compute to a finite number.",
                     "kernel-run: 5163 101: plan 5163 Raster Linker Plan failed"}},
        // An input that takes a collection refuses the one plan given for it, saying what it takes.
        HostileCase{"ArchiverGivenAPlanForItsEntities",
                    Main(Road() + "entity ekPlan4 = CreatePlan(5161, [s: \"Entities\"], [e: ekPlan3], [s: ], [s: ], "
                                  "false);\nreturn [e: ekPlan3];\n"),
                    {"@FILE@(7,18): Plan 5161 Database Archiver Plan: the input Entities takes a collection of entities, "
                     "as CreateCollection([e: ...]) makes, not the one entity 5157 Bounding Box Plan given.",
                     "the macro was rejected"}},
        // A plan that makes its outputs from its input is not made without it.
        HostileCase{"CuttingParametersWithoutItsInput",
                    Main("entity ekPlan6 = CreatePlan(5194, [s: ], [e: ], [s: ], [s: ], false);\nreturn [e: ekPlan6];\n"),
                    {"@FILE@(3,18): Plan 5194 Cutting Parameters Plan cannot be made without its input ToolpathIn: no "
                     "plan is given for it.", "the macro was rejected"},
                    {},
                    {"ended the run on an exception"}},
        HostileCase{"ExternalToolpathWithoutItsInput",
                    Main("entity ekPlan6 = CreatePlan(5214, [s: ], [e: ], [s: ], [s: ], false);\nreturn [e: ekPlan6];\n"),
                    {"@FILE@(3,18): Plan 5214 LoadToolpathsPlan cannot be made without its input MachiningPasses: no "
                     "plan is given for it.", "the macro was rejected"}},
        // A call of a function with another number of arguments than it takes names the function and both counts.
        HostileCase{"FunctionGivenTooManyArguments",
                    "real Half(const real& r)\n{\nreturn r / 2.0;\n}\n" +
                        Main("real x = Half(1.0, 2.0);\nreturn [e: ];\n"),
                    {"@FILE@(7): error: Half takes 1 argument, but the call gives it 2 arguments.",
                     "the macro was rejected"}},
        HostileCase{"SystemFunctionGivenNoArguments", Main("real x = sqrt();\nreturn [e: ];\n"),
                    {"@FILE@(3): error: sqrt takes 1 argument, but the call gives it 0 arguments.",
                     "the macro was rejected"}},
        // The UV fine finishing plan holds its strategy's parameters for macros and computes nothing: its run says so.
        HostileCase{"UVFineFinishingComputesNothing",
                    Main(Road() + "entity ekPlan4 = CreatePlan(5224, [s: \"ConstraintBoundaries\", \"Surfaces\"], "
                                  "[e: ekPlan3, ekPlan2], [s: ], [s: ], false);\nreturn [e: ekPlan3];\n"),
                    {"error: Plan 5224 UV Fine Finishing Macro Plan holds the parameters of its strategy for macros to "
                     "read but computes no toolpath: its run ends in failure.",
                     "kernel-run: 5224 101: plan 5224 UV Fine Finishing Macro Plan failed"},
                    {},
                    {"Cannot create an evaluator"}},
        // A linker's tangent longer than a machine's travel would grow the link's curve until the memory runs out.
        HostileCase{"LinkerTangentPastAMachinesTravel",
                    Main(Road() + Raster("2") + Linking("\"SurfaceRampTangentFactor\"", "\"100000000\"") +
                         "return [e: ekPlan5];\n"),
                    {"@FILE@(8,18): Plan 5163 Raster Linker Plan: the value 100000000 of parameter "
                     "SurfaceRampTangentFactor is refused; the parameter allows 0 to 1000.", "the macro was rejected"}},
        HostileCase{"ComputedLinkerTangentPastAMachinesTravelFailsTheLinker",
                    Main(Road() + Raster("2") + Linking("\"SurfaceRampTangentFactor\"", "\"MachStepover() * 50000000\"") +
                         "return [e: ekPlan5];\n"),
                    {"Validation of parameter SurfaceRampTangentFactor",
                     "kernel-run: 5163 101: plan 5163 Raster Linker Plan failed"}},
        HostileCase{"ToolNumberNoControlTakes",
                    Main(Road() + Raster("2") + Linking("", "") +
                         "entity ekPlan6 = CreatePlan(5194, [s: \"ToolpathIn\"], [e: ekPlan5], [s: "
                         "\"ToolpathToolNumber\"], [s: \"2147483647\"], false);\nreturn [e: ekPlan5];\n"),
                    {"@FILE@(9,18): Plan 5194 Cutting Parameters Plan: the value 2147483647 of parameter "
                     "ToolpathToolNumber is refused; the parameter allows 0 to 99999."}},
        HostileCase{"SpindleSpeedNoControlTakes",
                    Main(Road() + Raster("2") + Linking("", "") +
                         "entity ekPlan6 = CreatePlan(5194, [s: \"ToolpathIn\"], [e: ekPlan5], [s: "
                         "\"ToolpathSpindleSpeed\"], [s: \"2147483647\"], false);\nreturn [e: ekPlan5];\n"),
                    {"@FILE@(9,18): Plan 5194 Cutting Parameters Plan: the value 2147483647 of parameter "
                     "ToolpathSpindleSpeed is refused; the parameter allows 0 to 100000."}},
        // A picture side of no pixels, or wider than the renderer draws, is refused where it is given.
        HostileCase{"PictureOfNegativeWidth", Main(Road() + Picture("-1", "450") + "return [e: ekPlan3];\n"),
                    {"@FILE@(8,18): Plan 5202 Bitmap Writer Plan: the value -1 of parameter BitmapWidth is refused; "
                     "the parameter allows 1 to 16384.", "the macro was rejected"}},
        HostileCase{"PictureOfNoHeight", Main(Road() + Picture("600", "0") + "return [e: ekPlan3];\n"),
                    {"@FILE@(8,18): Plan 5202 Bitmap Writer Plan: the value 0 of parameter BitmapHeight is refused; "
                     "the parameter allows 1 to 16384."}},
        HostileCase{"PictureLargerThanTheRendererDraws", Main(Road() + Picture("20000", "20000") + "return [e: ekPlan3];\n"),
                    {"@FILE@(8,18): Plan 5202 Bitmap Writer Plan: the value 20000 of parameter BitmapWidth is refused; "
                     "the parameter allows 1 to 16384."}},
        HostileCase{"MisspeltParameter", Main(Road() + Raster("2") + Linking("\"LinkSafeHeight\"", "\"60\"") +
                                              "return [e: ekPlan5];\n"),
                    {"@FILE@(8,18): Plan 5163 Raster Linker Plan has no parameter LinkSafeHeight: the plan is not "
                     "made", "the macro was rejected"}}));

// A refusal is said once, with its place: no run-time error of no place follows it.
TEST(KernelRunRefusals, AreSaidOnce) {
  TempFolder folder;
  const std::filesystem::path macro =
      folder.Write("once.mco", Main(Road() + Raster("-2") + Linking("", "") + "return [e: ekPlan5];\n"));
  const testing_support::ToolRun run = testing_support::RunTool(KERNEL_RUN_PATH, folder, {macro.string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("the value -2 of parameter MachStepover is refused"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("A runtime error"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("the value -2", run.err.find("the value -2") + 1), std::string::npos) << run.err;
}

// A stepover that makes a program of some hundred megabytes is warned of before the passes are made, naming the
// plan, the value and the size; one past the points the passes hold is refused; a usual one says nothing. The
// run is stopped at the passes plan's first progress, after the estimate.
struct LargeJobCase {
  const char* name;
  int passesType, linkingType;
  const char* stepover;
  std::string said;  // empty: no estimate is said
};

void PrintTo(const LargeJobCase& c, std::ostream* out) { *out << c.name; }

class KernelRunLargeJobs : public ::testing::TestWithParam<LargeJobCase> {};

TEST_P(KernelRunLargeJobs, AreWarnedOfOrRefusedBeforeThePassesAreMade) {
  const LargeJobCase& c = GetParam();
  const std::string passes = std::to_string(c.passesType), linking = std::to_string(c.linkingType);
  const std::string macro = Main(Road() + "entity ekPlan4 = CreatePlan(" + passes +
                                 ", [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekPlan3, ekPlan2], [s: "
                                 "\"ToolCornerRadius\", \"ToolCutterDiameter\", \"MachStepover\"], [s: \"3\", "
                                 "\"6\", \"" + c.stepover + "\"], false);\nentity ekPlan5 = CreatePlan(" + linking +
                                 ", [s: \"MachiningPasses\"], [e: ekPlan4], [s: ], [s: ], false);\nreturn [e: ekPlan5];\n");
  TempFolder folder;
  const std::filesystem::path path = folder.Write("large.mco", macro);
  const testing_support::ToolRun run = testing_support::RunTool(
      KERNEL_RUN_PATH, folder, {"--stop-on-plan", passes, "--poll-interval", "1", path.string()});
  if (c.said.empty())
    EXPECT_EQ(run.err.find("points of passes"), std::string::npos) << run.err;
  else
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Stepovers, KernelRunLargeJobs,
    ::testing::Values(
        LargeJobCase{"RasterAtTwoMicrons", 5124, 5163, "0.002",
                     "warning: Plan 5124 Raster Passes Plan: its MachStepover of 0.002 makes about 4367507 points of "
                     "passes, a program of about 139 MB: it takes long to compute and post, and some controls cannot "
                     "hold it."},
        LargeJobCase{"RadialAtTwoMicrons", 5143, 5165, "0.002",
                     "warning: Plan 5143 Radial Passes Plan: its MachStepover of 0.002 makes about 15626324 points of "
                     "passes, a program of about 500 MB"},
        LargeJobCase{"SpiralAtTwoMicrons", 5144, 5164, "0.002",
                     "warning: Plan 5144 Spiral Passes Plan: its MachStepover of 0.002 makes about 4945543 points of "
                     "passes, a program of about 158 MB"},
        LargeJobCase{"RasterPastThePointsThePassesHold", 5124, 5163, "0.0002",
                     "error: MachStepover 0.0002 would make 43673765 points: more than the "},
        LargeJobCase{"RasterAtHalfAMillimetre", 5124, 5163, "0.5", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A formula of arithmetic that computes a number is taken as the number.
TEST(KernelRunRefusals, AFormulaOfArithmeticThatComputesANumberIsTaken) {
  TempFolder folder;
  const std::filesystem::path macro = folder.Write(
      "power.mco", Main(Road() + Raster("pow(2.0, 1.0)") + Linking("\"ToolARotation\"", "\"min(0.0, 1.0)\"") +
                           "return [e: ekPlan5];\n"));
  const testing_support::ToolRun run = testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--summary", macro.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("finite"), std::string::npos) << run.err;
}

// The kernel ends its polling (104) after a failure as it does at a stop: the run is said to be stopped only when
// a stop was asked for.
TEST(KernelRunEndOfPolling, SaysStoppedOnlyWhenAStopWasAsked) {
  TempFolder folder;
  const std::filesystem::path failing = folder.Write(
      "failing.mco", Main(Road() + Raster("min(-2, 1)") + Linking("", "") + "return [e: ekPlan5];\n"));
  const testing_support::ToolRun failed =
      testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--poll-interval", "1", failing.string()});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_NE(failed.err.find("kernel-run: 5124 101: plan 5124 Raster Passes Plan failed"), std::string::npos) << failed.err;
  // Whether a poll saw the failure (and 104 follows) depends on when it came.
  if (failed.err.find(" 104: ") != std::string::npos)
    EXPECT_NE(failed.err.find("kernel-run: 0 104: the run ended after the failure above"), std::string::npos) << failed.err;
  EXPECT_EQ(failed.err.find("stopped"), std::string::npos) << failed.err;
  const std::filesystem::path raster =
      folder.Write("raster.mco", Main(Road() + Raster("2") + Linking("", "") + "return [e: ekPlan5];\n"));
  const testing_support::ToolRun stopped =
      testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--stop-on-progress", "--poll-interval", "1", raster.string()});
  EXPECT_EQ(stopped.exitCode, 1);
  EXPECT_NE(stopped.err.find("kernel-run: 0 104: the run was stopped, as asked"), std::string::npos) << stopped.err;
}

// Past a file-size limit (ulimit -f) the archiver fails by the archive's name and the system's reason, and the old
// archive stays; the message once named no file.
TEST(KernelRunArchives, AFileSizeLimitFailsTheArchiveByItsNameAndKeepsTheOldOne) {
  TempFolder folder;
  folder.Write("limited.kra", "old archive");
  const std::filesystem::path archive = folder / "limited.kra";
  const std::filesystem::path macro = folder.Write(
      "limited.mco", Main(Road() + Raster("0.5") + Linking("", "") +
                          "entity ekPlan6 = CreatePlan(5161, [s: \"ArchiverBlockingPlans\", \"Entities\"], [e: ekPlan5, "
                          "CreateCollection([e: ekPlan5])], [s: \"FileName\"], [s: \"\\\"" + archive.string() +
                          "\\\"\"], false);\nreturn [e: ekPlan5];\n"));
  // 32 blocks (16 or 32 KB): the archive is larger, the kernel's other files are not.
  const testing_support::ToolRun run = testing_support::RunTool(
      "/bin/sh", folder, {"-c", "ulimit -f 32 && exec \"$0\" \"$@\"", KERNEL_RUN_PATH, macro.string()});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find(archive.string() + ": File too large"), std::string::npos) << run.err;
  std::ifstream kept(archive);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old archive");
}

// With --allow-unknown-parameters, names the plan does not have are ignored, as the language has it, with a
// warning that says where and what.
TEST(KernelRunUnknownNames, AreIgnoredWhenAllowedWithAWarningThatSaysWhere) {
  TempFolder folder;
  const std::string macro = Main(
      Road() + Raster("2") +
      "entity ekPlan5 = CreatePlan(5163, [s: \"MachiningPasses\", \"Passes\"], [e: ekPlan4, ekPlan4], "
      "[s: \"LinkSafeZ\", \"BogusName\"], [s: \"60\", \"1\"], false);\nreturn [e: ekPlan5];\n");
  const std::filesystem::path path = folder.Write("names.mco", macro);
  const testing_support::ToolRun run =
      testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--summary", "--allow-unknown-parameters", path.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find(path.string() + "(8,18): Plan 5163 Raster Linker Plan has no parameter BogusName; its value is "
                                         "ignored."),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(path.string() + "(8,18): Plan 5163 Raster Linker Plan has no input Passes; the plan given for "
                                         "it is ignored."),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.out.find("code 700: 1"), std::string::npos) << run.out;
}

// File names are bytes: a macro and a model in a folder whose name holds a Latin-1 letter (no UTF-8) are found.
TEST(KernelRunPaths, AMacroAndModelUnderALatin1NameAreFound) {
  TempFolder folder;
  const std::filesystem::path place = folder / "caf\xe9";
  std::filesystem::create_directories(place);
  const std::filesystem::path model = place / "mod\xe8le.stl";
  std::filesystem::copy_file(kModel, model);
  const std::filesystem::path path = folder.Write(
      "caf\xe9/run.mco", Main(Road(model.string()) + Raster("2") +
                                    "entity ekPlan5 = CreatePlan(5163, [s: \"MachiningPasses\"], [e: ekPlan4], "
                                    "[s: \"LinkSafeZ\"], [s: \"60\"], false);\nreturn [e: ekPlan5];\n"));
  const testing_support::ToolRun run = testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--summary", path.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("code 700: 1"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("feed 2: "), std::string::npos) << run.out;
}

// A boundary plan that completes with nothing in it has answered: the run says so and succeeds.
TEST(KernelRunEmptyBoundary, IsSaidAndIsNoFailure) {
  TempFolder folder;
  const std::filesystem::path path = folder.Write(
      "empty.mco", Main("entity ekPlan0 = CreatePlan(5160, [s: ], [e: ], [s: ], [s: ], false);\nreturn [e: ekPlan0];\n"));
  const testing_support::ToolRun run = testing_support::RunTool(KERNEL_RUN_PATH, folder, {path.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("kernel-run: 5160 106: plan 5160 Editable Boundaries Plan completed with no output: there is "
                         "nothing to stream"),
            std::string::npos)
      << run.err;
}

TEST(KernelRunUsage, HelpPrintsTheUsageAndMistakesFail) {
  TempFolder folder;
  const testing_support::ToolRun help = testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("usage: kernel-run", 0), 0u) << help.out;
  const testing_support::ToolRun none = testing_support::RunTool(KERNEL_RUN_PATH, folder, {});
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_NE(none.err.find("usage: kernel-run"), std::string::npos);
  const testing_support::ToolRun unknown = testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--sumary", "x.mco"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.err.find("--sumary"), std::string::npos) << unknown.err;
  const testing_support::ToolRun missing =
      testing_support::RunTool(KERNEL_RUN_PATH, folder, {(folder / "no-such-macro.mco").string()});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("no-such-macro.mco"), std::string::npos) << missing.err;
  EXPECT_NE(missing.err.find("the macro was rejected"), std::string::npos) << missing.err;
}

namespace guide_post {

// The guide's posting example, writing its program into `folder`.
std::string PostExample(const TempFolder& folder, const std::string& from, const std::string& to) {
  std::string text = ReadFileBytes(std::filesystem::path(MILLROOK_SOURCE_DIR) / "examples" / "guide" / "post.mco");
  const auto replace = [&](const std::string& a, const std::string& b) {
    const std::size_t at = text.find(a);
    EXPECT_NE(at, std::string::npos) << a;
    if (at != std::string::npos) text.replace(at, a.size(), b);
  };
  replace("examples/stepped_block.stl", kModel);
  replace("build/guide-raster.ngc", (folder.path() / "raster.ngc").string());
  if (!from.empty()) replace(from, to);
  return text;
}

const std::string kSettings = "MILLROOK_KERNEL_SETTINGS=" MILLROOK_KERNEL_SETTINGS_FILE;

// A misspelt parameter would machine at the default: the run fails before any plan runs and writes no program,
// unless the user allows unknown names.
TEST(KernelRunMisspeltParameter, FailsWithNoProgramUnlessAllowed) {
  TempFolder folder;
  const std::filesystem::path macro = folder.Write("post.mco", PostExample(folder, "\"MachStepover\"", "\"MachStepOver\""));
  const testing_support::ToolRun refused =
      testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--summary", macro.string()}, {kSettings});
  EXPECT_EQ(refused.exitCode, 1) << refused.err;
  EXPECT_NE(refused.err.find(macro.string() + "(12,19): Plan 5124 Raster Passes Plan has no parameter MachStepOver: the "
                                              "plan is not made"),
            std::string::npos)
      << refused.err;
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "raster.ngc"));

  const testing_support::ToolRun allowed = testing_support::RunTool(
      KERNEL_RUN_PATH, folder, {"--summary", "--allow-unknown-parameters", macro.string()}, {kSettings});
  EXPECT_EQ(allowed.exitCode, 0) << allowed.err;
  EXPECT_NE(allowed.err.find("has no parameter MachStepOver; its value is ignored."), std::string::npos) << allowed.err;
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "raster.ngc"));
}

// A feed past the doubles would be written as a bare F: the run fails where the feed is given, or before the
// plan that computes it runs, and no program is written.
TEST(KernelRunNonFiniteFeed, FailsTheRunAndWritesNoProgram) {
  const std::pair<std::string, std::string> feeds[] = {
      {"pow(10.0, 400.0)", "@FILE@(17,20): Plan 5194 Cutting Parameters Plan: the value pow(10.0, 400.0) of parameter "
                           "FeedrateCutting does not compute to a finite number."},
      {"FeedrateRampDown() * pow(10.0, 400.0)",
       "error: Plan 5194 Cutting Parameters Plan: the value FeedrateRampDown() * pow(10.0, 400.0) of parameter "
       "FeedrateCutting does not compute to a finite number."}};
  for (const auto& [feed, said] : feeds) {
    TempFolder folder;
    const std::filesystem::path macro =
        folder.Write("post.mco", PostExample(folder, "\"12000\", \"1500\"", "\"12000\", \"" + feed + "\""));
    const testing_support::ToolRun run =
        testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--summary", macro.string()}, {kSettings});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    std::string expected = said;
    if (expected.rfind("@FILE@", 0) == 0) expected.replace(0, 6, macro.string());
    EXPECT_NE(run.err.find(expected), std::string::npos) << feed << "\n" << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "raster.ngc")) << feed;
  }
}

// A settings file that is not there is why the post is not registered, and the run says so once.
TEST(KernelRunSettingsFile, ThatCannotBeReadIsNamedAsTheCause) {
  TempFolder folder;
  const std::filesystem::path macro = folder.Write("post.mco", PostExample(folder, "", ""));
  const std::string missing = (folder.path() / "no-such-settings.ini").string();
  const testing_support::ToolRun run = testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--summary", macro.string()},
                                                                {"MILLROOK_KERNEL_SETTINGS=" + missing});
  EXPECT_EQ(run.exitCode, 1);
  const std::string cause = missing + ", named by MILLROOK_KERNEL_SETTINGS, cannot be read: No such file or directory.";
  const std::size_t at = run.err.find(cause);
  EXPECT_NE(at, std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(cause, at + 1), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "raster.ngc"));
}

// A post that cannot be had is refused with the reason: the settings file is no settings file or does not
// register it, its registration lacks a value, its own file is not there or does not compile.
struct PostFault {
  const char* name;
  std::string settings;  // the settings file's text; @POST@ stands for the post's file
  std::string post;      // the post file's text; empty: no file
  std::string said;      // @SETTINGS@ and @POST@ stand for the two paths
};

void PrintTo(const PostFault& c, std::ostream* out) { *out << c.name; }

std::string Registration(const std::string& name, const std::string& values) {
  return "[PostProcessors\\" + name + "]\n" + values;
}

const std::string kLinuxCnc = "Type=3\nVisible=1\nFilename=@POST@\nDescription=LinuxCNC\n";

class KernelRunPostFaults : public ::testing::TestWithParam<PostFault> {};

TEST_P(KernelRunPostFaults, NameTheFileAndWhatIsWrongWithIt) {
  const PostFault& c = GetParam();
  TempFolder folder;
  const std::filesystem::path post = folder / "mine.mco", settings = folder / "settings.ini";
  const auto fill = [&](std::string text) {
    for (const auto& [mark, path] : {std::pair{std::string("@POST@"), post}, {std::string("@SETTINGS@"), settings}})
      for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
        text.replace(at, mark.size(), path.string());
    return text;
  };
  folder.Write("settings.ini", fill(c.settings));
  if (!c.post.empty()) folder.Write("mine.mco", c.post);
  const std::filesystem::path macro = folder.Write("post.mco", PostExample(folder, "", ""));
  const testing_support::ToolRun run = testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--summary", macro.string()},
                                                                {"MILLROOK_KERNEL_SETTINGS=" + settings.string()});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("error: The post-processor LinuxCNC is not registered or cannot be loaded: no tape file was "
                         "written. " + fill(c.said)),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "raster.ngc"));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, KernelRunPostFaults,
    ::testing::Values(
        PostFault{"PostFileMissing", Registration("LinuxCNC", kLinuxCnc), "",
                  "Its file @POST@ cannot be read: No such file or directory."},
        PostFault{"PostFileThatDoesNotCompile", Registration("LinuxCNC", kLinuxCnc), "int ppStart(\n",
                  "Its file @POST@ does not compile (see the errors above)."},
        PostFault{"SettingsOfNoText", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\x03\0>\0", 16), "",
                  "@SETTINGS@ is no settings file: its line 1 is neither a [section], a Name=Value line nor a "
                  "comment."},
        PostFault{"SettingsWithoutThePost", Registration("GRBL", kLinuxCnc), "",
                  "The settings file @SETTINGS@ has no section [PostProcessors\\LinuxCNC]."},
        PostFault{"SectionWithAMistypedLine", "[PostProcessors\\LinuxCNC\n" + kLinuxCnc, "",
                  "@SETTINGS@ is no settings file: its line 1 is neither a [section], a Name=Value line nor a "
                  "comment."},
        PostFault{"MistypedLineBesideThePost", Registration("LinuxCNC", kLinuxCnc) + "Filename\n", "",
                  "Its file @POST@ cannot be read: No such file or directory."},
        PostFault{"RegistrationWithoutADescription",
                  Registration("LinuxCNC", "Type=3\nVisible=1\nFilename=@POST@\n"), "",
                  "Its section [PostProcessors\\LinuxCNC] in @SETTINGS@ gives no Description the kernel can use."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace guide_post

// Under a limit of address space (ulimit -v) a job is sized to what the limit leaves: a picture past it is
// refused by its size before anything is drawn, where the drawing ran out of memory; a raster over a model whose
// box grid was planned for the machine's memory builds a coarser grid and runs, where it ended "Resource
// temporarily unavailable" once its workers could not start. Four workers, so that the address space their
// stacks and heaps take is the same on any machine.
TEST(KernelRunMemory, UnderAnAddressSpaceLimitAJobIsSizedToWhatIsLeft) {
  const std::string fineGrid =
      "entity ekPlan4 = CreatePlan(5124, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekPlan3, ekPlan2], "
      "[s: \"ToolCornerRadius\", \"ToolCutterDiameter\", \"MachStepover\", \"SurfaceBoxWidth\"], "
      "[s: \"3\", \"6\", \"2\", \"0.001\"], false);\n";
  const struct {
    const char* name;
    std::string body;
    const char* kilobytes;
    int exitCode;
    std::vector<std::string> said;
  } cases[] = {
      {"Picture", Road() + Picture("16384", "16384") + "return [e: ekPlan3];\n", "1000000", 1,
       {"error: BitmapWidth 16384 would make 268435456 pixels: more than the ",
        " this machine can hold. Nothing was computed.",
        "kernel-run: 5202 101: plan 5202 Bitmap Writer Plan failed"}},
      {"FineBoxGrid", Road() + fineGrid + Linking("", "") + "return [e: ekPlan5];\n", "800000", 0,
       {"code 700: 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::filesystem::path macro = folder.Write(std::string(c.name) + ".mco", Main(c.body));
    const testing_support::ToolRun run = testing_support::RunTool(
        "/bin/sh", folder,
        {"-c", std::string("ulimit -v ") + c.kilobytes + " && exec \"$0\" \"$@\"", KERNEL_RUN_PATH, "--summary",
         macro.string()},
        {"MILLROOK_THREADS=4"});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    for (const std::string& text : c.said)
      EXPECT_NE((run.err + run.out).find(text), std::string::npos) << text << "\n" << run.err << run.out;
    EXPECT_EQ(run.err.find("not enough memory"), std::string::npos) << run.err;
  }
}

// One job under one limit gets one answer at any thread count: the budget is the limit's share, where it was the
// share of what the limit left once the workers' stacks and heaps had taken their address space, so a picture
// drawn after a raster could hold some 19 M pixels on one thread and 1.6 M on eight. At eight threads the raster
// over the finely planned box grid still runs within the limit.
TEST(KernelRunMemory, UnderAnAddressSpaceLimitTheBudgetIsTheSameAtAnyThreadCount) {
  const std::string fineGrid =
      "entity ekPlan4 = CreatePlan(5124, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekPlan3, ekPlan2], "
      "[s: \"ToolCornerRadius\", \"ToolCutterDiameter\", \"MachStepover\", \"SurfaceBoxWidth\"], "
      "[s: \"3\", \"6\", \"2\", \"0.001\"], false);\n";
  TempFolder folder;
  const std::filesystem::path afterRaster = folder.Write(
      "picture.mco", Main(Road() + fineGrid + Linking("", "") + Picture("16384", "16384") + "return [e: ekPlan5];\n"));
  std::vector<std::string> refusals;
  for (const char* threads : {"1", "8"}) {
    SCOPED_TRACE(threads);
    const testing_support::ToolRun run = testing_support::RunTool(
        "/bin/sh", folder,
        {"-c", "ulimit -v 1000000 && exec \"$0\" \"$@\"", KERNEL_RUN_PATH, "--summary", afterRaster.string()},
        {std::string("MILLROOK_THREADS=") + threads});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.err.find("not enough memory"), std::string::npos) << run.err;
    const std::size_t from = run.err.find("error: BitmapWidth 16384");
    ASSERT_NE(from, std::string::npos) << run.err;
    refusals.push_back(run.err.substr(from, run.err.find('\n', from) - from));
  }
  EXPECT_EQ(refusals[0], refusals[1]);
}

// A catalogue tip whose corner radius is more than its radius is refused by catalogue, table, row and column,
// where the plan is made; a tip within it is taken (the neighbour that must stay).
TEST(KernelRunCatalogues, ATipOfNoShapeIsRefusedByItsRowAndColumns) {
  TempFolder folder;
  const std::filesystem::path database = folder / "shop.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(database.string().c_str(), &db), SQLITE_OK);
  const int made = sqlite3_exec(
      db,
      "CREATE TABLE ToolTip (ToolTipID INTEGER PRIMARY KEY, Description TEXT, ToolCutterDiameter REAL, "
      "ToolCornerRadius REAL);"
      "CREATE TABLE ToolHolder (ToolHolderID INTEGER PRIMARY KEY, Description TEXT, ToolHolderDefinition TEXT);"
      "CREATE TABLE Material (MaterialID INTEGER PRIMARY KEY);"
      "CREATE TABLE MachineTool (MachineToolID INTEGER PRIMARY KEY);"
      "INSERT INTO ToolTip VALUES (7, 'Worn', 5.0, 5.0);"
      "INSERT INTO ToolTip VALUES (8, 'Ball 5', 5.0, 2.5);",
      nullptr, nullptr, nullptr);
  sqlite3_close(db);
  ASSERT_EQ(made, SQLITE_OK);
  const std::filesystem::path settings =
      folder.Write("settings.ini", "[6.0\\ToolLibrary\\Catalogues]\nShop=" + database.string() + "\n");
  const auto run = [&](const char* tip) {
    const std::string passes =
        "entity ekPlan4 = CreatePlan(5124, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekPlan3, ekPlan2], "
        "[s: \"ToolLibraryCatalogue\", \"ToolLibraryToolTipID\", \"MachStepover\"], [s: \"\\\"Shop\\\"\", \"" +
        std::string(tip) + "\", \"2\"], false);\n";
    const std::filesystem::path macro =
        folder.Write(std::string("tip") + tip + ".mco", Main(Road() + passes + Linking("", "") + "return [e: ekPlan5];\n"));
    return testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--summary", macro.string()},
                                    {"MILLROOK_KERNEL_SETTINGS=" + settings.string()});
  };
  const testing_support::ToolRun refused = run("7");
  EXPECT_EQ(refused.exitCode, 1) << refused.err;
  EXPECT_NE(refused.err.find("(7,18): The tool library catalogue Shop, table ToolTip, row 7: column ToolCornerRadius "
                             "(5) is more than half of column ToolCutterDiameter (5), which no cutter has: the plan "
                             "was not made."),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(refused.err.find("ToolFlatRadius"), std::string::npos) << refused.err;
  const testing_support::ToolRun taken = run("8");
  EXPECT_EQ(taken.exitCode, 0) << taken.err;
  EXPECT_NE(taken.out.find("code 700: 1"), std::string::npos) << taken.out;
}

// A warning a plan meets over and over (once per area, once per mesh edge) is said once, with its count and
// the plan; said once, it is said as it was.
struct RepeatedCase {
  const char* name;
  const char* example;  // a model of examples/, or null for the mesh below
  std::string mesh;     // an STL text written beside the macro
  bool raster;
  std::string line;     // the one line said
};

void PrintTo(const RepeatedCase& c, std::ostream* out) { *out << c.name; }

// `fans` fans of three facets on one edge each: one edge too many apiece.
std::string Fans(int fans) {
  std::string text = "solid fans\n";
  for (int k = 0; k < fans; ++k) {
    const std::string x = std::to_string(10 * k), x1 = std::to_string(10 * k + 1), xm = std::to_string(10 * k) + ".5";
    for (const std::string third : {xm + " 1 0", xm + " -1 0", xm + " 0 1"})
      text += " facet normal 0 0 1\n  outer loop\n   vertex " + x + " 0 0\n   vertex " + x1 + " 0 0\n   vertex " + third +
              "\n  endloop\n endfacet\n";
  }
  return text + "endsolid fans\n";
}

class KernelRunRepeatedWarnings : public ::testing::TestWithParam<RepeatedCase> {};

TEST_P(KernelRunRepeatedWarnings, AreSaidOncePerPlanWithTheirCount) {
  const RepeatedCase& c = GetParam();
  TempFolder folder;
  const std::string model = c.example ? std::string(MILLROOK_SOURCE_DIR) + "/examples/" + c.example
                                      : folder.Write("mesh.stl", c.mesh).string();
  const std::filesystem::path macro = folder.Write(
      "repeated.mco", Main(Road(model) + (c.raster ? Raster("2") + Linking("", "") + "return [e: ekPlan5];\n"
                                                   : "return [e: ekPlan3];\n")));
  const testing_support::ToolRun run = testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--summary", macro.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::regex line(c.line);
  std::ptrdiff_t said = 0, matching = 0;
  const std::string key = c.line.substr(0, c.line.find_first_of("\\(["));
  std::istringstream lines(run.err);
  for (std::string text; std::getline(lines, text);) {
    said += text.find(key) != std::string::npos;
    matching += std::regex_match(text, line);
  }
  EXPECT_EQ(said, 1) << run.err;
  EXPECT_EQ(matching, 1) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Plans, KernelRunRepeatedWarnings,
    ::testing::Values(
        RepeatedCase{"EdgesOfManyFacets", nullptr, Fans(5), false,
                     "warning: Non combinatoric edge found!!! \\(5 times in plan 5153 Database Loader Plan\\)"},
        RepeatedCase{"OneEdgeOfManyFacets", nullptr, Fans(1), false, "warning: Non combinatoric edge found!!!"},
        RepeatedCase{"AreasNotSmoothed", "drilled_plate.igs", "", true,
                     "warning: Surface kink or fold encountered:  should not smooth this\\. \\([0-9]+ times in plan 5124 "
                     "Raster Passes Plan\\)"},
        RepeatedCase{"OneAreaNotSmoothed", "stepped_block.stl", "", true,
                     "warning: Surface kink or fold encountered:  should not smooth this\\.  0\\.0[0-9]+"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
