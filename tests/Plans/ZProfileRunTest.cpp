// The z-level plans' runs through their Execute, created by the evaluator table: a run stopped from its
// progress leaves the fragment adjacency unmarked, so no dependent plan takes half a run's passes.

#include <algorithm>
#include <vector>

#include "Plans/PlanEvaluatorTable.h"
#include "Plans/PlanProgress.h"
#include "Runtime/Exceptions.h"
#include "Runtime/ProgressStatus.h"
#include "Runtime/TimerCategory.h"
#include "ZProfileFixture.h"

namespace machining_base_test {
namespace {

// Records every percent shown; asks the run to stop at the check numbered `stopAt` (never when negative).
class RecordingStatus : public CProgressStatus {
public:
  explicit RecordingStatus(int stopAt = -1) : stopAt_(stopAt) {}
  bool IsStopRequested() override { return stopAt_ >= 0 && checks_++ >= stopAt_; }
  void SetPercent(int percent, bool) noexcept override { seen.push_back(percent); }
  std::vector<int> seen;

private:
  int stopAt_;
  int checks_ = 0;
};

class ZProfileRunTest : public ZProfileTest {
protected:
  // Runs the plan's own evaluator (from the evaluator table) with the status.
  bool Run(const CEntityKey& plan, RecordingStatus& status, CEntityKey& adjacency, EntityList& passes) {
    const std::unique_ptr<EvaPlan> eva = CreatePlanEvaluator(&db, plan, nullptr);
    auto* zprofile = dynamic_cast<EvaZProfilePlan*>(eva.get());
    EXPECT_NE(zprofile, nullptr);
    adjacency = zprofile->fragAdjacencyKey;
    CTimerCategory category(CTimerCategory::kPrimaryNameId);
    CPlanProgress progress(&status, category);
    const bool result = eva->Execute(&progress);
    passes = zprofile->outputPasses;
    return result;
  }
};

TEST_F(ZProfileRunTest, StoppedRunLeavesTheAdjacencyUnmarked) {
  for (const std::int32_t type : {5174, 5173, 5216})
  for (int stopAt : {0, 2}) {
    SCOPED_TRACE(testing::Message() << type << " stopped at check " << stopAt);
    const CEntityKey plan = ZPlan(type);
    if (type == 5216) Set(plan, ids::EnableTrimToBoundaries, u"false");
    RecordingStatus status(stopAt);
    CEntityKey adjacency;
    EntityList passes;
    EXPECT_THROW(Run(plan, status, adjacency, passes), CPlanTerminationException);
    ASSERT_FALSE(adjacency.IsNull());
    EXPECT_FALSE(db.IsEntityChanged(adjacency));
  }
}

}  // namespace
}  // namespace machining_base_test
