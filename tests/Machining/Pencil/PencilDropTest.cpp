// The net's drop onto a machining model: a V-groove of two planes, against the closed-form height of a ball
// standing on both walls and against a brute-force drop over every triangle.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Machining/BoxSetTestSupport.h"
#include "Machining/BoxSets/MachiningModel.h"
#include "Machining/DropCutterOracle.h"
#include "Machining/Pencil/PencilNetPlan.h"

namespace {

using drop_oracle::Triangle;

// Walls at half-angle alpha from the vertical meeting at x = 0, z = 0, over |x|, |y| <= 10.
std::vector<Triangle> VGroove(double alphaDegrees) {
  const float s = static_cast<float>(1.0 / std::tan(alphaDegrees * M_PI / 180.0));
  const float h = 10.0f * s;
  return {{{{-10, -10, h}, {0, -10, 0}, {0, 10, 0}}}, {{{-10, -10, h}, {0, 10, 0}, {-10, 10, h}}},
          {{{0, -10, 0}, {10, -10, h}, {10, 10, h}}}, {{{0, -10, 0}, {10, 10, h}, {0, 10, 0}}}};
}

class PencilDropTest : public boxset_testing::BoxSetFixture {
protected:
  std::unique_ptr<EvaBoxSet> ModelOf(const std::vector<Triangle>& triangles, const CCutterShape& cutter) {
    const CEntityKey surface = Surface([&](CTriangulatedSurface& s) { boxset_testing::FillTriangles(s, triangles); });
    auto set = std::make_unique<EvaBoxSet>(db.get(), Collection({surface}), CQuaternion(), 0);
    CProgressScope silent = CProgressScope::ConstructSilent();
    BuildMachiningModel(*set, cutter, boxset_testing::BoxOf(triangles), silent);
    return set;
  }
};

TEST_F(PencilDropTest, ABallOverTheGrooveLineStandsOnBothWallsAtTheClosedFormHeight) {
  const double R = 3.0;
  const CCutterShape ball(R, R);
  for (double alpha : {30.0, 45.0, 60.0}) {
    SCOPED_TRACE(alpha);
    const auto model = ModelOf(VGroove(alpha), ball);
    for (double y : {-4.0, 0.0, 3.3}) {
      const CPencilPoint p = DropPencilPointOn(*model, ball, true, 0.0, y);
      EXPECT_EQ(p.link, nullptr);
      EXPECT_NEAR(p.z, R / std::sin(alpha * M_PI / 180.0) - R, 1e-5);
      // The contact lies on one of the two walls: its normal leans by the wall's slope.
      const CVector3f n = p.contact.Normal(ball);
      EXPECT_NEAR(n.z, std::sin(alpha * M_PI / 180.0), 1e-3);
      EXPECT_NEAR(std::fabs(n.x), std::cos(alpha * M_PI / 180.0), 1e-3);
    }
  }
}

TEST_F(PencilDropTest, EveryDropMatchesTheBruteForceOverEveryTriangle) {
  struct Kind {
    const char* name;
    double R, c;
  };
  const Kind kinds[] = {{"ball", 3.0, 3.0}, {"bull-nosed", 3.0, 1.0}};
  std::mt19937 random(64);
  std::uniform_real_distribution<double> at(-5.0, 5.0);
  for (const Kind& kind : kinds) {
    for (double alpha : {30.0, 45.0, 60.0}) {
      SCOPED_TRACE(testing::Message() << kind.name << " at " << alpha);
      const std::vector<Triangle> groove = VGroove(alpha);
      const CCutterShape cutter(kind.R, kind.c);
      const auto model = ModelOf(groove, cutter);
      const drop_oracle::Cutter oracle{kind.R, kind.c};
      for (int k = 0; k < 40; ++k) {
        const double x = at(random), y = at(random);
        const CPencilPoint p = DropPencilPointOn(*model, cutter, true, x, y);
        const auto expected = drop_oracle::Drop(oracle, x, y, groove);
        ASSERT_TRUE(expected.has_value());
        EXPECT_NEAR(p.z, *expected, 1e-4) << x << ", " << y;
        EXPECT_EQ(p.x, static_cast<float>(x));
        EXPECT_EQ(p.y, static_cast<float>(y));
      }
    }
  }
}

}  // namespace
