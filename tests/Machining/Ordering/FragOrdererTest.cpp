// The frag orderer: simple and chosen orders, ties, the call limit, progress, link entries with heights and
// markers, Z levels, and the indexed searches against the plain scans on random clusters.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "Evaluator/ExpectFailure.h"
#include "Machining/FragOrderTestSupport.h"
#include "Runtime/ProgressStatus.h"
#include "Runtime/TimerCategory.h"

using namespace frag_order_testing;

namespace {

class FragOrderer_ : public FragOrderTest {};

TEST_F(FragOrderer_, AnEmptyClusterEndsAtOnceWithAClosingEntryOutsideSimpleOrder) {
  for (const bool simple : {false, true}) {
    Options().linkSimpleOrder = simple;
    const OrderResult r = Order(false);
    EXPECT_TRUE(r.output.empty());
    if (simple) {
      EXPECT_TRUE(r.entries.empty());
    } else {
      ASSERT_EQ(r.entries.size(), 1u);
      EXPECT_EQ(r.entries[0].Kind, FragLinkKind::Retract);
    }
  }
}

TEST_F(FragOrderer_, SimpleOrderFollowsTheGivenOrderEitherWayAndSkipsDuplicates) {
  const CEntityKey a = AddPass({Line(0, 10, 0)}, 0)[0];
  const CEntityKey b = AddPass({Line(0, 10, 1)}, 1)[0];
  const CEntityKey c = AddPass({Line(0, 10, 2)}, 2)[0];
  cluster = EntityList(false, {b, a, c, a});
  Options().linkSimpleOrder = true;
  struct Case {
    bool north;
    std::vector<CEntityKey> expected;
  };
  for (const Case& k : {Case{true, {b, a, c}}, Case{false, {a, c, b}}}) {
    Options().linkHeadNorthwards = k.north;
    const OrderResult r = Order(false);
    EXPECT_EQ(r.output, k.expected);
    EXPECT_EQ(r.entries.size(), 3u);
  }
}

// Passes 0..3 paired in order: a pass waits for the pass on the side the heading comes from.
TEST_F(FragOrderer_, RasterPassesFollowTheTreeFromTheFreeEnd) {
  std::vector<CEntityKey> passes;
  for (int k = 0; k < 4; ++k) passes.push_back(AddPass({Line(0, 10, k)}, k)[0]);
  for (int k = 1; k < 4; ++k) Pair(k - 1, k);
  for (const bool north : {true, false}) {
    Options().linkHeadNorthwards = north;
    for (const bool plain : {true, false}) {
      const OrderResult r = Order(plain);
      std::vector<CEntityKey> expected = passes;
      if (north) std::reverse(expected.begin(), expected.end());
      EXPECT_EQ(r.output, expected) << "north " << north << " plain " << plain;
      ASSERT_EQ(r.entries.size(), 5u);
      for (const FragLinkEntry& e : r.entries) EXPECT_EQ(e.Kind, FragLinkKind::Retract);
    }
  }
}

TEST_F(FragOrderer_, EqualApproachDistancesGoToTheSmallerKey) {
  // Starts at (-5, 0) and (5, 0), the tool at the origin: created in both orders.
  for (const bool leftFirst : {true, false}) {
    cluster = EntityList(false);
    const CEntityKey first = AddPass({leftFirst ? Line(-5, -9, 0) : Line(5, 9, 0)}, 0)[0];
    AddPass({leftFirst ? Line(5, 9, 0) : Line(-5, -9, 0)}, 1);
    tree = EvaluatorHolder<EvaFragAdjacency>();
    for (const bool plain : {true, false}) EXPECT_EQ(Order(plain).output.front(), first);
  }
}

TEST_F(FragOrderer_, AClosedFragIsEnteredAtItsNearestPoint) {
  AddPass({Square(10, 10, 4)}, 0);
  host.currentX = 14, host.currentY = 12;
  const OrderResult r = Order(false);
  ASSERT_EQ(r.output.size(), 1u);
  EXPECT_NE(r.output[0], cluster[0]);
  const auto made = Frag(r.output[0]);
  EXPECT_EQ(made->GetStartPoint().x, 14.0);
  EXPECT_EQ(made->GetStartPoint().y, 12.0);
}

TEST_F(FragOrderer_, ACallBeyondTheClusterFails) {
  AddPass({Line(0, 1, 0)}, 0);
  auto orderer = MakeOrderer();
  EXPECT_TRUE(orderer->NextFrag());
  EXPECT_FALSE(orderer->NextFrag());
  ExpectSourceFailure([&] { orderer->NextFrag(); }, 8004, 303);
}

class RecordingStatus : public CProgressStatus {
public:
  bool IsStopRequested() override { return false; }
  void SetPercent(int percent, bool) noexcept override { seen.push_back(percent); }
  std::vector<int> seen;
};

TEST_F(FragOrderer_, ProgressCountsEmittedFragsOverOneMoreThanTheCluster) {
  for (int k = 0; k < 3; ++k) AddPass({Line(0, 10, k)}, k);
  auto orderer = MakeOrderer();
  RecordingStatus status;
  CTimerCategory category(CTimerCategory::kPrimaryNameId);
  {
    CProgressScope root(&status, category);
    orderer->OrderAll(root);
  }
  // 2/4, 3/4 and 4/4 of the range after the three frags.
  ASSERT_GE(status.seen.size(), 3u);
  EXPECT_EQ(status.seen[0], 50);
  EXPECT_EQ(status.seen[1], 75);
  EXPECT_EQ(status.seen[2], 100);
}

TEST_F(FragOrderer_, NearFragsLinkOnTheSurfaceAndFarOnesRetract) {
  AddPass({Line(0, 10, 0)}, 0);
  AddPass({Line(10, 0, 1)}, 1);
  Pair(0, 1);
  Options().linkHeadNorthwards = false;
  struct Case {
    double stay;
    std::int32_t kind;
  };
  for (const Case& c : {Case{2.0, FragLinkKind::StayOnSurface}, Case{0.5, FragLinkKind::Retract}}) {
    host.options.link.linkMaxStayOnSurface = c.stay;
    const OrderResult r = Order(false);
    ASSERT_EQ(r.entries.size(), 3u);
    EXPECT_EQ(r.entries[0].Kind, FragLinkKind::Retract);
    EXPECT_EQ(r.entries[1].Kind, c.kind);
  }
}

// Two closed area profiles of one level: the first is entered from a height, the second continues it; an
// open one leaves an exit marker for the closing entry.
TEST_F(FragOrderer_, AreaFragsGetLevelChangesContinuationsHeightsAndMarkers) {
  host.options.passKind = PassesKind::AreaClearance;
  host.options.link.rampHeightOffset = 0.5f;
  host.options.link.levelStep = 2.0;
  AddPass({Square(0, 0, 4, 3.0), Square(10, 0, 4, 3.0), Line(20, 30, 0, 3.0)}, 0, ToolpathType::AreaClear, 3.0);
  const OrderResult r = Order(false);
  ASSERT_EQ(r.output.size(), 3u);
  ASSERT_EQ(r.entries.size(), 4u);
  EXPECT_EQ(r.entries[0].Kind, FragLinkKind::AreaLevelChange);
  EXPECT_EQ(r.entries[1].Kind, FragLinkKind::AreaContinue);
  EXPECT_EQ(r.entries[2].Kind, FragLinkKind::AreaContinue);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.entries[static_cast<std::size_t>(i)].Height, 0.5 + 3.0 + 2.0);
  EXPECT_EQ(r.entries[0].EntryMarker, r.output[0]);
  EXPECT_EQ(r.entries[1].EntryMarker, r.output[1]);
  EXPECT_FALSE(r.entries[2].EntryMarker.IsNull());
  EXPECT_TRUE(r.entries[2].ExitMarker.IsNull());
  EXPECT_EQ(r.entries[3].ExitMarker, r.entries[2].EntryMarker);
}

