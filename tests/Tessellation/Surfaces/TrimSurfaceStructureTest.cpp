// The trim surface structure: pcurves matched to boundaries (8016 for a boundary left without one), the grid
// read from the net with its break indices and snapping tolerances, the untrimmed node grid and patches,
// flagged inputs, refused nets, the creators' kinds, and a trimmed spline measured against its evaluator.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ClosedFormSurfaces.h"
#include "Evaluator/EvaPCurve.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "NetFixtures.h"
#include "TrimFixtures.h"
#include "Runtime/Exceptions.h"
#include "Tessellation/Surfaces/SurfaceTessellation.h"
#include "Tessellation/Surfaces/TessTrimSurfaceStructure.h"
#include "Tessellation/TessellationClasses.h"

using namespace surface_testing;

namespace {

// Two small helpers on top of the database fixture. Entities made by a test live in db, whose log
// the tests read back with CountContaining. Tests of matching use PCurveOf, while tests that need
// real loops take PCurveThrough.
class TrimSurfaceStructureTest : public TrimDatabaseTest {
protected:
  // The pcurve carries just the key of its curve and the inexact flag, no points. That is enough
  // for matching pcurves to boundaries, but not for building loops from them. The holder fills in
  // the key that is returned.
  CEntityKey PCurveOf(CEntityKey curve, bool flagged = false) {
    CEntityKey key;
    CEntityHolderW<CTessPCurve> p(db.get(), key, CTessPCurve::kTypeNumber);
    p->sourceKey = curve;
    p->inexact = flagged;
    return key;
  }
  // Sets the tolerance and the insertion budget. The other settings keep their defaults.
  CTrimSurfaceSettings Settings(double tolerance = 0.01, int budget = 1000) {
    CTrimSurfaceSettings s;
    s.tolerance = tolerance;
    s.maxInsertions = budget;
    return s;
  }

};

}  // namespace

// c1 is offered two pcurves: the first in the list is kept and the second is logged. The stray one
// belongs to a curve that is no boundary, so it is left out without adding to that message's
// count.
TEST_F(TrimSurfaceStructureTest, PCurvesFillTheirBoundariesOnce) {
  const CEntityKey c1 = Curve(), c2 = Curve(), other = Curve();
  const CEntityKey p1 = PCurveOf(c1), p1again = PCurveOf(c1), p2 = PCurveOf(c2), stray = PCurveOf(other);
  const CEntityKey net = MakeHandNet(db.get(), FullNet({0, 1}, {0, 1}));
  TestTrimmedSurface trimmed(Plane().release(), db.get(), CEntityKey(), {c1, c2});
  CTessTrimSurfaceStructure s(db.get(), trimmed, net, EntityList(false, {p1, p1again, stray, p2}), Settings());
  EXPECT_EQ(db.CountContaining("Interior pcurve tessellated more than once."), 1);
  EXPECT_EQ(s.interiorPCurveKeys.Elements(), (std::vector<CEntityKey>{p1, p2}));
  EXPECT_FALSE(s.hasExterior);
  EXPECT_TRUE(s.exteriorPCurveKey.IsNull());
}

// Two boundaries and one pcurve: c2 finds none, so the constructor itself must throw. ADD_FAILURE
// is reached just when it returns normally.
TEST_F(TrimSurfaceStructureTest, BoundaryWithoutPCurveIsFailedToFindTessellation) {
  const CEntityKey c1 = Curve(), c2 = Curve();
  const CEntityKey net = MakeHandNet(db.get(), FullNet({0, 1}, {0, 1}));
  TestTrimmedSurface trimmed(Plane().release(), db.get(), CEntityKey(), {c1, c2});
  try {
    CTessTrimSurfaceStructure s(db.get(), trimmed, net, EntityList(false, {PCurveOf(c1)}), Settings());
    ADD_FAILURE() << "a boundary without pcurve was accepted";
  } catch (const CExceptionSourceLocation& e) {
    EXPECT_EQ(e.MessageId(), 8016);
    // The reported line and source name are pinned together with the message number, so a change
    // to either fails the test even if the message stays the same.
    EXPECT_EQ(e.Line(), 170);
    EXPECT_EQ(e.SourceFile().ToUtf8(), "Tessellation\\TessTrimSurfaceStructure");
  }
}

