// The whole net over models made of triangles, dropped through the machining model: a pocket with vertical
// walls is ringed by chains round its floor, corners included, with one climbing each inside corner; a fillet between a floor and a slope gives
// a chain where it is tighter than the ball and none where the ball rolls through it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Machining/BoxSetTestSupport.h"
#include "Machining/BoxSets/MachiningModel.h"
#include "Machining/CutterQueries/DropCutter.h"
#include "Machining/DropCutterOracle.h"
#include "Machining/Pencil/PencilNet.h"
#include "Machining/Pencil/PencilNetPlan.h"
#include "Machining/ToolBoxFixtures.h"
#include "Runtime/ProgressScope.h"

namespace {

using drop_oracle::Triangle;

void Quad(std::vector<Triangle>& out, CVector3f a, CVector3f b, CVector3f c, CVector3f d) {
  out.push_back({{a, b, c}});
  out.push_back({{a, c, d}});
}

// A block [0, 40]^2 with its top at 10 and a pocket [10, 30]^2 of floor 5 with vertical walls.
std::vector<Triangle> Pocket() {
  std::vector<Triangle> t;
  Quad(t, {0, 0, 10}, {40, 0, 10}, {40, 10, 10}, {0, 10, 10});
  Quad(t, {0, 30, 10}, {40, 30, 10}, {40, 40, 10}, {0, 40, 10});
  Quad(t, {0, 10, 10}, {10, 10, 10}, {10, 30, 10}, {0, 30, 10});
  Quad(t, {30, 10, 10}, {40, 10, 10}, {40, 30, 10}, {30, 30, 10});
  Quad(t, {10, 10, 5}, {30, 10, 5}, {30, 30, 5}, {10, 30, 5});
  Quad(t, {10, 10, 5}, {10, 30, 5}, {10, 30, 10}, {10, 10, 10});
  Quad(t, {30, 10, 5}, {30, 10, 10}, {30, 30, 10}, {30, 30, 5});
  Quad(t, {10, 10, 5}, {10, 10, 10}, {30, 10, 10}, {30, 10, 5});
  Quad(t, {10, 30, 5}, {30, 30, 5}, {30, 30, 10}, {10, 30, 10});
  return t;
}

// A block of two levels standing alone: [0, 20] x [0, 20] at 10 beside [20, 40] x [0, 20] at 5, walls down to
// its bottom at 0.
std::vector<Triangle> TwoLevels() {
  std::vector<Triangle> t;
  Quad(t, {0, 0, 10}, {20, 0, 10}, {20, 20, 10}, {0, 20, 10});
  Quad(t, {20, 0, 5}, {40, 0, 5}, {40, 20, 5}, {20, 20, 5});
  Quad(t, {20, 0, 5}, {20, 20, 5}, {20, 20, 10}, {20, 0, 10});
  Quad(t, {0, 0, 0}, {0, 20, 0}, {0, 20, 10}, {0, 0, 10});
  Quad(t, {40, 0, 0}, {40, 20, 0}, {40, 20, 5}, {40, 0, 5});
  Quad(t, {0, 0, 0}, {20, 0, 0}, {20, 0, 10}, {0, 0, 10});
  Quad(t, {20, 0, 0}, {40, 0, 0}, {40, 0, 5}, {20, 0, 5});
  Quad(t, {0, 20, 0}, {20, 20, 0}, {20, 20, 10}, {0, 20, 10});
  Quad(t, {20, 20, 0}, {40, 20, 0}, {40, 20, 5}, {20, 20, 5});
  Quad(t, {0, 0, 0}, {40, 0, 0}, {40, 20, 0}, {0, 20, 0});
  return t;
}

constexpr double kSlope = M_PI / 3;  // the slope's rise from the floor
constexpr double kCorner = 15.0;     // where floor and slope meet without a fillet

// The floor z = 0 meeting at x = 15 a slope of 60 degrees, rounded by a fillet of radius F in 24 facets;
// y in [-10, 30].
std::vector<Triangle> FilletedCorner(double F) {
  const double xc = kCorner - F * (1 - std::cos(kSlope)) / std::sin(kSlope);
  std::vector<CVector3f> profile{{-10.0f, 0, 0}};
  for (int k = 0; k <= 24; ++k) {
    const double phi = -M_PI / 2 + (M_PI / 2 - (M_PI / 2 - kSlope)) * k / 24.0;
    profile.emplace_back(static_cast<float>(xc + F * std::cos(phi)), 0.0f, static_cast<float>(F + F * std::sin(phi)));
  }
  profile.emplace_back(static_cast<float>(kCorner + 25.0), 0.0f, static_cast<float>(25.0 * std::tan(kSlope)));
  std::vector<Triangle> t;
  for (size_t k = 0; k + 1 < profile.size(); ++k) {
    const CVector3f a = profile[k], b = profile[k + 1];
    Quad(t, {a.x, -10, a.z}, {b.x, -10, b.z}, {b.x, 30, b.z}, {a.x, 30, a.z});
  }
  return t;
}

// A plan over a triangle model: the ball dropped through the machining model, within a square boundary.
class ModelPlan : public CPencilNetPlan {
public:
  ModelPlan(std::unique_ptr<EvaBoxSet> model, double x0, double y0, double x1, double y1)
      : model(std::move(model)) {
    paths.AddChain({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}});
    set = paths.MakeSet(true, true, true);
  }
  ToolBoxSet& PencilBoundaries() override { return *set; }
  const CCutterShape& PencilCutter() const override { return ball; }
  const CCutterShape& ProbeCutter() const override { return ball; }
  CPencilPoint DropPencilPoint(double x, double y) override { return DropPencilPointOn(*model, ball, true, x, y); }
  CDropCutterQuery ProbeCutterAt(double x, double y) override {
    CDropCutterQuery q(x, y, model->floorHeight, ball);
    DropCutter(q, *model);
    return q;
  }
  bool PencilPointWithinLimits(const CPencilPoint&) override { return true; }
  bool PencilSampleWithinLimits(const CPencilSample&) override { return true; }

