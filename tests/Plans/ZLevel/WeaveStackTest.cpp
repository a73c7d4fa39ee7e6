// The weave stack's spawn and put-back stage on hand-made regions: a weave covered everywhere but in a few
// rectangles, one pocket per rectangle. Whether the region splits, which pockets are dropped, what each entry
// carries down, the log lines and the progress weights (each pocket's free fibre length, counted here from the
// rectangles and the fibre layout) against the table.

#include <algorithm>
#include <memory>
#include <vector>

#include "tests/Plans/MachiningBaseFixture.h"
#include "Plans/ZLevel/EvaZProfilePlan.h"
#include "Plans/ZLevel/ZProfilePlan.h"
#include "Runtime/Ids.h"

namespace machining_base_test {
namespace {

class TestZProfilePlan : public EvaZProfilePlan {
public:
  using EvaZProfilePlan::EvaZProfilePlan;
  bool Execute(CPlanProgress*) override { return true; }
};

struct Rect {
  float x0, y0, x1, y1;
  bool Holds(CVector2f p, float slack) const {
    return p.x >= x0 - slack && p.x <= x1 + slack && p.y >= y0 - slack && p.y <= y1 + slack;
  }
};

// Covers every fibre of the weave except where it crosses one of the rectangles.
void CoverOutside(CWeave& weave, const std::vector<Rect>& holes) {
  for (int f = 0; f < 2; ++f) {
    CWeaveFibreSet& set = weave.families[f];
    for (int i = 0; i < set.count; ++i) {
      const float c = set[i].coordinate;
      std::vector<std::pair<float, float>> gaps;
      for (const Rect& r : holes) {
        const float lo = f == 0 ? r.x0 : r.y0, hi = f == 0 ? r.x1 : r.y1;
        if (c > lo && c < hi) gaps.emplace_back(f == 0 ? r.y0 : r.x0, f == 0 ? r.y1 : r.x1);
      }
      std::sort(gaps.begin(), gaps.end());
      float at = set.extentLo;
      for (const auto& [a, b] : gaps) {
        set[i].AddInterval(CWeaveInterval::Plain(at, a));
        at = b;
      }
      set[i].AddInterval(CWeaveInterval::Plain(at, set.extentHi));
    }
  }
}

// The free fibre length inside the rectangle: every fibre crossing it is open over its full width.
float FreeLength(const CWeave& weave, const Rect& r) {
  float total = 0.0f;
  for (int f = 0; f < 2; ++f) {
    const CWeaveFibreSet& set = weave.families[f];
    for (int i = 0; i < set.count; ++i) {
      const float c = set.GetFibreCoordinate(i);
      const float lo = f == 0 ? r.x0 : r.y0, hi = f == 0 ? r.x1 : r.y1;
      if (c > lo && c < hi) total += f == 0 ? r.y1 - r.y0 : r.x1 - r.x0;
    }
  }
  return total;
}

// Records, with every line, how many entries the stack held when it was written.
class StackWatch : public CLogLineReceiver {
public:
  StackWatch(CLogLineCollector& forward, const WeaveStack& stack) : forward_(forward), stack_(stack) {}
  void ReceiveLogLine(int severity, CString line) override {
    sizes.emplace_back(line, stack_.size());
    forward_.ReceiveLogLine(severity, line);
  }
  std::vector<std::pair<CString, std::size_t>> sizes;

private:
  CLogLineCollector& forward_;
  const WeaveStack& stack_;
};

class WeaveStackTest : public MachiningBaseTest {
protected:
  WeaveStackTest() { RegisterZProfilePlanEntities(); }

  std::unique_ptr<TestZProfilePlan> Evaluator(bool adaptive, bool stockShaft = true) {
    const CEntityKey plan = MachiningPlan(5173);
    Set(plan, ParameterId::AdaptiveStepdown, adaptive ? u"true" : u"false");
    Set(plan, ParameterId::CheckAreaClearanceStockShaft, stockShaft ? u"true" : u"false");
    auto eva = std::make_unique<TestZProfilePlan>(&db, plan, nullptr);
    watch = std::make_unique<StackWatch>(log, eva->stack.levels);
    auto sink = std::make_unique<CLogSink>();
    sink->AttachReceiver(watch.get());
    db.SetLogSink(std::move(sink));
    return eva;
  }

