/*
 * Checks how a recognised cylinder or cone is cut down to the part of the surface its trimming
 * boundary covers. Each case starts from an answer for the whole surface, narrows it with a
 * parameter box, and compares the returned kind with the axis and diameters changed in place. The
 * surface is a function that can be evaluated at any u and v, so the expected numbers follow from
 * its radius.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Evaluator/TrimmedRecognition.h"

namespace {

using namespace CylinderConeKind;

// u along z from 0 to 50, v the angle in degrees; the radius runs from r0 at z = 0 to r1 at z = 50.
CSurfacePointFunction Revolution(double r0, double r1) {
  // Captures by value, since the returned function outlives r0 and r1. With radii 10 and 4, u =
  // 12.5 gives r = 10 - 6 / 4 = 8.5, the diameter 17 in the cone rows.
  return [=](double u, double v) {
    const double r = r0 + (r1 - r0) * u / 50.0;
    const double a = v * 3.141592653589793 / 180.0;
    return CVector3d(r * std::cos(a), r * std::sin(a), u);
  };
}

void ExpectZ(const CVector3d& p, double z) {
  EXPECT_NEAR(p.x, 0.0, 1e-12);
  EXPECT_NEAR(p.y, 0.0, 1e-12);
  EXPECT_NEAR(p.z, z, 1e-12);
}

TEST(TrimmedRecognition, NarrowsTheBaseAnswerToTheBoundary) {
  struct Case {
    const char* name;
    double r0, r1;
    int baseKind;
    CVector3d axisFrom, axisTo;
    bool shrink, boxKnown;
    CInterval uBox, vBox;
    int kind;
    double d1, d2, zFrom, zTo;
  };
  // A box covering less than the full 360 degrees turns a kind into its partial form. In the
  // shrinking row the box spans the whole ruling, yet each end still moves in by 2.5 of its 50;
  // without a box the base answer stays as it was.
  const Case cases[] = {
      {"half cylinder", 10, 10, Cylinder, {0, 0, 0}, {0, 0, 50}, false, true, {10, 30}, {0, 180},
       PartialCylinder, 20, 20, 10, 30},
      {"full cylinder", 10, 10, Cylinder, {0, 0, 0}, {0, 0, 50}, false, true, {10, 30}, {0, 360},
       Cylinder, 20, 20, 10, 30},
      {"cone cut in the middle", 10, 4, Cone, {0, 0, 0}, {0, 0, 50}, false, true, {12.5, 37.5}, {0, 360},
       Cone, 17, 11, 12.5, 37.5},
      {"cone widening, larger first", 4, 10, Cone, {0, 0, 50}, {0, 0, 0}, false, true, {12.5, 37.5}, {0, 360},
       Cone, 17, 11, 37.5, 12.5},
      {"quarter cone", 10, 4, Cone, {0, 0, 0}, {0, 0, 50}, false, true, {0, 50}, {0, 90},
       PartialCone, 20, 8, 0, 50},
      {"analytic cylinder shrinks its ruling", 10, 10, Cylinder, {0, 0, 0}, {0, 0, 50}, true, true, {0, 50},
       {0, 360}, Cylinder, 20, 20, 2.5, 47.5},
      {"no boundary box", 10, 10, Cylinder, {0, 0, 0}, {0, 0, 50}, false, false, {}, {}, Cylinder, 20, 20, 0, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CCylinderConeResult result;
    result.axis = CSegment3d(c.axisFrom, c.axisTo);
    result.diameter1 = 20;
    // diameter1 belongs to the axis start and diameter2 to its end. The widening cone therefore
    // has its axis from z = 50 down to 0, so that 20 is still the first diameter and 8 the second.
    result.diameter2 = c.baseKind == Cylinder ? 20 : 8;
    result.rulingAlongU = true;
    const CTrimmedRegion region{{0, 50}, {0, 360}, c.shrink, c.boxKnown, c.uBox, c.vBox};
    EXPECT_EQ(NarrowRecognitionToTrimmedRegion(c.baseKind, result, region, Revolution(c.r0, c.r1), 1e-6), c.kind);
    EXPECT_NEAR(result.diameter1, c.d1, 1e-12);
    EXPECT_NEAR(result.diameter2, c.d2, 1e-12);
    ExpectZ(result.axis.p0, c.zFrom);
    ExpectZ(result.axis.p1, c.zTo);
  }
}

TEST(TrimmedRecognition, NothingRecognisedStaysSo) {
  CCylinderConeResult result;
  const CTrimmedRegion region{{0, 50}, {0, 360}, false, true, {0, 1}, {0, 1}};
  // The box is known and small here, yet it must not turn an unrecognised surface into a partial
  // kind.
  EXPECT_EQ(NarrowRecognitionToTrimmedRegion(NotRecognised, result, region, Revolution(1, 1), 1e-6),
            NotRecognised);
}

}  // namespace
