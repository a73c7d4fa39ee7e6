// kernel-run on macros a new user gets wrong: each failure prints its own message with its place (the macro
// file and line, with the column for a call a system function refuses, or the plan's number and name), and the run ends with a non-zero status; a name the plan does
// not have is ignored with a warning that says where.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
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
                    {"@FILE@(7,18): Plan 5124 Raster Passes Plan: the value -2 of parameter MachStepover is refused"}},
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
                    Main(Road() + "entity ekPlan4 = CreatePlan(5161, [s: \"Entities\"], [e: ekPlan3], "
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

}  // namespace guide_post

}  // namespace