  // One entry over [0, 60] x [0, 20] with a pocket in each rectangle, at height 5, as the current entry; each
  // pocket's chase result is one profile whose type names its rectangle.
  WeaveStackEntry& PushEntry(TestZProfilePlan& eva, const std::vector<Rect>& holes) {
    CWeave weave;
    weave.ConstructOverRect(CBox3f(CVector3f(0, 0, 0), CVector3f(60, 20, 0)), 0.0f, 1.0f);
    CoverOutside(weave, holes);
    WeaveStackEntry& entry = eva.stack.levels.emplace_back(weave, 0.0);
    entry.z = entry.zCopy = 5.0;
    entry.firstLevel = false;
    entry.weight = 0.5f;
    CProgressScope silent = CProgressScope::ConstructSilent();
    entry.BuildLoopGroups(nullptr, nullptr, false, silent);
    EXPECT_EQ(entry.groups.size(), holes.size());
    // Which rectangle each pocket is: where its first loop starts.
    rectOfPocket.clear();
    for (std::size_t g = 0; g < entry.groups.size(); ++g) {
      const CVector2f p = CWeaveNode::Point(entry.nodes[static_cast<std::size_t>(entry.groups[g][0].second)], entry);
      int found = -1;
      for (std::size_t k = 0; k < holes.size(); ++k)
        if (holes[k].Holds(p, 1.0f)) found = static_cast<int>(k);
      rectOfPocket.push_back(found);
      entry.pocketResults[g].emplace_back();
      entry.pocketResults[g].back().entityType = found;
    }
    freeLengths.clear();
    for (const Rect& r : holes) freeLengths.push_back(FreeLength(weave, r));
    eva.stack.currentLevel = std::prev(eva.stack.levels.end());
    return entry;
  }

  bool LoggedText(const CString& text) const {
    for (const auto& line : log.Lines())
      if (line.text.Find(text) >= 0) return true;
    return false;
  }

