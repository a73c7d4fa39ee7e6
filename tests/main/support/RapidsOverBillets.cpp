/*
 * Writes a project for one cutter and billet, runs it as a batch job, has rs274 interpret the
 * resulting program and passes the path to JudgeRapids. BilletTable makes the cases and
 * ExpectNoRapidIntoStock takes one through the whole chain. Its fatal assertions stop it before a
 * later step would work on the output of a failed one. The project is a copy in the test's own
 * folder, so the bundled example stays as it is.
 */
#include "support/RapidsOverBillets.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>

#include "base/IniFile.h"
#include "compute/StrategyTable.h"
#include "model/ToolOffsets.h"
#include "support/BatchRuns.h"
#include "support/RapidsAgainstStock.h"
#include "support/Rs274.h"
#include "support/TestFolders.h"

namespace {

// The project's plunge rate (PLUNGERATE, none given), below its plan's feed of 1200.
constexpr double kPlungeRate = 100;

// The bundled project's billet, 5 mm wider than the model all round; a smaller one with the model at 40 %;
// two far larger ones, beside which a small tool is very small.
const BilletSetUp kBillets[] = {{"50", {50, 50, 55}, 40},
                                {"110x70", {110, 70, 55}, 100},
                                {"800", {800, 800, 55}, 100},
                                {"2000", {2000, 2000, 55}, 100}};
const double kDiameters[] = {0.2, 0.5, 0.6, 2, 6, 20};

QString SaveProject(const QString& folder, const BilletCase& c) {
  QDir().mkpath(folder);
  QFile::copy(MILLROOK_EXAMPLES "/stepped_block.stl", folder + "/stepped_block.stl");
  const QString project = folder + "/stepped_block.MK3";
  QFile::copy(MILLROOK_EXAMPLES "/stepped_block.MK3", project);
  // QFile::copy carries the permissions over, so a read-only example would leave a project that
  // cannot be written to.
  QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
  IniFile ini(project);
  ini.WriteInteger("MODEL", "SCALE", c.billet.scale);
  const char* billet[3] = {"BILLETX", "BILLETY", "BILLETZ"};
  for (int k = 0; k < 3; ++k) ini.WriteFloat("BILLET", billet[k], c.billet.size[k]);
  TToolOffsets tools;
  tools.SetCount(1);
  tools.GetItemData(1).SetToolType(TCutterTypes::ctBallNose);
  tools.GetItemData(1).SetDiameter(c.diameter);
  tools.WriteTo(ini, QStringLiteral("PROJECT_TOOLS"));
  ini.WriteInteger("MachiningList", "Type_1", static_cast<int>(c.strategy));
  ini.WriteString("Params_1", "Description", StrategyOf(c.strategy).DisplayName());
  // A fatal assertion can't stand here, as those need a function returning void.
  EXPECT_TRUE(ini.UpdateFile());
  return project;
}

// The moves up to `k`, as a fault's context.
std::string Around(const std::vector<Motion>& path, std::size_t k) {
  std::string text;
  // Begins three moves back without letting the unsigned index run below 0: k = 5 lists moves 2 to
  // 5, k = 1 lists 0 and 1. The size check covers an empty path.
  for (std::size_t n = k >= 3 ? k - 3 : 0; n <= k && n < path.size(); ++n) {
    const Motion& m = path[n];
    text += "\n  " + std::to_string(n) + (m.kind == Motion::Traverse ? " traverse to " : " feed to ") +
            std::to_string(m.end[0]) + ", " + std::to_string(m.end[1]) + ", " + std::to_string(m.end[2]) +
            (m.kind == Motion::Traverse ? std::string() : " at F" + std::to_string(m.feedRate));
  }
  return text;
}

}  // namespace

void ExpectNoRapidIntoStock(const BilletCase& c) {
  const auto controller = Controller::Find();
  if (!controller) GTEST_SKIP() << "LinuxCNC's rs274 is not available: scripts/setup.sh unpacks it into "
                                << Rs274Place().toStdString();
  TestHome home;
  const QString folder = home.Path(QStringLiteral("job"));
  const BatchResult run = RunBatch(SaveProject(folder, c));
  ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
  const Interpretation interpreted = controller->Run(folder + "/stepped_block.fnc", folder, 60);
  ASSERT_EQ(interpreted.exitCode, 0) << interpreted.errors.toStdString();
  // Without cuts the box keeps its start values, max far below min, so a program that cuts nothing
  // stops here.
  ASSERT_GT(interpreted.cuts.max[0], interpreted.cuts.min[0]);
  // The half diameter and `true` for a ball must match the tool SaveProject writes.
  const RapidsAgainstStock judged = JudgeRapids(interpreted.path, c.billet.size, c.diameter / 2, true, kPlungeRate);
  // A path with no traverses would leave the depth at 0 and pass the next check without testing
  // anything; the check on entries below does the same for the plunge rate.
  EXPECT_GT(judged.traverses, 0);
  EXPECT_LT(judged.depth, 0.05) << "mm into the stock at (" << judged.at[0] << ", " << judged.at[1] << ", "
                                << judged.at[2] << "), move " << judged.motion << " of the program"
                                << Around(interpreted.path, judged.motion);
  EXPECT_GT(judged.entries, 0);
  EXPECT_EQ(judged.entriesAtOtherRate, 0) << "of " << judged.entries << ", the first move " << judged.firstWrongEntry
                                          << ", " << judged.firstWrongEntryDepth << " mm into the stock"
                                          << Around(interpreted.path, judged.firstWrongEntry);
}

std::vector<BilletCase> BilletTable(TMachiningType strategy, const char* name, double smallest, double largest) {
  std::vector<BilletCase> cases;
  for (const double d : kDiameters) {
    // Both limits are kept: 0.5 to 2 leaves 0.5, 0.6 and 2, which makes 12 cases with the four
    // billets.
    if (d < smallest || d > largest) continue;
    for (const BilletSetUp& b : kBillets) {
      // Whole tenths keep the decimal point out of the name, since gtest takes only letters,
      // digits and underscores in test names: 0.5 becomes Ball5tenths and 20 becomes
      // Ball200tenths. Two diameters equal in whole tenths would share a name.
      std::string tool = std::to_string(static_cast<int>(d * 10));
      cases.push_back({std::string(name) + "_Ball" + tool + "tenths_Billet" + b.name, strategy, d, b});
    }
  }
  return cases;
}

