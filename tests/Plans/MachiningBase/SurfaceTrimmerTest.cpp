// The surface trimmer: its touch test against a drop of the grown ball over every triangle, the sampling of a
// move, the touch search along a path, and the piece treatment (extension, union, gaps, complement, joining
// within the fragment allowance) on an open line and a closed square.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/Plans/MachiningBaseFixture.h"
#include "Machining/CutterQueries/DropCutter.h"
#include "Runtime/ProgressScope.h"
#include "tests/Machining/ToolpathTestSupport.h"
#include "Runtime/Ids.h"

using namespace machining_base_test;
using namespace toolpath_testing;

namespace {

struct RawGeometry {
  MsArray store;
  std::vector<GridC> polylines;

  void Add(const std::vector<CVector3d>& points, bool closed) {
    GridC polyline(25);
    const int first = store.Count();
    for (std::size_t i = 0; i < points.size(); ++i) {
      int index = first;
      if (!(closed && i + 1 == points.size())) {
        store.Append(ToVector3f(points[i]));
        index = store.Count() - 1;
      }
      polyline.Append(GridVal::Make(index, 0, 0));
    }
    polyline.closed = closed;
    polylines.push_back(std::move(polyline));
  }
  FragPathView View() const { return FragPathView(store.View(), polylines, 0); }
};

RawGeometry Line() {
  RawGeometry g;
  g.Add({{0, 0, 0}, {100, 0, 0}}, false);
  return g;
}
RawGeometry Square() {
  RawGeometry g;
  g.Add({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}}, true);
  return g;
}

CToolpathFragEnd OnLine(double x) { return {1, {x, 0, 0}, FragEndKind::Interior}; }

using Span = std::pair<double, double>;
std::vector<TrimPiece> OnLine(const std::vector<Span>& spans, FragPathView& view) {
  std::vector<TrimPiece> out;
  for (auto [a, b] : spans)
    out.push_back({a == 0 ? view.StartPosition() : OnLine(a), b == 100 ? view.EndPosition() : OnLine(b)});
  return out;
}
std::vector<Span> XOf(const std::vector<TrimPiece>& pieces) {
  std::vector<Span> out;
  for (const TrimPiece& p : pieces) out.emplace_back(p.a.point.x, p.b.point.x);
  return out;
}

class SurfaceTrimmerTest : public MachiningBaseTest {
protected:
  // A raster plan with a 6 mm ball that trims to the bump plate itself.
  CEntityKey TrimmedRaster() {
    const CEntityKey plan = MachiningPlan(5124);
    Edit(plan, [&](CPlanBase& p) { p.SetInputKey(ParameterId::ProtectedSurfaces, surfacePlan); });
    for (auto [id, text] : std::initializer_list<std::pair<ParameterId, const char16_t*>>{
             {ParameterId::ToolShaftRadius, u"3"}, {ParameterId::ToolCornerRadius, u"3"}, {ParameterId::ToolFluteLength, u"20"},
             {ParameterId::ToolBodyLength, u"40"}, {ParameterId::ToolTaperAngle, u"0"}, {ParameterId::ToolThicknessZ, u"0"},
             {ParameterId::ToolHolderThickness, u"0"}, {ParameterId::EnableTrimToSurfaces, u"true"}, {ParameterId::OverThickness, u"0.5"},
             {ParameterId::DefragmentThickness, u"1"}, {ParameterId::ShaftProfileEnable, u"false"}})
      Set(plan, id, text);
    return plan;
  }
  // Where the ball of the radius, its tip lowered by t, comes to rest over the plate.
  double Rest(double radius, double x, double y) {
    return *drop_oracle::Drop(drop_oracle::Cutter{radius, radius}, x, y, Triangles());
  }
};