  const CCutterShape ball{3.0, 3.0};
  std::unique_ptr<EvaBoxSet> model;
  toolbox_test::RawPaths paths;
  std::unique_ptr<ToolBoxSetRaw> set;
};

constexpr double kMinChange = 0.01;

class PencilNetOnModelsTest : public boxset_testing::BoxSetFixture {
protected:
  std::unique_ptr<ModelPlan> PlanOver(const std::vector<Triangle>& triangles, double x0, double y0, double x1,
                                      double y1) {
    const CEntityKey surface = Surface([&](CTriangulatedSurface& s) { boxset_testing::FillTriangles(s, triangles); });
    auto set = std::make_unique<EvaBoxSet>(db.get(), Collection({surface}), CQuaternion(), 0);
    CProgressScope silent = CProgressScope::ConstructSilent();
    BuildMachiningModel(*set, CCutterShape(3.0, 3.0), boxset_testing::BoxOf(triangles), silent);
    return std::make_unique<ModelPlan>(std::move(set), x0, y0, x1, y1);
  }
  // Builds and runs the net with 2 mm cells; the chains stay in it.
  void Run(CPencilNet& net, ModelPlan& plan) {
    net.Build(2.0f, 0.0f, &plan, 0.0, -1.0);
    const CPencilBiTangentCriteria k(kMinChange, -1.0, 0.6, 0.35, 2.0, plan.ball, -1.0, -1.0);
    const CStepCriteria s(0.01, 0.01, 2.5, 0.35, 2.0, plan.ball);
    CProgressScope silent = CProgressScope::ConstructSilent();
    ASSERT_TRUE(net.Run(k, &s, silent));
  }
  // Every link's two points lie on different faces by a brute-force drop over every triangle: their contact
  // normals differ by more than the criteria's chord.
  void ExpectTwoFaces(const CPencilChain& chain, const std::vector<Triangle>& triangles) {
    for (const CPencilChainLink& link : chain.links) {
      ASSERT_TRUE(link.a && link.b);
      EXPECT_LE(std::hypot(link.a->x - link.b->x, link.a->y - link.b->y), kMinChange * (1 + 1e-4));
      for (const CPencilPoint* p : {link.a, link.b}) {
        const auto z = drop_oracle::Drop({3.0, 3.0}, p->x, p->y, triangles);
        ASSERT_TRUE(z);
        EXPECT_NEAR(p->z, *z, 1e-4) << p->x << ", " << p->y;
      }
      const CVector3f na = link.a->contact.Normal(CCutterShape(3.0, 3.0));
      const CVector3f nb = link.b->contact.Normal(CCutterShape(3.0, 3.0));
      const float dx = na.x - nb.x, dy = na.y - nb.y, dz = na.z - nb.z;
      EXPECT_GT(dx * dx + dy * dy + dz * dz, 0.35f * 0.35f) << link.a->x << ", " << link.a->y;
    }
  }
};

