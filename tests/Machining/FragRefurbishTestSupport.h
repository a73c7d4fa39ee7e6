#pragma once
// Frags walked move by move, and a refurbisher on stage values the test fills.

#include <cmath>
#include <ostream>
#include <vector>

#include "Machining/Ordering/FragRefurbisher.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "ToolpathTestSupport.h"

inline void PrintTo(const CVector3d& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ", " << p.z << ")"; }

namespace refurbish_testing {

using namespace toolpath_testing;

using Points = std::vector<CVector3d>;

inline double Radians(double degrees) { return degrees * 2.0 * std::acos(-1.0) / 360.0; }

class RefurbishTest : public ToolpathTest {
protected:
  void SetUp() override {
    ToolpathTest::SetUp();
    host.database = Db();
  }

  FragRefurbishOptions& Options() { return host.options.refurbish; }

  // The points a frag's machining walk passes: the start, then the end of every valid move.
  Points Walk(CEntityKey frag) {
    const EvaluatorHolder<EvaToolpathFrag> evaluator = Evaluator(frag);
    ToolpathMoveIterator it;
    it.Open(*evaluator, false);
    Points points{it.move.start};
    do {
      if (it.move.valid) points.push_back(it.move.end);
    } while (it.Next());
    return points;
  }

  std::vector<Points> WalkAll(const EntityList& frags) {
    std::vector<Points> walks;
    for (const CEntityKey key : frags) walks.push_back(Walk(key));
    return walks;
  }

  // One open pass through the points.
  EntityList Pass(const Points& points, std::int32_t type = ToolpathType::Mill) {
    Subpath s;
    for (const CVector3d& p : points) s.vertices.push_back(V(p.x, p.y, p.z));
    return CutIntoFrags(MakeToolpath({s}, type));
  }

  // One closed pass round the points (the first point is not repeated).
  EntityList Loop(const Points& points) {
    Subpath s;
    for (const CVector3d& p : points) s.vertices.push_back(V(p.x, p.y, p.z));
    s.vertices.push_back(V(points[0].x, points[0].y, points[0].z));
    s.closed = true;
    return CutIntoFrags(MakeToolpath({s}));
  }

  EntityList Refurbish(const EntityList& frags) {
    FragRefurbisher refurbisher(host, Db());
    refurbisher.Run(frags);
    return refurbisher.Result();
  }

  FragStageValues host;
};

}  // namespace refurbish_testing