// The tool touches when its drop from the lowered point rises above it; resting exactly there does not.
TEST_F(SurfaceTrimmerTest, TouchTestAgainstADropOverEveryTriangle) {
  TestMachiningPlan eva(&db, TrimmedRaster(), nullptr);
  SurfaceTrimmer& trimmer = eva.surfaceTrimmer;
  ASSERT_TRUE(trimmer.IsSetUp());
  struct Case {
    double x, y;
    int mode;
    double above;  // the point's height over the rest height of the mode's grown ball, plus its offset
    int touches;
  } cases[] = {
      {10, 10, 0, 0.0, 0},  {10, 10, 0, -0.01, 1}, {10, 10, 0, 0.01, 0}, {10, 10, 1, 0.0, 0},
      {10, 10, 1, -0.01, 1}, {42, 50, 0, 0.01, 0}, {42, 50, 0, -0.01, 1}, {47, 53, 1, -0.01, 1},
      {47, 53, 1, 0.01, 0},
  };
  for (const Case& c : cases) {
    const double offset = c.mode == 1 ? 1.5 : 0.5;
    const double z = Rest(3.0 + offset, c.x, c.y) + offset + c.above;
    EXPECT_EQ(trimmer.ToolTouchesAt({c.x, c.y, z}, c.mode), c.touches) << c.x << ", " << c.y << " mode " << c.mode;
  }
}

// A drop whose reach leaves the protected surfaces' grid is offered every protected element, one by one: the
// grid takes in the trimming cutters' reach about every point they can touch from.
TEST_F(SurfaceTrimmerTest, TrimmingDropsWithinReachOfTheProtectedSurfacesStayOnTheirGrid) {
  TestMachiningPlan eva(&db, TrimmedRaster(), nullptr);
  SurfaceTrimmer& trimmer = eva.surfaceTrimmer;
  ASSERT_TRUE(eva.protectedModel.get());
  const CBox3f plate = eva.protectedModel->AreaBox();
  for (const CCutterShape* cutter : {&trimmer.surfaceCutter, &trimmer.defragmentCutter}) {
    const double reach = cutter->profileTable.back().x;
    for (const double d : {0.0, 0.5 * reach, 0.99 * reach})
      for (const CVector2d p : {CVector2d(plate.xmin - d, 50), CVector2d(plate.xmax + d, 50), CVector2d(50, plate.ymin - d),
                                CVector2d(plate.xmax + d, plate.ymax + d)}) {
        CDropCutterQuery query(p.x, p.y, -5.0, *cutter);
        query.alwaysFacets = true;
        EXPECT_FALSE(DropCutter(query, *eva.protectedModel)) << p.x << ", " << p.y << " reach " << reach;
      }
  }
}

