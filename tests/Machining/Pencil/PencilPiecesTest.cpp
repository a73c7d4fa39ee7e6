// Pencil pieces and the chain output: which chains are dropped, where a chain is cut and how each piece is
// oriented by its higher side, and how a chain becomes one builder profile.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Database/DatabaseTestSupport.h"
#include "Machining/Pencil/PencilNet.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "PencilNetFixtures.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Runtime/ThreadDatabase.h"

namespace {

using namespace pencil_testing;

const CCutterShape kBall(3.0, 3.0);
constexpr double kA = 0.5;  // the largest vertical step
constexpr double kB = 0.5;  // the normal chord of a true two-contact link

class PencilPiecesTest : public ::testing::Test {
protected:
  void SetUp() override {
    db->SetLogSink(std::make_unique<CLogSink>(CString(u"test")));
    db->GetLogSink()->AttachReceiver(&log);
  }
  void TearDown() override { db->GetLogSink()->DetachReceiver(); }

  // A chain along +X at x = 0, 1, .., n - 1 between walls at y < 0 (the a side) and y > 0, the a side
  // standing za(x) and the b side zb(x) high; `convex` turns the normals round.
  CPencilChain Chain(int n, double (*za)(int), double (*zb)(int), bool convex = false) {
    CPencilChain chain;
    chain.startKey = 1;
    chain.endKey = 2;
    const double s = convex ? -1.0 : 1.0;
    for (int i = 0; i < n; ++i) {
      CPencilPoint* a = &points.emplace_back(
          PointWithNormal(kBall, static_cast<float>(i), -0.005f, static_cast<float>(za(i)), CVector3d(0, s, 1)));
      CPencilPoint* b = &points.emplace_back(
          PointWithNormal(kBall, static_cast<float>(i), 0.005f, static_cast<float>(zb(i)), CVector3d(0, -s, 1)));
      chain.links.push_back({a, b, false, nullptr});
    }
    return chain;
  }
  int Logged(const char16_t* text) const {
    int n = 0;
    for (const auto& line : log.Lines()) n += line.text.Find(text) >= 0 ? 1 : 0;
    return n;
  }