// The same first-wins rule for the exterior: p comes first in the list and is kept, again is
// reported once under the exterior's own message.
TEST_F(TrimSurfaceStructureTest, ExteriorTakesItsPCurveAndLogsASecond) {
  const CEntityKey outer = Curve();
  const CEntityKey p = PCurveOf(outer), again = PCurveOf(outer);
  const CEntityKey net = MakeHandNet(db.get(), FullNet({0, 1}, {0, 1}));
  TestTrimmedSurface trimmed(Plane().release(), db.get(), outer, {});
  CTessTrimSurfaceStructure s(db.get(), trimmed, net, EntityList(false, {p, again}), Settings());
  EXPECT_EQ(s.exteriorPCurveKey, p);
  EXPECT_EQ(db.CountContaining("Exterior pcurve tessellated more than once."), 1);
}

TEST_F(TrimSurfaceStructureTest, LineValuesBecomeBreakIndicesAndPatches) {
  HandNet layout;
  layout.u = {0, 0.25, 0.5, 0.75, 1};
  layout.uLines = {0, 0.5, 1};
  layout.v = layout.vLines = {0, 1};
  auto plane = Plane();
  CTessTrimSurfaceStructure s(db.get(), MakeHandNet(db.get(), layout), Settings(), *plane);
  s.ExtractGrid(-1.0);
  EXPECT_EQ(std::vector<std::int32_t>(s.uBreakIndices.begin(), s.uBreakIndices.end()), (std::vector<std::int32_t>{0, 2, 4}));
  s.BuildUntrimmedGrid();
  ASSERT_EQ(s.patches.size(), 2u);
  EXPECT_EQ(s.patches[0].nu, 3);
  EXPECT_EQ(s.patches[1].nu, 3);
  // Adjacent patches share their boundary nodes.
  EXPECT_EQ(s.patches[0].Word(2, 0), s.patches[1].Word(0, 0));
}

// The snap tolerance is the smaller of the limit and a ninth of the smallest spacing. A negative
// limit is kept as it is, whatever the spacing.
TEST_F(TrimSurfaceStructureTest, SnapTolerancesFollowTheSmallestSpacing) {
  struct Case {
    std::vector<double> u;
    double limit;
    double snap;
  };
  // Spacing 0.05 gives 0.05 / 9, about 0.0056, which is below the limit 0.01. Spacing 0.2 gives
  // about 0.022, so the limit 0.01 wins. In the last case -1 passes through although the spacing
  // is again 0.05.
  const Case cases[] = {{{0, 0.05, 0.5, 1}, 0.01, 0.05 * 0.1111111111111111},
                        {{0, 0.2, 0.4, 1}, 0.01, 0.01},
                        {{0, 0.05, 1}, -1.0, -1.0}};
  auto plane = Plane();
  for (const Case& c : cases) {
    CTessTrimSurfaceStructure s(db.get(), MakeHandNet(db.get(), FullNet(c.u, {0, 1})), Settings(), *plane);
    s.ExtractGrid(c.limit);
    // The second u value is printed on failure to tell which case it was.
    EXPECT_DOUBLE_EQ(s.uSnapTolerance, c.snap) << c.u[1];
  }
}

// Three u values by four v values make 12 nodes, and the last one, index 11, sits at (1, 1). The
// values 0.5, 0.2 and 0.6 are nodes but not net lines, so they do not split the grid and one patch
// of 3 x 4 covers it.
TEST_F(TrimSurfaceStructureTest, UntrimmedGridNumbersNodesByColumns) {
  HandNet layout;
  layout.u = {0, 0.5, 1};
  layout.v = {0, 0.2, 0.6, 1};
  layout.uLines = {0, 1};
  layout.vLines = {0, 1};
  auto plane = Plane();
  CTessTrimSurfaceStructure s(db.get(), MakeHandNet(db.get(), layout), Settings(), *plane);
  s.ExtractGrid(-1.0);
  s.BuildUntrimmedGrid();
  ASSERT_EQ(s.gridPoints.size(), 12u);
  EXPECT_EQ(s.gridParams[11].x, 1.0);
  EXPECT_EQ(s.gridParams[11].y, 1.0);
  ASSERT_EQ(s.patches.size(), 1u);
  EXPECT_EQ(s.patches[0].nu, 3);
  EXPECT_EQ(s.patches[0].nv, 4);
  // A grid word keeps the node index in its low 24 bits and its marks in the top byte. In an
  // untrimmed grid the top byte is the same for every node, so the last word is that byte joined
  // with index 11.
  for (std::uint32_t w : s.patches[0].words) EXPECT_EQ(w & 0xFF000000u, 0x41000000u);
  EXPECT_EQ(s.patches[0].Word(2, 3), 0x41000000u | 11u);
}

