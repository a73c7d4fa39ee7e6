#pragma once
// Frags for the lead tests: toolpaths written point by point into the database that holds the part, passes
// laid on the part at the brute-force height of the plan's cutter, and the fragment linker's top heights as a
// fixed value.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Database/CollectionRegistration.h"
#include "LinkMovementChecks.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurface.h"
#include "ToolpathTestSupport.h"

namespace link_testing {

// The top height of every source toolpath is one value.
class FixedToolpathTop : public LinkToolpathLevels {
public:
  explicit FixedToolpathTop(double top) : top_(top) {}
  double GetToolpathTopZ(int32_t, float offset) const override { return top_ + offset; }
  const LinkLevelSet* GetLinkToolBoxSet() const override { return nullptr; }

private:
  double top_;
};

class LeadFixture : public toolpath_testing::ToolpathTest {
protected:
  void SetUp() override {
    ToolpathTest::SetUp();
    RegisterCollectionClasses();
    RegisterTriangulatedSurfaceEvaluators();
  }

  // One frag over the points (an arc centre where a vertex says so) on a toolpath of the type.
  CEntityKey FragOver(const std::vector<toolpath_testing::Vertex>& vertices, std::int32_t type = ToolpathType::Mill,
                      bool closed = false) {
    const EntityList frags = CutIntoFrags(MakeToolpath({{vertices, closed}}, type));
    EXPECT_EQ(frags.GetCount(), 1);
    return frags[0];
  }
  CEntityKey FragThrough(const std::vector<CVector3d>& points, std::int32_t type = ToolpathType::Mill,
                         bool closed = false) {
    std::vector<toolpath_testing::Vertex> vertices;
    for (const CVector3d& p : points) vertices.push_back({p, 0, 0});
    return FragOver(vertices, type, closed);
  }
  // The toolpath stores floats: the height is taken at the stored position and rounded up.
  static CVector3d OnPart(const LinkPart& part, double x, double y) {
    const double xf = static_cast<float>(x), yf = static_cast<float>(y);
    const double z = part.PlanHeight(xf, yf);
    float zf = static_cast<float>(z);
    if (double(zf) < z) zf = std::nextafter(zf, HUGE_VALF);
    return {xf, yf, double(zf)};
  }
  // A straight pass from a to b on the part, a point every `spacing` at the plan cutter's height.
  CEntityKey PassOnPart(const LinkPart& part, CVector2d a, CVector2d b, double spacing = 0.5) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const int n = std::max(2, static_cast<int>(std::ceil(length / spacing)));
    std::vector<CVector3d> points;
    for (int i = 0; i <= n; ++i) {
      const double t = double(i) / n;
      points.push_back(OnPart(part, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t));
    }
    return FragThrough(points);
  }
  // A closed pass round a circle on the part, as `n` straight moves.
  CEntityKey RingOnPart(const LinkPart& part, CVector2d centre, double radius, int n = 40) {
    std::vector<CVector3d> points;
    for (int i = 0; i < n; ++i) {
      const double a = 2.0 * M_PI * i / n;
      points.push_back(OnPart(part, centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)));
    }
    points.push_back(points.front());
    return FragThrough(points, ToolpathType::Mill, true);
  }
  EvaToolpathFrag FragEvaluator(CEntityKey key) { return EvaToolpathFrag(Db(), key, CQuaternion(), 0); }
};

}  // namespace link_testing
