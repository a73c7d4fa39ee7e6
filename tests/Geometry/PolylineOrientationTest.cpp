/*
 * Checks which way a closed polyline turns when some of its edges are arcs: 1 for
 * counter-clockwise, -1 for clockwise, 2 when there is no turn to judge. Orientation builds the
 * store and polyline from a short vertex list, and the table runs outlines through it that differ
 * at the vertex with the least x, where the turn is read. A last test asks for the turn at one
 * chosen vertex.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Geometry/Polylines/PolylineOrientation.h"

namespace {

// A closed polyline over its own points; a point given with kind 4 or 5 is an arc centre.
struct Vertex {
  float x, y;
  int kind = 0;
};

int Orientation(const std::vector<Vertex>& vertices) {
  MsArray store;
  WorkGridC polyline;
  for (const auto& v : vertices) {
    polyline.Append(GridVal::Make(store.Count(), v.kind));
    store.Append({v.x, v.y, 0});
  }
  // The last vertex repeats the first point under an index of its own, so the indexes alone would
  // not show that the outline is closed.
  polyline.closed = true;
  CGridCCursor cursor(polyline);
  return PolylineOrientation(store.View(), cursor);
}

// Fits outlines without arcs only: the kinds are kept, and an arc walked backwards would need 4
// and 5 swapped.
std::vector<Vertex> Reversed(std::vector<Vertex> v) { return {v.rbegin(), v.rend()}; }

struct Case {
  const char* name;
  std::vector<Vertex> vertices;
  int expected;
};

TEST(PolylineOrientation, Outlines) {
  const std::vector<Vertex> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  // In the two bulge cases the chords alone would give the wrong sign. With (0.5, -0.5) next and
  // the clockwise arc arriving underneath it, the corners by themselves run counter-clockwise, yet
  // the region between them and the arc is walked clockwise, so -1 is right.
  const Case cases[] = {
      {"square", square, 1},
      {"square reversed", Reversed(square), -1},
      {"extreme vertex not first", {{3, 3}, {0, 3}, {-1, 1}, {3, 0}, {3, 3}}, 1},
      {"equal least x takes the smaller y", {{0, 2}, {0, 0}, {2, 1}, {0, 2}}, 1},
      {"equal least x, clockwise", {{0, 0}, {0, 2}, {2, 1}, {0, 0}}, -1},
      {"repeated points next to the extreme vertex", {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 1}, {0, 0}}, 1},
      {"collinear points beside the extreme vertex", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 1}, {0, 0}}, 1},
      {"half disc over a clockwise arc", {{0, 0}, {1, 0, 4}, {2, 0}, {0, 0}}, -1},
      {"half disc under a counter-clockwise arc", {{0, 0}, {1, 0, 5}, {2, 0}, {0, 0}}, 1},
      // The two corners are each other's only neighbours; the arc, not the chord, tells the turn.
      {"half disc whose clockwise arc arrives at the extreme vertex", {{2, 0}, {1, 0, 4}, {0, 0}, {2, 0}}, -1},
      {"half disc whose counter-clockwise arc arrives at the extreme vertex", {{2, 0}, {1, 0, 5}, {0, 0}, {2, 0}}, 1},
      {"next point inside the arriving arc's bulge",
       {{0, 0}, {0.5f, -0.5f}, {1.5f, -0.5f}, {2, 0}, {1, 0, 4}, {0, 0}},
       -1},
      {"previous point inside the leaving arc's bulge",
       {{0, 0}, {1, 0, 4}, {2, 0}, {1.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}},
       -1},
      {"arc centres are never the extreme vertex", {{1, 0}, {-5, 0, 5}, {1, 1}, {2, 1}, {1, 0}}, -1},
      {"three equal points", {{1, 1}, {1, 1}, {1, 1}}, 2},
      {"all points equal", {{2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}}, 2},
      {"spike folding back on itself", {{0, 0}, {1, 0}, {2, 0}, {1, 0}, {0, 0}}, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(Orientation(c.vertices), c.expected) << c.name;
}

TEST(PolylineOrientation, LocalTurnAtAReflexVertex) {
  MsArray store;
  WorkGridC polyline;
  for (CVector2f p : {CVector2f(0, 0), CVector2f(2, 0), CVector2f(1, 1), CVector2f(2, 2), CVector2f(0, 2),
                      CVector2f(0, 0)}) {
    polyline.AppendContiguous(static_cast<CGridVal>(store.Count()));
    store.Append({p.x, p.y, 0});
  }
  CGridCCursor cursor(polyline);
  // Position 2 is the notch at (1, 1), which turns clockwise although the outline as a whole runs
  // counter-clockwise.
  EXPECT_EQ(PolylineOrientationAt(store.View(), cursor, 2), -1);
  EXPECT_EQ(PolylineOrientation(store.View(), cursor), 1);
}

}  // namespace
