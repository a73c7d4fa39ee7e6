/*
 * Checks the order in which placement steps act on points and directions: the object's own
 * mapping, then the parent's, then the scale, then the work plane. A shift and a quarter turn
 * stand in for real mappings; they do not commute, so a swapped order gives a different point.
 * Directions pass through the same mappings but take no scale.
 */
#include <gtest/gtest.h>

#include "Evaluator/Placement.h"

namespace {

class CTranslation : public CPointMapping {
public:
  explicit CTranslation(CVector3d offset) : offset_(offset) {}
  CVector3d MapPoint(const CVector3d& p) const override { return p + offset_; }
  // A direction has no place, so a shift must leave it alone; in the table only the turn changes
  // the expected vector.
  CVector3d MapVector(const CVector3d& v) const override { return v; }

private:
  CVector3d offset_;
};

// A quarter turn about z.
class CQuarterTurn : public CPointMapping {
public:
  CVector3d MapPoint(const CVector3d& p) const override { return {-p.y, p.x, p.z}; }
  CVector3d MapVector(const CVector3d& v) const override { return {-v.y, v.x, v.z}; }
};

TEST(Placement, StepsApplyOwnParentUnitsWorkPlane) {
  const CTranslation alongX({1, 0, 0});
  const CTranslation up({0, 0, 5});
  const CQuarterTurn turn;
  struct Case {
    const char* name;
    const CPointMapping* own;
    const CPointMapping* parent;
    float scale;
    const CPointMapping* workPlane;
    CVector3d point, vector;  // (1, 0, 0) placed as a point and as a direction
  };
  // In "all four", (1, 0, 0) is shifted to (2, 0, 0), turned to (0, 2, 0), doubled to (0, 4, 0)
  // and lifted to (0, 4, 5). In "parent before scale", 1 + 1 = 2 is tripled to 6; scaling first
  // would give 3 + 1 = 4.
  const Case cases[] = {
      {"nothing", nullptr, nullptr, 1.0f, nullptr, {1, 0, 0}, {1, 0, 0}},
      {"own only", &alongX, nullptr, 1.0f, nullptr, {2, 0, 0}, {1, 0, 0}},
      {"all four", &alongX, &turn, 2.0f, &up, {0, 4, 5}, {0, 1, 0}},
      {"no own", nullptr, &turn, 2.0f, &up, {0, 2, 5}, {0, 1, 0}},
      {"parent before scale before work plane", nullptr, &alongX, 3.0f, &turn, {0, 6, 0}, {0, 1, 0}},
      {"own before parent", &alongX, &turn, 1.0f, nullptr, {0, 2, 0}, {0, 1, 0}},
      {"scale only", nullptr, nullptr, 1.5f, nullptr, {1.5, 0, 0}, {1, 0, 0}},
      {"work plane only", nullptr, nullptr, 1.0f, &turn, {0, 1, 0}, {0, 1, 0}},
  };
  const CVector3d x(1, 0, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlacePoint(ApplyOwnTransformToPoint(x, c.own), c.parent, c.scale, c.workPlane), c.point);
    EXPECT_EQ(PlaceVector(ApplyOwnTransformToVector(x, c.own), c.parent, c.workPlane), c.vector);
  }
}

TEST(Placement, ScaleOfExactlyOneIsLeftOut) {
  // Multiplying by a float 1.0 would still be exact; what shows the step is left out is a scale just off 1.
  const CVector3d p(0.1, 1e300, -3);
  EXPECT_EQ(PlacePoint(p, nullptr, 1.0f, nullptr), p);
  EXPECT_NE(PlacePoint(p, nullptr, 1.0000001f, nullptr), p);
}

}  // namespace
