// The guide's drilling macros as a user edits them, run through kernel-run and judged by LinuxCNC's rs274 on
// the drilled plate (holes along y 20: through 8 mm at x 8, blind 6 mm 12 deep with a drill point at x 23, a
// counterbore at x 38, a 10 mm bore at x 53): a drilling-data list that is not whole records, a record with no
// direction or one opening away from the tool, a drilling data plan where the plan of plans or its collection
// belongs and a cycle type no post writes are each refused or left out with a line naming them; no hole is drilled past a floor it
// is known to have unless asked; and the drill is checked against the part, so the guide's drill cuts no wall.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/LinuxCncInterpreter.h"
#include "support/TempFolder.h"
#include "support/ToolRun.h"

namespace {

namespace fs = std::filesystem;
const fs::path kSource = MILLROOK_SOURCE_DIR;

using Edits = std::vector<std::pair<std::string, std::string>>;

struct Drilled {
  testing_support::ToolRun run;
  bool posted = false;  // the program was written and rs274 ran it
  // The deepest feed of each hole the program drills, by the hole's x.
  std::map<double, double> bottoms;
};

// The guide's macro `name` with the model and the program in `folder`, each edit made once, run by kernel-run.
Drilled RunGuideMacro(const TempFolder& folder, const std::string& name, const Edits& edits) {
  std::string macro = ReadFileBytes(kSource / "examples" / "guide" / name);
  const auto replace = [&macro](const std::string& from, const std::string& to) {
    const std::size_t at = macro.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) macro.replace(at, from.size(), to);
  };
  replace("examples/drilled_plate.igs", (kSource / "examples" / "drilled_plate.igs").string());
  const fs::path program = folder / "holes.ngc";
  replace(name == "drilling.mco" ? "build/guide-holes.ngc" : "build/guide-detected.ngc", program.string());
  for (const auto& [from, to] : edits) replace(from, to);
  Drilled drilled;
  drilled.run = testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--verbose", "--summary", folder.Write(name, macro)},
                                         {"MILLROOK_KERNEL_SETTINGS=" MILLROOK_KERNEL_SETTINGS_FILE});
  if (!fs::exists(program)) return drilled;
  const linuxcnc::Interpretation nc = linuxcnc::Interpret(folder, program);
  if (nc.exitCode != 0) return drilled;
  drilled.posted = true;
  for (const CVector3d& p : nc.feedEnds) {
    EXPECT_NEAR(p.y, 20, 1e-6) << p.x;
    const double x = std::round(p.x);
    drilled.bottoms[x] = drilled.bottoms.contains(x) ? std::min(drilled.bottoms[x], p.z) : p.z;
  }
  return drilled;
}

bool HasRs274() {
  return fs::exists(fs::path(std::getenv("HOME") ? std::getenv("HOME") : "/root") /
                    ".cache/millrook/linuxcnc/usr/bin/rs274");
}

std::vector<double> Xs(const std::map<double, double>& bottoms) {
  std::vector<double> xs;
  for (const auto& [x, z] : bottoms) xs.push_back(x);
  return xs;
}

const std::string kFirstRecord = "8.0, 20.0, 20.0, 0.0, 0.0, 1.0, 20.0,  8.0,  8.0,";
const std::string kCycleValues = "[s: \"0\", \"3\", \"1\", \"5\"]";