// The floor's corners are junctions: the two walls' chains meet there a third that climbs the pocket's
// inside corner along its bisector, where the ball rests on both rim edges, until their contacts' normals
// differ by less than the criteria's chord.
TEST_F(PencilNetOnModelsTest, APocketWithVerticalWallsIsRingedByChainsRoundItsFloorCornersIncluded) {
  const std::vector<Triangle> pocket = Pocket();
  auto plan = PlanOver(pocket, 6, 6, 34, 34);
  CPencilNet net;
  Run(net, *plan);
  // The ball touches floor and wall where its axis stands 3 from the wall: the square [13, 27]^2.
  const auto offSquare = [](double x, double y) {
    const double inside = std::min({x - 13, 27 - x, y - 13, 27 - y});
    const double outside = std::hypot(std::max({13 - x, x - 27, 0.0}), std::max({13 - y, y - 27, 0.0}));
    return inside > 0 ? inside : outside;
  };
  // Off the bisectors of the pocket's corners, within their quarter.
  const auto offBisector = [](double x, double y) {
    const double u = std::min(x - 10, 30 - x), v = std::min(y - 10, 30 - y);
    return std::fabs(u - v) / std::sqrt(2.0);
  };
  const CStepCriteria s(0.01, 0.01, 2.5, 0.35, 2.0, plan->ball);
  const double c[4][2] = {{13, 13}, {27, 13}, {27, 27}, {13, 27}};
  double corners[4] = {1e9, 1e9, 1e9, 1e9};
  int onSquare = 0, climbing = 0;
  for (CPencilChain& chain : net.Chains()) {
    SCOPED_TRACE(testing::Message() << chain.links.front().a->x << ", " << chain.links.front().a->y);
    bool square = true, bisector = true;
    for (const CPencilChainLink& link : chain.links) {
      const double x = (link.a->x + link.b->x) / 2.0, y = (link.a->y + link.b->y) / 2.0;
      square = square && offSquare(x, y) <= kMinChange;
      bisector = bisector && offBisector(x, y) <= kMinChange;
      for (int k = 0; k < 4; ++k) corners[k] = std::min(corners[k], std::hypot(x - c[k][0], y - c[k][1]));
    }
    EXPECT_TRUE(square || bisector);
    onSquare += square ? 1 : 0;
    climbing += bisector && !square ? 1 : 0;
    EXPECT_EQ(chain.startKind + chain.endKind, square ? 6 : 4);  // junctions at the floor's corners
    ExpectTwoFaces(chain, pocket);
    CPencilChainList pieces;
    chain.MakePieces(pieces, 0.5, 0.35, 0.0, false, false, s, plan->ball);
    EXPECT_FALSE(pieces.empty());
  }
  EXPECT_EQ(onSquare, 4);
  EXPECT_EQ(climbing, 4);
  for (double d : corners) EXPECT_LE(d, 0.05);
}

// Where the ball falls off the part's border it rests on nothing: no crossing, so no chain round the outside.
TEST_F(PencilNetOnModelsTest, AGridBeyondThePartTracesNoChainRoundItsOutside) {
  const std::vector<Triangle> pocket = Pocket();
  auto plan = PlanOver(pocket, -6, -6, 46, 46);
  CPencilNet net;
  Run(net, *plan);
  ASSERT_FALSE(net.Chains().empty());
  for (const CPencilChain& chain : net.Chains())
    for (const CPencilChainLink& link : chain.links)
      for (const CPencilPoint* p : {link.a, link.b}) {
        EXPECT_GT(p->x, 10.0f) << p->x << ", " << p->y;
        EXPECT_LT(p->x, 30.0f) << p->x << ", " << p->y;
        EXPECT_GT(p->y, 10.0f) << p->x << ", " << p->y;
        EXPECT_LT(p->y, 30.0f) << p->x << ", " << p->y;
      }
}

// The lower level's wall foot is a corner, 3 out from the wall, for y in [0, 20]. Past its ends the jump in the
// ball's height runs on round the wall's vertical edges, the ball leaning on the wall's top and rolling off the
// lower level's edge: two edges in the air, which the pencil passes do not keep.
TEST_F(PencilNetOnModelsTest, PassesKeepAWallFootButNotItsWayRoundTheWallsEnds) {
  const std::vector<Triangle> levels = TwoLevels();
  auto plan = PlanOver(levels, -6, -6, 46, 26);
  CPencilNet net;
  Run(net, *plan);
  int kept = 0, left = 0;
  for (const CPencilChain& chain : net.Chains()) {
    for (const CPencilChainLink& link : chain.links) {
      const double y = (link.a->y + link.b->y) / 2.0;
      left += y < -0.05 || y > 20.05 ? 1 : 0;
    }
    CPencilChainList stretches;
    net.KeepCornerStretches(chain, stretches);
    for (const CPencilChain& stretch : stretches)
      for (const CPencilChainLink& link : stretch.links) {
        ++kept;
        const double x = (link.a->x + link.b->x) / 2.0, y = (link.a->y + link.b->y) / 2.0;
        EXPECT_NEAR(x, 23.0, 0.05) << x << ", " << y;
        EXPECT_GE(y, -0.05) << x << ", " << y;
        EXPECT_LE(y, 20.05) << x << ", " << y;
      }
  }
  EXPECT_GT(left, 0) << "the net's chains go round the wall's ends";
  EXPECT_GT(kept, 10);
}

TEST_F(PencilNetOnModelsTest, AFilletTighterThanTheBallGivesOneChainAndAWiderOneNone) {
  const struct {
    double F;
    size_t chains;
  } cases[] = {{1.5, 1}, {6.0, 0}};
  // The ball's axis where it touches floor and slope at once.
  const double line = kCorner - 3.0 * (1 - std::cos(kSlope)) / std::sin(kSlope);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.F);
    const std::vector<Triangle> corner = FilletedCorner(c.F);
    auto plan = PlanOver(corner, 5, 0, 25, 20);
    CPencilNet net;
    Run(net, *plan);
    ASSERT_EQ(net.Chains().size(), c.chains);
    for (const CPencilChain& chain : net.Chains()) {
      for (const CPencilChainLink& link : chain.links)
        EXPECT_NEAR((link.a->x + link.b->x) / 2.0, line, kMinChange) << link.a->y;
      ExpectTwoFaces(chain, corner);
    }
  }
}

}  // namespace