TEST_F(SurfaceTrimmerTest, AMoveIsSampledAtTheResolutionWithBothEnds) {
  SurfaceTrimmer trimmer;
  trimmer.resolution = 0.5;
  const struct {
    double length;
    std::vector<double> samples;
  } cases[] = {
      {0.9, {0, 1}}, {0.99, {0, 1}}, {1.25, {0, 0.5, 1}}, {2.0, {0, 0.25, 0.5, 0.75, 1}}, {0.0, {0, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(trimmer.SampleParameters(c.length), c.samples) << c.length;
  // A resolution that cannot step samples the ends only.
  for (double r : {0.0, -1.0, std::nan("")}) {
    trimmer.resolution = r;
    EXPECT_EQ(trimmer.SampleParameters(10.0), (std::vector<double>{0, 1})) << r;
  }
}

// Over the cone, a line at a fixed height touches where the grown ball's rest height rises above it: the
// pieces begin at their first touching point and end at their first clear one, within the tolerance.
TEST_F(SurfaceTrimmerTest, TouchSearchFindsTheStretchesOverTheCone) {
  TestMachiningPlan eva(&db, TrimmedRaster(), nullptr);
  SurfaceTrimmer& trimmer = eva.surfaceTrimmer;
  CProgressScope silent = CProgressScope::ConstructSilent();
  const double height = 5.0;
  RawGeometry g;
  g.Add({{10, 50, height}, {90, 50, height}}, false);
  FragPathView view = g.View();
  std::vector<TrimPiece> pieces;
  trimmer.FindInsidePieces(view, pieces, {{view.StartPosition(), view.EndPosition()}}, 0, silent);
  ASSERT_EQ(pieces.size(), 1u);
  const auto touches = [&](double x) { return Rest(3.5, x, 50) > height - 0.5 + 1e-9; };
  EXPECT_TRUE(touches(pieces[0].a.point.x));
  EXPECT_FALSE(touches(pieces[0].b.point.x));
  EXPECT_FALSE(touches(pieces[0].a.point.x - trimmer.tolerance));
  EXPECT_TRUE(touches(pieces[0].b.point.x - trimmer.tolerance));

  // A path touching all along is one piece from its start to its end, open or closed.
  for (bool closed : {false, true}) {
    RawGeometry low;
    if (closed) low.Add({{45, 45, 1}, {55, 45, 1}, {55, 55, 1}, {45, 55, 1}, {45, 45, 1}}, true);
    else low.Add({{45, 50, 1}, {55, 50, 1}}, false);
    FragPathView lowView = low.View();
    std::vector<TrimPiece> all;
    trimmer.FindInsidePieces(lowView, all, {{lowView.StartPosition(), lowView.EndPosition()}}, 0, silent);
    ASSERT_EQ(all.size(), 1u) << closed;
    EXPECT_TRUE(lowView.IsWholePath(all[0])) << closed;
  }
}

// A closed path that starts and ends in contact gives one piece over its closing point.
TEST_F(SurfaceTrimmerTest, AClosedPathTouchingAtItsStartGivesOnePieceOverTheClosingPoint) {
  TestMachiningPlan eva(&db, TrimmedRaster(), nullptr);
  SurfaceTrimmer& trimmer = eva.surfaceTrimmer;
  CProgressScope silent = CProgressScope::ConstructSilent();
  // A square from inside the cone's reach out to the flat and back, at a height the cone's flank passes.
  RawGeometry g;
  g.Add({{50, 40, 4}, {80, 40, 4}, {80, 60, 4}, {50, 60, 4}, {50, 40, 4}}, true);
  FragPathView view = g.View();
  std::vector<TrimPiece> pieces;
  trimmer.FindInsidePieces(view, pieces, {{view.StartPosition(), view.EndPosition()}}, 0, silent);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_FALSE(view.IsNotAfter(pieces[0].a, pieces[0].b)) << "the piece runs over the closing point";
}

// Level by level: the slice at a level answers only where neither trimming cutter can touch, with the plain
// ball and with a shank far wider than the ball above a short flute (over the cone's flank the shank touches
// long before the ball does); levels come down, then one goes back up.
TEST_F(SurfaceTrimmerTest, TheSliceAnswersOnlyWhereNoTrimmingCutterTouches) {
  CProgressScope silent = CProgressScope::ConstructSilent();
  for (const bool wideShank : {false, true}) {
    const CEntityKey plan = TrimmedRaster();
    Set(plan, ParameterId::TrimToSurfacePerZLevel, u"true");
    if (wideShank) {
      Set(plan, ParameterId::ToolFluteLength, u"3");
      Set(plan, ParameterId::ToolShankDiameter, u"24");
    }
    TestMachiningPlan eva(&db, plan, nullptr);
    SurfaceTrimmer& trimmer = eva.surfaceTrimmer;
    ASSERT_TRUE(trimmer.perLevel);
    ASSERT_TRUE(trimmer.sliceUsable);
    int clear = 0, undecided = 0, wrong = 0;
    for (const double z : {12.0, 9.0, 6.0, 4.0, 9.0}) {
      trimmer.PrepareZLevel(z, silent);
      for (double x = 12.0; x <= 88.0; x += 0.5)
        for (double y = 22.0; y <= 68.0; y += 0.5) {
          const CVector3d p{x, y, z};
          if (!trimmer.SliceClearAt(p)) {
            ++undecided;
            continue;
          }
          ++clear;
          trimmer.sliceReady = false;
          const bool touches = trimmer.ToolTouchesAt(p, 0) == 1 || trimmer.ToolTouchesAt(p, 1) == 1;
          trimmer.sliceReady = true;
          if (touches && ++wrong <= 5) ADD_FAILURE() << "wide shank " << wideShank << ": clear at " << x << ", " << y << ", " << z;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(clear, 10000) << wideShank << " " << clear;
    EXPECT_GT(undecided, 3000) << wideShank << " " << undecided;
  }
}

// Levels equal in single precision share a slice; the fine touch test (mode 0) always drops, the coarse one
// (mode 1) asks the slice once a level is prepared, and never for a point below the slice's level.
TEST_F(SurfaceTrimmerTest, LevelsEqualInSinglePrecisionShareASliceAndTheFineTouchTestAlwaysDrops) {
  CProgressScope silent = CProgressScope::ConstructSilent();
  const CEntityKey plan = TrimmedRaster();
  Set(plan, ParameterId::TrimToSurfacePerZLevel, u"true");
  TestMachiningPlan eva(&db, plan, nullptr);
  SurfaceTrimmer& trimmer = eva.surfaceTrimmer;
  const auto drops = [&](const CVector3d& p, int mode) {
    const std::uint64_t before = trimmer.dropQueries;
    EXPECT_EQ(trimmer.ToolTouchesAt(p, mode), 0);
    return trimmer.dropQueries - before;
  };
  const CVector3d far{15, 25, 9};
  EXPECT_EQ(drops(far, 1), 1u) << "no level prepared yet";
  const struct {
    double z;
    std::uint64_t prepared;
  } levels[] = {{9.0, 1}, {9.0 + 1e-9, 1}, {static_cast<double>(std::nextafter(9.0f, 0.0f)), 2}, {9.0, 3}};
  for (const auto& level : levels) {
    trimmer.PrepareZLevel(level.z, silent);
    EXPECT_EQ(trimmer.slicesPrepared, level.prepared) << level.z;
    EXPECT_EQ(drops(far, 1), 0u) << level.z;
    EXPECT_EQ(drops(far, 0), 1u) << level.z;
  }
  EXPECT_EQ(drops({15, 25, 8.5}, 1), 1u) << "below the slice's level";
}

// Trimming level by level keeps exactly what a drop at every point keeps, with fewer drops.
TEST_F(SurfaceTrimmerTest, LevelByLevelKeepsWhatADropAtEveryPointKeeps) {
  CProgressScope silent = CProgressScope::ConstructSilent();
  const CEntityKey perLevelPlan = TrimmedRaster();
  Set(perLevelPlan, ParameterId::TrimToSurfacePerZLevel, u"true");
  TestMachiningPlan perLevelEva(&db, perLevelPlan, nullptr);
  TestMachiningPlan everyPointEva(&db, TrimmedRaster(), nullptr);
  SurfaceTrimmer& perLevel = perLevelEva.surfaceTrimmer;
  SurfaceTrimmer& everyPoint = everyPointEva.surfaceTrimmer;
  ASSERT_FALSE(everyPoint.perLevel);
  const struct {
    const char* name;
    double z;
    std::vector<CVector2d> corners;  // a closed square when the last corner repeats the first
  } cases[] = {
      {"square over the flank", 7.0, {{30, 30}, {70, 30}, {70, 70}, {30, 70}, {30, 30}}},
      {"square starting on the flank", 6.0, {{50, 40}, {80, 40}, {80, 65}, {20, 65}, {20, 40}, {50, 40}}},
      {"line over the apex", 9.0, {{12, 50}, {88, 50}}},
      {"line low over the plate", 3.5, {{12, 25}, {88, 68}}},
      {"line above everything", 14.0, {{12, 50}, {88, 50}}},
  };
  std::uint64_t perLevelDrops = 0, everyPointDrops = 0;
  for (const auto& c : cases) {
    RawGeometry g;
    std::vector<CVector3d> points;
    for (const CVector2d& p : c.corners) points.push_back({p.x, p.y, c.z});
    g.Add(points, c.corners.front() == c.corners.back());
    perLevel.PrepareZLevel(c.z, silent);
    std::vector<TrimPiece> levelPieces, pointPieces;
    int levelCrossing = -1, pointCrossing = -1;
    std::uint64_t before = perLevel.dropQueries;
    FragPathView levelView = g.View();
    perLevel.ComputePieces(levelView, levelPieces, &levelCrossing, silent);
    perLevelDrops += perLevel.dropQueries - before;
    before = everyPoint.dropQueries;
    FragPathView pointView = g.View();
    everyPoint.ComputePieces(pointView, pointPieces, &pointCrossing, silent);
    everyPointDrops += everyPoint.dropQueries - before;
    ASSERT_EQ(levelPieces.size(), pointPieces.size()) << c.name;
    EXPECT_EQ(levelCrossing, pointCrossing) << c.name;
    for (std::size_t i = 0; i < levelPieces.size(); ++i) {
      EXPECT_EQ(levelPieces[i].a.point, pointPieces[i].a.point) << c.name << " piece " << i;
      EXPECT_EQ(levelPieces[i].b.point, pointPieces[i].b.point) << c.name << " piece " << i;
      EXPECT_EQ(levelPieces[i].a.id, pointPieces[i].a.id) << c.name << " piece " << i;
      EXPECT_EQ(levelPieces[i].b.id, pointPieces[i].b.id) << c.name << " piece " << i;
    }
  }
  EXPECT_LT(3 * perLevelDrops, 2 * everyPointDrops) << perLevelDrops << " against " << everyPointDrops;
}

TEST(SurfaceTrimmerPieces, ExtendMergeAndComplementOnAnOpenLine) {
  SurfaceTrimmer trimmer;
  trimmer.extension = 1.0;
  const RawGeometry g = Line();
  FragPathView view = g.View();
  int crossing = -1, wrap = -1;
  const struct {
    const char* name;
    std::vector<Span> in;
    double joinGaps;
    int op;  // 0 extend, 1 merge overlaps, 2 merge gaps, 3 complement
    std::vector<Span> out;
  } cases[] = {
      {"extended both ways", {{10, 20}}, 0, 0, {{9, 21}}},
      {"extended up to the path start", {{0.5, 5}}, 0, 0, {{0, 6}}},
      {"extended up to the path end", {{90, 99.5}}, 0, 0, {{89, 100}}},
      {"overlapping pieces unite", {{10, 20}, {19, 30}}, 0, 1, {{10, 30}}},
      {"a contained piece leaves the run's end", {{10, 30}, {15, 20}}, 0, 1, {{10, 30}}},
      {"touching ends unite", {{10, 20}, {20, 30}}, 0, 1, {{10, 30}}},
      {"with no join gap only overlaps unite", {{10, 20}, {20.5, 30}}, 0, 1, {{10, 20}, {20.5, 30}}},
      {"a gap within the join gap is bridged", {{10, 20}, {20.5, 30}}, 0.5, 2, {{10, 30}}},
      {"a longer gap is not", {{10, 20}, {20.6, 30}}, 0.5, 2, {{10, 20}, {20.6, 30}}},
      {"the rest of the line", {{10, 20}, {30, 40}}, 0, 3, {{0, 10}, {20, 30}, {40, 100}}},
      {"no pieces leave the whole line", {}, 0, 3, {{0, 100}}},
      {"the whole line leaves nothing", {{0, 100}}, 0, 3, {}},
  };
  for (const auto& c : cases) {
    std::vector<TrimPiece> pieces = OnLine(c.in, view);
    trimmer.joinGaps = c.joinGaps;
    if (c.op == 0) trimmer.ExtendPieces(view, pieces, &crossing, &wrap);
    if (c.op == 1) trimmer.MergePieces(view, pieces, &crossing, &wrap, 0);
    if (c.op == 2) trimmer.MergePieces(view, pieces, &crossing, &wrap, 1);
    if (c.op == 3) trimmer.ComplementPieces(view, pieces, &crossing, &wrap);
    const std::vector<Span> got = XOf(pieces);
    ASSERT_EQ(got.size(), c.out.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, c.out[i].first, 1e-9) << c.name;
      EXPECT_NEAR(got[i].second, c.out[i].second, 1e-9) << c.name;
    }
  }
}

// Touching pieces inside one coarse piece join across excursions up to the fragment allowance.
TEST(SurfaceTrimmerPieces, PiecesJoinAcrossGapsUpToTheFragmentAllowance) {
  SurfaceTrimmer trimmer;
  trimmer.fragmentAllowance = 25.0;
  const RawGeometry g = Line();
  FragPathView view = g.View();
  const struct {
    std::vector<Span> coarse, fine, out;
  } cases[] = {
      {{{0, 100}}, {{10, 20}, {45, 50}}, {{10, 50}}},
      {{{0, 100}}, {{10, 20}, {45.001, 50}}, {{10, 20}, {45.001, 50}}},
      // Pieces of different coarse pieces stay apart however close they are.
      {{{5, 22}, {23, 60}}, {{10, 20}, {24, 30}}, {{10, 20}, {24, 30}}},
  };
  for (const auto& c : cases) {
    std::vector<TrimPiece> fine = OnLine(c.fine, view);
    trimmer.Defragment(view, OnLine(c.coarse, view), fine);
    EXPECT_EQ(XOf(fine), c.out);
  }
}

TEST(SurfaceTrimmerPieces, AClosedPathJoinsAcrossItsClosingPoint) {
  SurfaceTrimmer trimmer;
  const RawGeometry g = Square();
  FragPathView view = g.View();
  int crossing = -1, wrap = -1;
  const CToolpathFragEnd onFirst{1, {2, 0, 0}, FragEndKind::Interior}, onLast{4, {0, 2, 0}, FragEndKind::Interior};
  std::vector<TrimPiece> pieces{{view.StartPosition(), onFirst}, {onLast, view.EndPosition()}};
  trimmer.MergePieces(view, pieces, &crossing, &wrap, 0);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].a.point, onLast.point);
  EXPECT_EQ(pieces[0].b.point, onFirst.point);
  EXPECT_EQ(crossing, 0);

  // What is left of the square is the stretch between the piece's ends, not over the closing point.
  trimmer.ComplementPieces(view, pieces, &crossing, &wrap);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].a.point, onFirst.point);
  EXPECT_EQ(pieces[0].b.point, onLast.point);
  EXPECT_EQ(crossing, -1);

  // An extension longer than the path makes the whole path one piece.
  trimmer.extension = 20.0;
  std::vector<TrimPiece> one{{onFirst, CToolpathFragEnd{2, {4, 1, 0}, FragEndKind::Interior}}};
  trimmer.ExtendPieces(view, one, &crossing, &wrap);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_TRUE(view.IsWholePath(one[0]));
}

// A trimmer that was never set up trims nothing: no pieces, and a pass list comes back as it went in.
TEST(SurfaceTrimmerPieces, AProfileWithNoVertexOrNoSetUpGivesNoPieces) {
  SurfaceTrimmer trimmer;
  CProgressScope silent = CProgressScope::ConstructSilent();
  MsArray store;
  std::vector<GridC> polylines(1, GridC(25));
  std::vector<CGridCView> views{polylines[0].View()};
  EXPECT_TRUE(trimmer.TrimProfile(store.View(), views, 0, silent).empty());
  const RawGeometry g = Line();
  std::vector<CGridCView> line{g.polylines[0].View()};
  EXPECT_TRUE(trimmer.TrimProfile(g.store.View(), line, 0, silent).empty());
  EntityList passes(false, {CEntityKey(7)});
  EXPECT_EQ(trimmer.TrimPassList(passes, silent).GetCount(), 1);
}

}  // namespace