TEST(FragLevelsTest, AFragWaitsForEveryLevelAboveItsOwn) {
  FragLevels levels;
  levels.Build({{2.0, CEntityKey(7)}, {1.0, CEntityKey(5)}, {2.0, CEntityKey(3)}, {3.0, CEntityKey(9)}});
  ASSERT_EQ(levels.levels.size(), 3u);
  EXPECT_EQ(levels.levels[1].Elements(), (std::vector<CEntityKey>{CEntityKey(3), CEntityKey(7)}));
  EntityList out(false);
  EXPECT_TRUE(levels.AdvancePast(CEntityKey(5), out));
  EXPECT_EQ(levels.current, 1);
  EXPECT_EQ(out.GetCount(), 2);
  EntityList none(false);
  EXPECT_FALSE(levels.AdvancePast(CEntityKey(9), none));
  EXPECT_FALSE(levels.AdvancePast(CEntityKey(42), none));
  EXPECT_TRUE(none.IsEmpty());
}

// Random clusters ----------------------------------------------------------------------------------------

struct Fixture {
  const char* name;
  std::int32_t type;
  int passKind;
  bool byLevel;
};

class RandomClusters : public FragOrderTest, public ::testing::WithParamInterface<Fixture> {
protected:
  // Passes or levels of open lines and closed squares at random places, related in a chain.
  // A new cluster for each seed, nothing kept from the last one.
  void Refill(unsigned seed) {
    cluster = EntityList(false);
    toolpaths = EntityList(false);
    pairs.clear();
    tree = EvaluatorHolder<EvaFragAdjacency>();
    Fill(seed);
  }
  void Fill(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 20.0);
    const Fixture f = GetParam();
    host.options.passKind = f.passKind;
    Options().linkByZLevel = f.byLevel;
    Options().linkHeadNorthwards = (seed & 1u) != 0;
    Options().linkORLimitRangeAdjacentLevel = true;
    Options().linkORAdjacentLevelOverlap = 3.0;
    Options().linkORLimitRangeSameLevel = (seed & 2u) != 0;
    Options().linkORSameLevelUseApproach = true;
    Options().linkORAccurateClosestPair = true;
    // From seed 9 on the same-level overlap is smaller than the adjacent-level one, so one pair of frags is
    // asked about at both distances.
    Options().linkORSameLevelOverlap = seed > 8 ? 1.0 : 3.0;
    host.options.link.linkMaxStayOnSurface = 4.0;
    const int passes = 6;
    for (int k = 0; k < passes; ++k) {
      std::vector<Subpath> subpaths;
      const double z = f.byLevel ? -static_cast<double>(k / 2) : 0.0;
      const int count = 2 + static_cast<int>(rng() % 4);
      for (int i = 0; i < count; ++i) {
        // Integer corners make equal distances, so ties are met.
        const double x = std::floor(u(rng)), y = std::floor(u(rng));
        if (f.type != ToolpathType::Mill && rng() % 2 == 0)
          subpaths.push_back(Square(x, y, 1 + rng() % 3, z));
        else
          subpaths.push_back(Line(x, x + 1 + rng() % 5, y, z));
      }
      // From seed 13 on the passes are numbered with gaps, so the tree is sparse and area frags also wait
      // for the close frags of every level after theirs.
      const int number = seed > 12 ? 2 * k : k;
      AddPass(subpaths, number, f.type, z);
      if (k > 0) Pair(number - (seed > 12 ? 2 : 1), number);
    }
  }
};