  testing_support::TestDatabase db;
  CLogLineCollector log;
  CThreadDatabaseScope scope{db.get()};
  std::list<CPencilPoint> points;
  const CStepCriteria criteria{0.01, 0.01, 2.5, 0.35, 2.0, kBall};
};

double Level(int) { return 0.0; }
double HighFirst(int i) { return i <= 5 ? 1.0 : 0.0; }
double HighLater(int i) { return i <= 5 ? 0.0 : 1.0; }

TEST_F(PencilPiecesTest, AChainWithoutClimbsIsOnePieceOrientedByItsSide) {
  CPencilChain chain = Chain(11, Level, Level);
  CPencilChainList pieces;
  chain.MakePieces(pieces, kA, kB, 0.0, false, false, criteria, kBall);
  ASSERT_EQ(pieces.size(), 1u);
  const CPencilChain& piece = pieces.front();
  ASSERT_EQ(piece.links.size(), 11u);
  // No height step: rising, so every link keeps its place with its sides exchanged.
  auto source = chain.links.begin();
  for (const CPencilChainLink& link : piece.links) {
    EXPECT_EQ(link.a, source->b);
    EXPECT_EQ(link.b, source->a);
    EXPECT_TRUE(link.swapped);
    ++source;
  }
  EXPECT_EQ(piece.startKey, 1);
  EXPECT_EQ(piece.endKey, 2);
}

TEST_F(PencilPiecesTest, ConvexShortAndSingleContactChainsAreDropped) {
  {
    CPencilChain convex = Chain(11, Level, Level, true);
    CPencilChainList pieces;
    convex.MakePieces(pieces, kA, kB, 0.0, false, false, criteria, kBall);
    EXPECT_TRUE(pieces.empty());
    EXPECT_EQ(Logged(u"Discarding convex pencil piece of length "), 1);
  }
  {
    CPencilChain two = Chain(2, Level, Level);  // two true two-contact links: not enough, however long
    EXPECT_TRUE(two.IsDiscardable(kA, kBall, kB, -1.0, false, false));
    CPencilChain three = Chain(3, Level, Level);
    EXPECT_FALSE(three.IsDiscardable(kA, kBall, kB, -1.0, false, false));
  }
  {
    // Ten steps of just over 1 in XY: a minimum length of 10.1 drops the piece, 9.9 keeps it.
    CPencilChain chain = Chain(11, Level, Level);
    CPencilChainList kept, dropped;
    chain.MakePieces(kept, kA, kB, 9.9, false, false, criteria, kBall);
    chain.MakePieces(dropped, kA, kB, 10.1, false, false, criteria, kBall);
    EXPECT_EQ(kept.size(), 1u);
    EXPECT_TRUE(dropped.empty());
  }
}

TEST_F(PencilPiecesTest, WhereTheHigherSideChangesAbruptlyAVerticalPieceJoinsThePieces) {
  CPencilChain chain = Chain(11, HighFirst, HighLater);
  CPencilChainList pieces;
  chain.MakePieces(pieces, kA, kB, 0.0, false, false, criteria, kBall);
  ASSERT_EQ(pieces.size(), 3u);
  auto piece = pieces.begin();
  // Rising first: the a side is higher, kept in order with the sides exchanged.
  EXPECT_EQ(piece->links.size(), 6u);
  EXPECT_EQ(piece->startKey, 1);
  EXPECT_EQ(piece->endKey, -1);
  EXPECT_EQ(piece->links.front().b->x, 0.0f);
  ++piece;
  EXPECT_EQ(piece->links.size(), 2u);  // the vertical piece
  ++piece;
  // Then falling: reversed, running back from the chain's end.
  EXPECT_EQ(piece->links.size(), 5u);
  EXPECT_EQ(piece->links.front().a->x, 10.0f);
  EXPECT_EQ(piece->startKey, 2);
  EXPECT_EQ(chain.links.size(), 12u);  // the source holds one duplicated link
  EXPECT_EQ(Logged(u"Inserting vertical climb-changing pioece at 6, -0.005"), 1);
}

// A net whose plan drops onto the plane z = 1, level with the chain's a sides.
class FlatPlan : public CPencilNetPlan {
public:
  ToolBoxSet& PencilBoundaries() override { throw std::logic_error("no boundaries"); }
  const CCutterShape& PencilCutter() const override { return kBall; }
  const CCutterShape& ProbeCutter() const override { return kBall; }
  bool PencilPointWithinLimits(const CPencilPoint& p) override { return p.z < 5.0f; }
  bool PencilSampleWithinLimits(const CPencilSample&) override { return true; }
  CPencilPoint DropPencilPoint(double x, double y) override {
    ++drops;
    return PointWithNormal(kBall, static_cast<float>(x), static_cast<float>(y), dropHeight, CVector3d(0, 0, 1));
  }
  CDropCutterQuery ProbeCutterAt(double x, double y) override { return CDropCutterQuery(x, y, 0.0, kBall); }
  int drops = 0;
  float dropHeight = 1.0f;
};

std::vector<CVector3f> Profile(ToolpathBuilder& builder) {
  WorkMsArray store;
  std::vector<WorkGridC> polylines;
  builder.ExtractProfiles(store, polylines, false);
  std::vector<CVector3f> out;
  for (int k = 0; k < store.Count(); ++k) out.push_back(store.Get(k));
  return out;
}

TEST_F(PencilPiecesTest, AChainBecomesOneProfileClosedWhenItsKeysMatch) {
  FlatPlan plan;
  CPencilNet net;
  net.plan = &plan;
  CPencilBiTangentCriteria k(0.01, -1.0, 2.5, 0.35, 2.0, kBall, -1.0, -1.0);
  CProgressScope silent = CProgressScope::ConstructSilent();
  net.root.box = {0, 10, 0, 10};
  // Run only to hand the net the plan's step limits: its weave is empty, so no cell is made.
  try {
    net.Run(k, &criteria, silent);
  } catch (const CException&) {
  }
  const struct {
    const char* name;
    bool closed, noChecks;
    double overthickness;
    size_t links;
    int drops;
  } cases[] = {
      {"closed, no checks: n + 1 links, no step points", true, true, 0.0, 5, 0},
      {"closed with checks: the step back to the start gets its point", true, false, 0.0, 7, 2},
      {"open with checks: a step point where a step is longer than 2.5", false, false, 0.0, 5, 1},
      {"an overthickness adds no step points", false, false, 0.5, 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plan.drops = 0;
    // Without checks the moves join the lower sides and are probed at the pencil cutter's height: none rises.
    plan.dropHeight = c.noChecks ? 0.5f : 1.0f;
    net.overthickness = c.overthickness;
    CPencilChain chain;
    // Four links along X at 0, 1, 2 and 5 with the b side lower.
    for (float x : {0.0f, 1.0f, 2.0f, 5.0f}) {
      CPencilPoint* a = &points.emplace_back(PointWithNormal(kBall, x, 0, 1.0f, CVector3d(0, 0, 1)));
      CPencilPoint* b = &points.emplace_back(PointWithNormal(kBall, x, 0, 0.5f, CVector3d(0, 0, 1)));
      chain.links.push_back({a, b, false, nullptr});
    }
    chain.startKey = 3;
    chain.endKey = c.closed ? 3 : 4;
    ToolpathBuilder builder;
    builder.Setup(ToolpathBuilderParameters(), 0, 0.0003);
    net.WriteChain(builder, chain, 0.25f, &criteria, c.noChecks);
    const std::vector<CVector3f> profile = Profile(builder);
    ASSERT_EQ(chain.links.size(), c.links);
    // A closed profile ends where it starts, which the builder keeps once.
    ASSERT_EQ(profile.size(), c.links - (c.closed ? 1 : 0));
    // Without checks the moves are probed with pencil drops: only the links tell the step points.
    if (!c.noChecks) {
      EXPECT_EQ(plan.drops, c.drops);
    }
    // Without checks a link takes its lower point.
    EXPECT_FLOAT_EQ(profile.front().z, c.noChecks ? 0.75f : 1.25f);
    if (c.drops) {
      EXPECT_EQ(profile[3].x, 3.5f);
    }
    if (c.closed) {
      EXPECT_EQ(chain.links.back().a, chain.links.front().a);
    }
  }
}

}  // namespace

namespace {

// A plan whose cutter rests on a height field of x alone; the pencil drop and the probe agree.
class HeightFieldPlan : public FlatPlan {
public:
  explicit HeightFieldPlan(double (*height)(double)) : height(height) {}
  CPencilPoint DropPencilPoint(double x, double y) override {
    ++drops;
    return PointWithNormal(kBall, static_cast<float>(x), static_cast<float>(y), static_cast<float>(height(x)),
                           CVector3d(0, 0, 1));
  }
  CDropCutterQuery ProbeCutterAt(double x, double y) override {
    ++probes;
    return CDropCutterQuery(x, y, height(x), kBall);
  }
  double (*height)(double);
  int probes = 0;
};

double Tent(double x) { return std::max(0.0, 1.0 - 2.0 * std::fabs(x - 2.5)); }
double Cliff(double x) { return x > 2.3 ? 1.0 : 0.0; }
double Bowl(double x) { return 0.05 * (x - 2.5) * (x - 2.5); }

}  // namespace

// A move between two chain points can pass under the cutter's resting height where it rises between them
// (a convex edge beside the corner): the output splits it with drops until no probe lies below it, and lifts
// over a jump. Without checks (the fillet owners) the probes are the pencil cutter's own drops.
TEST_F(PencilPiecesTest, EveryMoveOfAProfileKeepsAboveWhereTheCutterRests) {
  const struct {
    const char* name;
    double (*height)(double);
    bool noChecks;
    bool split;
  } cases[] = {
      {"a ridge between the ends", Tent, false, true},
      {"a jump between the ends", Cliff, false, true},
      {"a hollow between the ends: nothing to split", Bowl, false, false},
      {"without checks the pencil cutter's own drops split it", Tent, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeightFieldPlan plan(c.height);
    CPencilNet net;
    net.plan = &plan;
    // An overthickness keeps the step points out: only the clearance splits.
    net.overthickness = 0.5;
    CPencilChain chain;
    for (float x : {0.0f, 5.0f}) {
      CPencilPoint* a = &points.emplace_back(
          PointWithNormal(kBall, x, 0, static_cast<float>(c.height(x)), CVector3d(0, 0, 1)));
      chain.links.push_back({a, a, false, nullptr});
    }
    ToolpathBuilder builder;
    builder.Setup(ToolpathBuilderParameters(), 0, 0.0003);
    net.WriteChain(builder, chain, 0.0f, nullptr, c.noChecks);
    const std::vector<CVector3f> profile = Profile(builder);
    EXPECT_EQ(profile.size() > 2, c.split);
    EXPECT_EQ(plan.probes > 0, !c.noChecks);
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
      const CVector3f p = profile[k], q = profile[k + 1];
      for (int i = 0; i <= 100; ++i) {
        const double t = i / 100.0, x = p.x + t * (q.x - p.x);
        // At a jump the lift stands over the lower side, the need changes within the shortest step.
        if (c.height == Cliff && std::fabs(x - 2.3) < 1e-3) continue;
        EXPECT_GE(p.z + t * (q.z - p.z), c.height(x) - 2e-4) << x;
      }
    }
  }
}
