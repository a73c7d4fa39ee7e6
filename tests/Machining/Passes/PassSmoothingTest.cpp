#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Geometry/GridVal.h"
#include "Machining/Passes/PassSmoothing.h"

namespace {

struct Loop {
  WorkMsArray points;
  WorkGridC polyline;
  explicit Loop(const std::vector<std::array<float, 3>>& at) {
    for (const auto& p : at) points.Append(CVector3f(p[0], p[1], p[2]));
    for (int k = 0; k < static_cast<int>(at.size()); ++k) polyline.Append(GridVal::Make(k));
    polyline.Append(GridVal::Make(0));
    polyline.closed = true;
  }
  std::vector<int> Kept() const {
    CGridCCursor cursor(polyline);
    std::vector<int> out;
    for (int i = 0; i < polyline.count; ++i) out.push_back(static_cast<int>(GridVal::Index(cursor.GetVertex(i))));
    return out;
  }
};

struct SmoothingCase {
  const char* name;
  std::vector<std::array<float, 3>> points;
  float divergence;
  std::vector<int> kept;  // closed: the first again at the end
};

// Seen from above, counter-clockwise loops turn left at their convex corners, clockwise ones right.
TEST(PassSmoothing, RemovesLeftTurnsWithinTheDivergenceSharpestFirst) {
  const SmoothingCase cases[] = {
      {"three vertices stay", {{0, 0, 0}, {10, 0, 0}, {5, 0.001f, 0}}, 5.0f, {0, 1, 2, 0}},
      {"straight runs thin to the corners",
       {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 5, 0}, {10, 10, 0}, {5, 10, 0}, {0, 10, 0}, {0, 5, 0}}, 0.01f,
       {0, 2, 4, 6, 0}},
      {"a chamfered left corner closes",
       {{0, 0, 0}, {10, 0, 0}, {10, 9.99f, 0}, {9.99f, 10, 0}, {0, 10, 0}}, 0.1f, {0, 1, 3, 4, 0}},
      {"right turns stay", {{0, 10, 0}, {9.99f, 10, 0}, {10, 9.99f, 0}, {10, 0, 0}, {0, 0, 0}}, 0.1f, {0, 1, 2, 3, 4, 0}},
      {"a vertex at the divergence stays", {{0, 0, 0}, {5, -0.5f, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, 0.5f,
       {0, 1, 2, 3, 4, 0}},
      {"just beyond it goes", {{0, 0, 0}, {5, -0.5f, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, 0.5001f, {0, 2, 3, 4, 0}},
      {"a peak on a straight run stays", {{0, 0, 0}, {5, 0, 1}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, 2.0f,
       {0, 1, 2, 3, 4, 0}},
      {"a valley on a straight run goes", {{0, 0, 0}, {5, 0, -1}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, 2.0f,
       {0, 2, 3, 4, 0}},
      {"divergence 0 removes nothing", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, 0.0f,
       {0, 1, 2, 3, 4, 0}},
  };
  for (const SmoothingCase& c : cases) {
    Loop loop(c.points);
    std::vector<WorkGridC> passes{loop.polyline};
    SmoothProfilePolylines(loop.points.View(), passes, c.divergence);
    loop.polyline = passes[0];
    EXPECT_EQ(loop.Kept(), c.kept) << c.name;
    EXPECT_TRUE(loop.polyline.closed) << c.name;
  }
}

}  // namespace