  std::unique_ptr<StackWatch> watch;
  std::vector<int> rectOfPocket;
  std::vector<float> freeLengths;
};

const std::vector<Rect> kOne = {{10, 5, 20, 15}};
const std::vector<Rect> kThree = {{4, 4, 14, 16}, {24, 6, 32, 12}, {42, 3, 56, 17}};

TEST_F(WeaveStackTest, SpawnOrPutBackByTable) {
  struct Case {
    const char* name;
    const std::vector<Rect>* holes;
    bool adaptive, lastLevel;
    std::vector<int> killed, failed;  // pocket indices
    bool spawns;
    std::size_t entriesLeft;
    bool removingLine;
    std::size_t stockBoxes;  // one per profile list handed down, also for a region finished at this level
  };
  const Case cases[] = {
      {"one pocket, adaptive", &kOne, true, false, {}, {}, false, 1, false, 1},
      {"one pocket killed", &kOne, false, false, {0}, {}, false, 0, true, 0},
      {"one pocket killed at the last level", &kOne, false, true, {0}, {}, false, 0, false, 0},
      {"one pocket at the last level", &kOne, true, true, {}, {}, false, 0, false, 1},
      {"three pockets, not adaptive", &kThree, false, false, {}, {}, false, 1, false, 1},
      {"three pockets, not adaptive, one killed", &kThree, false, false, {1}, {}, false, 1, false, 1},
      {"three pockets, not adaptive, all killed", &kThree, false, false, {0, 1, 2}, {}, false, 0, true, 0},
      {"three pockets, adaptive", &kThree, true, false, {}, {}, true, 3, false, 3},
      {"three pockets, adaptive, last level", &kThree, true, true, {}, {}, false, 0, false, 1},
      {"three pockets, adaptive, pocket 2 killed", &kThree, true, false, {2}, {}, true, 2, false, 2},
      {"three pockets, adaptive, pocket 0 killed", &kThree, true, false, {0}, {}, true, 2, false, 2},
      {"three pockets, a chase failed", &kThree, false, false, {}, {2}, true, 3, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    auto eva = Evaluator(c.adaptive);
    WeaveStackEntry& entry = PushEntry(*eva, *c.holes);
    entry.lastStep = c.lastLevel;
    for (int k : c.killed) {
      entry.pocketEmpty[static_cast<std::size_t>(k)] = true;
      entry.pocketResults[static_cast<std::size_t>(k)].clear();
    }
    for (int k : c.failed) {
      entry.pocketFailed[static_cast<std::size_t>(k)] = true;
      entry.anyPocketFailed = true;
    }
    const std::size_t n = c.holes->size();
    const std::vector<int> rects = rectOfPocket;
    CProgressScope silent = CProgressScope::ConstructSilent();
    eva->SpawnPutBackWeaveStack(silent);

    EXPECT_EQ(eva->CurrentEntry(), nullptr);
    ASSERT_EQ(eva->stack.levels.size(), c.entriesLeft);
    EXPECT_EQ(LoggedText(u"Spawning weave into 3 parts"), c.spawns);
    EXPECT_EQ(LoggedText(u"Removing over offset pocket"), c.removingLine);
    for (std::size_t i = 1; i < n; ++i)
      EXPECT_EQ(LoggedText(CString(u"part ") + IntToString(static_cast<int>(i)) + CString(u" killed")),
                c.spawns && std::count(c.killed.begin(), c.killed.end(), static_cast<int>(i)) > 0);

    // What each remaining entry carries down: its pockets' profiles, none for a failed pocket of its own.
    std::size_t carried = 0;
    for (const WeaveStackEntry& left : eva->stack.levels) {
      EXPECT_TRUE(left.groups.empty());
      EXPECT_TRUE(left.pocketResults.empty());
      EXPECT_EQ(left.z, 5.0);
      carried += left.results.empty() ? 0 : 1;
      for (const ZPocketResult& r : left.results) {
        const auto pocket = std::find(rects.begin(), rects.end(), r.entityType) - rects.begin();
        EXPECT_EQ(std::count(c.killed.begin(), c.killed.end(), static_cast<int>(pocket)), 0);
        EXPECT_EQ(std::count(c.failed.begin(), c.failed.end(), static_cast<int>(pocket)), 0);
      }
    }
    EXPECT_EQ(eva->stack.levelSets.size(), c.stockBoxes);
    EXPECT_LE(carried, c.stockBoxes);
    if (!c.spawns && c.entriesLeft == 1) {
      const WeaveStackEntry& left = eva->stack.levels.front();
      EXPECT_EQ(left.results.size(), n - c.killed.size());
      float open = 0.0f;
      for (std::size_t i = 0; i < n; ++i)
        if (std::count(c.killed.begin(), c.killed.end(), static_cast<int>(i)) == 0)
          open += freeLengths[static_cast<std::size_t>(rects[i])];
      EXPECT_NEAR(left.gapMeasure, open, 1e-3f);
      EXPECT_EQ(left.weight, 0.5f);
    }
    if (c.spawns) {
      // Each entry's weight is its share of the free length of the pockets kept.
      float total = 0.0f;
      for (std::size_t i = 0; i < n; ++i)
        if (std::count(c.killed.begin(), c.killed.end(), static_cast<int>(i)) == 0)
          total += freeLengths[static_cast<std::size_t>(rects[i])];
      float weights = 0.0f;
      for (const WeaveStackEntry& left : eva->stack.levels) {
        EXPECT_FALSE(left.firstLevel);
        const auto match = std::find_if(freeLengths.begin(), freeLengths.end(),
                                        [&](float f) { return std::abs(f - left.gapMeasure) < 1e-3f; });
        ASSERT_NE(match, freeLengths.end()) << left.gapMeasure;
        EXPECT_NEAR(left.weight, 0.5f * *match / total, 1e-6f);
        weights += left.weight;
      }
      EXPECT_NEAR(weights, 0.5f, 1e-6f);
    }
  }
}

// A killed pocket 0 takes its entry out before the line reports it; the spawned entries stay at the front.
TEST_F(WeaveStackTest, KilledFirstPocketIsReportedAfterItsEntryIsGone) {
  auto eva = Evaluator(true);
  WeaveStackEntry& older = eva->stack.levels.emplace_back();
  older.z = 9.0;
  WeaveStackEntry& entry = PushEntry(*eva, kThree);
  entry.pocketEmpty[0] = true;
  CProgressScope silent = CProgressScope::ConstructSilent();
  eva->SpawnPutBackWeaveStack(silent);
  std::optional<std::size_t> sizeAtLine;
  for (const auto& [line, size] : watch->sizes)
    if (line.Find(CString(u"part 0 killed")) >= 0) sizeAtLine = size;
  ASSERT_TRUE(sizeAtLine);
  EXPECT_EQ(*sizeAtLine, 3u);  // the two spawned entries and the older one
  ASSERT_EQ(eva->stack.levels.size(), 3u);
  EXPECT_EQ(eva->stack.levels.back().z, 9.0);
  EXPECT_EQ(eva->stack.levels.front().z, 5.0);
}

// Spawned pockets of no free length (an entry already finished elsewhere) all take weight 0.
TEST_F(WeaveStackTest, PocketsOfNoFreeLengthTakeNoWeight) {
  auto eva = Evaluator(true);
  WeaveStackEntry& entry = PushEntry(*eva, kThree);
  // Cover the whole weave after the pockets were found: no gap is left to count.
  for (CWeaveFibreSet& set : entry.families)
    for (int i = 0; i < set.count; ++i) set[i].AddInterval(CWeaveInterval::Plain(set.extentLo, set.extentHi));
  CProgressScope silent = CProgressScope::ConstructSilent();
  eva->SpawnPutBackWeaveStack(silent);
  ASSERT_EQ(eva->stack.levels.size(), 3u);
  for (const WeaveStackEntry& left : eva->stack.levels) EXPECT_EQ(left.weight, 0.0f);
}

}  // namespace
}  // namespace machining_base_test
