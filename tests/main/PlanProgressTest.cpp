#include "compute/PlanProgress.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// The kernel's reports, each plan from 0 to 100 in turn and each run afresh, become one climb of the bar over
// the whole plan: set-up plans take the first tenth, the passes up to 80 %, the linking the rest, and a later
// run goes on where the run before it ended.
TEST(PlanProgress, ReportsBecomeOneRunOverThePlan) {
  using Report = std::pair<int, int>;  // plan type, percent; {-1, 0} starts the next run
  const struct {
    int runs;
    std::vector<Report> reports;
    std::vector<int> shown;
  } cases[] = {
      {1, {{5153, 100}, {5155, 100}, {5156, 50}, {5157, 100}}, {2, 5, 6, 10}},
      {1, {{5124, 0}, {5124, 50}, {5124, 100}, {5126, 0}, {5126, 100}}, {10, 45, 80, 80, 100}},
      // A report below the one before (a plan starting at 0 again) never takes the bar back.
      {1, {{5124, 90}, {5156, 100}, {5124, 20}}, {73, 73, 73}},
      {2, {{5124, 100}, {5126, 100}, {-1, 0}, {5124, 0}, {5126, 50}}, {40, 50, 50, 55, 95}},
      // A run beyond the runs given stays the last one.
      {4, {{5124, 50}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {5126, 100}}, {11, 11, 11, 11, 11, 95}},
      // Percents outside 0 .. 100 are held to it.
      {1, {{5124, 250}, {5126, -5}}, {80, 80}},
  };
  for (const auto& c : cases) {
    TPlanProgress progress;
    progress.Start(c.runs);
    EXPECT_EQ(progress.Shown(), 0);
    std::vector<int> shown;
    for (const auto& [type, percent] : c.reports) {
      if (type < 0) {
        progress.NextRun();
        shown.push_back(progress.Shown());
      } else {
        shown.push_back(progress.Percent(type, percent));
      }
    }
    EXPECT_EQ(shown, c.shown) << c.runs << " runs";
  }
}