TEST_P(RandomClusters, IndexedSearchesGiveThePlainOrderAndEveryFragOnce) {
  for (unsigned seed = 1; seed <= 16; ++seed) {
    Refill(seed);
    const OrderResult plain = Order(true);
    const OrderResult indexed = Order(false);
    ASSERT_EQ(plain.output.size(), indexed.output.size()) << "seed " << seed;
    std::multiset<CEntityKey> seen;
    for (std::size_t i = 0; i < plain.output.size(); ++i) {
      const CEntityKey p = SourceOfOutput(Db(), plain.output[i], cluster);
      EXPECT_EQ(p, SourceOfOutput(Db(), indexed.output[i], cluster)) << "seed " << seed << " at " << i;
      EXPECT_EQ(Frag(plain.output[i])->GetStartPoint().x, Frag(indexed.output[i])->GetStartPoint().x);
      seen.insert(p);
    }
    EXPECT_TRUE(SameEntries(plain.entries, indexed.entries)) << "seed " << seed;
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(cluster.GetCount()));
    for (CEntityKey c : cluster) EXPECT_EQ(seen.count(c), 1u) << "seed " << seed;
    if (GetParam().byLevel && !Options().linkHeadNorthwards) {
      // No frag of a lower level while one of a higher level waits. (Heading the other way, the passes below
      // are prerequisites of those above, and the orderer has to cut forbidden frags.)
      double lowest = 1e9;
      for (CEntityKey k : plain.output) {
        const double z = Evaluator(k)->LevelZ();
        EXPECT_LE(z, lowest) << "seed " << seed;
        lowest = std::min(lowest, z);
      }
    }
  }
}

// A bunch is every frag the overlap maps reach from its seed in one step or more, and a level bunch every frag
// the same-level neighbours reach (the frag alone when none): walked here the plain way, by whole sets.
TEST_P(RandomClusters, BunchesHoldEveryFragTheirNeighboursReach) {
  using Step = std::function<void(FragOrderer&, CEntityKey, EntityList&)>;
  const auto closure = [](FragOrderer& orderer, CEntityKey seed, const Step& step) {
    std::set<CEntityKey> reached;
    std::set<CEntityKey> frontier = {seed};
    while (!frontier.empty()) {
      std::set<CEntityKey> next;
      for (CEntityKey f : frontier) {
        EntityList out(true);
        step(orderer, f, out);
        for (CEntityKey k : out)
          if (reached.insert(k).second) next.insert(k);
      }
      frontier = next;
    }
    return std::vector<CEntityKey>(reached.begin(), reached.end());
  };
  const Step overlaps = [](FragOrderer& orderer, CEntityKey f, EntityList& out) {
    AddKeys(out, orderer.AheadOf(f));
    AddKeys(out, orderer.BehindOf(f));
  };
  const Step sameLevel = [](FragOrderer& orderer, CEntityKey f, EntityList& out) { orderer.SameLevelNeighbours(f, out); };
  for (unsigned seed = 1; seed <= 16; ++seed) {
    Refill(seed);
    for (CEntityKey f : cluster) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << ", frag " << f.Value());
      // A fresh orderer each time: a bunch once built stands for every frag in it.
      const auto orderer = MakeOrderer();
      const std::vector<CEntityKey> bunch = closure(*orderer, f, overlaps);
      EXPECT_EQ(orderer->BunchOf(f).Elements(), bunch);
      std::vector<CEntityKey> level = closure(*orderer, f, sameLevel);
      if (level.empty()) level = {f};
      EntityList out(true);
      orderer->LevelBunch(f, out);
      EXPECT_EQ(out.Elements(), level);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RandomClusters,
                         ::testing::Values(Fixture{"raster", ToolpathType::Mill, PassesKind::Raster, false},
                                           Fixture{"waterline", ToolpathType::Waterline, PassesKind::Waterline, true},
                                           Fixture{"areaclear", ToolpathType::AreaClear, PassesKind::AreaClearance,
                                                   false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