// A flag can come in with the net or with a pcurve, and either is enough for HasFlaggedInput. The
// second half checks how that flag combines with the other reasons for a broken result.
TEST_F(TrimSurfaceStructureTest, FlaggedInputsMakeTheTrimmedResultBroken) {
  HandNet layout = FullNet({0, 1}, {0, 1});
  auto plane = Plane();
  CTessTrimSurfaceStructure clean(db.get(), MakeHandNet(db.get(), layout), Settings(), *plane);
  EXPECT_FALSE(clean.HasFlaggedInput());
  // The same layout is used again with just the flag changed, so the flag alone accounts for the
  // different answer.
  layout.flagged = true;
  CTessTrimSurfaceStructure flagged(db.get(), MakeHandNet(db.get(), layout), Settings(), *plane);
  EXPECT_TRUE(flagged.HasFlaggedInput());

  const CEntityKey c1 = Curve();
  TestTrimmedSurface trimmed(Plane().release(), db.get(), CEntityKey(), {c1});
  // The net is an unflagged one here, so the flag can come from the pcurve alone.
  CTessTrimSurfaceStructure withPCurve(db.get(), trimmed, MakeHandNet(db.get(), FullNet({0, 1}, {0, 1})),
                                       EntityList(false, {PCurveOf(c1, true)}), Settings());
  EXPECT_TRUE(withPCurve.HasFlaggedInput());

  struct Case {
    bool evaluatorBroken, flagged, regionsValid;
    int failedCells;
    bool broken;
  };
  // The first case has nothing wrong. Each of the others departs from it in one argument, which
  // shows that each reason suffices by itself. Note that regionsValid counts the other way round:
  // false is the bad value.
  for (const Case& c : {Case{false, false, true, 0, false}, Case{false, true, true, 0, true},
                        Case{true, false, true, 0, true}, Case{false, false, false, 0, true},
                        Case{false, false, true, 2, true}})
    EXPECT_EQ(TrimmedResultIsBroken(c.evaluatorBroken, c.flagged, c.regionsValid, c.failedCells), c.broken);
}

// One layout has no v lines at all, the other a single v value. Neither bounds a cell in v, so
// both are refused with 8004.
TEST_F(TrimSurfaceStructureTest, NetsWithoutTwoValuesPerDirectionAreRefusedAndNothingIsCreated) {
  auto plane = Plane();
  HandNet noVLines = FullNet({0, 1}, {0, 1});
  noVLines.vLines.clear();
  HandNet singleV = FullNet({0, 0.5, 1}, {0.5});
  for (const HandNet& layout : {noVLines, singleV}) {
    const CEntityKey net = MakeHandNet(db.get(), layout);
    try {
      CreateUntrimmedSurfaceTessellation(db.get(), *plane, net, Settings());
      ADD_FAILURE() << "the net was accepted";
    } catch (const CExceptionSourceLocation& e) {
      EXPECT_EQ(e.MessageId(), 8004);
      EXPECT_EQ(e.SourceFile().ToUtf8(), "Tessellation\\TessTrimSurfaceStructure");
    }
  }
  EntityList made;
  // Asked after both refusals: a creator that throws must leave no untrimmed tessellation behind
  // in the database.
  db.get()->GetKeysOfType(made, TessGridSurfaceType::Untrimmed);
  EXPECT_EQ(made.GetCount(), 0);
}