TEST(GuideDrilling, RecordsAndInputsThatCannotBeDrilledAreRefusedOrLeftOutByName) {
  struct Case {
    const char* name;
    Edits edits;
    int exitCode;
    const char* said;                // on standard error
    std::vector<double> drilled;     // the holes' x, when the run succeeds
  };
  const Case cases[] = {
      {"a record one number short",
       {{kFirstRecord, "8.0, 20.0, 20.0, 0.0, 0.0, 1.0, 20.0,  8.0,"}},
       1,
       "drilling.mco(14,1): AddNewFormatDrillingDataToPlan: 35 values do not make whole records of 9 (the top "
       "point x, y, z, the direction x, y, z",
       {}},
      {"a record with no direction",
       {{"23.0, 20.0, 20.0, 0.0, 0.0, 1.0", "23.0, 20.0, 20.0, 0.0, 0.0, 0.0"}},
       1,
       "AddNewFormatDrillingDataToPlan: record 2, at (23, 20, 20), has the direction (0, 0, 0)",
       {}},
      {"a hole opening downwards",
       {{kFirstRecord, "8.0, 20.0, 20.0, 0.0, 0.0, -1.0, 20.0,  8.0,  8.0,"}},
       0,
       "warning: Hole CP1-1 (8,  20,  20) is not drilled: it opens away from the tool.",
       {23, 38, 53}},
      {"a tilted hole",
       {{kFirstRecord, "8.0, 20.0, 20.0, 0.0, 0.6, 0.8, 20.0,  8.0,  8.0,"}},
       0,
       "warning: Hole CP1-1 (8,  20,  20) is not drilled: its direction is 36.869898 degrees off the tool axis.",
       {23, 38, 53}},
      {"a plan given to the plan of plans where its collection belongs",
       {{"[e: CreateCollection([e: ekHoles])]", "[e: ekHoles]"}},
       1,
       "drilling.mco(18,20): Plan 5175 Plan of Plans Plan: the input CollectionOfPlansIn takes a collection of plans, "
       "as CreateCollection([e: ...]) makes, not the one entity 5221 \"Drilling Data Plan\" given.",
       {}},
      {"the drilling data plan given to the cycle directly",
       {{"[e: ekDrilled, ekBox, ekSurfaces]", "[e: ekHoles, ekBox, ekSurfaces]"}},
       1,
       "error: Drilling Cycle plan: its DrillingPlansIn is \"Drilling Data Plan\" (plan type 5221); it must be a "
       "Plan of Plans (5175) whose CollectionOfPlansIn holds the Drilling Data (5221) and Detect Holes (5226)",
       {}},
      {"a cycle type no cycle is defined for",
       {{kCycleValues, "[s: \"8\", \"3\", \"1\", \"5\"]"}},
       1,
       "the value 8 of parameter DrillingCycleType is refused; the parameter allows 0 to 7.",
       {}},
      {"a cycle type computed to one no cycle is defined for",
       {{kCycleValues, "[s: \"4 + 5\", \"3\", \"1\", \"5\"]"}},
       1,
       "the value 4 + 5 of parameter DrillingCycleType is refused; the parameter allows 0 to 7.",
       {}},
      {"a gouge check no check is defined for",
       {{"\"FluteDiameter\"]", "\"FluteDiameter\", \"DrillingGougeProtection\"]"},
        {kCycleValues, "[s: \"0\", \"3\", \"1\", \"5\", \"3\"]"}},
       1,
       "the value 3 of parameter DrillingGougeProtection is refused; the parameter allows 0 to 2.",
       {}},
      {"the guide's records as they are", {}, 0, "", {8, 23, 38, 53}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const Drilled drilled = RunGuideMacro(folder, "drilling.mco", c.edits);
    EXPECT_EQ(drilled.run.exitCode, c.exitCode) << drilled.run.err;
    EXPECT_NE(drilled.run.err.find(c.said), std::string::npos) << drilled.run.err;
    // A refused run stops before any program is written.
    if (c.exitCode != 0) EXPECT_FALSE(fs::exists(folder / "holes.ngc"));
    if (c.exitCode != 0 || !HasRs274()) continue;
    ASSERT_TRUE(drilled.posted) << drilled.run.err;
    EXPECT_EQ(Xs(drilled.bottoms), c.drilled);
  }
}

// DrillingDepth 20 through the 20 mm plate: the through holes go to its bottom, the blind hole stops at its
// floor (the record's 12 mm, the detected 13.803 to its drill point) with a warning naming it and the depth
// used, unless DrillingPastFloors asks for the whole depth.
TEST(GuideDrilling, AKnownFloorIsNotDrilledThroughUnlessAsked) {
  const std::string deep = "[s: \"0\", \"20\", \"1\", \"5\"]";
  const std::string names =
      "[s: \"DrillingCycleType\", \"DrillingDepth\", \"DrillingSetUpClearance\", \"FluteDiameter\"]";
  struct Case {
    const char* name;
    const char* macro;
    bool past;
    double blindBottom;
    const char* said;
  };
  const Case cases[] = {
      {"a record's depth", "drilling.mco", false, 8,
       "warning: Hole CP1-2 (23,  20,  20) is drilled 12 deep, to its floor, not the 20 of DrillingDepth"},
      {"a record's depth, drilled past as asked", "drilling.mco", true, 0,
       "warning: Hole CP1-2 (23,  20,  20) is drilled 20 deep, 8 past its floor, as DrillingPastFloors asks."},
      {"a detected blind hole", "detected-holes.mco", false, 20 - 13.803,
       "(23.000,  20.000,  20.000), (0.000,  0.000,  1.000), dep = 13.803 is drilled 13.803 deep, to its floor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    Edits edits{{kCycleValues, c.past ? "[s: \"0\", \"20\", \"1\", \"5\", \"true\"]" : deep}};
    if (c.past)
      edits.push_back({names, "[s: \"DrillingCycleType\", \"DrillingDepth\", \"DrillingSetUpClearance\", "
                              "\"FluteDiameter\", \"DrillingPastFloors\"]"});
    const Drilled drilled = RunGuideMacro(folder, c.macro, edits);
    ASSERT_EQ(drilled.run.exitCode, 0) << drilled.run.err;
    EXPECT_NE(drilled.run.err.find(c.said), std::string::npos) << drilled.run.err;
    if (!HasRs274()) continue;
    ASSERT_TRUE(drilled.posted) << drilled.run.err;
    ASSERT_EQ(Xs(drilled.bottoms), (std::vector<double>{8, 23, 38, 53}));
    for (const auto& [x, z] : drilled.bottoms) EXPECT_NEAR(z, x == 23 ? c.blindBottom : 0.0, 1e-3) << "x " << x;
  }
}

// The cycle checks the drill itself unless told otherwise: the default 10 mm drill cannot enter the 8 mm hole
// nor the 6 mm one, each left out with a line naming it; asked to check nothing, it drills all four.
TEST(GuideDrilling, TheDrillIsCheckedAgainstThePartByDefault) {
  struct Case {
    const char* name;
    std::string values;
    std::vector<double> drilled;
    std::vector<const char*> leftOut;
  };
  const Case cases[] = {
      {"the guide's 5 mm drill", kCycleValues, {8, 23, 38, 53}, {}},
      {"a 10 mm drill", "[s: \"0\", \"3\", \"1\", \"10\"]", {38, 53},
       {"warning: Hole CP1-1 (8,  20,  20) is not drilled: the drill would cut the part at (",
        "warning: Hole CP1-2 (23,  20,  20) is not drilled: the drill would cut the part at ("}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const Drilled drilled = RunGuideMacro(folder, "drilling.mco", {{kCycleValues, c.values}});
    ASSERT_EQ(drilled.run.exitCode, 0) << drilled.run.err;
    for (const char* line : c.leftOut) EXPECT_NE(drilled.run.err.find(line), std::string::npos) << drilled.run.err;
    if (c.leftOut.empty()) EXPECT_EQ(drilled.run.err.find("is not drilled"), std::string::npos) << drilled.run.err;
    if (!HasRs274()) continue;
    ASSERT_TRUE(drilled.posted) << drilled.run.err;
    EXPECT_EQ(Xs(drilled.bottoms), c.drilled);
  }
  // The check turned off drills every hole with the wide drill.
  TempFolder folder;
  const Drilled unchecked = RunGuideMacro(
      folder, "drilling.mco",
      {{"\"FluteDiameter\"]", "\"FluteDiameter\", \"DrillingGougeProtection\"]"},
       {kCycleValues, "[s: \"0\", \"3\", \"1\", \"10\", \"0\"]"}});
  ASSERT_EQ(unchecked.run.exitCode, 0) << unchecked.run.err;
  if (HasRs274()) EXPECT_EQ(Xs(unchecked.bottoms), (std::vector<double>{8, 23, 38, 53}));
}

}  // namespace