// The creator's kinds: a clean trim is 5032 covering the plate less its hole; a flagged pcurve or a degenerate
// exterior (309) make 5042 with what went wrong.
TEST_F(TrimSurfaceStructureTest, TrimmedCreatorMakesTheTrimmedOrTheBrokenKind) {
  // Forty corners, one every 2 pi / 40, counter-clockwise. The start at 0.1 keeps them off the
  // grid lines through the centre. The first point is then repeated, as the square and the
  // collapsed loop also do in their lists.
  std::vector<CVector2d> hole;
  for (int i = 0; i < 40; ++i) hole.push_back({0.5 + 0.2 * std::cos(0.1 + i * 0.15707963267948966), 0.5 + 0.2 * std::sin(0.1 + i * 0.15707963267948966)});
  hole.push_back(hole.front());
  // The collapsed loop runs forth and back along v = 0.5 and encloses nothing, which makes it a
  // degenerate exterior.
  const std::vector<CVector2d> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, collapsed{{0.2, 0.5}, {0.8, 0.5}, {0.4, 0.5}, {0.2, 0.5}};
  // The area of the 40-cornered polygon, not of the circle: about 0.1252 against 0.1257. The
  // expected model area is therefore 100 * (1 - 0.1252), about 87.5.
  double holeArea = 0;
  for (std::size_t i = 1; i < hole.size(); ++i) holeArea += (hole[i - 1].x * hole[i].y - hole[i - 1].y * hole[i].x) / 2;
  struct Case {
    const char* name;
    std::vector<CVector2d> exterior;
    bool flagged;
    std::int32_t type;
    // Compared with regionsValid: -1 where the loops were built and 0 where the exterior was
    // refused. The clean case has no such field to compare, so its value is not used.
    std::int32_t loopsBuilt;  // of the broken kind
    double area;              // of the plane of side 10
  };
  const Case cases[] = {{"clean", square, false, TessGridSurfaceType::Trimmed, 0, 100 * (1 - holeArea)},
                        {"flagged pcurve", square, true, TessGridSurfaceType::BrokenTrimmed, -1, 100 * (1 - holeArea)},
                        {"degenerate exterior", collapsed, false, TessGridSurfaceType::BrokenTrimmed, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CEntityKey outer = Curve(), inner = Curve();
    TestTrimmedSurface trimmed(Plane().release(), db.get(), outer, {inner});
    const CEntityKey net = MakeHandNet(db.get(), FullNet({0, 0.25, 0.5, 0.75, 1}, {0, 0.25, 0.5, 0.75, 1}));
    // The flag goes to the hole's pcurve, the exterior's stays unflagged.
    const EntityList pcurves(false, {PCurveThrough(db.get(), outer, c.exterior), PCurveThrough(db.get(), inner, hole, c.flagged)});
    const CEntityKey made = CreateTrimmedSurfaceTessellation(db.get(), trimmed, net, pcurves, 0.001, Settings());
    ASSERT_EQ(db.get()->GetEntityTypeNumber(made), c.type);
    // Both kinds are opened through CTessTrimmedSurface, so the area is measured in the same way
    // for a clean and for a broken result.
    CTypedDtbObjectPtrR<CTessTrimmedSurface> surface(db.get(), made, true);
    double area = 0;
    auto P = [&](int i) { return ToVector3d(surface->vertices[static_cast<std::size_t>(i)]); };
    // Half the length of the cross product, which has no sign. Triangles of opposite turn cannot
    // cancel each other, so an overlap shows as too much area and a gap as too little.
    auto triangle = [&](int a, int b, int k) {
      const CVector3d n = CrossProduct(P(b) - P(a), P(k) - P(a));
      area += 0.5 * std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    };
    // The surface comes in two parts that index the same vertices: whole cells in the patches,
    // taken here as two triangles along the diagonal from (a, b) to (a + 1, b + 1), and cut cells
    // in the trim strips. Both parts must be added to get the full area.
    for (const CTessGridPatch& patch : surface->patches)
      for (int a = 0; a + 1 < patch.nu; ++a)
        for (int b = 0; b + 1 < patch.nv; ++b)
          if (patch.HasCell(a, b)) {
            triangle(GridWord::Index(patch.Word(a, b)), GridWord::Index(patch.Word(a + 1, b)), GridWord::Index(patch.Word(a + 1, b + 1)));
            triangle(GridWord::Index(patch.Word(a, b)), GridWord::Index(patch.Word(a + 1, b + 1)), GridWord::Index(patch.Word(a, b + 1)));
          }
    for (const CTessStrip& strip : surface->trimStrips) ForEachStripTriangle(strip, [&](int, int a, int b, int k) { triangle(a, b, k); });
    // A flagged pcurve still yields the full trimmed area. A degenerate exterior yields area 0: no
    // cell is kept, not even the untrimmed plate.
    EXPECT_NEAR(area, c.area, 1e-3);
    if (c.type == TessGridSurfaceType::BrokenTrimmed) {
      CTypedDtbObjectPtrR<CTessBadTrimmedSurface> bad(db.get(), made, true);
      EXPECT_EQ(bad->regionsValid, c.loopsBuilt);
      EXPECT_EQ(bad->failedCells, 0);
    }
  }
  // Counted over all three cases, since they share one database log: just the collapsed exterior
  // is discarded.
  EXPECT_EQ(db.CountContaining("Discarding degenerate exterior pcurve"), 1);
}

// A bicubic freeform of 4 x 4 spans with a round hole through the net and its grid at 0.01: a trimmed
// tessellation whose every triangle, sampled densely, keeps to the tolerance of the spline itself, and of
// which nothing lies inside the hole farther than the tolerance from the hole's exact edge.
TEST_F(TrimSurfaceStructureTest, TrimmedSplineKeepsToItsSurfaceAndOutOfItsHole) {
  constexpr double kTolerance = 0.01;
  // Released because TestTrimmedSurface takes a raw pointer. The test goes on using the pointer as
  // the exact surface to measure against.
  SplineSurface* spline = Freeform(4).release();
  const CInterval u = spline->URange(), v = spline->VRange();
  const CVector2d centre((u.lo + u.hi) / 2, (v.lo + v.hi) / 2);
  const double radius = 0.2 * (u.hi - u.lo);
  std::vector<CVector2d> hole;
  constexpr int kCorners = 400;
  // The index wraps at kCorners, so the closing point is computed from angle 0 again and equals
  // the first exactly, free of the rounding in sin(2 pi). With 400 corners the polygon stays
  // within about 0.00003 radii of the circle.
  for (int i = 0; i <= kCorners; ++i) {
    const double a = 2 * kPi * (i % kCorners) / kCorners;
    hole.push_back(centre + CVector2d(radius * std::cos(a), radius * std::sin(a)));
  }
  const CEntityKey inner = Curve();
  TestTrimmedSurface trimmed(spline, db.get(), CEntityKey(), {inner});
  CTessTolerances tolerances;
  tolerances.Set(kTolerance, -1, 0, 0.5, 0.5, -1, 0.3, 0.4, -1, -1);
  CSimpleNetSettings netSettings;
  netSettings.minParameterStep = 1e-7;
  netSettings.maxNodesPerPatch = 100000;
  const CEntityKey net = CreateSimpleNet(db.get(), *spline, tolerances, netSettings);
  const CEntityKey made = CreateTrimmedSurfaceTessellation(db.get(), trimmed, net,
                                                           EntityList(false, {PCurveThrough(db.get(), inner, hole)}),
                                                           0.001, Settings(kTolerance, 100000));
  ASSERT_EQ(db.get()->GetEntityTypeNumber(made), TessGridSurfaceType::Trimmed);
  CTypedDtbObjectPtrR<CTessTrimmedSurface> surface(db.get(), made, true);

  // The hole's exact edge in model space, densely.
  std::vector<CVector3d> edge;
  // The circle is sampled on the spline itself, not on the mesh. The nearest sample is never
  // closer than the curve, so distanceToEdge can overstate a distance but not understate it.
  for (int i = 0; i < 5000; ++i) {
    const double a = 2 * kPi * i / 5000;
    edge.push_back(spline->PointAt(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)));
  }
  auto distanceToEdge = [&](const CVector3d& p) {
    double best = 1e300;
    for (const CVector3d& q : edge) best = std::min(best, (p - q).Dot(p - q));
    return std::sqrt(best);
  };
  // From a point to the spline: Gauss-Newton steps from its (u, v) towards the foot of its normal.
  auto distanceToSpline = [&](const CVector3d& p, CVector2d uv) {
    // Each step solves the 2 x 2 normal equations of the two tangents for the (u, v) change that
    // best removes the residual r. At the foot of the normal gu and gv are zero and the steps stop
    // moving.
    for (int step = 0; step < 8; ++step) {
      const CVector3d r = spline->PointAt(uv.x, uv.y) - p, su = spline->DerivativeU(uv.x, uv.y),
                      sv = spline->DerivativeV(uv.x, uv.y);
      const double a = su.Dot(su), b = su.Dot(sv), c = sv.Dot(sv), det = a * c - b * b;
      // Parallel or vanishing tangents leave the system without a unique solution. Written as a
      // negation, the test also stops on a NaN. The distance is then taken from the (u, v) reached
      // so far.
      if (!(det > 0)) break;
      const double gu = su.Dot(r), gv = sv.Dot(r);
      uv.x -= (c * gu - b * gv) / det;
      uv.y -= (a * gv - b * gu) / det;
    }
    const CVector3d d = spline->PointAt(uv.x, uv.y) - p;
    return std::sqrt(d.Dot(d));
  };
  double worst = 0, intrusion = 0;
  int triangles = 0, inHole = 0;
  // Samples one triangle and updates the running maxima. Vertices and parameters are parallel
  // arrays, so one index gives a corner's position and its (u, v).
  auto check = [&](int a, int b, int c) {
    ++triangles;
    const int corners[3] = {a, b, c};
    CVector3d p[3];
    CVector2d q[3];
    for (int k = 0; k < 3; ++k) {
      p[k] = ToVector3d(surface->vertices[static_cast<std::size_t>(corners[k])]);
      q[k] = surface->parameters[static_cast<std::size_t>(corners[k])];
    }
    // Each point of the triangle against the spline, searched from the same (u, v) mix.
    constexpr int kSteps = 6;
    // Barycentric weights in sixths: 28 samples per triangle, its corners and edges included.
    for (int i = 0; i <= kSteps; ++i)
      for (int j = 0; i + j <= kSteps; ++j) {
        const double wa = double(i) / kSteps, wb = double(j) / kSteps, wc = 1 - wa - wb;
        const CVector3d at = p[0] * wa + p[1] * wb + p[2] * wc;
        const CVector2d uv = q[0] * wa + q[1] * wb + q[2] * wc;
        worst = std::max(worst, distanceToSpline(at, uv));
        const CVector2d r = uv - centre;
        // Judged in (u, v) against the true circle. The trimmed polygon is inscribed in it, so
        // samples on the polygon's sides may fall just inside. For that reason inHole is merely
        // printed, and the model-space depth of the intrusion is what gets limited.
        if (r.Dot(r) < radius * radius) {
          ++inHole;
          intrusion = std::max(intrusion, distanceToEdge(at));
        }
      }
  };
  for (const CTessGridPatch& patch : surface->patches)
    for (int a = 0; a + 1 < patch.nu; ++a)
      for (int b = 0; b + 1 < patch.nv; ++b)
        if (patch.HasCell(a, b)) {
          check(GridWord::Index(patch.Word(a, b)), GridWord::Index(patch.Word(a + 1, b)), GridWord::Index(patch.Word(a + 1, b + 1)));
          check(GridWord::Index(patch.Word(a, b)), GridWord::Index(patch.Word(a + 1, b + 1)), GridWord::Index(patch.Word(a, b + 1)));
        }
  for (const CTessStrip& strip : surface->trimStrips) ForEachStripTriangle(strip, [&](int, int a, int b, int c) { check(a, b, c); });
  std::printf("%d triangles, worst deviation %.5f, %d samples inside the hole, the farthest %.5f from its edge\n",
              triangles, worst, inHole, intrusion);
  // Both maxima start at 0 and an empty mesh would leave them there, so the count guards the next
  // two checks against passing on nothing.
  EXPECT_GT(triangles, 1000);
  EXPECT_LE(worst, kTolerance);
  EXPECT_LE(intrusion, kTolerance);
}
